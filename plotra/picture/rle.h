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

// Some pixels of either scheme without decoding the rest: for each of
// `rows` (stream rows, bottom row first, ascending and distinct) the indices
// of `columns` (each below `width`), written to `out` one row of
// columns.size() after another. Pixels the stream skips are 0. The stream is
// read only up to the last row asked for, and only the rows asked for are
// spelled out: time in proportion to the stream read and width x rows, memory
// of one row of the bitmap.
void DecodeRleSamples(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                      bool rle4, std::span<const std::uint32_t> rows,
                      std::span<const std::uint32_t> columns, std::uint8_t *out);

} // namespace plotra
