#include "plotra/picture/dib_indexing.h"

#include "plotra/picture/dib_image.h"
#include "plotra/thread_team/side_by_side.h"

#include <array>
#include <atomic>
#include <limits>
#include <unordered_map>

namespace plotra {
namespace {

// Below this many pixels a band costs more to start than it saves.
constexpr std::size_t kBandPixels = std::size_t(1) << 18;
constexpr unsigned kMaxBands = 16;

// Every colour is taken opaque, so no colour is 0: the colour "before" the
// first pixel of a row.
constexpr QRgb kOpaque = 0xFF000000u;

// Opaque colours and a byte each.
using ColorMap = std::unordered_map<QRgb, std::uint8_t>;

struct RowRange {
  int top = 0;
  int bottom = 0; // the first row after the band
};

std::vector<RowRange> RowBands(const QImage &image) {
  const int height = image.height();
  const unsigned count = unsigned(std::min<std::size_t>(
      BandsFor(std::size_t(image.width()) * std::size_t(height), kBandPixels, kMaxBands),
      std::size_t(height)));
  std::vector<RowRange> bands(count);
  for (unsigned i = 0; i < count; ++i)
    bands[i] = RowRange{int(std::int64_t(height) * i / count),
                        int(std::int64_t(height) * (i + 1) / count)};
  return bands;
}

const QRgb *Row(const QImage &image, int y) {
  return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

// The picture's distinct colours in the order they are first met (rows top
// first), stopping once there are more than `limit` (at most 256). Each band
// lists its own; the lists joined band by band keep the order of the whole.
std::vector<QRgb> DistinctColors(const QImage &image, std::size_t limit) {
  const std::vector<RowRange> bands = RowBands(image);
  std::vector<ColorMap> seen(bands.size());
  std::vector<std::vector<QRgb>> found(bands.size());
  for (std::vector<QRgb> &f : found)
    f.reserve(limit + 1);
  const int width = image.width();
  std::atomic<bool> tooMany = false;
  RunSideBySide(unsigned(bands.size()), [&](unsigned b) noexcept {
    std::vector<QRgb> &colors = found[b];
    for (int y = bands[b].top; y < bands[b].bottom; ++y) {
      // Another band has found more than fit: the answer is known.
      if (tooMany.load(std::memory_order_relaxed)) return;
      const QRgb *row = Row(image, y);
      QRgb last = 0;
      for (int x = 0; x < width; ++x) {
        const QRgb c = row[x] | kOpaque;
        if (c == last) continue;
        last = c;
        if (!seen[b].try_emplace(c, 0).second) continue;
        colors.push_back(c);
        if (colors.size() > limit) {
          tooMany = true;
          return;
        }
      }
    }
  });
  std::vector<QRgb> colors;
  ColorMap all;
  for (const std::vector<QRgb> &band : found)
    for (const QRgb c : band) {
      if (!all.try_emplace(c, 0).second) continue;
      colors.push_back(c);
      if (colors.size() > limit) return colors;
    }
  return colors;
}

RgbQuad Quad(QRgb c) {
  return RgbQuad{std::uint8_t(qBlue(c)), std::uint8_t(qGreen(c)), std::uint8_t(qRed(c)), 0};
}

// The table and whether it is the picture's own colours.
std::vector<RgbQuad> ChooseColorTable(const QImage &image, std::uint16_t bitCount,
                                      const LogPalette *palette, bool &own) {
  own = false;
  const std::size_t capacity = std::size_t(1) << bitCount;
  std::vector<RgbQuad> table;
  if (palette != nullptr && !palette->entries.empty()) {
    for (std::size_t i = 0; i < palette->entries.size() && i < capacity; ++i) {
      const PaletteEntry &e = palette->entries[i];
      table.push_back(RgbQuad{e.blue, e.green, e.red, 0});
    }
    return table;
  }
  if (bitCount > 1) {
    const std::vector<QRgb> colors = DistinctColors(image, capacity);
    if (colors.size() <= capacity) {
      for (const QRgb c : colors)
        table.push_back(Quad(c));
      own = true;
      return table;
    }
  }
  return DefaultColorTable(bitCount);
}

// The first entry of least squared distance.
std::uint8_t NearestEntry(const std::vector<RgbQuad> &table, QRgb color) {
  std::uint8_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int dr = qRed(color) - table[i].red;
    const int dg = qGreen(color) - table[i].green;
    const int db = qBlue(color) - table[i].blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = std::uint8_t(i);
    }
  }
  return best;
}

// NearestEntry remembered: the last colour met under each reduced key (the
// high five bits of each primary) with its entry.
class NearestCache {
public:
  explicit NearestCache(const std::vector<RgbQuad> &table)
      : table_(&table), colors_(kSlots, 0), entries_(kSlots, 0) {}

  std::uint8_t operator()(QRgb c) {
    const std::size_t key = ((c >> 9) & 0x7C00) | ((c >> 6) & 0x3E0) | ((c >> 3) & 0x1F);
    if (colors_[key] != c) {
      colors_[key] = c;
      entries_[key] = NearestEntry(*table_, c);
    }
    return entries_[key];
  }

private:
  static constexpr std::size_t kSlots = std::size_t(1) << 15;
  const std::vector<RgbQuad> *table_;
  std::vector<QRgb> colors_;
  std::vector<std::uint8_t> entries_;
};

// The indices of rows [top, bottom): a run of one colour is looked up once.
template <class Lookup>
void IndexRows(const QImage &image, RowRange rows, std::uint8_t *indices, std::size_t stride,
               Lookup &lookup) {
  const int width = image.width(), height = image.height();
  for (int y = rows.top; y < rows.bottom; ++y) {
    const QRgb *row = Row(image, y);
    std::uint8_t *out = indices + std::size_t(height - 1 - y) * stride;
    QRgb last = 0;
    std::uint8_t index = 0;
    for (int x = 0; x < width; ++x) {
      const QRgb c = row[x] | kOpaque;
      if (c != last) {
        last = c;
        index = lookup(c);
      }
      out[x] = index;
    }
  }
}

} // namespace

IndexedPicture IndexPicture(const QImage &image, std::uint16_t bitCount, const LogPalette *palette,
                            std::size_t stride) {
  IndexedPicture picture;
  bool own = false;
  picture.table = ChooseColorTable(image, bitCount, palette, own);
  picture.indices.assign(stride * std::size_t(image.height()), 0);
  const std::vector<RowRange> bands = RowBands(image);
  std::uint8_t *indices = picture.indices.data();
  if (own) {
    // Every colour of the picture is an entry: an exact look-up.
    ColorMap entries;
    for (std::size_t i = 0; i < picture.table.size(); ++i) {
      const RgbQuad &q = picture.table[i];
      entries.emplace(kOpaque | qRgb(q.red, q.green, q.blue), std::uint8_t(i));
    }
    RunSideBySide(unsigned(bands.size()), [&](unsigned b) noexcept {
      const auto lookup = [&entries](QRgb c) { return entries.find(c)->second; };
      IndexRows(image, bands[b], indices, stride, lookup);
    });
  } else {
    std::vector<NearestCache> caches(bands.size(), NearestCache(picture.table));
    RunSideBySide(unsigned(bands.size()), [&](unsigned b) noexcept {
      IndexRows(image, bands[b], indices, stride, caches[b]);
    });
  }
  return picture;
}

} // namespace plotra
