// Text heights: a DXF text height is the height of capitals above the
// baseline, a drawing font's size the whole em; the ratio between them comes
// from the face's metrics.
#include "plotra/dxf/dxf_converter.h"

#include "platform/gdi/font.h"
#include "platform/gdi/types.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace plotra {

namespace {

// Measuring a face reads its font file; the installed faces stay as they
// are while the process runs, so every face is measured once.
std::mutex cacheMutex;
constexpr std::size_t kFacesHeld = 4096;
// Hashed: names of a file's faces often differ only in their last
// characters ("Face 1.ttf", "Face 2.ttf"), which an ordered map compares
// again and again.
using DescentRatios = DxfNameMap<std::optional<double>>;
DescentRatios &Cache() {
  static DescentRatios cache;
  return cache;
}

std::optional<double> MeasureDescentRatio(std::string_view faceName) {
  // The face at an em height of 10 pixels, regular weight, TrueType
  // preferred, as the drawing asks for its fonts.
  platform::gdi::LogFont lf;
  lf.height = -10;
  lf.weight = platform::gdi::FW_NORMAL;
  lf.charSet = 0;
  lf.outPrecision = platform::gdi::OUT_TT_PRECIS;
  lf.SetFaceName(faceName);
  const std::optional<platform::gdi::TextMetrics> tm = platform::gdi::QueryTextMetrics(lf);
  if (!tm) return std::nullopt;
  const double above = double(tm->ascent) - double(tm->internalLeading);
  if (above <= 0) return std::nullopt;
  return double(tm->descent) / above;
}

} // namespace

double DxfConverter::FontDescentRatio(std::string_view faceName) {
  std::optional<double> ratio;
  {
    const std::lock_guard lock(cacheMutex);
    const auto it = Cache().find(faceName);
    if (it != Cache().end()) {
      ratio = it->second;
    } else {
      ratio = MeasureDescentRatio(faceName);
      // Bounded: a file may name a face for each of its texts.
      if (Cache().size() >= kFacesHeld) Cache().clear();
      Cache().emplace(std::string(faceName), ratio);
    }
  }
  // A face that cannot be measured keeps the ratio of the last one.
  if (ratio) lastDescentRatio_ = *ratio;
  return lastDescentRatio_;
}

} // namespace plotra
