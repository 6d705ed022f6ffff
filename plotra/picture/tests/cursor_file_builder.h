#pragma once
// A small cursor file built byte by byte, for the tests of the cursor file
// reader and of the cursors the view loads from files.

#include <cstdint>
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

} // namespace plotra::testing
