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

// Writes pixels at a moving position, dropping those outside the bitmap.
// Row y of the stream (bottom row first) is row y of `pixels`, or with
// `flip` row height - 1 - y (an image's top row first); each index is
// written as `colour(index)`.
template <typename Pixel, typename Colour> class PixelCursor {
public:
  PixelCursor(Pixel *pixels, std::uint32_t width, std::uint32_t height, bool flip, Colour colour)
      : pixels_(pixels), width_(width), height_(height), flip_(flip), colour_(colour) {}
  // How many of the next `count` pixels land inside the bitmap: the rest of
  // a run or stretch is only stepped over, so that commands running far
  // past the right edge cost nothing per pixel.
  std::uint32_t Inside(std::uint32_t count) const {
    if (y_ >= height_ || x_ >= width_) return 0;
    return std::uint32_t(std::min<std::uint64_t>(count, width_ - x_));
  }
  // Only for the pixels Inside counts.
  void Put(std::uint8_t index) { Row()[x_++] = colour_(index); }
  void Fill(std::uint32_t count, std::uint8_t index) {
    std::fill_n(Row() + x_, count, colour_(index));
    x_ += count;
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

private:
  Pixel *Row() const { return pixels_ + std::size_t((flip_ ? height_ - 1 - y_ : y_) * width_); }

  Pixel *pixels_;
  std::uint64_t width_;
  std::uint64_t height_;
  bool flip_;
  Colour colour_;
  std::uint64_t x_ = 0;
  std::uint64_t y_ = 0;
};

// Keeps the pixels of the rows asked for, one row at a time: the row the
// stream is on is spelled out in `row_` only when it is asked for, and
// its asked-for columns are gathered when the stream leaves it. Done once
// the stream is past the last row asked for.
class SampleCursor {
public:
  SampleCursor(std::uint32_t width, std::uint32_t height, std::span<const std::uint32_t> rows,
               std::span<const std::uint32_t> columns, std::uint8_t *out)
      : width_(width), height_(height), rows_(rows), columns_(columns), out_(out), row_(width, 0) {
    Enter();
  }
  ~SampleCursor() { Leave(); }
  SampleCursor(const SampleCursor &) = delete;
  SampleCursor &operator=(const SampleCursor &) = delete;

  std::uint32_t Inside(std::uint32_t count) const {
    if (y_ >= height_ || x_ >= width_) return 0;
    return std::uint32_t(std::min<std::uint64_t>(count, width_ - x_));
  }
  void Put(std::uint8_t index) {
    if (wanted_) row_[x_] = index;
    ++x_;
  }
  void Fill(std::uint32_t count, std::uint8_t index) {
    if (wanted_) std::fill_n(row_.begin() + std::ptrdiff_t(x_), count, index);
    x_ += count;
  }
  void Skip(std::uint32_t count) { x_ += count; }
  void NextLine() { Move(0, 1, true); }
  void Move(std::uint32_t dx, std::uint32_t dy, bool lineStart = false) {
    if (dy != 0) {
      Leave();
      y_ += dy;
      Enter();
    }
    x_ = lineStart ? 0 : x_ + dx;
  }
  bool Done() const { return next_ >= rows_.size() || y_ >= height_; }

private:
  // Whether the row the stream is now on is asked for.
  void Enter() {
    while (next_ < rows_.size() && rows_[next_] < y_)
      ++next_;
    wanted_ = next_ < rows_.size() && rows_[next_] == y_;
    if (wanted_) std::fill(row_.begin(), row_.end(), std::uint8_t(0));
  }
  void Leave() {
    if (!wanted_) return;
    std::uint8_t *to = out_ + next_ * columns_.size();
    for (std::size_t k = 0; k < columns_.size(); ++k)
      to[k] = row_[columns_[k]];
    wanted_ = false;
    ++next_;
  }

  std::uint64_t width_;
  std::uint64_t height_;
  std::span<const std::uint32_t> rows_;
  std::span<const std::uint32_t> columns_;
  std::uint8_t *out_;
  std::vector<std::uint8_t> row_;
  std::size_t next_ = 0; // the first row asked for not yet gathered
  bool wanted_ = false;
  std::uint64_t x_ = 0;
  std::uint64_t y_ = 0;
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
      if (rle4) {
        for (std::uint32_t k = 0; k < inside; ++k)
          cursor.Put((k % 2 == 0) ? value >> 4 : value & 0x0F);
      } else {
        cursor.Fill(inside, value);
      }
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
      const std::uint32_t inside = cursor.Inside(value);
      for (std::uint32_t k = 0; k < inside; ++k) {
        const std::size_t at = rle4 ? k / 2 : k;
        if (at >= available) break;
        const std::uint8_t byte = data[i + at];
        cursor.Put(rle4 ? ((k % 2 == 0) ? byte >> 4 : byte & 0x0F) : byte);
      }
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

void DecodeRleSamples(std::span<const std::uint8_t> data, std::uint32_t width, std::uint32_t height,
                      bool rle4, std::span<const std::uint32_t> rows,
                      std::span<const std::uint32_t> columns, std::uint8_t *out) {
  std::fill_n(out, rows.size() * columns.size(), std::uint8_t(0));
  SampleCursor cursor(width, height, rows, columns, out);
  Decode(data, rle4, cursor);
}

} // namespace plotra
