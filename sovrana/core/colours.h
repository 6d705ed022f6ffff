// Colours as the platform numbers them: red in the lowest byte, then green,
// then blue (0x00BBGGRR).
#pragma once

#include <cmath>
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
inline constexpr Colour kWhite = Rgb(255, 255, 255);

// The relative luminance of the colour on a screen (sRGB): 0 for black, 1
// for white.
inline double RelativeLuminance(Colour colour) {
  const auto channel = [colour](int shift) {
    const double c = double((colour >> shift) & 0xFF) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(0) + 0.7152 * channel(8) + 0.0722 * channel(16);
}

// Black or white, whichever stands out more from `background`: a text drawn
// on a colour the operator chose stays readable on any of them.
inline Colour ContrastingColour(Colour background) {
  const double l = RelativeLuminance(background);
  // The contrast ratios (lighter + 0.05) / (darker + 0.05) with either.
  return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? kBlack : kWhite;
}

} // namespace sovrana
