#pragma once
// Small cursor files built byte by byte, for the tests of the cursor file
// reader, of the cursors the view loads from files, and for the benchmarks
// of hostile cursor files.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace plotra::testing {

inline void Put16(std::vector<std::uint8_t> &b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
inline void Put32(std::vector<std::uint8_t> &b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 4 x 4 one-bit cursor with its hotspot at (1, 2): the colour rows draw a
// white left half, the mask makes the top row transparent.
inline std::vector<std::uint8_t> SmallCursor() {
  std::vector<std::uint8_t> b;
  Put16(b, 0);
  Put16(b, 2);
  Put16(b, 1);
  b.insert(b.end(), {4, 4, 2, 0});
  Put16(b, 1); // hotspot x
  Put16(b, 2); // hotspot y
  const std::uint32_t size = 40 + 8 + 4 * 4 + 4 * 4;
  Put32(b, size);
  Put32(b, 6 + 16);
  Put32(b, 40);
  Put32(b, 4);
  Put32(b, 8); // colour rows and mask
  Put16(b, 1);
  Put16(b, 1);
  for (int i = 0; i < 6; ++i)
    Put32(b, 0);
  Put32(b, 0x000000);                   // palette 0: black
  Put32(b, 0xFFFFFF);                   // palette 1: white
  for (int row = 0; row < 4; ++row)     // bottom-up, padded to 4 bytes
    b.insert(b.end(), {0xC0, 0, 0, 0}); // pixels 0 and 1 white
  for (int row = 0; row < 4; ++row)     // bottom row first
    b.insert(b.end(), {std::uint8_t(row == 3 ? 0xF0 : 0x00), 0, 0, 0});
  return b;
}

// A cursor file of one image, whatever its bytes, with the hotspot at (0, 0).
inline std::vector<std::uint8_t> CursorOf(const std::vector<std::uint8_t> &image) {
  std::vector<std::uint8_t> b;
  Put16(b, 0);
  Put16(b, 2);
  Put16(b, 1);
  b.insert(b.end(), {0, 0, 0, 0});
  Put32(b, 0); // hotspot
  Put32(b, std::uint32_t(image.size()));
  Put32(b, 6 + 16);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

inline std::uint32_t Crc32(const std::uint8_t *data, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void AppendChunk(std::vector<std::uint8_t> &b, const char *type,
                        std::initializer_list<std::uint8_t> data) {
  Put32(b, 0); // the length, big-endian
  const std::uint32_t n = std::uint32_t(data.size());
  b[b.size() - 4] = std::uint8_t(n >> 24), b[b.size() - 3] = std::uint8_t(n >> 16);
  b[b.size() - 2] = std::uint8_t(n >> 8), b[b.size() - 1] = std::uint8_t(n);
  const std::size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data);
  const std::uint32_t crc = Crc32(b.data() + start, b.size() - start);
  b.insert(b.end(), {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                     std::uint8_t(crc)});
}

// A PNG file whose header claims a picture of `width` x `height` (at most
// 65535 each) and whose data holds next to nothing.
inline std::vector<std::uint8_t> PngClaiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  AppendChunk(b, "IHDR",
              {0, 0, std::uint8_t(width >> 8), std::uint8_t(width), 0, 0, std::uint8_t(height >> 8),
               std::uint8_t(height), 8, 6, 0, 0, 0}); // 8-bit RGBA
  AppendChunk(b, "IDAT", {0x78, 0x9C, 0x03, 0x00});
  AppendChunk(b, "IEND", {});
  return b;
}

} // namespace plotra::testing
