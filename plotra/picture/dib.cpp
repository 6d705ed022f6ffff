/*
 * Turns packed bitmap bytes into checked Dib objects and those objects into QImages. Bytes enter
 * through Dib::FromPacked, where CheckDibLayout reads either header form, works out where the
 * colour table and pixels lie, and refuses what does not fit. The accessors and decoders below
 * index the bytes using that layout without checking them again. Decoded images, views and
 * run-length stretches are held in the shared picture cache under the Dib's address, and the
 * destructor removes them.
 */
#include "plotra/picture/dib.h"

#include "plotra/picture/byte_order.h"
#include "plotra/picture/picture_cache.h"
#include "plotra/picture/refusal.h"
#include "plotra/picture/rle.h"

#include "platform/io/huge_pages.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <string>

namespace plotra {
namespace {

using bytes::I32;
using bytes::U16;
using bytes::U32;

// The colour count a depth has without an explicit one.
std::uint32_t DefaultColorCount(std::uint32_t bitCount) {
  // Gives 2, 16 and 256 for depths 1, 4 and 8. Deeper pixels carry their colour themselves, so
  // they need no table.
  return bitCount <= 8 ? (1u << bitCount) : 0;
}

bool IsInfoDepth(std::uint32_t bitCount) {
  switch (bitCount) {
  case 1:
  case 4:
  case 8:
  case 16:
  case 24:
  case 32:
    return true;
  default:
    return false;
  }
}

// The core form takes fewer depths than the info form: 16 and 32 are refused here.
bool IsCoreDepth(std::uint32_t bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24;
}

std::optional<DibLayout> ReadInfoHeader(std::span<const std::uint8_t> packed, std::string *error) {
  if (packed.size() < kInfoHeaderSize) return Refuse(error, "the bitmap header is cut short");
  DibLayout l;
  l.headerSize = kInfoHeaderSize;
  l.width = I32(packed, 4);
  l.height = I32(packed, 8);
  const std::uint16_t planes = U16(packed, 12);
  l.bitCount = U16(packed, 14);
  l.compression = U32(packed, 16);
  const std::uint32_t sizeImage = U32(packed, 20);
  const std::uint32_t clrUsed = U32(packed, 32);
  if (planes != 1) return Refuse(error, "planes " + std::to_string(planes) + " (1 expected)");
  if (!IsInfoDepth(l.bitCount))
    return Refuse(error,
                  "bit count " + std::to_string(l.bitCount) + " is not 1, 4, 8, 16, 24 or 32");
  if (l.width < 0) return Refuse(error, "negative width " + std::to_string(l.width));
  // The lowest 32-bit value has no positive counterpart, so no row count could be made from it in
  // 32 bits. Other negative heights pass and mean top row first.
  if (l.height == std::numeric_limits<std::int32_t>::min())
    return Refuse(error, "height " + std::to_string(l.height) + " has no size");
  const bool rle = l.compression == BI_RLE8 || l.compression == BI_RLE4;
  if (l.compression != BI_RGB && !rle)
    return Refuse(error, "compression " + std::to_string(l.compression) + " is not read");
  // Run-length data is always bottom-up and of its own depth.
  if (rle && (l.height < 0 || l.bitCount != (l.compression == BI_RLE8 ? 8 : 4)))
    return Refuse(error, "run-length data of bit count " + std::to_string(l.bitCount) +
                             (l.height < 0 ? " stored top row first" : ""));
  // Above 8 bits a table of up to 256 entries is accepted. DecodeRow does not use it for those
  // depths, but it still moves the start of the pixel data. For a 4-bit picture a count of 17 is
  // refused, since its indices stop at 15.
  if (clrUsed > 256 || (l.bitCount <= 8 && clrUsed > DefaultColorCount(l.bitCount)))
    return Refuse(error, "colour count " + std::to_string(clrUsed) + " is more than bit count " +
                             std::to_string(l.bitCount) + " addresses");
  // A stored count of 0 means the full table: 256 entries at 8 bits, none at 24. The value 256 is
  // why the field needs more than one byte.
  l.colorCount = std::uint16_t(clrUsed != 0 ? clrUsed : DefaultColorCount(l.bitCount));
  l.colorEntrySize = 4;
  // The length of run-length data cannot be computed from the picture's size, so the header's
  // figure is taken. For uncompressed data the stored figure is ignored and CheckDibHeader
  // computes the length from the rows.
  l.imageSize = rle ? sizeImage : 0;
  return l;
}

std::optional<DibLayout> ReadCoreHeader(std::span<const std::uint8_t> packed, std::string *error) {
  if (packed.size() < kCoreHeaderSize) return Refuse(error, "the bitmap header is cut short");
  DibLayout l;
  l.headerSize = kCoreHeaderSize;
  // Width and height are unsigned 16-bit fields here, so neither can be negative and the rows are
  // always bottom-up. The image size stays 0 until CheckDibHeader sets it.
  l.width = U16(packed, 4);
  l.height = U16(packed, 6);
  const std::uint16_t planes = U16(packed, 8);
  l.bitCount = U16(packed, 10);
  if (planes != 1) return Refuse(error, "planes " + std::to_string(planes) + " (1 expected)");
  if (!IsCoreDepth(l.bitCount))
    return Refuse(error, "bit count " + std::to_string(l.bitCount) + " is not 1, 4, 8 or 24");
  l.compression = BI_RGB;
  l.colorCount = std::uint16_t(DefaultColorCount(l.bitCount));
  l.colorEntrySize = 3;
  return l;
}

QRgb ToQRgb(const RgbQuad &c) {
  return qRgb(c.red, c.green, c.blue);
}

using ColourTable = std::array<QRgb, 256>;

// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 248 | 7 =
// 255, 16 becomes 128 | 4 = 132, and 0 stays 0. A plain shift would stop at 248 and leave white
// slightly grey.
std::uint8_t Expand5(std::uint32_t v) {
  return std::uint8_t((v << 3) | (v >> 2));
}

// One row of pixels, the depth chosen once for the row, not per pixel.
void DecodeRow(const std::uint8_t *src, QRgb *dst, std::uint32_t width, std::uint16_t bitCount,
               const ColourTable &table, bool alpha) {
  // The source must hold a whole row and the target `width` pixels; neither is checked here. Table
  // lookups need no range check, because an index of at most 8 bits stays inside the 256 entries.
  switch (bitCount) {
  case 1:
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it by 7 - 2 = 5.
    for (std::uint32_t x = 0; x < width; ++x)
      dst[x] = table[(src[x / 8] >> (7 - x % 8)) & 1];
    break;
  case 4:
    // The even pixel is the high half of the byte, so x = 3 reads the low half of byte 1.
    for (std::uint32_t x = 0; x < width; ++x)
      dst[x] = table[(x % 2 == 0) ? src[x / 2] >> 4 : src[x / 2] & 0x0F];
    break;
  case 8:
    for (std::uint32_t x = 0; x < width; ++x)
      dst[x] = table[src[x]];
    break;
  case 16:
    for (std::uint32_t x = 0; x < width; ++x) {
      // Five bits each of red, green and blue from the top down, low byte first; the highest bit
      // is ignored.
      const std::uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
      dst[x] = qRgb(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    }
    break;
  case 24:
    for (std::uint32_t x = 0; x < width; ++x)
      dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
    break;
  case 32:
    if (alpha) {
      for (std::uint32_t x = 0; x < width; ++x)
        dst[x] = qRgba(src[4 * x + 2], src[4 * x + 1], src[4 * x], src[4 * x + 3]);
    } else {
      // The fourth byte is dropped and qRgb sets full opacity, so a picture with zeros there does
      // not turn transparent.
      for (std::uint32_t x = 0; x < width; ++x)
        dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
    }
    break;
  default:
    break;
  }
}

// The memory of a decoded picture. A picture of megabytes is written all
// over at once, so it is mapped on huge pages: taken a 4 KiB page at a time,
// its memory would cost several times the decoding.
struct ImageBlock {
  void *pixels;
  std::size_t bytes;
};

// Qt calls this when the last image sharing the pixels goes away. The record carries the byte
// count because the pages are freed by address and length.
void FreeImageBlock(void *info) {
  const auto *block = static_cast<ImageBlock *>(info);
  platform::io::FreeHugePages(block->pixels, block->bytes);
  delete block;
}

// An image of `width` x `height` 32-bit pixels whose rows are packed
// without padding; null when its memory cannot be had.
QImage NewImage(std::uint32_t width, std::uint32_t height, QImage::Format format) {
  // Multiplied in 64 bits, as the product of two 32-bit sizes could wrap and ask for too little
  // memory.
  const std::uint64_t bytes = std::uint64_t(width) * height * 4;
  if (bytes < platform::io::kHugePagesFrom) return QImage(int(width), int(height), format);
  // Owns only the small record: deleting it does not free the pixels, which is why the failure
  // path below frees them by hand.
  std::unique_ptr<ImageBlock> block;
  try {
    block.reset(
        new ImageBlock{platform::io::AllocateHugePages(std::size_t(bytes)), std::size_t(bytes)});
  } catch (const std::bad_alloc &) {
    return QImage();
  }
  QImage image(static_cast<uchar *>(block->pixels), int(width), int(height), qsizetype(width) * 4,
               format, FreeImageBlock, block.get());
  if (image.isNull()) { // refused before it took the block
    platform::io::FreeHugePages(block->pixels, block->bytes);
    return image;
  }
  block.release(); // the image's now
  return image;
}

} // namespace

std::array<std::uint32_t, 256> DibColours(const Dib &dib) {
  ColourTable table;
  // Filling all 256 entries first means that a pixel index past a short table reads black. With 4
  // colours stored at 8 bits, index 9 is such a case.
  table.fill(qRgb(0, 0, 0));
  for (std::uint32_t i = 0; i < dib.Layout().colorCount && i < 256; ++i)
    table[i] = ToQRgb(dib.Color(i));
  return table;
}

QImage DecodeDibImage(const Dib &dib, bool alpha) {
  const DibLayout &l = dib.Layout();
  const std::uint32_t width = std::uint32_t(l.width);
  const std::uint32_t height = std::uint32_t(std::abs(std::int64_t(l.height)));
  // Tested before any memory is taken. 4096 x 4096 is exactly the limit and is decoded; 8192 x
  // 4096 gives a null image.
  if (std::uint64_t(width) * height > kMaxDecodedDibPixels) return QImage();
  // Only uncompressed 32-bit pixels have a fourth byte to keep, so asking for alpha at any other
  // depth still gives an opaque image.
  const bool withAlpha = alpha && l.bitCount == 32 && l.compression == BI_RGB;
  QImage image = NewImage(width, height, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) return image;
  const ColourTable table = DibColours(dib);
  const std::span<const std::uint8_t> bits = DibBits(dib);
  const bool bottomUp = l.height > 0;
  if (l.compression == BI_RLE8 || l.compression == BI_RLE4) {
    // Pixels the data never reaches have index 0.
    image.fill(table[0]);
    // The decoder gets a single pointer and no stride. That works because rows of 32-bit pixels
    // follow each other without padding.
    DecodeRleColours(bits, width, height, l.compression == BI_RLE4, table,
                     reinterpret_cast<std::uint32_t *>(image.bits()));
    return image;
  }
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint32_t line = bottomUp ? height - 1 - row : row;
    DecodeRow(bits.data() + std::size_t(row) * l.rowStride,
              reinterpret_cast<QRgb *>(image.scanLine(int(line))), width, l.bitCount, table,
              withAlpha);
  }
  return image;
}

// Rounds the bits up to whole 32-bit words. Five pixels at 24 bits are 120 bits, (120 + 31) / 32 =
// 4 words, so 16 bytes for 15 of data.
std::uint64_t DibRowStride(std::uint64_t width, std::uint32_t bitCount) {
  return ((width * bitCount + 31) / 32) * 4;
}

// The order and widths here fix the offsets that ReadInfoHeader and Dib::InfoHeader read back, so
// all three must change together.
void AppendInfoHeader(std::vector<std::uint8_t> &out, const BitmapInfoHeader &h) {
  bytes::PutU32(out, h.size);
  bytes::PutU32(out, std::uint32_t(h.width));
  bytes::PutU32(out, std::uint32_t(h.height));
  bytes::PutU16(out, h.planes);
  bytes::PutU16(out, h.bitCount);
  bytes::PutU32(out, h.compression);
  bytes::PutU32(out, h.sizeImage);
  bytes::PutU32(out, std::uint32_t(h.xPelsPerMeter));
  bytes::PutU32(out, std::uint32_t(h.yPelsPerMeter));
  bytes::PutU32(out, h.clrUsed);
  bytes::PutU32(out, h.clrImportant);
}

std::optional<DibLayout> CheckDibHeader(std::span<const std::uint8_t> head, std::string *error) {
  if (head.size() < 4) return Refuse(error, "the bitmap header is cut short");
  const std::uint32_t headerSize = U32(head, 0);
  std::optional<DibLayout> layout;
  if (headerSize == kInfoHeaderSize)
    layout = ReadInfoHeader(head, error);
  else if (headerSize == kCoreHeaderSize)
    layout = ReadCoreHeader(head, error);
  else
    return Refuse(error, "unknown bitmap header size " + std::to_string(headerSize));
  if (!layout) return std::nullopt;
  DibLayout &l = *layout;
  // Both readers leave a width that is not negative, so the cast keeps its value. Each side is
  // below 2^31, so the product below cannot wrap in 64 bits.
  const std::uint64_t width = std::uint64_t(l.width);
  const std::uint64_t height = std::uint64_t(std::abs(std::int64_t(l.height)));
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width * height > kMaxDibPixels)
    return Refuse(error, size + " are more than the " + std::to_string(kMaxDibPixels) +
                             " a picture may have");
  const bool rle = l.compression != BI_RGB;
  // Above the free size each byte must account for no more than 256 pixels: 4096 x 4096 is
  // 16,777,216 pixels and needs at least 65,536 bytes of data.
  if (rle && width * height > kRleFreePixels &&
      width * height > kMaxRlePixelsPerByte * std::uint64_t(l.imageSize))
    return Refuse(error, size + " are more than " + std::to_string(l.imageSize) +
                             " bytes of run-length data can hold");
  const std::uint64_t stride = DibRowStride(width, l.bitCount);
  const std::uint64_t bitsOffset = l.headerSize + std::uint64_t(l.colorCount) * l.colorEntrySize;
  // Besides guarding the table reads, this keeps the subtraction in CheckDibLayout from wrapping
  // below zero.
  if (bitsOffset > head.size())
    return Refuse(error, "the colour table of " + std::to_string(l.colorCount) +
                             " entries ends beyond the bytes");
  l.rowStride = std::uint32_t(stride);
  l.bitsOffset = std::uint32_t(bitsOffset);
  // Fits 32 bits: a row takes at most 4 bytes a pixel, padding included, so 2^28 pixels come to
  // 2^30 bytes at most.
  if (!rle) l.imageSize = std::uint32_t(stride * height);
  return layout;
}

