// Colours as the platform numbers them: red in the lowest byte, then green,
// then blue (0x00BBGGRR).
#pragma once

#include <cstdint>

namespace sovrana {

using Colour = std::uint32_t;

constexpr Colour Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return Colour(red) | (Colour(green) << 8) | (Colour(blue) << 16);
}

inline constexpr Colour kRed = Rgb(255, 0, 0);
inline constexpr Colour kGreen = Rgb(0, 255, 0);
inline constexpr Colour kYellow = Rgb(255, 255, 0);
inline constexpr Colour kCyan = Rgb(0, 255, 255);
inline constexpr Colour kGrey = Rgb(128, 128, 128);
inline constexpr Colour kBlack = Rgb(0, 0, 0);

} // namespace sovrana
