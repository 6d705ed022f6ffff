// How a text is laid out around its anchor: alignment, justification,
// orientation and whether it scales with the view.
#pragma once

#include <cstdint>

namespace plotra {

// The largest text or font height in pixels the drawing keeps, far beyond
// any font that can be made (16384 pixels) and far from the ends of the
// integer range: heights read from a file, and cached heights computed at
// an absurd zoom, are cut to +-kMaxTextPixelHeight, so that taking their
// size or sign is always defined.
inline constexpr std::int32_t kMaxTextPixelHeight = 1 << 24;

struct TextFormat {
  std::int16_t alignment = 0;     // 0 top, 1 middle, 2 baseline, 3 bottom
  std::int16_t justification = 0; // 0 left, 1 centre, 2 right
  std::int16_t orientation = 0;   // tenths of a degree, counter-clockwise, 0..3599
  std::int16_t scale = 1;         // 1: the text height is a world length
  std::int32_t pixelHeight = 0;   // negative cached text height in pixels, 0: not computed

  // Stores the four settings (the orientation reduced to 0..3599) and clears
  // the cached pixel height.
  void Set(int alignment, int justification, int orientation, int scale);
  void CopyFrom(const TextFormat &other) { *this = other; }
  // Reads the 4-byte format of old drawing files.
  void SetFromOldFormat(std::uint32_t packed);

  // An angle in tenths of a degree reduced to 0..3599.
  static std::int16_t NormalizeOrientation(std::int64_t tenths);
  // The orientation after rotating a text by `degrees`: the whole degrees of
  // the old orientation plus the angle, in tenths, truncated, reduced to
  // 0..3599 (so a full turn gives 0).
  static std::int16_t RotatedOrientation(std::int16_t orientation, double degrees);

  friend bool operator==(const TextFormat &, const TextFormat &) = default;
};

} // namespace plotra
