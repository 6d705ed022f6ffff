// Feeds both image encoders DIBs made of arbitrary bytes: the PNG writer
// takes the header and colour table as given (first byte: the colour
// type, second: interlacing), the GIF encoder whatever a DIB check lets
// through. Neither may read outside what it was given.
#include "plotra/export/compress_gif.h"
#include "plotra/export/png_writer.h"
#include "plotra/picture/dib.h"
#include "plotra/picture/dib_palette.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 4) return 0;
  const std::span<const std::uint8_t> input(data, size);

  // PNG: the rest splits into the BITMAPINFO and the rows at a point the
  // third byte chooses (in units of 4 bytes).
  const std::span<const std::uint8_t> rest = input.subspan(3);
  const std::size_t split = std::min<std::size_t>(rest.size(), std::size_t(input[2]) * 4);
  plotra::PngJob job;
  job.colorType = input[0] % 5;
  job.interlace = input[1] & 1;
  job.info = rest.first(split);
  job.bits = rest.subspan(split);
  job.texts = {plotra::PngText{-1, "Author", "fuzz"}};
  job.timeFlag = 1;
  job.transparencyCount = (input[1] >> 1) & 3;
  job.compressionLevel = 1;
  plotra::MemorySink png;
  plotra::WritePngFromDib(job, png);

  // GIF: the same bytes as a packed DIB.
  const plotra::DibPtr dib =
      plotra::Dib::FromPacked(std::vector<std::uint8_t>(rest.begin(), rest.end()));
  if (dib && std::uint64_t(dib->Layout().width) * std::uint64_t(std::abs(dib->Layout().height)) <
                 (1u << 22)) {
    const plotra::PalettePtr palette = plotra::CreateDibPalette(*dib);
    plotra::CompressGIF gif("", *dib, palette.get());
    plotra::MemorySink out;
    gif.CompressTo(out);
  }
  return 0;
}
