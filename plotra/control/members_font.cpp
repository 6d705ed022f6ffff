// The members of the drawing's font table: a font handle indexes the table
// and handle 0 is the default font. A handle the table lacks changes
// nothing and reads as -1 (size), no text (face) or false (styles).

#include "plotra/control/member_conventions.h"
#include "plotra/control/plotra_control.h"
#include "plotra/view/view_ops.h"

#include "platform/com/bstr.h"

#include <cmath>
#include <optional>
#include <string>

namespace plotra {

HRESULT CPlotra::DoFontOpen(std::u16string_view fontName, SHORT scale, SHORT &result) {
  // The size comes from the description; the scale is not consulted.
  (void)scale;
  const std::int32_t handle = plotra::FontOpen(View(), members::HostText(fontName));
  // A font that cannot be opened answers a negative handle (bit 15 set).
  result = SHORT(handle);
  return S_OK;
}

HRESULT CPlotra::DoFontClose(SHORT handle) {
  plotra::FontClose(View(), handle);
  return S_OK;
}

HRESULT CPlotra::GetFontCurrent(SHORT &value) {
  value = SHORT(plotra::GetFontCurrent(View()));
  return S_OK;
}

HRESULT CPlotra::PutFontCurrent(SHORT value) {
  plotra::SetFontCurrent(View(), value);
  return S_OK;
}

HRESULT CPlotra::GetFontSize(SHORT fontHandle, double &value) {
  value = plotra::GetFontSize(View(), fontHandle);
  return S_OK;
}

HRESULT CPlotra::PutFontSize(SHORT fontHandle, double value) {
  // A size that is no finite number would leave every text of the font
  // without a height.
  if (!std::isfinite(value)) return S_OK;
  plotra::SetFontSize(View(), fontHandle, value);
  return S_OK;
}

HRESULT CPlotra::GetFontFace(SHORT fontHandle, platform::com::Bstr &value) {
  const std::optional<std::string> face = plotra::GetFontFace(View(), fontHandle);
  if (face) value = platform::com::Bstr::FromUtf8(*face);
  return S_OK;
}

HRESULT CPlotra::PutFontFace(SHORT fontHandle, std::u16string_view value) {
  plotra::SetFontFace(View(), fontHandle, members::HostText(value));
  return S_OK;
}

// The styles of a font: X(Name) binds the property FontName to the view's
// GetFontName and SetFontName.
#define PLOTRA_FONT_STYLES(X)                                                                      \
  X(Bold)                                                                                          \
  X(Italic)                                                                                        \
  X(Underline)                                                                                     \
  X(Strikeout)

#define PLOTRA_FONT_STYLE_MEMBER(Name)                                                             \
  HRESULT CPlotra::GetFont##Name(SHORT fontHandle, bool &value) {                                  \
    value = plotra::GetFont##Name(View(), fontHandle);                                             \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::PutFont##Name(SHORT fontHandle, bool value) {                                   \
    plotra::SetFont##Name(View(), fontHandle, value);                                              \
    return S_OK;                                                                                   \
  }

PLOTRA_FONT_STYLES(PLOTRA_FONT_STYLE_MEMBER)

} // namespace plotra
