/*
 * Turns an indexed DIB into a GIF89a byte stream. Compress and CompressTo both clear error_, check
 * the picture and run Encode, which returns nothing and reports through error_ alone. Encode
 * passes its bytes through one GifOutput, whose buffer reaches the sink when full and at the final
 * Flush. Compress collects them in memory and replaces the file only once encoding has succeeded.
 */
#include "plotra/export/compress_gif.h"

#include "plotra/export/gif_lzw.h"

#include "platform/io/whole_file.h"

#include <cstdlib>
#include <new>

namespace plotra {
namespace {

constexpr std::uint8_t kSignature[] = {'G', 'I', 'F', '8', '9', 'a'};
// Global colour table present, colour resolution 6 bits per primary, not
// sorted; the table's size goes into the low three bits.
constexpr std::uint8_t kScreenFlags = 0x80 | 0x50;

} // namespace

CompressGIF::CompressGIF(std::string fileName, const Dib &dib, const LogPalette *palette)
    : fileName_(std::move(fileName)), dib_(dib), palette_(palette) {
  const DibLayout &layout = dib.Layout();
  width_ = layout.width;
  // The height is negative for a top-down DIB; Encode goes back to the layout's sign to choose the
  // row order.
  height_ = std::abs(layout.height);
  bitsPerPixel_ = layout.bitCount;
}

bool CompressGIF::Writable() const {
  // GIF stores width and height in 16 bits, and Encode narrows both without a check of its own.
  return dib_.Layout().compression == BI_RGB &&
         (bitsPerPixel_ == 1 || bitsPerPixel_ == 4 || bitsPerPixel_ == 8) && width_ <= 0xFFFF &&
         height_ <= 0xFFFF;
}

bool CompressGIF::Compress() {
  error_ = kGifOk;
  if (!Writable()) {
    error_ = kGifImageNotWritable;
    return false;
  }
  // The file is built in memory and written whole, so that a failure
  // leaves the old file as it was.
  MemorySink sink;
  Encode(sink);
  if (error_ != kGifOk) return false;
  const platform::io::FileResult written = platform::io::ReplaceFile(fileName_, sink.Bytes());
  switch (written.step) {
  case platform::io::FileStep::kNone:
    break;
  case platform::io::FileStep::kCreate:
    error_ = kGifFileNotCreated;
    break;
  case platform::io::FileStep::kWrite:
    error_ = kGifBufferNotWritten;
    break;
  case platform::io::FileStep::kFinish:
    error_ = kGifFileNotClosed;
    break;
  }
  return error_ == kGifOk;
}

bool CompressGIF::CompressTo(ByteSink &sink) {
  error_ = kGifOk;
  if (!Writable()) {
    error_ = kGifImageNotWritable;
    return false;
  }
  // After a failure the sink may already hold the first part of the picture.
  Encode(sink);
  return error_ == kGifOk;
}

void CompressGIF::Encode(ByteSink &sink) {
  // The first failure is the one reported.
  const auto fail = [&](int code) {
    if (error_ == kGifOk) error_ = code;
  };
  try {
    GifOutput out(sink);
    const int tableBits = GifMinimumCodeSize(bitsPerPixel_);
    bool headerWritten = out.Put(kSignature);
    if (!headerWritten) {
      fail(kGifSignatureOrTrailerNotWritten);
    } else {
      // The low three bits hold the table size as n - 1 for 2^n entries: 8-bit pixels with a
      // palette give 0xD0 | 7 = 0xD7. Without a palette the top bit is cleared and no table
      // follows.
      const std::uint8_t flags = std::uint8_t(
          (palette_ != nullptr ? kScreenFlags : kScreenFlags & 0x7F) | (tableBits - 1));
      headerWritten = out.PutU16(std::uint16_t(width_)) && out.PutU16(std::uint16_t(height_)) &&
                      out.Put(flags) && out.Put(0) /* background index */ &&
                      out.Put(0) /* no aspect ratio */;
      if (headerWritten && palette_ != nullptr) {
        // A 1-bit picture has tableBits 2, so four entries are written and a two-colour palette is
        // padded at i = 2 and 3.
        const std::size_t entries = std::size_t(1) << tableBits;
        for (std::size_t i = 0; i < entries && headerWritten; ++i) {
          const PaletteEntry e =
              i < palette_->entries.size() ? palette_->entries[i] : PaletteEntry{};
          headerWritten = out.Put(e.red) && out.Put(e.green) && out.Put(e.blue);
        }
      }
      if (!headerWritten) fail(kGifColorTableNotWritten);
    }
    if (headerWritten) {
      // Graphic control extension: no transparent colour, no delay.
      constexpr std::uint8_t kControl[] = {0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
      const bool described = out.Put(kControl) && out.Put(0x2C) && out.PutU16(0) && out.PutU16(0) &&
                             out.PutU16(std::uint16_t(width_)) &&
                             out.PutU16(std::uint16_t(height_)) && out.Put(0);
      const DibLayout &layout = dib_.Layout();
      const std::span<const std::uint8_t> bits = DibBits(dib_);
      IndexedRows rows;
      rows.width = width_;
      rows.height = height_;
      rows.bitsPerPixel = bitsPerPixel_;
      const std::ptrdiff_t stride = std::ptrdiff_t(layout.rowStride);
      // A DIB with a positive height keeps its bottom row first.
      const bool bottomUp = layout.height > 0;
      // With 3 rows of stride 4 stored bottom first, top is at offset 8 and rowStep is -4, so the
      // rows are read at 8, 4 and 0.
      rows.top = bits.data() + (bottomUp && height_ > 0 ? stride * (height_ - 1) : 0);
      rows.rowStep = bottomUp ? -stride : stride;
      if (!described || !WriteLzwImageData(rows, out))
        fail(out.Error() != kGifOk ? out.Error() : kGifBufferNotWritten);
    }
    // Also reached after an earlier failure: GifOutput then refuses the byte, and fail keeps the
    // first code.
    if (!out.Put(0x3B)) fail(kGifSignatureOrTrailerNotWritten);
    if (!out.Flush()) fail(out.Error() != kGifOk ? out.Error() : kGifLastBufferNotWritten);
  } catch (const std::bad_alloc &) {
    // MemorySink answers false when its own memory runs out, so that case arrives as a write
    // error; this one covers allocations such as the LZW tables.
    fail(kGifNoTables);
  }
}

} // namespace plotra
