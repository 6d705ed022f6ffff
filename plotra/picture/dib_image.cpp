#include "plotra/picture/dib_image.h"

#include "platform/gdi/device_context.h"
#include "plotra/picture/dib_indexing.h"
#include "plotra/picture/rle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace plotra {
namespace {

namespace gdi = platform::gdi;

struct Format {
  std::uint16_t bitCount;
  std::uint32_t compression;
};

std::optional<Format> CheckFormat(std::uint16_t bitCount, std::uint32_t compression) {
  if (bitCount == 0 && compression == BI_RLE4) return Format{4, BI_RLE4};
  if (bitCount == 0 && compression == BI_RLE8) return Format{8, BI_RLE8};
  const bool ok = (compression == BI_RGB &&
                   (bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24)) ||
                  (compression == BI_RLE4 && bitCount == 4) ||
                  (compression == BI_RLE8 && bitCount == 8);
  if (!ok) return std::nullopt;
  return Format{bitCount, compression};
}

RgbQuad Quad(int r, int g, int b) {
  return RgbQuad{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 0};
}

std::vector<std::uint8_t> PackIndices(const std::vector<std::uint8_t> &indices, std::uint32_t width,
                                      std::uint32_t height, std::uint16_t bitCount) {
  const std::size_t stride = std::size_t(DibRowStride(width, bitCount));
  std::vector<std::uint8_t> bits(stride * height, 0);
  const int perByte = 8 / bitCount;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t *row = bits.data() + stride * y;
    for (std::uint32_t x = 0; x < width; ++x) {
      const int shift = 8 - bitCount * (1 + int(x % perByte));
      row[x / perByte] |= std::uint8_t(indices[std::size_t(y) * width + x] << shift);
    }
  }
  return bits;
}

// Rows converted to 32-bit RGB at a time: as many as keep the copies of a
// wide picture's rows to a few megabytes.
constexpr std::int64_t kConvertedPixels = std::int64_t(1) << 20;

// The 24-bit DIB of an image, written straight into its block: rows of
// 32-bit RGB are read as they are, any other format is converted a few rows
// at a time, so that the memory beside the image is the DIB's own.
DibPtr TrueColorDib(const QImage &image) {
  const std::uint32_t width = std::uint32_t(image.width());
  const std::uint32_t height = std::uint32_t(image.height());
  const std::size_t stride = std::size_t(DibRowStride(width, 24));
  BitmapInfoHeader header;
  header.width = std::int32_t(width);
  header.height = std::int32_t(height);
  header.bitCount = 24;
  header.sizeImage = std::uint32_t(stride * height);
  std::vector<std::uint8_t> packed;
  packed.reserve(kInfoHeaderSize + stride * height);
  AppendInfoHeader(packed, header);
  packed.resize(kInfoHeaderSize + stride * height, 0);
  std::uint8_t *const bits = packed.data() + kInfoHeaderSize;
  const bool rgb32 = image.format() == QImage::Format_RGB32;
  const std::uint32_t strip =
      std::uint32_t(std::max<std::int64_t>(1, kConvertedPixels / std::max<std::int64_t>(1, width)));
  QImage converted;
  for (std::uint32_t first = 0; first < height; first += strip) {
    const std::uint32_t rows = std::min(strip, height - first);
    if (!rgb32)
      converted =
          image.copy(0, int(first), int(width), int(rows)).convertToFormat(QImage::Format_RGB32);
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::uint32_t y = first + r; // top row 0
      const auto *src = reinterpret_cast<const QRgb *>(rgb32 ? image.constScanLine(int(y))
                                                             : converted.constScanLine(int(r)));
      std::uint8_t *dst = bits + stride * (height - 1 - y);
      for (std::uint32_t x = 0; x < width; ++x) {
        dst[3 * x] = std::uint8_t(qBlue(src[x]));
        dst[3 * x + 1] = std::uint8_t(qGreen(src[x]));
        dst[3 * x + 2] = std::uint8_t(qRed(src[x]));
      }
    }
  }
  return Dib::FromPacked(std::move(packed));
}

} // namespace