std::optional<DibLayout> CheckDibLayout(std::span<const std::uint8_t> packed, std::string *error) {
  std::optional<DibLayout> layout = CheckDibHeader(packed, error);
  // The header check has seen only the header and table; this adds that the pixel data is really
  // there.
  if (layout && layout->imageSize > packed.size() - layout->bitsOffset)
    return Refuse(error, "the pixel data of " + std::to_string(layout->imageSize) +
                             " bytes ends beyond the bytes");
  return layout;
}

Dib::Dib(std::vector<std::uint8_t> packed, const DibLayout &layout)
    : packed_(std::move(packed)), layout_(layout) {}

DibPtr Dib::FromPacked(std::vector<std::uint8_t> packed) {
  const std::optional<DibLayout> layout = CheckDibLayout(packed);
  if (!layout) return nullptr;
  // The check guarantees at least this many bytes, so the resize only ever cuts.
  packed.resize(std::size_t(layout->bitsOffset) + layout->imageSize);
  packed.shrink_to_fit();
  // The constructor is private, which keeps checked bytes the only way to a Dib and also rules out
  // make_shared.
  return DibPtr(new Dib(std::move(packed), *layout));
}

DibPtr Dib::Make(BitmapInfoHeader h, std::span<const RgbQuad> colors,
                 std::span<const std::uint8_t> bits) {
  // The finished block goes through the same checks as foreign bytes, so the result is null when
  // `bits` is shorter than the rows need. For run-length data the caller must set sizeImage, since
  // the layout takes the length from it.
  h.size = kInfoHeaderSize;
  // A full table for the depth is the default and needs no count.
  h.clrUsed = colors.size() == DefaultColorCount(h.bitCount) ? 0 : std::uint32_t(colors.size());
  std::vector<std::uint8_t> packed;
  packed.reserve(kInfoHeaderSize + colors.size() * 4 + bits.size());
  AppendInfoHeader(packed, h);
  for (const RgbQuad &c : colors) {
    packed.push_back(c.blue);
    packed.push_back(c.green);
    packed.push_back(c.red);
    packed.push_back(c.reserved);
  }
  packed.insert(packed.end(), bits.begin(), bits.end());
  return FromPacked(std::move(packed));
}

