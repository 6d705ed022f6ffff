/*
 * Keeps a drawing surface of 32-bit pixels whatever depth the section has; the depth lives in the
 * header alone until the pixels are read out. CreateDibOfDepth checks depth and size before it
 * constructs a section. After drawing, the header and rows are produced separately, both as fresh
 * copies.
 */
#include "plotra/picture/dib_section.h"

#include "plotra/picture/dib_palette.h"

namespace plotra {

DibSection::DibSection(std::int32_t width, std::int32_t height, std::uint16_t bitCount)
    : surface_(width, height, QImage::Format_RGB32) {
  header_.width = width;
  header_.height = height;
  header_.bitCount = bitCount;
  header_.sizeImage = std::uint32_t(DibRowStride(std::uint64_t(width), bitCount) * height);
  // A new QImage has uninitialised pixels, so areas never drawn on would otherwise hold arbitrary
  // colours.
  surface_.fill(Qt::black);
}

std::unique_ptr<DibSection> CreateDibOfDepth(std::int32_t width, std::int32_t height,
                                             std::uint16_t bitCount) {
  // The signs are tested first: a negative size cast to 64 bits unsigned would become huge.
  if ((bitCount != 24 && bitCount != 32) || width <= 0 || height <= 0 ||
      std::uint64_t(width) * std::uint64_t(height) > kMaxDibPixels)
    return nullptr;
  auto section = std::make_unique<DibSection>(width, height, bitCount);
  // QImage reports a failed allocation as a null image.
  if (section->Surface().isNull()) return nullptr;
  return section;
}

std::vector<std::uint8_t> CopyDibSectionInfo(const DibSection &section) {
  BitmapInfoHeader h = section.Header();
  // Changes the copy only; the section's header keeps its own clrUsed.
  h.clrUsed = 256;
  std::vector<std::uint8_t> info;
  AppendInfoHeader(info, h);
  for (const PaletteEntry &e : Create332Palette().entries) {
    info.push_back(e.blue);
    info.push_back(e.green);
    info.push_back(e.red);
    info.push_back(0);
  }
  return info;
}

std::vector<std::uint8_t> GetDibSectionBits(const DibSection &section) {
  const QImage &image = section.Surface();
  const std::uint32_t bytesPerPixel = section.Header().bitCount / 8;
  const std::size_t stride =
      std::size_t(DibRowStride(std::uint64_t(image.width()), section.Header().bitCount));
  std::vector<std::uint8_t> bits(stride * std::size_t(image.height()), 0);
  for (int y = 0; y < image.height(); ++y) {
    const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(image.height() - 1 - y));
    std::uint8_t *dst = bits.data() + stride * std::size_t(y);
    // At 32 bits the fourth byte is skipped and keeps the zero from the fill, as row padding does.
    for (int x = 0; x < image.width(); ++x, dst += bytesPerPixel) {
      dst[0] = std::uint8_t(qBlue(src[x]));
      dst[1] = std::uint8_t(qGreen(src[x]));
      dst[2] = std::uint8_t(qRed(src[x]));
    }
  }
  return bits;
}

} // namespace plotra
