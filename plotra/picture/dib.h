// The packed device-independent bitmap (DIB): one block holding a bitmap
// header, its colour table and the pixel rows, bottom row first, each row
// padded to a multiple of 4 bytes. Pictures travel through the control in
// this form: picture shapes keep them, the drawing file stores them and the
// image exports produce them.
//
// A Dib is immutable and always consistent: its header, colour table and
// pixel data have been checked against the bytes it holds, so every
// accessor can trust them. Pictures shared by several shapes share one Dib
// through DibPtr.
#pragma once

#include "platform/gdi/types.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plotra {

// Compression codes of the bitmap header.
enum : std::uint32_t {
  BI_RGB = 0,
  BI_RLE8 = 1,
  BI_RLE4 = 2,
};

inline constexpr std::uint32_t kBmpFileHeaderSize = 14;
inline constexpr std::uint32_t kInfoHeaderSize = 40; // BITMAPINFOHEADER
inline constexpr std::uint32_t kCoreHeaderSize = 12; // BITMAPCOREHEADER

// Bitmaps with more pixels than this are refused: they could not be drawn
// (a decoded image must stay addressable), and a run-length encoded one
// could otherwise ask for gigabytes from a few bytes of input.
inline constexpr std::uint64_t kMaxDibPixels = std::uint64_t(1) << 28;

// Run-length data decodes to every pixel its header claims, however few
// bytes it has, so a large run-length picture must have the bytes to fill
// it: a run covers at most 255 pixels with two bytes, so a picture wholly
// written in runs has at most 128 pixels a byte; twice that leaves room for
// rows ended early. Pictures up to kRleFreePixels may skip as they like.
inline constexpr std::uint64_t kMaxRlePixelsPerByte = 256;
inline constexpr std::uint64_t kRleFreePixels = std::uint64_t(1) << 22;

// The most pixels a picture is decoded to at once (64 MiB at 32 bits). A
// picture up to this size may be decoded whole (Image) and kept in the
// picture cache (picture_cache.h) under its budget; a larger one is never
// decoded whole: it is drawn from its packed bytes, only the part a view
// shows at the view's resolution (DibView), and asked for whole it gives a
// null image. A picture drawn larger than this on a device (a poster on a
// printer) is drawn from this many pixels, stretched.
inline constexpr std::uint64_t kMaxDecodedDibPixels = std::uint64_t(1) << 24;

// The fields of a BITMAPINFOHEADER, in file order.
struct BitmapInfoHeader {
  std::uint32_t size = kInfoHeaderSize;
  std::int32_t width = 0;
  std::int32_t height = 0; // positive: bottom row first
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = BI_RGB;
  std::uint32_t sizeImage = 0;
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::uint32_t clrUsed = 0;
  std::uint32_t clrImportant = 0;
};

// One colour table entry as stored after an info header.
struct RgbQuad {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
  friend bool operator==(const RgbQuad &, const RgbQuad &) = default;
};

// Where the parts of a checked DIB lie.
struct DibLayout {
  std::uint32_t headerSize = 0; // 40 (info header) or 12 (core header)
  std::int32_t width = 0;
  std::int32_t height = 0; // negative: top row first (info header only)
  std::uint16_t bitCount = 0;
  std::uint32_t compression = BI_RGB;
  std::uint16_t colorCount = 0;
  std::uint32_t colorEntrySize = 0; // 4 after an info header, 3 after a core header
  std::uint32_t bitsOffset = 0;     // header + colour table
  std::uint32_t imageSize = 0;      // bytes of pixel data from bitsOffset
  std::uint32_t rowStride = 0;      // bytes of one uncompressed row
};

// Checks a packed DIB: a header of a known size and depth, a size within
// kMaxDibPixels (and for run-length data within what its bytes can fill), a
// colour count the depth can address, and a colour table and pixel data
// that fit the bytes. Nothing when any of it lies; `error` then says why.
std::optional<DibLayout> CheckDibLayout(std::span<const std::uint8_t> packed,
                                        std::string *error = nullptr);

// The same checks on the first bytes of a packed DIB, up to its colour
// table: the pixel data need not be there yet, and the layout says how many
// bytes of it to expect. For readers that take in pixel data only once a
// checked header has asked for it.
std::optional<DibLayout> CheckDibHeader(std::span<const std::uint8_t> head,
                                        std::string *error = nullptr);

// Appends the 40 bytes of an info header.
void AppendInfoHeader(std::vector<std::uint8_t> &out, const BitmapInfoHeader &header);

// Bytes of one uncompressed row of `width` pixels at `bitCount` bits,
// padded to 4 bytes.
std::uint64_t DibRowStride(std::uint64_t width, std::uint32_t bitCount);

class Dib;
using DibPtr = std::shared_ptr<const Dib>;

