/*
 * Converts 16, 24 and 32-bit bitmap rows to red-green-blue bytes and lists rows in image order.
 * Each conversion first checks that the buffer holds all rows, then runs one shared row loop with
 * a small function for the pixel format. The result keeps the stored row order, so the row
 * pointers are built the same way for converted and unconverted pixels.
 */
#include "plotra/export/png_pixels.h"

#include <bit>

namespace plotra {
namespace {

// The 8-bit value of one masked channel.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int scale = 0;
  explicit Channel(std::uint32_t m) : mask(m), shift(MaskShift(m)), scale(MaskScale(m)) {}
  std::uint8_t operator()(std::uint32_t v) const {
    // Green of a 5-6-5 pixel has mask 0x07E0, shift 5 and scale 2, so a full channel gives 63 << 2
    // = 252, not 255. A 10-bit channel has scale -2 and gives 1023 >> 2 = 255.
    const std::uint32_t c = (v & mask) >> shift;
    return std::uint8_t(scale >= 0 ? c << scale : c >> -scale);
  }
};

bool Holds(std::span<const std::uint8_t> bits, std::size_t stride, std::uint32_t rows) {
  // Dividing the size avoids the product stride * rows, which could overflow; the zero test guards
  // the division.
  return rows == 0 || stride <= bits.size() / rows;
}

// Callers check with Holds first, as nothing here tests the bounds of the source.
template <class Pixel>
std::vector<std::uint8_t> ConvertRows(std::span<const std::uint8_t> bits, std::uint32_t width,
                                      std::uint32_t rows, std::uint32_t bitsPerPixel, Pixel pixel) {
  // The strides differ with the depth: 5 pixels take 12 bytes at 16 bits and 16 bytes at 24 bits,
  // of which the last is padding and stays zero.
  const std::size_t from = DibStride(width, bitsPerPixel), to = DibStride(width, 24);
  const std::uint32_t bytes = bitsPerPixel / 8;
  std::vector<std::uint8_t> out(to * rows, 0);
  for (std::uint32_t y = 0; y < rows; ++y) {
    const std::uint8_t *s = bits.data() + from * y;
    std::uint8_t *d = out.data() + to * y;
    for (std::uint32_t x = 0; x < width; ++x, s += bytes, d += 3)
      pixel(s, d);
  }
  return out;
}

} // namespace

int MaskShift(std::uint32_t mask) {
  // For 0 countr_zero would give 32, and shifting a 32-bit value by that much is undefined.
  return mask == 0 ? 0 : std::countr_zero(mask);
}

int MaskScale(std::uint32_t mask) {
  return 8 - (mask == 0 ? 0 : std::countr_one(mask >> MaskShift(mask)));
}

std::size_t DibStride(std::uint32_t width, std::uint32_t bits) {
  // The product is taken in 64 bits, since width times depth can exceed 32.
  return std::size_t((std::uint64_t(width) * bits + 31) / 32 * 4);
}

std::optional<std::vector<std::uint8_t>> Convert16To24(std::span<const std::uint8_t> bits,
                                                       std::uint32_t width, std::uint32_t rows,
                                                       std::uint32_t compression,
                                                       const ColorMasks &masks) {
  if (!Holds(bits, DibStride(width, 16), rows)) return std::nullopt;
  if (compression == kDibRgb)
    return ConvertRows(bits, width, rows, 16, [](const std::uint8_t *s, std::uint8_t *d) {
      const std::uint32_t v = std::uint32_t(s[0] | (s[1] << 8));
      // Each 5-bit value lands in the top of its byte with the low three bits zero, so 31 becomes
      // 248; the unused top bit of the pixel drops out.
      d[0] = std::uint8_t((v >> 7) & 0xF8);
      d[1] = std::uint8_t((v >> 2) & 0xF8);
      d[2] = std::uint8_t(v << 3);
    });
  if (compression != kDibBitFields) return std::nullopt;
  const Channel r(masks.red), g(masks.green), b(masks.blue);
  return ConvertRows(bits, width, rows, 16, [&](const std::uint8_t *s, std::uint8_t *d) {
    const std::uint32_t v = std::uint32_t(s[0] | (s[1] << 8));
    d[0] = r(v);
    d[1] = g(v);
    d[2] = b(v);
  });
}

std::optional<std::vector<std::uint8_t>> ConvertBgrToRgb(std::span<const std::uint8_t> bits,
                                                         std::uint32_t width, std::uint32_t rows) {
  if (!Holds(bits, DibStride(width, 24), rows)) return std::nullopt;
  return ConvertRows(bits, width, rows, 24, [](const std::uint8_t *s, std::uint8_t *d) {
    d[0] = s[2];
    d[1] = s[1];
    d[2] = s[0];
  });
}

std::optional<std::vector<std::uint8_t>> Convert32To24(std::span<const std::uint8_t> bits,
                                                       std::uint32_t width, std::uint32_t rows,
                                                       std::uint32_t compression,
                                                       const ColorMasks &masks) {
  if (!Holds(bits, DibStride(width, 32), rows)) return std::nullopt;
  if (compression == kDibRgb)
    return ConvertRows(bits, width, rows, 32, [](const std::uint8_t *s, std::uint8_t *d) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    });
  if (compression != kDibBitFields) return std::nullopt;
  const Channel r(masks.red), g(masks.green), b(masks.blue);
  return ConvertRows(bits, width, rows, 32, [&](const std::uint8_t *s, std::uint8_t *d) {
    // Assembled low byte first, so the masks apply alike on any host byte order.
    const std::uint32_t v = std::uint32_t(s[0]) | std::uint32_t(s[1]) << 8 |
                            std::uint32_t(s[2]) << 16 | std::uint32_t(s[3]) << 24;
    d[0] = r(v);
    d[1] = g(v);
    d[2] = b(v);
  });
}

// The pointers refer to the caller's pixels, which must outlive them. With 3 rows stored bottom
// first, entry 0 points at bits + 2 * stride.
std::vector<const std::uint8_t *> BuildPngRowPointers(const std::uint8_t *bits, std::size_t stride,
                                                      std::uint32_t rows, bool topDown) {
  std::vector<const std::uint8_t *> pointers(rows);
  for (std::uint32_t i = 0; i < rows; ++i)
    pointers[i] = bits + stride * (topDown ? i : rows - 1 - i);
  return pointers;
}

} // namespace plotra
