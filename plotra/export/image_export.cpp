/*
 * Turns a rendered picture into a GIF or PNG file. The GIF route hands the file name, bitmap and
 * palette to an encoder that reports an error code. The PNG route builds a job, encodes it wholly
 * in memory and only then replaces the file, so a failed encoding does not touch the old one.
 */
#include "plotra/export/image_export.h"

#include "plotra/export/compress_gif.h"
#include "plotra/picture/dib_palette.h"

#include "platform/io/whole_file.h"

namespace plotra {

bool WriteGifFile(const std::string &fileName, const Dib &dib, int *error) {
  const bool indexed8 = DibBitCount(dib) == 8 && dib.Layout().compression == BI_RGB;
  if (!indexed8) {
    if (error != nullptr) *error = kGifImageNotWritable;
    return false;
  }
  // The encoder gets only a raw pointer, so the palette must stay alive until Compress has
  // returned.
  const PalettePtr palette = CreateDibPalette(dib);
  CompressGIF encoder(fileName, dib, palette.get());
  const bool ok = encoder.Compress();
  if (error != nullptr) *error = encoder.Error();
  return ok;
}

int PngCompressionLevel(int compression) {
  // 0 becomes 6 too, so level 0 (stored without compression) cannot be chosen through this
  // setting.
  return compression >= 1 && compression <= 9 ? compression : 6;
}

PngJob MakeViewPngJob(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                      int compression) {
  PngJob job;
  job.info = info;
  job.bits = bits;
  // Palette depths would take their colour table; a rendered view is true
  // colour.
  const std::uint16_t bitCount = info.size() >= 16 ? std::uint16_t(info[14] | (info[15] << 8)) : 0;
  // A header shorter than 16 bytes counts as depth 0 and so as RGB; the writer refuses it later,
  // as it needs at least 40.
  job.colorType =
      bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 ? kPngPalette : kPngRgb;
  job.interlace = 0;
  job.gamma = -1.0;
  job.texts = {PngText{-1, kPngAuthorKey, kPngAuthor},
               PngText{-1, kPngCopyrightKey, kPngCopyright}};
  job.timeFlag = 1;
  job.compressionLevel = PngCompressionLevel(compression);
  return job;
}

bool WritePngFile(const std::string &fileName, const PngJob &job) {
  if (!IsPngWritable(job)) return false;
  const std::optional<std::vector<std::uint8_t>> png = EncodePng(job);
  return png && platform::io::ReplaceFile(fileName, *png);
}

std::optional<std::vector<std::uint8_t>> EncodePng(const PngJob &job) {
  MemorySink sink;
  if (!WritePngFromDib(job, sink)) return std::nullopt;
  return std::move(sink.Bytes());
}

} // namespace plotra
