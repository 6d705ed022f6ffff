/*
 * Supplies what surrounds a recorded metafile: the size of its frame, its description string and
 * its writing to disk. The functions share no state.
 */
#include "plotra/export/metafile_export.h"

#include "platform/io/whole_file.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace plotra {
namespace {

std::int32_t FrameSide(std::int64_t pixels, std::int32_t millimetres, std::int32_t resolution) {
  if (resolution <= 0) return 0;
  // Multiplying before dividing loses the fraction only once: 800 pixels on a device 320 mm and
  // 1920 pixels wide give 25600000 / 1920 = 13333, that is 133.33 mm.
  const std::int64_t v = std::llabs(pixels) * millimetres * 100 / resolution;
  return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

} // namespace

platform::gdi::Rect MetafileFrame(std::int64_t width, std::int64_t height,
                                  const platform::gdi::DeviceCaps &reference) {
  return platform::gdi::Rect{0, 0, FrameSide(width, reference.horzSize, reference.horzRes),
                             FrameSide(height, reference.vertSize, reference.vertRes)};
}

std::u16string MetafileDescription() {
  static constexpr char16_t kText[] = u"Created by Plotra CAD Control (HydroSuite)";
  std::u16string d(kText);
  // Added by hand because the constructor stops at the literal's own NUL; both count in size().
  d.push_back(u'\0');
  d.push_back(u'\0');
  return d;
}

bool SaveMetafile(const std::string &fileName, std::span<const std::uint8_t> metafile) {
  return bool(platform::io::ReplaceFile(fileName, metafile));
}

} // namespace plotra