BitmapInfoHeader Dib::InfoHeader() const {
  const std::span<const std::uint8_t> b(packed_);
  BitmapInfoHeader h;
  // Returns the fields as stored, not as resolved: clrUsed may be 0 where Layout().colorCount says
  // 256.
  h.size = U32(b, 0);
  h.width = I32(b, 4);
  h.height = I32(b, 8);
  h.planes = U16(b, 12);
  h.bitCount = U16(b, 14);
  h.compression = U32(b, 16);
  h.sizeImage = U32(b, 20);
  h.xPelsPerMeter = I32(b, 24);
  h.yPelsPerMeter = I32(b, 28);
  h.clrUsed = U32(b, 32);
  h.clrImportant = U32(b, 36);
  return h;
}

RgbQuad Dib::Color(std::uint32_t index) const {
  // An index beyond the table gives a zeroed entry, which is black, instead of reading into the
  // pixel data.
  if (index >= layout_.colorCount) return {};
  const std::size_t at = layout_.headerSize + std::size_t(index) * layout_.colorEntrySize;
  RgbQuad c;
  c.blue = packed_[at];
  c.green = packed_[at + 1];
  c.red = packed_[at + 2];
  c.reserved = layout_.colorEntrySize == 4 ? packed_[at + 3] : 0;
  return c;
}

