// The size a picture file's header claims, read from its first bytes
// before any reader takes it: the image readers answer no size for a file
// cut short after its header (they read further before they answer), and a
// refusal should still name the picture the file promised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace plotra {

struct ClaimedSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

// How many of a file's first bytes ClaimedPictureSize looks at: a JPEG's
// frame header may follow a thumbnail in its first segments.
inline constexpr std::size_t kClaimedSizeHead = 65536;

// The width and height the header of a BMP (file header and bitmap
// header), PNG (IHDR), GIF (logical screen) or JPEG (the first frame header
// among the segments in `head`) claims; none for another format, or a
// header cut before its size.
std::optional<ClaimedSize> ClaimedPictureSize(std::span<const std::uint8_t> head);

} // namespace plotra
