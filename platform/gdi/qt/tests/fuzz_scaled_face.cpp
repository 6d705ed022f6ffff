// Feeds arbitrary bytes as a face's head, hhea, hmtx, loca and glyf tables
// to the reader of scaled metrics: it must stay within the bytes, answer in
// time, and place every outline it follows within its glyph's reach.
#include "platform/gdi/qt/scaled_face.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace platform::gdi;
  // Five tables, each after a byte of its length in fours (the last takes
  // the rest).
  std::span<const std::uint8_t> input(data, size), tables[5];
  for (int i = 0; i < 5; ++i) {
    if (i == 4 || input.empty()) {
      tables[i] = input;
      input = {};
      break;
    }
    const std::size_t length = std::min<std::size_t>(std::size_t(input[0]) * 4, input.size() - 1);
    tables[i] = input.subspan(1, length);
    input = input.subspan(1 + length);
  }
  const auto &[head, hhea, hmtx, loca, glyf] = tables;
  const std::optional<ScaledFace> face = ScaledFace::Read(head, hhea, hmtx, {});
  if (!face) return 0;
  for (std::uint32_t glyph = 0; glyph < 64; ++glyph) {
    const std::optional<ScaledFace::Outline> outline = face->ReadOutline(loca, glyf, hmtx, glyph);
    if (!outline) continue;
    if (outline->size() > ScaledFace::kMaxPieces) std::abort();
    for (const ScaledFace::Piece &piece : *outline)
      if (piece.xMin > piece.xMax || piece.offsets.size() > 9) std::abort();
    const std::optional<std::uint16_t> advance = face->AdvanceUnits(hmtx, glyph);
    for (const std::int32_t pixels : {1, 65, 16384}) {
      const std::int64_t xScale = face->XScale(pixels);
      const ScaledFace::Bearings bearings =
          ScaledFace::BearingsAt(*outline, advance.value_or(0), xScale);
      (void)bearings;
      (void)face->Leading(pixels);
      (void)face->MaxWidth(xScale);
    }
  }
  return 0;
}
