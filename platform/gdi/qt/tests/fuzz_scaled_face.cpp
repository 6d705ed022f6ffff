// Feeds arbitrary bytes as a face's head, hhea, hmtx, OS/2, loca and glyf
// tables to the reader of scaled metrics: it must stay within the bytes,
// answer in time, and keep every answer within its domain.
#include "platform/gdi/qt/scaled_face.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace platform::gdi;
  // Six tables, each after a byte of its length in fours (the last takes
  // the rest).
  constexpr int kTables = 6;
  std::span<const std::uint8_t> input(data, size), tables[kTables];
  for (int i = 0; i < kTables; ++i) {
    if (i == kTables - 1 || input.empty()) {
      tables[i] = input;
      input = {};
      break;
    }
    const std::size_t length = std::min<std::size_t>(std::size_t(input[0]) * 4, input.size() - 1);
    tables[i] = input.subspan(1, length);
    input = input.subspan(1 + length);
  }
  const auto &[head, hhea, hmtx, os2, loca, glyf] = tables;
  const std::optional<ScaledFace> face = ScaledFace::Read(head, hhea, hmtx, os2);
  if (!face) return 0;
  for (std::uint32_t glyph = 0; glyph < 64; ++glyph) {
    const std::optional<ScaledFace::Outline> outline = face->ReadOutline(loca, glyf, hmtx, glyph);
    if (!outline) continue;
    if (outline->size() > ScaledFace::kMaxPieces) std::abort();
    for (const ScaledFace::Piece &piece : *outline)
      if (piece.xMin > piece.xMax || piece.xMin < -ScaledFace::kMaxExtent ||
          piece.xMax > ScaledFace::kMaxExtent || piece.offsets.size() > 9)
        std::abort();
    const std::uint16_t advance = face->AdvanceUnits(hmtx, glyph).value_or(0);
    for (const std::int32_t pixels : {1, 7, 65, 16384, 65535})
      for (const std::int32_t stretch : {100, 37, 4000}) {
        if (!face->Covers(pixels, stretch)) continue;
        const std::int64_t xScale = face->XScale(pixels, stretch);
        if (ScaledFace::Advance64(advance, xScale) < 0) std::abort();
        (void)ScaledFace::BearingsAt(*outline, advance, xScale);
        (void)face->Leading(pixels);
        (void)face->MaxWidth(xScale);
      }
  }
  return 0;
}
