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
// prefix code (below 4096: the string 4096 is never a prefix) and last pixel.
// A table holds at most 4096 strings that can be found (the string 4096 is
// cleared as soon as it is made), so the table is sized for those: a string
// that repeats its prefix's last pixel (a run of one colour, most of a
// drawing) is kept with its prefix, in a direct table by code; any other
// is filed in an open hash of 16384 slots of four bytes (64 KiB, at most a
// quarter full), about one probe a look-up. A reset empties only what was
// filled.
class LzwTable {
public:
  explicit LzwTable(int minimumCodeSize)
      : clear_(1u << minimumCodeSize), initialSize_(minimumCodeSize + 1), slots_(kSlots, 0),
        runs_(kMaxCodes, 0), last_(kMaxCodes, 0) {
    for (std::uint32_t pixel = 0; pixel < clear_; ++pixel)
      last_[pixel] = std::uint8_t(pixel);
    made_.reserve(kMaxCodes);
    madeRuns_.reserve(kMaxCodes);
    Reset();
  }

  std::uint32_t Clear() const { return clear_; }
  std::uint32_t End() const { return clear_ + 1; }
  int CodeSize() const { return codeSize_; }

  void Reset() {
    for (const std::uint32_t slot : made_)
      slots_[slot] = 0;
    for (const std::uint16_t prefix : madeRuns_)
      runs_[prefix] = 0;
    made_.clear();
    madeRuns_.clear();
    codeSize_ = initialSize_;
    limit_ = 1u << codeSize_;
    next_ = clear_ + 2;
  }

  // The code of the string prefix + pixel, or 0 (string codes start above
  // the clear code, so none is 0). Keeps where a string not found would go,
  // for the Add that follows.
  std::uint32_t Find(std::uint32_t prefix, std::uint8_t pixel) {
    run_ = pixel == last_[prefix];
    if (run_) return runs_[prefix];
    const std::uint32_t pair = Pair(prefix, pixel);
    std::uint32_t slot = (pair * 0x9E3779B1u) >> (32 - kSlotBits);
    for (;; slot = (slot + 1) & (kSlots - 1)) {
      const std::uint32_t entry = slots_[slot];
      if (entry == 0) break;
      if (entry >> kMaxCodeSize == pair) return entry & kCodeMask;
    }
    free_ = slot;
    return 0;
  }

  // Makes the next string, prefix + pixel, which Find just did not find.
  // True when the table is full and must be cleared before the next code:
  // the string just made is 4096, which twelve bits cannot send (it is
  // never filed, as the clear follows at once).
  bool Add(std::uint32_t prefix, std::uint8_t pixel) {
    if (next_ <= kCodeMask) {
      last_[next_] = pixel;
      if (run_) {
        runs_[prefix] = std::uint16_t(next_);
        madeRuns_.push_back(std::uint16_t(prefix));
      } else {
        slots_[free_] = Pair(prefix, pixel) << kMaxCodeSize | next_;
        made_.push_back(free_);
      }
    }
    ++next_;
    if (next_ != limit_ + 1) return false;
    if (codeSize_ == kMaxCodeSize) return true;
    ++codeSize_;
    limit_ <<= 1;
    return false;
  }

private:
  static constexpr std::uint32_t kMaxCodes = 1u << kMaxCodeSize;
  static constexpr std::uint32_t kCodeMask = kMaxCodes - 1;
  static constexpr int kSlotBits = 14;
  static constexpr std::uint32_t kSlots = 1u << kSlotBits;
  static_assert(kSlots >= 4 * kMaxCodes, "the hash stays at most a quarter full");

  // The hash key of a string (20 bits).
  static std::uint32_t Pair(std::uint32_t prefix, std::uint8_t pixel) {
    return (std::uint32_t(pixel) << kMaxCodeSize) | prefix;
  }

  const std::uint32_t clear_;
  const int initialSize_;
  int codeSize_ = 0;
  std::uint32_t limit_ = 0;
  std::uint32_t next_ = 0;
  bool run_ = false;       // the string Find looked for repeats its prefix's last pixel
  std::uint32_t free_ = 0; // the slot of the string Find did not find
  // Each filled slot holds the key above the code's 12 bits; 0 is empty (no
  // code is 0).
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint16_t> runs_;     // by prefix: the code of prefix + its last pixel
  std::vector<std::uint8_t> last_;      // by code: the last pixel of the string
  std::vector<std::uint32_t> made_;     // the slots filled since the last reset
  std::vector<std::uint16_t> madeRuns_; // the prefixes given a run since then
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
      const std::uint32_t code = table.Find(prefix, pixel);
      if (code != 0) {
        prefix = code;
        continue;
      }
      if (!packer.Code(prefix, table.CodeSize())) return false;
      const bool full = table.Add(prefix, pixel);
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
