#pragma once
// Cursor files (.cur): the directory, the hotspot of the first image and
// the image itself, a device-independent bitmap with its AND mask (decoded
// by the DIB decoder) or a PNG.

#include <QImage>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace plotra {

// One image of a cursor file with its hotspot.
struct CursorImage {
  QImage image; // ARGB32: the mask's transparent pixels have alpha 0
  int hotspotX = 0;
  int hotspotY = 0;
};

// None for anything malformed: a directory that is not a cursor's, an image
// beyond the bytes, a compressed or unknown depth, a bitmap or PNG image
// larger than 256 x 256 (refused by its header, before it is decoded), a
// hotspot outside the image; `error` then says why.
std::optional<CursorImage> ParseCursorFile(std::span<const std::uint8_t> bytes,
                                           std::string *error = nullptr);

// A cursor file is a few kilobytes: of a larger file only this much is read.
inline constexpr std::size_t kMaxCursorFileBytes = 4 * 1024 * 1024;

// Reads the cursor file at `path` (at most its first kMaxCursorFileBytes)
// and parses it; none, with the reason, when it cannot be opened or parsed.
std::optional<CursorImage> ReadCursorFile(const std::string &path, std::string *error = nullptr);

} // namespace plotra