namespace {

// The kinds of a picture's entries in the picture cache.
enum CacheKind : std::int32_t { kDecoded = 1, kView = 2, kStretches = 3 };

// Every field of the view is part of the key. A field added to DibView must be added here too, or
// two different views would share one cached image.
PictureCacheKey ViewKey(const DibView &v) {
  return PictureCacheKey{kView,
                         v.destination.left,
                         v.destination.top,
                         v.destination.right,
                         v.destination.bottom,
                         v.source.left,
                         v.source.top,
                         v.source.right,
                         v.source.bottom,
                         v.visible.left,
                         v.visible.top,
                         v.visible.right,
                         v.visible.bottom,
                         v.width,
                         v.height,
                         0};
}

PictureCache::Made MadeImage(QImage image) {
  // The size is taken before the image is moved from; the cache is told it along with the image.
  const auto bytes = std::size_t(image.sizeInBytes());
  return PictureCache::Made{std::make_shared<const QImage>(std::move(image)), bytes};
}

} // namespace

Dib::~Dib() {
  // Entries are filed under this object's address. If they stayed, a later Dib placed at the same
  // address could be given this one's pictures.
  PictureCache::Shared().Forget(this);
}

std::shared_ptr<const QImage> Dib::DecodedImage() const {
  return PictureCache::Shared().Get<QImage>(this, PictureCacheKey{kDecoded},
                                            [this] { return MadeImage(DecodeDibImage(*this)); });
}

