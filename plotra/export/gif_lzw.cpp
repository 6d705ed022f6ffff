#include "plotra/export/gif_lzw.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace plotra {
namespace {

constexpr int kMaxCodeSize = 12;

// Codes packed least significant bit first, cut into sub-blocks of 255
// bytes, each after its length byte.
class CodePacker {
public:
  explicit CodePacker(GifOutput &out) : out_(out) {}

  bool Code(std::uint32_t code, int size) {
    bits_ |= std::uint64_t(code) << count_;
    count_ += size;
    while (count_ >= 8) {
      block_[fill_++] = std::uint8_t(bits_);
      bits_ >>= 8;
      count_ -= 8;
      if (fill_ == 255 && !WriteBlock()) return false;
    }
    return true;
  }
  // The pending bits as a last (partial) byte, the last sub-block, and the
  // 0 length byte.
  bool Finish() {
    if (count_ > 0) {
      block_[fill_++] = std::uint8_t(bits_);
      bits_ = 0;
      count_ = 0;
    }
    if (fill_ > 0 && !WriteBlock()) return false;
    return out_.Put(0);
  }

private:
  bool WriteBlock() {
    const bool ok = out_.Put(std::uint8_t(fill_)) &&
                    out_.Put(std::span<const std::uint8_t>(block_.data(), fill_));
    fill_ = 0;
    return ok;
  }

  GifOutput &out_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
  std::array<std::uint8_t, 255> block_{};
  std::size_t fill_ = 0;
};

// The string table: the code of every string made so far, found by its
// prefix code (below 4096: the string 4096 is never a prefix) and last pixel
// in a table of all 4096 x 2^n such pairs (0 where no string is made;
// string codes start above the clear code, so none is 0). A reset empties
// only the pairs that were made.
class LzwTable {
public:
  explicit LzwTable(int minimumCodeSize)
      : clear_(1u << minimumCodeSize), initialSize_(minimumCodeSize + 1),
        codes_(std::size_t(1) << (kMaxCodeSize + minimumCodeSize), 0) {
    made_.reserve(kMaxCodes);
    Reset();
  }

  std::uint32_t Clear() const { return clear_; }
  std::uint32_t End() const { return clear_ + 1; }
  int CodeSize() const { return codeSize_; }

  void Reset() {
    for (const std::uint32_t pair : made_)
      codes_[pair] = 0;
    made_.clear();
    codeSize_ = initialSize_;
    limit_ = 1u << codeSize_;
    next_ = clear_ + 2;
  }

  // Where the string prefix + pixel is filed: by pixel first, so that the
  // strings of a run of one colour (most of a drawing's background) lie
  // together.
  static std::uint32_t Pair(std::uint32_t prefix, std::uint8_t pixel) {
    return (std::uint32_t(pixel) << kMaxCodeSize) | prefix;
  }
  // The code of the string filed at `pair`, or 0.
  std::uint32_t Find(std::uint32_t pair) const { return codes_[pair]; }

  // Makes the next string at `pair`. True when the table is full and must be
  // cleared before the next code: the string just made is 4096, which
  // twelve bits cannot send.
  bool Add(std::uint32_t pair) {
    codes_[pair] = std::uint16_t(next_);
    made_.push_back(pair);
    ++next_;
    if (next_ != limit_ + 1) return false;
    if (codeSize_ == kMaxCodeSize) return true;
    ++codeSize_;
    limit_ <<= 1;
    return false;
  }

private:
  // Codes 0 to 4095, and the string 4096 that is made just before a clear.
  static constexpr std::uint32_t kMaxCodes = (1u << kMaxCodeSize) + 1;
  const std::uint32_t clear_;
  const int initialSize_;
  int codeSize_ = 0;
  std::uint32_t limit_ = 0;
  std::uint32_t next_ = 0;
  std::vector<std::uint16_t> codes_;
  std::vector<std::uint32_t> made_; // the pairs filed since the last reset
};

// Reads the pixels of one row into bytes, one per pixel.
void UnpackRow(const std::uint8_t *row, std::int32_t width, int bits, std::uint8_t *out) {
  const int perByte = 8 / bits;
  const std::uint8_t mask = std::uint8_t((1u << bits) - 1);
  for (std::int32_t x = 0; x < width; ++x) {
    const int shift = 8 - bits * (1 + x % perByte);
    out[x] = std::uint8_t((row[x / perByte] >> shift) & mask);
  }
}

} // namespace

int GifMinimumCodeSize(int bitsPerPixel) {
  return std::max(bitsPerPixel, 2);
}

bool WriteLzwImageData(const IndexedRows &pixels, GifOutput &out) {
  const int minimumCodeSize = GifMinimumCodeSize(pixels.bitsPerPixel);
  if (!out.Put(std::uint8_t(minimumCodeSize))) return false;
  LzwTable table(minimumCodeSize);
  CodePacker packer(out);
  if (!packer.Code(table.Clear(), table.CodeSize())) return false;
  if (pixels.width <= 0 || pixels.height <= 0)
    return packer.Code(table.End(), table.CodeSize()) && packer.Finish();

  std::vector<std::uint8_t> unpacked(pixels.bitsPerPixel == 8 ? 0 : std::size_t(pixels.width));
  const auto row = [&](std::int32_t y) {
    const std::uint8_t *r = pixels.top + pixels.rowStep * y;
    if (pixels.bitsPerPixel == 8) return r;
    UnpackRow(r, pixels.width, pixels.bitsPerPixel, unpacked.data());
    return static_cast<const std::uint8_t *>(unpacked.data());
  };

  std::uint32_t prefix = row(0)[0];
  std::int32_t x = 1;
  for (std::int32_t y = 0; y < pixels.height; ++y, x = 0) {
    const std::uint8_t *r = row(y);
    for (; x < pixels.width; ++x) {
      const std::uint8_t pixel = r[x];
      const std::uint32_t pair = table.Pair(prefix, pixel);
      const std::uint32_t code = table.Find(pair);
      if (code != 0) {
        prefix = code;
        continue;
      }
      if (!packer.Code(prefix, table.CodeSize())) return false;
      const bool full = table.Add(pair);
      prefix = pixel;
      if (full) {
        if (!packer.Code(table.Clear(), table.CodeSize())) return false;
        table.Reset();
      }
    }
  }
  return packer.Code(prefix, table.CodeSize()) && packer.Code(table.End(), table.CodeSize()) &&
         packer.Finish();
}

} // namespace plotra
