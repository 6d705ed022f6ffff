#include "plotra/picture/claimed_size.h"

#include "plotra/picture/byte_order.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace plotra {
namespace {

bool StartsWith(std::span<const std::uint8_t> head, const char *magic, std::size_t length) {
  return head.size() >= length && std::memcmp(head.data(), magic, length) == 0;
}

std::uint32_t BigU16(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t(b[at]) << 8) | b[at + 1];
}

std::uint32_t BigU32(std::span<const std::uint8_t> b, std::size_t at) {
  return (BigU16(b, at) << 16) | BigU16(b, at + 2);
}

std::optional<ClaimedSize> BmpSize(std::span<const std::uint8_t> b) {
  if (b.size() < 26) return std::nullopt;
  const std::uint32_t headerSize = bytes::U32(b, 14);
  if (headerSize == 12) return ClaimedSize{bytes::U16(b, 18), bytes::U16(b, 20)};
  if (headerSize < 40) return std::nullopt;
  const std::int64_t width = bytes::I32(b, 18), height = bytes::I32(b, 22);
  if (width < 0 || height == std::numeric_limits<std::int32_t>::min()) return std::nullopt;
  return ClaimedSize{width, height < 0 ? -height : height};
}

std::optional<ClaimedSize> PngSize(std::span<const std::uint8_t> b) {
  // The signature, then the IHDR chunk: its length, its type, the width and
  // the height (big-endian).
  if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
  return ClaimedSize{BigU32(b, 16), BigU32(b, 20)};
}

std::optional<ClaimedSize> GifSize(std::span<const std::uint8_t> b) {
  if (b.size() < 10) return std::nullopt;
  return ClaimedSize{bytes::U16(b, 6), bytes::U16(b, 8)};
}

// Markers of a frame header: SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC
// (CC).
bool IsFrameHeader(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ClaimedSize> JpegSize(std::span<const std::uint8_t> b) {
  std::size_t at = 2; // after SOI
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) { // fill byte
      ++at;
      continue;
    }
    // Markers without a length: TEM and RST0 to RST7; a scan's start means
    // no frame header came before it.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;
    const std::uint32_t length = BigU16(b, at + 2);
    if (IsFrameHeader(marker)) {
      // Length, precision, height, width.
      if (at + 9 > b.size() || length < 7) return std::nullopt;
      return ClaimedSize{BigU16(b, at + 7), BigU16(b, at + 5)};
    }
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

} // namespace

std::optional<ClaimedSize> ClaimedPictureSize(std::span<const std::uint8_t> head) {
  if (StartsWith(head, "BM", 2)) return BmpSize(head);
  if (StartsWith(head, "\x89PNG\r\n\x1a\n", 8)) return PngSize(head);
  if (StartsWith(head, "GIF87a", 6) || StartsWith(head, "GIF89a", 6)) return GifSize(head);
  if (StartsWith(head, "\xFF\xD8", 2)) return JpegSize(head);
  return std::nullopt;
}

} // namespace plotra
