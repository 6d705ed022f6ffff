// The image data of a PNG image compressed on several cores: the rows,
// each after its filter byte, are cut into bands that are filtered and
// deflated side by side and joined into one zlib stream. Each band is
// primed with the 32 KiB before it, so the stream is about as small as one
// made in one piece. The rows are filtered a few at a time as deflate
// takes them: no copy of the whole image is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plotra {

// The PNG filter every row gets: none, or the difference to the row above
// (the row above the first is zero).
enum class PngRowFilter { kNone = 0, kUp = 2 };

// Rows of `rowBytes` bytes each (as written to the image), top row first.
struct PngRows {
  std::span<const std::uint8_t *const> rows;
  std::size_t rowBytes = 0;
  PngRowFilter filter = PngRowFilter::kUp;
  // Rows of pixels stored blue-green-red (a DIB's), turned into
  // red-green-blue before they are filtered.
  bool swapRedBlue = false;
  // With `swapRedBlue`: the bytes of one stored pixel, 3, or 4 when a
  // fourth unused byte follows (a 32-bit DIB's); it is left out.
  unsigned storedPixelBytes = 3;
};

// How deflate looks for repeats. Run-length matching only looks one byte
// back: on drawings (large areas of one colour, rows that repeat the row
// above) it is several times quicker than the full search of the lazy
// levels, for a larger stream.
enum class PngDeflateStrategy { kFullSearch, kRunLength };

// The zlib stream (header, deflate data, checksum) of the filtered rows at
// compression `level` (0 to 9), made in `bands` bands on as many threads.
// Nothing when zlib refuses (no memory).
std::optional<std::vector<std::uint8_t>>
DeflatePngRows(const PngRows &rows, int level, unsigned bands,
               PngDeflateStrategy strategy = PngDeflateStrategy::kFullSearch);

// How many bands are worth making for that much image data on this
// machine: 1 for small images or a single core.
unsigned PngBandsFor(std::size_t imageBytes);

} // namespace plotra
