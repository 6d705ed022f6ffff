// Text heights: a DXF text height is the height of capitals above the
// baseline, a drawing font's size the whole em; the ratio between them comes
// from the face's metrics.
#include "plotra/dxf/dxf_converter.h"

#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/types.h"

namespace plotra {

double DxfConverter::FontDescentRatio(std::string_view faceName,
                                      platform::gdi::DeviceContext &dc) {
  if (const auto it = descentRatios_.find(faceName); it != descentRatios_.end()) {
    lastDescentRatio_ = it->second;
    return lastDescentRatio_;
  }
  // The face at an em height of 10 pixels, regular weight, TrueType
  // preferred, as the drawing asks for its fonts.
  platform::gdi::LogFont lf;
  lf.height = -10;
  lf.weight = platform::gdi::FW_NORMAL;
  lf.charSet = 0;
  lf.outPrecision = platform::gdi::OUT_TT_PRECIS;
  lf.SetFaceName(faceName);
  const platform::gdi::Font font = platform::gdi::Font::Create(lf);
  if (!font) return lastDescentRatio_; // no face: the last ratio stays
  const platform::gdi::Font old = dc.SelectFont(font);
  const platform::gdi::TextMetrics tm = dc.GetTextMetrics();
  dc.SelectFont(old);
  const double above = double(tm.ascent) - double(tm.internalLeading);
  if (above <= 0) return lastDescentRatio_;
  lastDescentRatio_ = double(tm.descent) / above;
  descentRatios_.emplace(std::string(faceName), lastDescentRatio_);
  return lastDescentRatio_;
}

} // namespace plotra
