// A view of a picture drawn from its packed bytes: the view's pixels are
// mapped to the picture's pixels under their centres first, and only those
// are read (run-length data through its stretches, read once), so that the
// time and memory follow the view, not the picture.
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
// pixel k lies at device pixel `device[k]`, `device[k] - start` pixels into
// the destination, and `length` destination pixels cover `count` picture
// pixels from `first` (the other way round when mirrored). The pixel's
// centre lies (2 into + 1) count / (2 length) picture pixels in; on an edge
// between two picture pixels, the one that comes first in the destination
// is taken, as the painter's own stretching takes it.
std::vector<std::uint32_t> PicturePixels(const std::vector<std::int64_t> &device,
                                         std::int64_t start, std::int64_t length, bool mirrored,
                                         std::int64_t first, std::int64_t count) {
  std::vector<std::uint32_t> picture(device.size());
  for (std::size_t k = 0; k < device.size(); ++k) {
    const std::int64_t centre = (2 * (device[k] - start) + 1) * count;
    const std::int64_t shown = (centre + 2 * length - 1) / (2 * length) - 1;
    picture[k] = std::uint32_t(mirrored ? first + count - 1 - shown : first + shown);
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
  const std::vector<std::uint32_t> columns =
      PicturePixels(Centres(v.left, v.Width(), view.width), d.left, d.Width(),
                    view.destination.Width() < 0, sLeft, sRight - sLeft);
  const std::vector<std::uint32_t> rows =
      PicturePixels(Centres(v.top, v.Height(), view.height), d.top, d.Height(),
                    view.destination.Height() < 0, sTop, sBottom - sTop);
  return RenderDibSamples(dib, columns, rows);
}

QImage RenderDibSamples(const Dib &dib, std::span<const std::uint32_t> columns,
                        std::span<const std::uint32_t> rows) {
  if (columns.empty() || rows.empty() ||
      std::uint64_t(columns.size()) * rows.size() > kMaxDecodedDibPixels)
    return QImage();
  QImage image(int(columns.size()), int(rows.size()), QImage::Format_RGB32);
  if (image.isNull()) return image;
  const DibLayout &l = dib.Layout();
  const std::uint32_t height = std::uint32_t(std::abs(std::int64_t(l.height)));
  const std::array<std::uint32_t, 256> table = DibColours(dib);
  const std::span<const std::uint8_t> bits = DibBits(dib);
  const std::shared_ptr<const RleStretches> stretches = DibStretches(dib);
  const bool bottomUp = l.height > 0;
  std::vector<std::uint8_t> indices(stretches ? columns.size() : 0);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    auto *out = reinterpret_cast<std::uint32_t *>(image.scanLine(int(y)));
    // A row of the picture shown again (an enlarged picture, tiles) is
    // copied.
    if (y > 0 && rows[y] == rows[y - 1]) {
      std::copy_n(reinterpret_cast<const std::uint32_t *>(image.constScanLine(int(y - 1))),
                  columns.size(), out);
      continue;
    }
    if (stretches) { // run-length rows run bottom row first
      stretches->Row(height - 1 - rows[y], columns, indices.data());
      for (std::size_t x = 0; x < columns.size(); ++x)
        out[x] = table[indices[x]];
      continue;
    }
    const std::uint32_t stored = bottomUp ? height - 1 - rows[y] : rows[y];
    const std::uint8_t *src = bits.data() + std::size_t(stored) * l.rowStride;
    for (std::size_t x = 0; x < columns.size(); ++x)
      out[x] = PixelOf(src, columns[x], l.bitCount, table);
  }
  return image;
}

} // namespace plotra
