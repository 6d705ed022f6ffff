#include "plotra/picture/rle.h"

#include <algorithm>

namespace plotra {
namespace {

constexpr std::size_t kMaxCount = 255;

// Length of the run of equal indices starting at `at`, at most 255.
std::size_t RunLength(std::span<const std::uint8_t> row, std::size_t at) {
  std::size_t end = at + 1;
  while (end < row.size() && end - at < kMaxCount && row[end] == row[at])
    ++end;
  return end - at;
}

// Where a literal stretch from `at` ends: before the next three equal
// values (a run is cheaper there), at the row's end or after 255 pixels.
std::size_t LiteralEnd(std::span<const std::uint8_t> row, std::size_t at) {
  std::size_t end = at;
  while (end < row.size() && end - at < kMaxCount) {
    if (end + 2 < row.size() && row[end] == row[end + 1] && row[end] == row[end + 2]) break;
    ++end;
  }
  return end;
}

void AppendRun(std::vector<std::uint8_t> &out, std::size_t count, std::uint8_t value, bool rle4) {
  out.push_back(std::uint8_t(count));
  out.push_back(rle4 ? std::uint8_t((value << 4) | value) : value);
}

// A literal stretch; its data is padded to an even number of bytes so the
// next command starts on a 16-bit boundary.
void AppendLiteral(std::vector<std::uint8_t> &out, std::span<const std::uint8_t> pixels,
                   bool rle4) {
  out.push_back(0);
  out.push_back(std::uint8_t(pixels.size()));
  std::size_t bytes = 0;
  if (rle4) {
    for (std::size_t i = 0; i < pixels.size(); i += 2, ++bytes) {
      const std::uint8_t low = i + 1 < pixels.size() ? pixels[i + 1] : 0;
      out.push_back(std::uint8_t((pixels[i] << 4) | low));
    }
  } else {
    out.insert(out.end(), pixels.begin(), pixels.end());
    bytes = pixels.size();
  }
  if (bytes % 2 != 0) out.push_back(0);
}

void EncodeRow(std::vector<std::uint8_t> &out, std::span<const std::uint8_t> row, bool rle4) {
  std::size_t x = 0;
  while (x < row.size()) {
    const std::size_t run = RunLength(row, x);
    if (run >= 2) {
      AppendRun(out, run, row[x], rle4);
      x += run;
      continue;
    }
    std::size_t end = LiteralEnd(row, x);
    // RLE4 literals of an odd length are legal, but some readers misplace
    // the padding after them; an even length reads the same everywhere.
    const bool oddNibbles = rle4 && (end - x) % 2 != 0;
    if (oddNibbles && end - x > 3) --end;
    if (end - x >= 3 && !(rle4 && (end - x) % 2 != 0)) {
      AppendLiteral(out, row.subspan(x, end - x), rle4);
    } else {
      for (std::size_t i = x; i < end; ++i)
        AppendRun(out, 1, row[i], rle4);
    }
    x = end;
  }
}

std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> indices, std::uint32_t width,
                                 std::uint32_t height, bool rle4) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t y = 0; y < height; ++y) {
    EncodeRow(out, indices.subspan(std::size_t(y) * width, width), rle4);
    if (y + 1 < height) {
      out.push_back(0); // end of line
      out.push_back(0);
    }
  }
  out.push_back(0); // end of bitmap
  out.push_back(1);
  return out;
}

