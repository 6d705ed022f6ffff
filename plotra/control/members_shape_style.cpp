// The Shape members of the automation interface for styles and text: the
// pen and brush of the style a shape resolves to, the text of a text shape,
// and the font and text format that apply to a text shape or a group.

#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"

#include "plotra/document/shape.h"
#include "plotra/document/shape_group.h"
#include "plotra/view/view_ops.h"

#include "platform/com/bstr.h"

#include <optional>
#include <string>

namespace plotra {

namespace {

SHORT ShortField(const CCadView &view, LONG number, StyleField field) {
  return SHORT(plotra::GetShapeStyleField(view, number, field));
}

// A value of the host's 16-bit fields as the unsigned value the style
// writer cuts to the bits of its field.
std::uint32_t FieldValue(SHORT value) {
  return std::uint32_t(std::int32_t(value));
}

} // namespace

// ---- styles ----

HRESULT CPlotra::GetShapePenFg(LONG shapeNumber, OLE_COLOR &value) {
  value = plotra::GetShapeStyleField(View(), shapeNumber, StyleField::PenFg);
  return S_OK;
}

HRESULT CPlotra::PutShapePenFg(LONG shapeNumber, OLE_COLOR value) {
  plotra::SetShapeStyleField(View(), shapeNumber, StyleField::PenFg, value);
  return S_OK;
}

HRESULT CPlotra::GetShapePenWidth(LONG shapeNumber, SHORT &value) {
  value = plotra::ShortField(View(), shapeNumber, StyleField::PenWidth);
  return S_OK;
}

HRESULT CPlotra::PutShapePenWidth(LONG shapeNumber, SHORT value) {
  plotra::SetShapeStyleField(View(), shapeNumber, StyleField::PenWidth, FieldValue(value));
  return S_OK;
}

HRESULT CPlotra::GetShapePenStyle(LONG shapeNumber, SHORT &value) {
  value = plotra::ShortField(View(), shapeNumber, StyleField::PenStyle);
  return S_OK;
}

HRESULT CPlotra::PutShapePenStyle(LONG shapeNumber, SHORT value) {
  plotra::SetShapeStyleField(View(), shapeNumber, StyleField::PenStyle, FieldValue(value));
  return S_OK;
}

HRESULT CPlotra::GetShapeBrushFg(LONG shapeNumber, OLE_COLOR &value) {
  value = plotra::GetShapeStyleField(View(), shapeNumber, StyleField::BrushFg);
  return S_OK;
}

HRESULT CPlotra::PutShapeBrushFg(LONG shapeNumber, OLE_COLOR value) {
  plotra::SetShapeStyleField(View(), shapeNumber, StyleField::BrushFg, value);
  return S_OK;
}

HRESULT CPlotra::GetShapeBrushBg(LONG shapeNumber, OLE_COLOR &value) {
  value = plotra::GetShapeStyleField(View(), shapeNumber, StyleField::BrushBg);
  return S_OK;
}

HRESULT CPlotra::PutShapeBrushBg(LONG shapeNumber, OLE_COLOR value) {
  plotra::SetShapeStyleField(View(), shapeNumber, StyleField::BrushBg, value);
  return S_OK;
}

HRESULT CPlotra::GetShapeBrushStyle(LONG shapeNumber, SHORT &value) {
  value = plotra::ShortField(View(), shapeNumber, StyleField::BrushStyle);
  return S_OK;
}

HRESULT CPlotra::PutShapeBrushStyle(LONG shapeNumber, SHORT value) {
  plotra::SetShapeStyleField(View(), shapeNumber, StyleField::BrushStyle, FieldValue(value));
  return S_OK;
}

HRESULT CPlotra::GetShapeBrushMode(LONG shapeNumber, SHORT &value) {
  value = plotra::ShortField(View(), shapeNumber, StyleField::BrushMode);
  return S_OK;
}

HRESULT CPlotra::PutShapeBrushMode(LONG shapeNumber, SHORT value) {
  plotra::SetShapeStyleField(View(), shapeNumber, StyleField::BrushMode, FieldValue(value));
  return S_OK;
}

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

HRESULT CPlotra::GetShapeFontOrientation(LONG shapeNumber, SHORT &value) {
  value = SHORT(plotra::GetShapeFontFormat(View(), shapeNumber, TextFormatField::Orientation));
  return S_OK;
}

HRESULT CPlotra::PutShapeFontOrientation(LONG shapeNumber, SHORT value) {
  plotra::SetShapeFontFormat(View(), shapeNumber, TextFormatField::Orientation, value);
  return S_OK;
}

HRESULT CPlotra::GetShapeTextOrientation(LONG shapeNumber, SHORT &value) {
  value = SHORT(plotra::GetShapeFontFormat(View(), shapeNumber, TextFormatField::Orientation));
  View().RequestRedraw();
  return S_OK;
}

HRESULT CPlotra::PutShapeTextOrientation(LONG shapeNumber, SHORT value) {
  plotra::SetShapeFontFormat(View(), shapeNumber, TextFormatField::Orientation, value);
  return S_OK;
}

HRESULT CPlotra::GetShapeFontAlign(LONG shapeNumber, SHORT &value) {
  value = SHORT(plotra::GetShapeFontFormat(View(), shapeNumber, TextFormatField::Align));
  return S_OK;
}

HRESULT CPlotra::PutShapeFontAlign(LONG shapeNumber, SHORT value) {
  plotra::SetShapeFontFormat(View(), shapeNumber, TextFormatField::Align, value);
  return S_OK;
}

HRESULT CPlotra::GetShapeFontJustify(LONG shapeNumber, SHORT &value) {
  value = SHORT(plotra::GetShapeFontFormat(View(), shapeNumber, TextFormatField::Justify));
  return S_OK;
}

HRESULT CPlotra::PutShapeFontJustify(LONG shapeNumber, SHORT value) {
  plotra::SetShapeFontFormat(View(), shapeNumber, TextFormatField::Justify, value);
  return S_OK;
}

HRESULT CPlotra::GetShapeFontScale(LONG shapeNumber, SHORT &value) {
  value = SHORT(plotra::GetShapeFontFormat(View(), shapeNumber, TextFormatField::Scale));
  return S_OK;
}

HRESULT CPlotra::PutShapeFontScale(LONG shapeNumber, SHORT value) {
  if (value != 0 && value != 1) return S_OK;
  plotra::SetShapeFontFormat(View(), shapeNumber, TextFormatField::Scale, value);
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
