// A view of a picture drawn from its packed bytes: the view's pixels are
// mapped to the picture's pixels under their centres first, and only those
// are read, so that the time and memory follow the view, not the picture.
#include "plotra/picture/dib.h"

#include "plotra/picture/rle.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace plotra {
namespace {

namespace gdi = platform::gdi;

// For each of `count` cells spread evenly over `span` units from `from`,
// the unit under the cell's centre: from + floor((2k + 1) * span / (2 *
// count)).
std::vector<std::int64_t> Centres(std::int64_t from, std::int64_t span, std::int64_t count) {
  std::vector<std::int64_t> at(std::size_t(std::max<std::int64_t>(count, 0)));
  for (std::int64_t k = 0; k < count; ++k)
    at[std::size_t(k)] = from + ((2 * k + 1) * span) / (2 * count);
  return at;
}

// The picture's pixel (along one axis) that each view pixel shows: view
// pixel k lies at device pixel `device[k]`, which lies `device[k] - start`
// pixels into the destination (counted from its other end when mirrored),
// and `length` destination pixels cover `count` picture pixels from `first`.
std::vector<std::uint32_t> PicturePixels(const std::vector<std::int64_t> &device,
                                         std::int64_t start, std::int64_t length, bool mirrored,
                                         std::int64_t first, std::int64_t count) {
  std::vector<std::uint32_t> picture(device.size());
  for (std::size_t k = 0; k < device.size(); ++k) {
    const std::int64_t into = mirrored ? length - 1 - (device[k] - start) : device[k] - start;
    picture[k] = std::uint32_t(first + ((2 * into + 1) * count) / (2 * length));
  }
  return picture;
}

// The colour of pixel x of an uncompressed row.
std::uint32_t PixelOf(const std::uint8_t *row, std::uint32_t x, std::uint16_t bitCount,
                      const std::array<std::uint32_t, 256> &table) {
  switch (bitCount) {
  case 1:
    return table[(row[x / 8] >> (7 - x % 8)) & 1];
  case 4:
    return table[(x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F];
  case 8:
    return table[row[x]];
  case 16: {
    const std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
    const auto expand = [](std::uint32_t c) { return (c << 3) | (c >> 2); };
    return qRgb(int(expand((v >> 10) & 31)), int(expand((v >> 5) & 31)), int(expand(v & 31)));
  }
  case 24:
    return qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  case 32:
    return qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  default:
    return qRgb(0, 0, 0);
  }
}

gdi::Rect Ordered(const gdi::Rect &r) {
  return gdi::Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
}

} // namespace

QImage RenderDibView(const Dib &dib, const DibView &view) {
  const DibLayout &l = dib.Layout();
  const std::int64_t pictureWidth = l.width;
  const std::int64_t pictureHeight = std::abs(std::int64_t(l.height));
  // The source cut to the picture, as every device cuts it.
  const gdi::Rect s = Ordered(view.source);
  const std::int64_t sLeft = std::max<std::int64_t>(s.left, 0);
  const std::int64_t sTop = std::max<std::int64_t>(s.top, 0);
  const std::int64_t sRight = std::min<std::int64_t>(s.right, pictureWidth);
  const std::int64_t sBottom = std::min<std::int64_t>(s.bottom, pictureHeight);
  const gdi::Rect d = Ordered(view.destination);
  const gdi::Rect &v = view.visible;
  if (view.width <= 0 || view.height <= 0 || sRight <= sLeft || sBottom <= sTop || d.Width() <= 0 ||
      d.Height() <= 0 || v.Width() <= 0 || v.Height() <= 0 || v.left < d.left || v.top < d.top ||
      v.right > d.right || v.bottom > d.bottom ||
      std::uint64_t(view.width) * std::uint64_t(view.height) > kMaxDecodedDibPixels)
    return QImage();
  QImage image(view.width, view.height, QImage::Format_RGB32);
  if (image.isNull()) return image;

  const std::vector<std::uint32_t> columns =
      PicturePixels(Centres(v.left, v.Width(), view.width), d.left, d.Width(),
                    view.destination.Width() < 0, sLeft, sRight - sLeft);
  // Picture rows, top row 0, of each view row.
  const std::vector<std::uint32_t> rows =
      PicturePixels(Centres(v.top, v.Height(), view.height), d.top, d.Height(),
                    view.destination.Height() < 0, sTop, sBottom - sTop);
  const std::array<std::uint32_t, 256> table = DibColours(dib);
  const std::span<const std::uint8_t> bits = DibBits(dib);
  const std::uint32_t height = std::uint32_t(pictureHeight);

  if (l.compression == BI_RLE8 || l.compression == BI_RLE4) {
    // Run-length rows run bottom row first: the stream rows wanted, in
    // stream order, each once.
    std::vector<std::uint32_t> streamRows;
    streamRows.reserve(rows.size());
    for (const std::uint32_t row : rows)
      streamRows.push_back(height - 1 - row);
    std::sort(streamRows.begin(), streamRows.end());
    streamRows.erase(std::unique(streamRows.begin(), streamRows.end()), streamRows.end());
    std::vector<std::uint8_t> samples(streamRows.size() * columns.size());
    DecodeRleSamples(bits, std::uint32_t(l.width), height, l.compression == BI_RLE4, streamRows,
                     columns, samples.data());
    for (std::int32_t y = 0; y < view.height; ++y) {
      const std::uint32_t streamRow = height - 1 - rows[std::size_t(y)];
      const std::size_t at = std::size_t(
          std::lower_bound(streamRows.begin(), streamRows.end(), streamRow) - streamRows.begin());
      const std::uint8_t *indices = samples.data() + at * columns.size();
      auto *out = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
      for (std::size_t x = 0; x < columns.size(); ++x)
        out[x] = table[indices[x]];
    }
    return image;
  }
  const bool bottomUp = l.height > 0;
  for (std::int32_t y = 0; y < view.height; ++y) {
    const std::uint32_t row = rows[std::size_t(y)];
    const std::uint32_t stored = bottomUp ? height - 1 - row : row;
    const std::uint8_t *src = bits.data() + std::size_t(stored) * l.rowStride;
    auto *out = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
    for (std::size_t x = 0; x < columns.size(); ++x)
      out[x] = PixelOf(src, columns[x], l.bitCount, table);
  }
  return image;
}

} // namespace plotra