// The position a stream's commands move, in a bitmap of width x height:
// what every cursor of Decode shares.
class StreamPosition {
public:
  StreamPosition(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
  // How many of the next `count` pixels land inside the bitmap: the rest of
  // a run or stretch is only stepped over, so that commands running far
  // past the right edge cost nothing per pixel.
  std::uint32_t Inside(std::uint32_t count) const {
    if (y_ >= height_ || x_ >= width_) return 0;
    return std::uint32_t(std::min<std::uint64_t>(count, width_ - x_));
  }
  void Skip(std::uint32_t count) { x_ += count; }
  void NextLine() {
    x_ = 0;
    ++y_;
  }
  void Move(std::uint32_t dx, std::uint32_t dy) {
    x_ += dx;
    y_ += dy;
  }
  bool Done() const { return y_ >= height_; }

protected:
  std::uint64_t width_;
  std::uint64_t height_;
  std::uint64_t x_ = 0;
  std::uint64_t y_ = 0;
};

// Writes pixels at a moving position, dropping those outside the bitmap.
// Row y of the stream (bottom row first) is row y of `pixels`, or with
// `flip` row height - 1 - y (an image's top row first); each index is
// written as `colour(index)`.
template <typename Pixel, typename Colour> class PixelCursor : public StreamPosition {
public:
  PixelCursor(Pixel *pixels, std::uint32_t width, std::uint32_t height, bool flip, Colour colour)
      : StreamPosition(width, height), pixels_(pixels), flip_(flip), colour_(colour) {}
  // Only for the pixels Inside counts: a run of `value` (RLE4: its two
  // nibbles in turn), and a literal stretch of the data at `bytes`.
  void Run(std::uint32_t count, std::uint8_t value, bool rle4) {
    Pixel *row = Row();
    if (!rle4) {
      std::fill_n(row + x_, count, colour_(value));
    } else {
      for (std::uint32_t k = 0; k < count; ++k)
        row[x_ + k] = colour_((k % 2 == 0) ? value >> 4 : value & 0x0F);
    }
    x_ += count;
  }
  void Literal(std::uint32_t count, const std::uint8_t *bytes, bool rle4) {
    Pixel *row = Row();
    for (std::uint32_t k = 0; k < count; ++k)
      row[x_ + k] =
          colour_(rle4 ? ((k % 2 == 0) ? bytes[k / 2] >> 4 : bytes[k / 2] & 0x0F) : bytes[k]);
    x_ += count;
  }

private:
  Pixel *Row() const { return pixels_ + std::size_t((flip_ ? height_ - 1 - y_ : y_) * width_); }

  Pixel *pixels_;
  bool flip_;
  Colour colour_;
};

// Keeps each run and literal stretch that lands inside the bitmap as one
// stretch of its row.
class StretchCursor : public StreamPosition {
public:
  StretchCursor(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                std::vector<RleStretches::Stretch> &out)
      : StreamPosition(width, height), data_(data), out_(out) {}
  void Run(std::uint32_t count, std::uint8_t value, bool) { Add(count, 0, value); }
  void Literal(std::uint32_t count, const std::uint8_t *bytes, bool) {
    Add(count, RleStretches::kLiteral, std::uint32_t(bytes - data_.data()));
  }

private:
  void Add(std::uint32_t count, std::uint32_t kind, std::uint32_t at) {
    if (count == 0) return;
    out_.push_back(RleStretches::Stretch{std::uint32_t(y_), std::uint32_t(x_), count | kind, at});
    x_ += count;
  }

  std::span<const std::uint8_t> data_;
  std::vector<RleStretches::Stretch> &out_;
};

template <typename Cursor>
void Decode(std::span<const std::uint8_t> data, bool rle4, Cursor &cursor) {
  std::size_t i = 0;
  while (i + 1 < data.size() && !cursor.Done()) {
    const std::uint8_t count = data[i];
    const std::uint8_t value = data[i + 1];
    i += 2;
    if (count > 0) { // a run of one value (RLE4: two alternating nibbles)
      const std::uint32_t inside = cursor.Inside(count);
      cursor.Run(inside, value, rle4);
      cursor.Skip(count - inside);
    } else if (value == 0) {
      cursor.NextLine();
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 1 >= data.size()) break;
      cursor.Move(data[i], data[i + 1]);
      i += 2;
    } else { // a literal stretch of `value` pixels
      const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
      const std::size_t available = std::min(bytes, data.size() - i);
      // A stretch cut short by the end of the data sets the pixels it has.
      const std::uint32_t held =
          std::uint32_t(std::min<std::size_t>(value, rle4 ? available * 2 : available));
      const std::uint32_t inside = cursor.Inside(held);
      cursor.Literal(inside, data.data() + i, rle4);
      cursor.Skip(value - inside);
      i += bytes + (bytes % 2);
    }
  }
}

} // namespace

