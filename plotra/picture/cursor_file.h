#pragma once
// Cursor files (.cur): the directory, the hotspot of the first image and
// the image itself, a device-independent bitmap with its AND mask (decoded
// by the DIB decoder) or a PNG.

#include <QImage>

#include <cstdint>
#include <optional>
#include <span>

namespace plotra {

// One image of a cursor file with its hotspot.
struct CursorImage {
  QImage image; // ARGB32: the mask's transparent pixels have alpha 0
  int hotspotX = 0;
  int hotspotY = 0;
};

// None for anything malformed: a directory that is not a cursor's, an image
// beyond the bytes, a compressed or unknown depth, a bitmap larger than
// 256 x 256, a hotspot outside the image.
std::optional<CursorImage> ParseCursorFile(std::span<const std::uint8_t> bytes);

} // namespace plotra
