// The pixel work of the PNG writer: DIB pixels of 16, 24 and 32 bits turned
// into rows of red-green-blue bytes, and the row order of a DIB.
//
// DIB rows lie in their stored order and are padded to a multiple of 4
// bytes; the converted rows keep that order and that padding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plotra {

// Compression codes of a DIB header that the writer looks at.
inline constexpr std::uint32_t kDibRgb = 0;
inline constexpr std::uint32_t kDibRle8 = 1;
inline constexpr std::uint32_t kDibRle4 = 2;
inline constexpr std::uint32_t kDibBitFields = 3;

// The red, green and blue masks of a DIB with bit fields.
struct ColorMasks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;
};

// The number of zero bits below the lowest one bit of a mask (0 for 0).
int MaskShift(std::uint32_t mask);
// 8 minus the length of the mask's run of one bits: how far a channel
// moves left to fill a byte (negative for runs of more than 8 bits).
int MaskScale(std::uint32_t mask);

// Bytes of one stored row of `width` pixels of `bits` bits.
std::size_t DibStride(std::uint32_t width, std::uint32_t bits);

// 16-bit pixels: 5-5-5 without bit fields, or the masks with bit fields
// (compression 3). Nothing for another compression or too few bytes.
std::optional<std::vector<std::uint8_t>> Convert16To24(std::span<const std::uint8_t> bits,
                                                       std::uint32_t width, std::uint32_t rows,
                                                       std::uint32_t compression,
                                                       const ColorMasks &masks);
// 24-bit pixels stored blue-green-red. Nothing for too few bytes.
std::optional<std::vector<std::uint8_t>> ConvertBgrToRgb(std::span<const std::uint8_t> bits,
                                                         std::uint32_t width, std::uint32_t rows);
// 32-bit pixels: blue-green-red-unused without bit fields, or the masks
// with bit fields. Nothing for another compression or too few bytes.
std::optional<std::vector<std::uint8_t>> Convert32To24(std::span<const std::uint8_t> bits,
                                                       std::uint32_t width, std::uint32_t rows,
                                                       std::uint32_t compression,
                                                       const ColorMasks &masks);

// One pointer per image row, top row first, into rows of `stride` bytes
// that are stored bottom row first (or top row first when `topDown`).
std::vector<const std::uint8_t *> BuildPngRowPointers(const std::uint8_t *bits, std::size_t stride,
                                                      std::uint32_t rows, bool topDown);

} // namespace plotra
