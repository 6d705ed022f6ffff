#include "plotra/export/png_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace plotra {
namespace {

constexpr std::size_t kWindow = 32768;
// Below this much image data one core is quicker than starting others.
constexpr std::size_t kBandBytes = std::size_t(1) << 20;
constexpr unsigned kMaxBands = 16;

// Runs job(i) for i in 0..count-1, each on a thread of its own but the
// last, which runs on the caller's; jobs for which no thread can be had
// run on the caller's too. Every thread is joined before return. Jobs must
// not throw.
template <class Job> void RunSideBySide(unsigned count, Job job) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  unsigned started = 0;
  try {
    for (; started + 1 < count; ++started)
      threads.emplace_back(job, started);
  } catch (const std::system_error &) {
  }
  for (unsigned i = started; i < count; ++i)
    job(i);
  for (std::thread &t : threads)
    t.join();
}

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
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return unsigned(
      std::clamp<std::size_t>(imageBytes / kBandBytes, 1, std::min<std::size_t>(cores, kMaxBands)));
}

std::optional<std::vector<std::uint8_t>> DeflatePngRows(const PngRows &rows, int level,
                                                        unsigned bands) {
  const std::size_t count = rows.rows.size();
  const std::size_t line = rows.rowBytes + 1;
  bands = unsigned(std::clamp<std::size_t>(bands, 1, std::max<std::size_t>(count, 1)));
  level = std::clamp(level, 0, 9);

  // Every row after its filter byte, in one buffer: the bands read the 32
  // KiB before them from it. Every byte of it is written below, so it is
  // not cleared first (a large image's worth of memory).
  const std::unique_ptr<std::uint8_t[]> filtered(new std::uint8_t[line * count]);
  const auto bandRows = [&](unsigned band) {
    return std::pair{count * band / bands, count * (band + 1) / bands};
  };
  RunSideBySide(bands, [&](unsigned band) {
    const auto [first, last] = bandRows(band);
    for (std::size_t y = first; y < last; ++y) {
      std::uint8_t *out = filtered.get() + line * y;
      const std::uint8_t *row = rows.rows[y];
      out[0] = std::uint8_t(rows.filter);
      const std::uint8_t *above =
          rows.filter == PngRowFilter::kUp && y > 0 ? rows.rows[y - 1] : nullptr;
      if (rows.swapRedBlue) {
        for (std::size_t i = 0; i + 3 <= rows.rowBytes; i += 3) {
          std::uint8_t blue = row[i], green = row[i + 1], red = row[i + 2];
          if (above != nullptr) {
            blue = std::uint8_t(blue - above[i]);
            green = std::uint8_t(green - above[i + 1]);
            red = std::uint8_t(red - above[i + 2]);
          }
          out[1 + i] = red;
          out[2 + i] = green;
          out[3 + i] = blue;
        }
      } else if (above != nullptr) {
        for (std::size_t i = 0; i < rows.rowBytes; ++i)
          out[1 + i] = std::uint8_t(row[i] - above[i]);
      } else {
        std::copy(row, row + rows.rowBytes, out + 1);
      }
    }
  });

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
    const std::uint8_t *begin = filtered.get() + line * first;
    const std::size_t length = line * (last - first);
    Band &b = out[band];
    b.length = length;
    b.adler = adler32_z(1, begin, length);
    // Room for incompressible data, the sync flush's empty block and the
    // end, made before the stream so that nothing can leak it.
    const std::size_t room = compressBound(uLong(length)) + 16;
    if (room > std::numeric_limits<uInt>::max()) {
      failed = true;
      return;
    }
    b.data.reset(new std::uint8_t[room]);
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      failed = true;
      return;
    }
    if (band > 0) {
      const std::size_t primed = std::min(kWindow, line * first);
      deflateSetDictionary(&z, begin - primed, uInt(primed));
    }
    z.next_in = const_cast<Bytef *>(begin);
    z.next_out = b.data.get();
    z.avail_out = uInt(room);
    // A band that is not the last ends on a byte boundary without ending
    // the stream, so the next band's blocks follow it directly.
    std::size_t left = length;
    int result = Z_OK;
    const int flush = band + 1 == bands ? Z_FINISH : Z_SYNC_FLUSH;
    do {
      const uInt step = uInt(std::min<std::size_t>(left, 1u << 30));
      z.avail_in = step;
      left -= step;
      result = deflate(&z, left == 0 ? flush : Z_NO_FLUSH);
    } while (left > 0 && result == Z_OK);
    // Room to spare means a sync flush has put out everything.
    const bool done = z.avail_in == 0 && (flush == Z_FINISH ? result == Z_STREAM_END
                                                            : result == Z_OK && z.avail_out > 0);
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
