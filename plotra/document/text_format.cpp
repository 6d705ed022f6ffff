#include "plotra/document/text_format.h"

#include <cmath>

namespace plotra {

void TextFormat::Set(int newAlignment, int newJustification, int newOrientation, int newScale) {
  alignment = std::int16_t(newAlignment);
  justification = std::int16_t(newJustification);
  orientation = NormalizeOrientation(newOrientation);
  scale = std::int16_t(newScale);
  pixelHeight = 0;
}

void TextFormat::SetFromOldFormat(std::uint32_t packed) {
  // The old format kept 12 bits of orientation, room for values up to 4095.
  orientation = NormalizeOrientation(packed & 0xFFF);
  alignment = std::int16_t((packed >> 12) & 3);
  justification = std::int16_t((packed >> 14) & 3);
  scale = std::int16_t((packed >> 16) & 1);
  pixelHeight = 0;
}

std::int16_t TextFormat::NormalizeOrientation(std::int64_t tenths) {
  // Most are in range already (a file's texts mostly unturned): no division.
  if (tenths >= 0 && tenths < 3600) return std::int16_t(tenths);
  return std::int16_t(((tenths % 3600) + 3600) % 3600);
}

std::int16_t TextFormat::RotatedOrientation(std::int16_t orientation, double degrees) {
  if (!std::isfinite(degrees)) return NormalizeOrientation(orientation);
  // Whole degrees of the old orientation plus the angle; the tenths of the
  // old orientation are dropped.
  double b = std::fmod(degrees + orientation / 10, 360.0);
  if (b < 0) b += 360;
  return NormalizeOrientation(std::int64_t(std::trunc(b * 10)));
}

} // namespace plotra
