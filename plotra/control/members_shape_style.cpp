// The Shape members of the automation interface for styles and text: the
// pen and brush of the style a shape resolves to, the text of a text shape,
// and the font and text format that apply to a text shape or a group.

#include "plotra/control/member_binding.h"
#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"

#include "plotra/document/shape.h"
#include "plotra/document/shape_group.h"
#include "plotra/view/view_ops.h"

#include "platform/com/bstr.h"

#include <optional>
#include <string>

namespace plotra {

// ---- styles ----

#define PLOTRA_SHAPE_STYLE_MEMBER(Name, HostType)                                                  \
  HRESULT CPlotra::GetShape##Name(LONG shapeNumber, HostType &value) {                             \
    value = members::StyleResult<HostType>(                                                        \
        plotra::GetShapeStyleField(View(), shapeNumber, StyleField::Name));                        \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutShape##Name(LONG shapeNumber, HostType value) {                              \
    plotra::SetShapeStyleField(View(), shapeNumber, StyleField::Name,                              \
                               members::StyleArgument(value));                                     \
    return S_OK;                                                                                   \
  }

PLOTRA_STYLE_FIELDS(PLOTRA_SHAPE_STYLE_MEMBER)

HRESULT CPlotra::GetShapeIsColorSet(LONG shapeNumber, bool &value) {
  value = plotra::GetShapeIsColorSet(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeColorReset(LONG shapeNumber) {
  plotra::ShapeColorReset(View(), shapeNumber);
  return S_OK;
}

// ---- text ----

HRESULT CPlotra::GetShapeText(LONG shapeNumber, platform::com::Bstr &value) {
  if (const std::optional<std::string> text = plotra::GetShapeText(View(), shapeNumber))
    value = platform::com::Bstr::FromUtf8(*text);
  return S_OK;
}

HRESULT CPlotra::PutShapeText(LONG shapeNumber, std::u16string_view value) {
  plotra::SetShapeText(View(), shapeNumber, members::HostText(value));
  return S_OK;
}

HRESULT CPlotra::GetShapeFontHandle(LONG shapeNumber, SHORT &value) {
  // A text shape answers the font that applies to it (its own, else its
  // group's, layer's or the drawing's); a group its member list's handle.
  const CCadView &view = View();
  const CObjShape *shape = view.drawing.FindShape(shapeNumber);
  if (shape != nullptr && shape->GetType() == kTypeText)
    value = SHORT(view.GetShapeFont(*shape));
  else
    value = SHORT(plotra::GetShapeFontHandle(view, shapeNumber));
  return S_OK;
}

HRESULT CPlotra::PutShapeFontHandle(LONG shapeNumber, SHORT value) {
  CCadView &view = View();
  if (value >= view.fonts.Count()) return S_OK;
  plotra::SetShapeFontHandle(view, shapeNumber, value < 0 ? -1 : value);
  return S_OK;
}

namespace {

// A shape's text scale takes only 0 or 1; any other value changes nothing.
bool ShapeTakesFormat(TextFormatField field, SHORT value) {
  return field != TextFormatField::Scale || value == 0 || value == 1;
}

} // namespace

#define PLOTRA_SHAPE_FORMAT_MEMBER(Name)                                                           \
  HRESULT CPlotra::GetShapeFont##Name(LONG shapeNumber, SHORT &value) {                            \
    value = SHORT(plotra::GetShapeFontFormat(View(), shapeNumber, TextFormatField::Name));         \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutShapeFont##Name(LONG shapeNumber, SHORT value) {                             \
    if (ShapeTakesFormat(TextFormatField::Name, value))                                            \
      plotra::SetShapeFontFormat(View(), shapeNumber, TextFormatField::Name, value);               \
    return S_OK;                                                                                   \
  }

PLOTRA_TEXT_FORMAT_FIELDS(PLOTRA_SHAPE_FORMAT_MEMBER)

// The orientation under its second name; reading it also asks for Refresh.
HRESULT CPlotra::GetShapeTextOrientation(LONG shapeNumber, SHORT &value) {
  value = SHORT(plotra::GetShapeFontFormat(View(), shapeNumber, TextFormatField::Orientation));
  View().RequestRedraw();
  return S_OK;
}

HRESULT CPlotra::PutShapeTextOrientation(LONG shapeNumber, SHORT value) {
  plotra::SetShapeFontFormat(View(), shapeNumber, TextFormatField::Orientation, value);
  return S_OK;
}

HRESULT CPlotra::GetShapeIsFontBehaviorSet(LONG shapeNumber, bool &value) {
  value = plotra::GetShapeIsFontBehaviorSet(View(), shapeNumber);
  return S_OK;
}

HRESULT CPlotra::DoShapeFontBehaviorReset(LONG shapeNumber) {
  plotra::ShapeFontBehaviorReset(View(), shapeNumber);
  return S_OK;
}

} // namespace plotra