std::shared_ptr<const QImage> Dib::ViewImage(const DibView &view) const {
  return PictureCache::Shared().Get<QImage>(
      this, ViewKey(view), [this, &view] { return MadeImage(RenderDibView(*this, view)); });
}

platform::gdi::PixelBitmap Dib::Pixels() const {
  std::shared_ptr<const QImage> image = DecodedImage();
  // A picture too large to decode gives a null image inside a valid pointer, so it is the image
  // that is tested.
  if (image->isNull()) return {};
  // Braces evaluate their items from left to right, so the image is moved only after its size and
  // bits have been read.
  return platform::gdi::PixelBitmap{image->width(), image->height(),
                                    std::int64_t(image->bytesPerLine()), image->constBits(),
                                    std::move(image)};
}

std::shared_ptr<const RleStretches> DibStretches(const Dib &dib) {
  const DibLayout &l = dib.Layout();
  if (l.compression != BI_RLE8 && l.compression != BI_RLE4) return nullptr;
  return PictureCache::Shared().Get<RleStretches>(&dib, PictureCacheKey{kStretches}, [&dib, &l] {
    auto stretches = std::make_shared<const RleStretches>(
        DibBits(dib), std::uint32_t(l.width), std::uint32_t(std::abs(std::int64_t(l.height))),
        l.compression == BI_RLE4);
    const std::size_t bytes = stretches->Bytes();
    return PictureCache::Made{std::move(stretches), bytes};
  });
}

