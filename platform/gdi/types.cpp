/*
 * Keeps a font's face name in a fixed array, NUL-padded, and reads it back as a view into that
 * array.
 */
#include "platform/gdi/types.h"

#include <algorithm>

namespace platform::gdi {

std::string_view LogFont::FaceName() const {
  const auto end = std::find(faceName.begin(), faceName.end(), '\0');
  return std::string_view(faceName.data(), std::size_t(end - faceName.begin()));
}

void LogFont::SetFaceName(std::string_view name) {
  faceName.fill('\0');
  // One byte stays free for the closing NUL.
  const std::size_t n = std::min(name.size(), faceName.size() - 1);
  std::copy_n(name.begin(), n, faceName.begin());
}

} // namespace platform::gdi
