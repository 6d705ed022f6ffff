/*
 * Decodes the first image of a cursor file into a QImage with its hotspot. ReadCursorFile loads a
 * bounded number of bytes and hands them to ParseCursorFile, which checks the directory, cuts out
 * the image's bytes and picks the PNG or DIB decoder by signature. Sizes taken from the file are
 * checked against the bytes present before they are used to read, and a refusal at any stage ends
 * the parse with an empty result. The hotspot is checked last, because that needs the decoded
 * image's size.
 */
#include "plotra/picture/cursor_file.h"

#include "platform/io/whole_file.h"
#include "plotra/picture/byte_order.h"
#include "plotra/picture/dib.h"
#include "plotra/picture/refusal.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstring>
#include <string>
#include <vector>

namespace plotra {

namespace {

using bytes::I32;
using bytes::U16;
using bytes::U32;

// Compares n with the bytes left after offset instead of adding the two, so no sum can wrap round;
// the first test keeps the subtraction from going below zero.
bool Has(std::span<const std::uint8_t> b, std::size_t offset, std::size_t n) {
  return offset <= b.size() && n <= b.size() - offset;
}

// The largest image a cursor has, in either direction.
constexpr std::int32_t kMaxCursorSide = 256;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A DIB cursor image: header (its height counts colour rows and mask),
// colour table, colour rows and the AND mask, both bottom-up. The colour
// part goes through the DIB decoder; the mask gives the alpha, except for a
// 32-bit image that carries alpha of its own.
std::optional<QImage> DecodeCursorDib(std::span<const std::uint8_t> b, std::string *error) {
  const std::size_t size = b.size();
  if (size < kInfoHeaderSize) return Refuse(error, "the image header is cut short");
  const std::uint32_t headerSize = U32(b, 0);
  const std::int32_t width = I32(b, 4);
  const std::int32_t doubleHeight = I32(b, 8);
  const std::uint32_t bits = U16(b, 14);
  const std::uint32_t compression = U32(b, 16);
  std::uint32_t colorsUsed = U32(b, 32);
  if (headerSize < kInfoHeaderSize || headerSize > size)
    return Refuse(error, "image header size " + std::to_string(headerSize) + " does not fit");
  // The stated height covers colour rows and mask together, so a 32 x 32 cursor says 64 and an odd
  // value has no half. Negative heights, which mean top-down rows elsewhere, are refused too, and
  // the later loops rely on bottom-up order.
  if (width <= 0 || width > kMaxCursorSide || doubleHeight <= 0 ||
      doubleHeight > 2 * kMaxCursorSide || (doubleHeight % 2) != 0)
    return Refuse(error, "image of width " + std::to_string(width) + " and height " +
                             std::to_string(doubleHeight) + " (twice the rows, at most 256 x 256)");
  if (compression != BI_RGB)
    return Refuse(error, "compression " + std::to_string(compression) + " is not read");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return Refuse(error, "bit count " + std::to_string(bits) + " is not 1, 4, 8, 24 or 32");
  const std::size_t height = std::size_t(doubleHeight / 2);
  const std::size_t w = std::size_t(width);
  std::size_t paletteSize = 0;
  if (bits <= 8) {
    // Zero means a full table, and a count beyond what the depth can index is cut down: 300 at 8
    // bits becomes 256.
    if (colorsUsed == 0 || colorsUsed > (1u << bits)) colorsUsed = 1u << bits;
    paletteSize = colorsUsed;
  }
  // For 32 x 32 at 4 bits with a 40-byte header and 16 colours: the rows start at 40 + 64 = 104,
  // the mask at 104 + 16 * 32 = 616, and the image ends at 616 + 4 * 32 = 744.
  const std::size_t colorAt = headerSize + paletteSize * 4;
  const std::size_t colorRow = DibRowStride(w, bits), maskRow = DibRowStride(w, 1);
  const std::size_t maskAt = colorAt + colorRow * height;
  // This single check covers the colour table, the rows and the mask, so the reads below need no
  // bounds tests of their own.
  if (maskAt + maskRow * height > size)
    return Refuse(error,
                  "the image's rows and mask end beyond its " + std::to_string(size) + " bytes");

  // The colour table filled up to the depth's size with its first entry, so
  // an index beyond the stored colours shows entry 0.
  std::vector<RgbQuad> colors;
  if (bits <= 8) {
    for (std::size_t i = 0; i < (std::size_t(1) << bits); ++i) {
      const std::size_t at = headerSize + (i < paletteSize ? i : 0) * 4;
      colors.push_back(RgbQuad{b[at], b[at + 1], b[at + 2], 0});
    }
  }
  // A fresh header with the halved height, so that the DIB decoder sees the colour rows alone and
  // not the mask.
  BitmapInfoHeader header;
  header.width = width;
  header.height = std::int32_t(height);
  header.bitCount = std::uint16_t(bits);
  const DibPtr dib = Dib::Make(header, colors, b.subspan(colorAt, colorRow * height));
  QImage image =
      dib ? DecodeDibImage(*dib, bits == 32).convertToFormat(QImage::Format_ARGB32) : QImage();
  if (image.isNull()) return Refuse(error, "the image cannot be decoded");

  // One pixel with non-zero alpha is enough to keep the image's own alpha and ignore the mask.
  bool ownAlpha = false;
  if (bits == 32)
    for (int y = 0; y < image.height() && !ownAlpha; ++y)
      for (int x = 0; x < image.width() && !ownAlpha; ++x)
        ownAlpha = qAlpha(image.pixel(x, y)) != 0;
  if (ownAlpha) return image;
  // Depths without alpha, and an old 32-bit cursor whose fourth bytes are
  // all zero, take their transparency from the mask.
  for (std::size_t y = 0; y < height; ++y) {
    // The mask is stored bottom-up but scan lines run top-down: with 32 rows, y = 0 reads mask row
    // 31.
    const std::size_t mrow = maskAt + (height - 1 - y) * maskRow;
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
    for (std::size_t x = 0; x < w; ++x) {
      // The leftmost pixel sits in the highest bit: x = 10 tests bit 5 of the row's byte 1.
      const bool transparent = ((b[mrow + x / 8] >> (7 - x % 8)) & 1) != 0;
      line[x] = (transparent ? 0u : 0xFF000000u) | (line[x] & 0xFFFFFFu);
    }
  }
  return image;
}

// A PNG image, refused by its header's size before anything is decoded:
// a few bytes of it may claim a picture of gigabytes.
std::optional<QImage> DecodeCursorPng(std::span<const std::uint8_t> data, std::string *error) {
  // fromRawData does not copy, so `data` must stay alive while the buffer and reader use it; both
  // end with this call.
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  const QSize size = reader.size();
  if (!size.isValid()) return Refuse(error, "the PNG image has no readable header");
  if (size.width() > kMaxCursorSide || size.height() > kMaxCursorSide)
    return Refuse(error, "PNG image of " + std::to_string(size.width()) + " x " +
                             std::to_string(size.height()) + " pixels (at most 256 x 256)");
  QImage image;
  if (!reader.read(&image) || image.isNull())
    return Refuse(error, "the PNG image cannot be decoded: " + reader.errorString().toStdString());
  return image;
}

} // namespace

std::optional<CursorImage> ParseCursorFile(std::span<const std::uint8_t> b, std::string *error) {
  // The 6-byte directory header and one 16-byte entry, which makes every fixed offset read below
  // valid.
  if (!Has(b, 0, 6 + 16)) return Refuse(error, "the directory is cut short");
  // Type 2 marks a cursor; an icon file has the same layout with type 1.
  if (U16(b, 0) != 0 || U16(b, 2) != 2) return Refuse(error, "not a cursor file");
  if (U16(b, 4) == 0) return Refuse(error, "the directory lists no image");
  CursorImage cursor;
  cursor.hotspotX = int(U16(b, 6 + 4));
  cursor.hotspotY = int(U16(b, 6 + 6));
  const std::size_t size = U32(b, 6 + 8);
  const std::size_t offset = U32(b, 6 + 12);
  if (size == 0) return Refuse(error, "the directory's image is empty");
  if (!Has(b, offset, size))
    return Refuse(error, "the image of " + std::to_string(size) + " bytes at offset " +
                             std::to_string(offset) + " lies beyond the " +
                             std::to_string(b.size()) + " bytes of the file");
  const std::span<const std::uint8_t> data = b.subspan(offset, size);
  // The size test comes first so that memcmp never runs past a shorter image.
  const bool png = size >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0;
  auto image = png ? DecodeCursorPng(data, error) : DecodeCursorDib(data, error);
  if (!image) return std::nullopt;
  cursor.image = *image;
  // Hotspots are pixel positions counted from 0, so a 32-pixel-wide image allows 0 to 31; coming
  // from unsigned 16-bit fields, they cannot be negative.
  if (cursor.hotspotX >= cursor.image.width() || cursor.hotspotY >= cursor.image.height())
    return Refuse(error, "hotspot (" + std::to_string(cursor.hotspotX) + ", " +
                             std::to_string(cursor.hotspotY) + ") lies outside the image");
  return cursor;
}

std::optional<CursorImage> ReadCursorFile(const std::string &path, std::string *error) {
  int why = 0;
  // A longer file is cut at the limit rather than refused here; an image reaching past the cut
  // then fails the range check in ParseCursorFile.
  const auto bytes = platform::io::ReadFileStart(path, kMaxCursorFileBytes, &why);
  if (!bytes) return Refuse(error, "the file cannot be read: " + std::string(std::strerror(why)));
  return ParseCursorFile(*bytes, error);
}

} // namespace plotra
