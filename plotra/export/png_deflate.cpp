#include "plotra/export/png_deflate.h"

#include "plotra/thread_team/side_by_side.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <new>

namespace plotra {
namespace {

constexpr std::size_t kWindow = 32768;
// Below this much image data one core is quicker than starting others.
constexpr std::size_t kBandBytes = std::size_t(1) << 20;
constexpr unsigned kMaxBands = 16;
// How much of its band a thread filters before deflate takes it.
constexpr std::size_t kChunkBytes = std::size_t(1) << 18;

// The zlib header deflate itself writes for a level: 32 KiB window, the
// level's class, no dictionary, and the check bits.
std::array<std::uint8_t, 2> ZlibHeader(int level) {
  const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelClass << 6);
  header += 31 - header % 31;
  return {std::uint8_t(header >> 8), std::uint8_t(header)};
}

} // namespace

unsigned PngBandsFor(std::size_t imageBytes) {
  return BandsFor(imageBytes, kBandBytes, kMaxBands);
}

std::optional<std::vector<std::uint8_t>>
DeflatePngRows(const PngRows &rows, int level, unsigned bands, PngDeflateStrategy strategy) {
  const std::size_t count = rows.rows.size();
  const std::size_t line = rows.rowBytes + 1;
  bands = unsigned(std::clamp<std::size_t>(bands, 1, std::max<std::size_t>(count, 1)));
  level = std::clamp(level, 0, 9);
  const int zlibStrategy = strategy == PngDeflateStrategy::kRunLength ? Z_RLE : Z_DEFAULT_STRATEGY;
  const std::size_t stored = rows.swapRedBlue ? std::max(3u, rows.storedPixelBytes) : 3;

  // Row y after its filter byte.
  const auto filterRow = [&](std::size_t y, std::uint8_t *out) {
    const std::uint8_t *row = rows.rows[y];
    out[0] = std::uint8_t(rows.filter);
    const std::uint8_t *above =
        rows.filter == PngRowFilter::kUp && y > 0 ? rows.rows[y - 1] : nullptr;
    if (rows.swapRedBlue) {
      const std::size_t pixels = rows.rowBytes / 3;
      const std::uint8_t *s = row;
      std::uint8_t *d = out + 1;
      if (above != nullptr) {
        for (std::size_t i = 0; i < pixels; ++i, s += stored, above += stored, d += 3) {
          d[0] = std::uint8_t(s[2] - above[2]);
          d[1] = std::uint8_t(s[1] - above[1]);
          d[2] = std::uint8_t(s[0] - above[0]);
        }
      } else {
        for (std::size_t i = 0; i < pixels; ++i, s += stored, d += 3) {
          d[0] = s[2];
          d[1] = s[1];
          d[2] = s[0];
        }
      }
    } else if (above != nullptr) {
      for (std::size_t i = 0; i < rows.rowBytes; ++i)
        out[1 + i] = std::uint8_t(row[i] - above[i]);
    } else {
      std::copy(row, row + rows.rowBytes, out + 1);
    }
  };
  const auto bandRows = [&](unsigned band) {
    return std::pair{count * band / bands, count * (band + 1) / bands};
  };

  struct Band {
    std::unique_ptr<std::uint8_t[]> data; // deflate writes it; never cleared
    std::size_t size = 0;
    uLong adler = 1;
    std::size_t length = 0;
  };
  std::vector<Band> out(bands);
  std::atomic<bool> failed = false;
  const auto deflateBand = [&](unsigned band) {
    const auto [first, last] = bandRows(band);
    const std::size_t length = line * (last - first);
    Band &b = out[band];
    b.length = length;
    // Room for incompressible data, the sync flush's empty block and the
    // end, made before the stream so that nothing can leak it.
    const std::size_t room = compressBound(uLong(length)) + 16;
    if (room > std::numeric_limits<uInt>::max()) {
      failed = true;
      return;
    }
    b.data.reset(new std::uint8_t[room]);
    // The filtered rows, a few at a time; the rows before the band for the
    // window it is primed with.
    const std::size_t chunkRows = std::max<std::size_t>(1, kChunkBytes / line);
    const std::size_t before = band > 0 ? std::min(first, (kWindow + line - 1) / line) : 0;
    const std::unique_ptr<std::uint8_t[]> buffer(
        new std::uint8_t[line * std::max(chunkRows, before)]);
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, zlibStrategy) != Z_OK) {
      failed = true;
      return;
    }
    if (before > 0) {
      for (std::size_t i = 0; i < before; ++i)
        filterRow(first - before + i, buffer.get() + line * i);
      const std::size_t primed = std::min(kWindow, line * before);
      deflateSetDictionary(&z, buffer.get() + line * before - primed, uInt(primed));
    }
    z.next_out = b.data.get();
    z.avail_out = uInt(room);
    // A band that is not the last ends on a byte boundary without ending
    // the stream, so the next band's blocks follow it directly.
    const int flush = band + 1 == bands ? Z_FINISH : Z_SYNC_FLUSH;
    int result = Z_OK;
    uLong adler = 1;
    bool done = first == last;
    if (done) result = deflate(&z, flush);
    for (std::size_t y = first; y < last && result == Z_OK;) {
      const std::size_t n = std::min(chunkRows, last - y);
      for (std::size_t i = 0; i < n; ++i)
        filterRow(y + i, buffer.get() + line * i);
      y += n;
      const std::uint8_t *in = buffer.get();
      std::size_t left = line * n;
      adler = adler32_z(adler, in, left);
      z.next_in = const_cast<Bytef *>(in);
      do {
        const uInt step = uInt(std::min<std::size_t>(left, 1u << 30));
        z.avail_in = step;
        left -= step;
        result = deflate(&z, left == 0 && y == last ? flush : Z_NO_FLUSH);
      } while (left > 0 && result == Z_OK);
      done = y == last;
    }
    b.adler = adler;
    // Room to spare means a sync flush has put out everything.
    done = done && z.avail_in == 0 &&
           (flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK && z.avail_out > 0);
    b.size = room - z.avail_out;
    deflateEnd(&z);
    if (!done) failed = true;
  };
  RunSideBySide(bands, [&](unsigned band) noexcept {
    try {
      deflateBand(band);
    } catch (const std::bad_alloc &) {
      failed = true;
    }
  });
  if (failed) return std::nullopt;

  std::vector<std::uint8_t> stream;
  std::size_t total = 6;
  for (const Band &b : out)
    total += b.size;
  stream.reserve(total);
  const auto header = ZlibHeader(level);
  stream.insert(stream.end(), header.begin(), header.end());
  uLong adler = 1;
  for (const Band &b : out) {
    stream.insert(stream.end(), b.data.get(), b.data.get() + b.size);
    adler = adler32_combine(adler, b.adler, z_off_t(b.length));
  }
  for (int shift = 24; shift >= 0; shift -= 8)
    stream.push_back(std::uint8_t(adler >> shift));
  return stream;
}

} // namespace plotra