// A part of a picture as a device shows it: the part `source` of the
// picture (pixels, top row 0; cut to the picture) stretched over the box
// `destination` (a negative width or height mirrors it), of which only
// `visible` (inside the ordered destination box) is drawn, at `width` x
// `height` pixels (the visible box's own size, or fewer for a box of more
// than kMaxDecodedDibPixels). Each pixel shows the picture's pixel under its
// centre; a centre on the edge between two picture pixels shows the first of
// them, as the painter's own stretching does.
struct DibView {
  platform::gdi::Rect destination;
  platform::gdi::Rect source;
  platform::gdi::Rect visible;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const DibView &, const DibView &) = default;
};

class Dib {
public:
  // A DIB from packed bytes; null when CheckDibLayout refuses them. Bytes
  // beyond the pixel data are dropped.
  static DibPtr FromPacked(std::vector<std::uint8_t> packed);
  // A DIB with an info header; the header's size field is set to 40 and
  // clrUsed to the number of colours given (0 for a full table).
  static DibPtr Make(BitmapInfoHeader header, std::span<const RgbQuad> colors,
                     std::span<const std::uint8_t> bits);

  Dib(const Dib &) = delete;
  Dib &operator=(const Dib &) = delete;

  const std::vector<std::uint8_t> &Packed() const { return packed_; }
  const DibLayout &Layout() const { return layout_; }
  bool HasInfoHeader() const { return layout_.headerSize == kInfoHeaderSize; }
  // The info header as stored; only for a DIB with an info header.
  BitmapInfoHeader InfoHeader() const;
  // The colour of table entry `index` (RGBQUAD or RGBTRIPLE).
  RgbQuad Color(std::uint32_t index) const;

  // The picture decoded to 32-bit RGB, top row first: decoded when first
  // asked for and kept in the picture cache, shared by every caller while
  // it is kept. Null for a picture of more than kMaxDecodedDibPixels.
  std::shared_ptr<const QImage> DecodedImage() const;
  QImage Image() const { return *DecodedImage(); }
  // The same pixels as a device context's StretchDib takes them; they hold
  // the decoded image for as long as the bitmap lives.
  platform::gdi::PixelBitmap Pixels() const;
  // The pixels of a view of the picture (RenderDibView), made once and kept
  // in the picture cache: a picture redrawn where it was costs nothing more
  // while its view is kept.
  std::shared_ptr<const QImage> ViewImage(const DibView &view) const;

  ~Dib();

private:
  Dib(std::vector<std::uint8_t> packed, const DibLayout &layout);

  std::vector<std::uint8_t> packed_;
  DibLayout layout_;
};

// The picture decoded afresh (the one DIB decoder: every depth, both header
// forms, both row orders, run-length data). With `alpha` a 32-bit DIB keeps
// its fourth bytes as alpha in an ARGB32 image, as cursor images use them;
// otherwise the image is opaque RGB32. Null for a picture of more than
// kMaxDecodedDibPixels.
QImage DecodeDibImage(const Dib &dib, bool alpha = false);

// The pixels of a view of the picture, `view.width` x `view.height` RGB32,
// read straight from the packed bytes: only the rows and columns the view
// shows are read. Null for an empty view.
QImage RenderDibView(const Dib &dib, const DibView &view);

// The picture's pixels at the crossings of `rows` (top row 0) and `columns`,
// each inside the picture, as an image of columns.size() x rows.size()
// RGB32: read straight from the packed bytes, the rows of run-length data
// from its stretches (DibStretches). Null when either is empty or the image
// would have more than kMaxDecodedDibPixels.
QImage RenderDibSamples(const Dib &dib, std::span<const std::uint32_t> columns,
                        std::span<const std::uint32_t> rows);

class RleStretches;
// The stretches of a run-length picture's data (rle.h), read once and kept
// in the picture cache; null for a picture without run-length data. They
// read the picture's bytes, and are used while the picture lives.
std::shared_ptr<const RleStretches> DibStretches(const Dib &dib);

// Index -> colour of the picture's colour table as 32-bit RGB; indices
// beyond the table are black.
std::array<std::uint32_t, 256> DibColours(const Dib &dib);

// The same picture under an info header: the same depth, colours and pixel
// rows as a DIB with a core header has them, without decoding a pixel (a
// copy of a DIB that has an info header already).
DibPtr WithInfoHeader(const Dib &dib);

// The accessors the drawing's code calls a DIB by.
inline std::int32_t DibWidth(const Dib &dib) {
  return dib.Layout().width;
}
inline std::int32_t DibHeight(const Dib &dib) {
  return dib.Layout().height;
}
inline std::uint16_t DibBitCount(const Dib &dib) {
  return dib.Layout().bitCount;
}
inline std::uint16_t DibColorCount(const Dib &dib) {
  return dib.Layout().colorCount;
}
inline std::uint16_t DibPaletteSize(const Dib &dib) {
  return std::uint16_t(dib.Layout().colorCount * dib.Layout().colorEntrySize);
}
// The pixel data: the bytes after header and colour table.
std::span<const std::uint8_t> DibBits(const Dib &dib);

// A copy of a DIB in a block of its own; null for null.
DibPtr DuplicateGlobalBlock(const Dib *dib);

} // namespace plotra
