// The GIF encoder: writes an indexed picture as a GIF89a file.
//
// The file holds the signature, the logical screen descriptor with a
// global colour table (the palette's colours, 2^k entries for k bits per
// pixel but at least 4, entries the palette lacks black), one graphic
// control extension (no transparency, no delay), one image of the whole
// picture, not interlaced and without a colour table of its own, its LZW
// data, and the trailer.
#pragma once

#include "plotra/export/byte_sink.h"
#include "plotra/export/gif_output.h"
#include "plotra/picture/dib.h"
#include "plotra/picture/dib_palette.h"

#include <string>

namespace plotra {

class CompressGIF {
public:
  // `dib` must be an uncompressed DIB of 1, 4 or 8 bits; `palette` (may be
  // null) gives the colour table. Both must outlive the encoder.
  CompressGIF(std::string fileName, const Dib &dib, const LogPalette *palette);

  // Writes the file whole (platform::io::ReplaceFile): an old file is
  // replaced only by a complete new one. True when it was written;
  // otherwise Error() says what went wrong (kGifFileNotCreated when no file
  // could be made in the folder, kGifBufferNotWritten when the disk took
  // not all of it, kGifFileNotClosed when it could not be put in place) and
  // no file was left behind.
  bool Compress();
  // Writes the same bytes to a sink instead.
  bool CompressTo(ByteSink &sink);

  int Error() const { return error_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::uint16_t BitsPerPixel() const { return bitsPerPixel_; }

private:
  bool Writable() const;
  void Encode(ByteSink &sink);

  std::string fileName_;
  const Dib &dib_;
  const LogPalette *palette_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::uint16_t bitsPerPixel_ = 0;
  int error_ = kGifOk;
};

} // namespace plotra
