// Run-length encoding of indexed bitmap rows, in the two schemes a bitmap
// header names: RLE8 (one byte per pixel) and RLE4 (one nibble per pixel).
//
// Both work on one index byte per pixel, bottom row first, `width` indices
// per row. The streams use runs of one value (count, value), literal
// stretches of three or more pixels (0, count, data padded to an even byte
// count; RLE4 stretches have an even length, which every reader places
// right), an end of line (0, 0) after each row and an end of bitmap (0, 1).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace plotra {

std::vector<std::uint8_t> EncodeRle8(std::span<const std::uint8_t> indices, std::uint32_t width,
                                     std::uint32_t height);
// Indices must be below 16.
std::vector<std::uint8_t> EncodeRle4(std::span<const std::uint8_t> indices, std::uint32_t width,
                                     std::uint32_t height);

// Decodes either scheme into width * height indices, bottom row first.
// Pixels the stream skips (by a delta, an early end of line or an early
// end) stay 0; runs reaching past the right edge are cut there. Never reads
// or writes outside its buffers, whatever the stream says, and takes time
// in proportion to the stream and the bitmap, not to the pixels its
// commands claim beyond the bitmap.
std::vector<std::uint8_t> DecodeRle(std::span<const std::uint8_t> data, std::uint32_t width,
                                    std::uint32_t height, bool rle4);

// The same decoding written as colours[index] into `width` x `height`
// 32-bit pixels stored top row first, as an image holds them: the stream's
// bottom row is the last row. Pixels the stream skips are left as they are.
void DecodeRleColours(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                      bool rle4, const std::array<std::uint32_t, 256> &colours,
                      std::uint32_t *rowsTopFirst);

// The pixels of either scheme as the commands that set them, read from the
// stream once: for every stretch of pixels a run or a literal sets inside
// the bitmap, its row, first column and length, and its value or where its
// data lies in the stream. A pixel is then found by a search among the
// stretches of its row, without reading the stream again: time in
// proportion to log(stretches of the row) a pixel, memory of 16 bytes a
// stretch (at most one for every two bytes of the stream, and one for every
// pixel of the bitmap). Reading takes time in proportion to the stream, as
// DecodeRle does. Literal stretches read their data from the stream, which
// must outlive the table.
class RleStretches {
public:
  RleStretches(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
               bool rle4);

  // The indices of `columns` (each below the width) of stream row `row`
  // (bottom row first), written to `out`; pixels the stream skips are 0.
  void Row(std::uint32_t row, std::span<const std::uint32_t> columns, std::uint8_t *out) const;
  std::size_t Bytes() const;

  struct Stretch {
    std::uint32_t row;
    std::uint32_t x;
    std::uint32_t length; // kLiteral set: a literal stretch
    std::uint32_t at;     // a run's value byte, or where a literal's data begins
  };
  static constexpr std::uint32_t kLiteral = 0x80000000u;

private:
  std::span<const std::uint8_t> data_;
  bool rle4_;
  std::vector<Stretch> stretches_; // by row, then column
};

} // namespace plotra