std::vector<std::uint8_t> EncodeRle8(std::span<const std::uint8_t> indices, std::uint32_t width,
                                     std::uint32_t height) {
  return Encode(indices, width, height, false);
}

std::vector<std::uint8_t> EncodeRle4(std::span<const std::uint8_t> indices, std::uint32_t width,
                                     std::uint32_t height) {
  return Encode(indices, width, height, true);
}

std::vector<std::uint8_t> DecodeRle(std::span<const std::uint8_t> data, std::uint32_t width,
                                    std::uint32_t height, bool rle4) {
  std::vector<std::uint8_t> pixels(std::size_t(width) * height, 0);
  PixelCursor cursor(pixels.data(), width, height, false, [](std::uint8_t i) { return i; });
  Decode(data, rle4, cursor);
  return pixels;
}

void DecodeRleColours(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                      bool rle4, const std::array<std::uint32_t, 256> &colours,
                      std::uint32_t *rowsTopFirst) {
  PixelCursor cursor(rowsTopFirst, width, height, true,
                     [&colours](std::uint8_t i) { return colours[i]; });
  Decode(data, rle4, cursor);
}

RleStretches::RleStretches(std::span<const std::uint8_t> data, std::uint32_t width,
                           std::uint32_t height, bool rle4)
    : data_(data), rle4_(rle4) {
  StretchCursor cursor(data, width, height, stretches_);
  Decode(data, rle4, cursor);
  stretches_.shrink_to_fit();
}

std::size_t RleStretches::Bytes() const {
  return stretches_.capacity() * sizeof(Stretch);
}

void RleStretches::Row(std::uint32_t row, std::span<const std::uint32_t> columns,
                       std::uint8_t *out) const {
  // The stream's position only moves on, so the stretches lie in the order
  // of their rows and, within a row, of their columns.
  const auto first = std::lower_bound(stretches_.begin(), stretches_.end(), row,
                                      [](const Stretch &s, std::uint32_t r) { return s.row < r; });
  const auto last = std::lower_bound(first, stretches_.end(), row + 1,
                                     [](const Stretch &s, std::uint32_t r) { return s.row < r; });
  if (first == last) { // a row the stream skips
    std::fill_n(out, columns.size(), std::uint8_t(0));
    return;
  }
  // The stretch that holds a column is found from the last one found (a
  // view's columns run in order: the next column lies in it or in the one
  // after it), else searched for; the columns that follow in the same
  // stretch are written from it at once.
  const auto holds = [last](auto at, std::uint32_t c) {
    return at != last && at->x <= c && (at + 1 == last || (at + 1)->x > c);
  };
  auto at = first;
  std::size_t k = 0;
  while (k < columns.size()) {
    const std::uint32_t c = columns[k];
    if (!holds(at, c)) {
      if (at != last && holds(at + 1, c)) {
        ++at;
      } else {
        at = std::upper_bound(first, last, c,
                              [](std::uint32_t x, const Stretch &s) { return x < s.x; });
        if (at == first) { // before the row's first stretch
          out[k++] = 0;
          continue;
        }
        --at;
      }
    }
    const Stretch &s = *at;
    const std::uint32_t end = s.x + (s.length & ~kLiteral);
    const auto inside = [&] { return k < columns.size() && columns[k] >= s.x && columns[k] < end; };
    if (c >= end) { // between two stretches
      out[k++] = 0;
    } else if ((s.length & kLiteral) == 0 && !rle4_) {
      do
        out[k++] = std::uint8_t(s.at);
      while (inside());
    } else if ((s.length & kLiteral) == 0) {
      do {
        const std::uint32_t n = columns[k] - s.x;
        out[k++] = std::uint8_t((n % 2 == 0) ? s.at >> 4 : s.at & 0x0F);
      } while (inside());
    } else if (rle4_) {
      do {
        const std::uint32_t n = columns[k] - s.x;
        const std::uint8_t byte = data_[s.at + n / 2];
        out[k++] = std::uint8_t((n % 2 == 0) ? byte >> 4 : byte & 0x0F);
      } while (inside());
    } else {
      do {
        out[k] = data_[s.at + (columns[k] - s.x)];
        ++k;
      } while (inside());
    }
  }
}

} // namespace plotra
