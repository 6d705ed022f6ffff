// Writing a DIB as a PNG image through libpng.
//
// A job names the DIB (its BITMAPINFO: a header of 40 or 108 bytes, bit
// field masks when it has them, and its colour table; and its pixel rows)
// and what the file gets: colour type, interlacing, gamma, texts, the time
// of writing and transparency. Three kinds of job exist:
// - grey (0): a DIB of 1, 2, 4, 8 or 16 bits whose values are grey levels
//   of that depth (16-bit values as the DIB stores them, low byte first);
// - RGB (2): a DIB of 16 bits (5-5-5 or bit fields), 24 bits or 32 bits
//   (blue-green-red-unused or bit fields), written as 8-bit red-green-blue;
// - palette (3): a DIB of 1, 2, 4 or 8 bits with its colour table.
#pragma once

#include "plotra/export/byte_sink.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plotra {

enum PngColorType : int {
  kPngGrey = 0,
  kPngRgb = 2,
  kPngPalette = 3,
};

// One text chunk: compression -1 writes an uncompressed tEXt chunk, 0 a
// compressed zTXt chunk. Keys are 1 to 79 bytes of Latin-1.
struct PngText {
  int compression = -1;
  std::string key;
  std::string text;
};

// A transparent colour of a grey or RGB image (values at the image's depth).
struct PngTransparentColor {
  std::uint16_t red = 0;
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
  std::uint16_t grey = 0;
};

struct PngJob {
  std::span<const std::uint8_t> info; // BITMAPINFO: header, masks, colour table
  std::span<const std::uint8_t> bits; // the pixel rows
  int colorType = kPngRgb;
  int interlace = 0;   // not 0: Adam7
  double gamma = -1.0; // a gAMA chunk only when above 0
  std::vector<PngText> texts;
  int timeFlag = 0; // not 0: a tIME chunk with the time of writing (UTC)
  // Transparency: the opacity of the first `transparencyCount` palette
  // entries, or one transparent colour.
  int transparencyCount = 0; // 0 to 256
  std::array<std::uint8_t, 256> transparencyIndex{};
  std::optional<PngTransparentColor> transparencyColor;
  // Told of every row written (row number, interlace pass).
  std::function<void(std::uint32_t row, int pass)> rowStatus;
  // The zlib level of the image data, 0 to 9.
  int compressionLevel = 6;
};

// Whether the job's DIB can be written at all: a header of 40 or 108 bytes
// that the info holds, not run-length encoded, and a transparency count of
// 0 to 256.
bool IsPngWritable(const PngJob &job);

// Writes the PNG image to the sink. False when the job cannot be written
// (see the kinds above; the rows or the colour table are not all there) or
// the sink failed; the sink may then hold part of an image.
bool WritePngFromDib(const PngJob &job, ByteSink &sink);

} // namespace plotra