std::span<const std::uint8_t> DibBits(const Dib &dib) {
  // A view into the Dib's own bytes, valid only while the Dib lives. CheckDibLayout has ensured
  // that the range lies inside them.
  return std::span<const std::uint8_t>(dib.Packed())
      .subspan(dib.Layout().bitsOffset, dib.Layout().imageSize);
}

DibPtr WithInfoHeader(const Dib &dib) {
  // From here on the DIB has a core header. Its depths and row padding mean the same under an info
  // header, so the pixel bytes are copied unchanged and only the table grows: at 8 bits the pixels
  // move from 12 + 768 = 780 to 40 + 1024 = 1064.
  if (dib.HasInfoHeader()) return Dib::FromPacked(dib.Packed());
  const DibLayout &l = dib.Layout();
  BitmapInfoHeader header;
  header.width = l.width;
  header.height = l.height;
  header.bitCount = l.bitCount;
  header.compression = BI_RGB;
  header.sizeImage = l.imageSize;
  std::vector<RgbQuad> colours(l.colorCount);
  for (std::uint32_t i = 0; i < l.colorCount; ++i)
    colours[i] = dib.Color(i);
  return Dib::Make(header, colours, DibBits(dib));
}

DibPtr DuplicateGlobalBlock(const Dib *dib) {
  if (dib == nullptr) return nullptr;
  // The copy has its own address, so it also gets its own cache entries and shares none with the
  // original.
  return Dib::FromPacked(dib->Packed());
}

} // namespace plotra