std::vector<RgbQuad> DefaultColorTable(std::uint16_t bitCount) {
  std::vector<RgbQuad> table;
  if (bitCount == 1) {
    table = {Quad(0, 0, 0), Quad(255, 255, 255)};
  } else if (bitCount == 4) {
    table = {Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
             Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
             Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
             Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
  } else if (bitCount == 8) {
    for (int b = 0; b < 6; ++b)
      for (int g = 0; g < 6; ++g)
        for (int r = 0; r < 6; ++r)
          table.push_back(Quad(r * 51, g * 51, b * 51));
    for (int k = 1; k <= 40; ++k) {
      const int level = (255 * k + 20) / 41;
      table.push_back(Quad(level, level, level));
    }
  }
  return table;
}

DibPtr BitmapToDib(const QImage &bitmap, std::uint16_t bitCount, std::uint32_t compression,
                   const LogPalette *palette) {
  const std::optional<Format> format = CheckFormat(bitCount, compression);
  if (bitmap.isNull() || !format) return nullptr;
  if (format->bitCount == 24) return TrueColorDib(bitmap);
  const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
  const std::uint32_t width = std::uint32_t(image.width());
  const std::uint32_t height = std::uint32_t(image.height());
  BitmapInfoHeader header;
  header.width = std::int32_t(width);
  header.height = std::int32_t(height);
  header.bitCount = format->bitCount;
  header.compression = format->compression;
  // Uncompressed 8-bit rows are the indices themselves, with the rows'
  // padding; the other forms are made from one index a pixel.
  const bool rows8 = format->bitCount == 8 && format->compression == BI_RGB;
  const std::size_t stride = rows8 ? std::size_t(DibRowStride(width, 8)) : width;
  IndexedPicture picture = IndexPicture(image, format->bitCount, palette, stride);
  std::vector<std::uint8_t> bits;
  if (format->compression == BI_RLE8)
    bits = EncodeRle8(picture.indices, width, height);
  else if (format->compression == BI_RLE4)
    bits = EncodeRle4(picture.indices, width, height);
  else if (rows8)
    bits = std::move(picture.indices);
  else
    bits = PackIndices(picture.indices, width, height, format->bitCount);
  header.sizeImage = std::uint32_t(bits.size());
  return Dib::Make(header, picture.table, bits);
}

namespace {

gdi::Rect OrderedRect(const gdi::Rect &r) {
  return gdi::Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
}

gdi::Rect Meet(const gdi::Rect &a, const gdi::Rect &b) {
  return gdi::Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

// Decoding a picture whole costs its pixels once (it is then kept, under
// the picture cache's budget, for every shape and draw that shows it, and
// stretched by the device); making the part a device shows costs that
// part's pixels each time. A picture is decoded whole only when it has no
// more pixels than the device shows of it (it is shown at least at its own
// size); of any other, only the part shown is made, so that no draw costs
// more than the pixels it shows, however large the picture or small its
// part, and a drawing of many pictures each shown smaller than it is holds
// no more of them than it shows.

// The pixels of `destination` the context shows: inside its clip and its
// device area.
gdi::Rect ShownPart(const gdi::DeviceContext &dc, const gdi::Rect &destination) {
  gdi::Rect shown = OrderedRect(destination);
  if (const std::optional<gdi::Rect> &clip = dc.GetClipRect())
    shown = Meet(shown, OrderedRect(*clip));
  if (const std::optional<gdi::Rect> area = dc.DeviceArea()) shown = Meet(shown, *area);
  return shown;
}

std::uint64_t PixelsOf(const gdi::Rect &r) {
  if (r.Width() <= 0 || r.Height() <= 0) return 0;
  return std::uint64_t(r.Width()) * std::uint64_t(r.Height());
}

// How many pixels a part of `width` x `height` device pixels is made with:
// all of them, or, for a part of more than kMaxDecodedDibPixels, fewer of
// the same shape, each showing the device pixel under its centre.
std::pair<std::int32_t, std::int32_t> MadeSize(std::int64_t width, std::int64_t height) {
  const double shown = double(width) * double(height);
  if (shown > double(kMaxDecodedDibPixels)) {
    const double shrink = std::sqrt(double(kMaxDecodedDibPixels) / shown);
    width = std::max<std::int64_t>(1, std::int64_t(double(width) * shrink));
    height = std::max<std::int64_t>(1, std::int64_t(double(height) * shrink));
  }
  return {std::int32_t(width), std::int32_t(height)};
}

// Draws pixels made for the part `shown` one to one into it; a context
// that draws later (a recording) keeps them alive.
bool DrawMade(gdi::DeviceContext &dc, const gdi::Rect &shown,
              const std::shared_ptr<const QImage> &image) {
  if (image->isNull()) return true;
  const gdi::PixelBitmap pixels{image->width(), image->height(),
                                std::int64_t(image->bytesPerLine()), image->constBits(), image};
  return dc.StretchDib(shown, pixels, gdi::Rect{0, 0, image->width(), image->height()});
}

// x mod m for any sign of x.
std::int64_t FloorMod(std::int64_t x, std::int64_t m) {
  const std::int64_t r = x % m;
  return r < 0 ? r + m : r;
}

} // namespace

bool DrawDib(gdi::DeviceContext &dc, const gdi::Rect &destination, const Dib &dib,
             const gdi::Rect &source, const LogPalette * /*palette*/) {
  if (destination.Width() == 0 || destination.Height() == 0 || source.Width() <= 0 ||
      source.Height() <= 0)
    return true; // nothing to draw
  const gdi::Rect shown = ShownPart(dc, destination);
  const std::uint64_t shownPixels = PixelsOf(shown);
  if (shownPixels == 0) return true;
  const std::uint64_t pictureWidth = std::uint64_t(DibWidth(dib));
  const std::uint64_t pictureHeight = std::uint64_t(std::abs(std::int64_t(DibHeight(dib))));
  const std::uint64_t picturePixels = pictureWidth * pictureHeight;
  if (picturePixels > kMaxDecodedDibPixels || picturePixels > shownPixels) {
    const auto [width, height] = MadeSize(shown.Width(), shown.Height());
    return DrawMade(dc, shown, dib.ViewImage(DibView{destination, source, shown, width, height}));
  }
  const gdi::PixelBitmap pixels = dib.Pixels();
  if (pixels.IsNull()) return true;
  return dc.StretchDib(destination, pixels, source);
}

bool DrawDibTiled(gdi::DeviceContext &dc, const gdi::Rect &area, const Dib &dib) {
  const std::int64_t w = DibWidth(dib), h = std::abs(std::int64_t(DibHeight(dib)));
  const gdi::Rect box = OrderedRect(area);
  const gdi::Rect shown = ShownPart(dc, box);
  if (w <= 0 || h <= 0 || PixelsOf(shown) == 0) return true;
  // The tiles that meet what the device shows, counted from the area's
  // top-left corner.
  const std::int64_t firstColumn = (std::int64_t(shown.left) - box.left) / w;
  const std::int64_t lastColumn = (std::int64_t(shown.right) - 1 - box.left) / w;
  const std::int64_t firstRow = (std::int64_t(shown.top) - box.top) / h;
  const std::int64_t lastRow = (std::int64_t(shown.bottom) - 1 - box.top) / h;
  if ((lastColumn - firstColumn + 1) * (lastRow - firstRow + 1) <= kMaxTileDraws) {
    bool drawn = true;
    for (std::int64_t row = firstRow; row <= lastRow; ++row)
      for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
        const std::int64_t left = box.left + column * w, top = box.top + row * h;
        const std::int64_t right = std::min<std::int64_t>(left + w, box.right);
        const std::int64_t bottom = std::min<std::int64_t>(top + h, box.bottom);
        const gdi::Rect tile{std::int32_t(left), std::int32_t(top), std::int32_t(right),
                             std::int32_t(bottom)};
        const gdi::Rect source{0, 0, std::int32_t(right - left), std::int32_t(bottom - top)};
        drawn = DrawDib(dc, tile, dib, source) && drawn;
      }
    return drawn;
  }
  // Many small tiles: the part shown is made as one image, each pixel the
  // picture's pixel the tiles put under its centre.
  const auto [width, height] = MadeSize(shown.Width(), shown.Height());
  std::vector<std::uint32_t> columns(static_cast<std::size_t>(width));
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(height));
  for (std::int64_t k = 0; k < width; ++k)
    columns[std::size_t(k)] = std::uint32_t(
        FloorMod(shown.left + ((2 * k + 1) * shown.Width()) / (2 * width) - box.left, w));
  for (std::int64_t k = 0; k < height; ++k)
    rows[std::size_t(k)] = std::uint32_t(
        FloorMod(shown.top + ((2 * k + 1) * shown.Height()) / (2 * height) - box.top, h));
  return DrawMade(dc, shown, std::make_shared<const QImage>(RenderDibSamples(dib, columns, rows)));
}

namespace {

// Rows of 32 bits a pixel, blue-green-red-unused in memory, packed as a
// DIB packs them.
bool HoldsDibRows(const QImage &image) {
  return !image.isNull() && image.format() == QImage::Format_RGB32 &&
         std::uint64_t(image.bytesPerLine()) == DibRowStride(std::uint64_t(image.width()), 32);
}

} // namespace

std::vector<std::uint8_t> ImageDibInfo(const QImage &image) {
  if (!HoldsDibRows(image)) return {};
  BitmapInfoHeader h;
  h.width = image.width();
  h.height = -image.height();
  h.bitCount = 32;
  h.sizeImage = std::uint32_t(image.sizeInBytes());
  std::vector<std::uint8_t> info;
  AppendInfoHeader(info, h);
  return info;
}

std::span<const std::uint8_t> ImageDibBits(const QImage &image) {
  if (!HoldsDibRows(image)) return {};
  return std::span<const std::uint8_t>(image.constBits(), std::size_t(image.sizeInBytes()));
}

} // namespace plotra
