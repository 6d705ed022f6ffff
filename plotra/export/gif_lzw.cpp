#include "plotra/export/gif_lzw.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace plotra {
namespace {

constexpr int kHashSize = 5003; // prime: a probe step below it reaches every slot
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

class LzwTable {
public:
  explicit LzwTable(int minimumCodeSize)
      : clear_(1u << minimumCodeSize), initialSize_(minimumCodeSize + 1), codes_(kHashSize),
        prefixes_(kHashSize), suffixes_(kHashSize) {
    Reset();
  }

  std::uint32_t Clear() const { return clear_; }
  std::uint32_t End() const { return clear_ + 1; }
  int CodeSize() const { return codeSize_; }

  void Reset() {
    std::fill(codes_.begin(), codes_.end(), -1);
    codeSize_ = initialSize_;
    limit_ = 1u << codeSize_;
    next_ = clear_ + 2;
  }

  // The code of the string prefix + pixel, or -1 with `slot` set to where
  // it would go.
  int Find(std::uint32_t prefix, std::uint8_t pixel, int &slot) const {
    int i = int((prefix ^ (std::uint32_t(pixel) << 5)) % kHashSize);
    const int step = i == 0 ? 1 : kHashSize - i;
    while (codes_[std::size_t(i)] >= 0) {
      if (prefixes_[std::size_t(i)] == prefix && suffixes_[std::size_t(i)] == pixel)
        return codes_[std::size_t(i)];
      i -= step;
      if (i < 0) i += kHashSize;
    }
    slot = i;
    return -1;
  }

  // Makes the next entry in `slot`. True when the table is full and must be
  // cleared before the next code: the entry just made is 4096, which twelve
  // bits cannot send.
  bool Add(int slot, std::uint32_t prefix, std::uint8_t pixel) {
    codes_[std::size_t(slot)] = std::int16_t(next_);
    prefixes_[std::size_t(slot)] = std::uint16_t(prefix);
    suffixes_[std::size_t(slot)] = pixel;
    ++next_;
    if (next_ != limit_ + 1) return false;
    if (codeSize_ == kMaxCodeSize) return true;
    ++codeSize_;
    limit_ <<= 1;
    return false;
  }

private:
  const std::uint32_t clear_;
  const int initialSize_;
  int codeSize_ = 0;
  std::uint32_t limit_ = 0;
  std::uint32_t next_ = 0;
  std::vector<std::int16_t> codes_;
  std::vector<std::uint16_t> prefixes_;
  std::vector<std::uint8_t> suffixes_;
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
      int slot = 0;
      const int code = table.Find(prefix, pixel, slot);
      if (code >= 0) {
        prefix = std::uint32_t(code);
        continue;
      }
      if (!packer.Code(prefix, table.CodeSize())) return false;
      const bool full = table.Add(slot, prefix, pixel);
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
