// The bytes of a metafile being recorded: records appended one after the
// other, each padded to a multiple of 4 bytes, with its size filled in when
// it is closed.
#pragma once

#include "platform/gdi/emf/emf_format.h"
#include "platform/gdi/types.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace platform::gdi::emf {

class RecordBuffer {
public:
  // Opens a record of `type`; Close gives it its size.
  void Open(RecordType type) {
    start_ = bytes_.size();
    U32(type);
    U32(0);
  }
  void Close() {
    while (bytes_.size() % 4 != 0)
      bytes_.push_back(0);
    PatchU32(start_ + 4, std::uint32_t(bytes_.size() - start_));
    ++records_;
  }

  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes_.push_back(std::uint8_t(v >> (8 * i)));
  }
  void I32(std::int32_t v) { U32(std::uint32_t(v)); }
  void U16(std::uint16_t v) {
    bytes_.push_back(std::uint8_t(v));
    bytes_.push_back(std::uint8_t(v >> 8));
  }
  void I16(std::int16_t v) { U16(std::uint16_t(v)); }
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void Append(std::span<const std::uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  void Box(const Rect &r) {
    I32(r.left);
    I32(r.top);
    I32(r.right);
    I32(r.bottom);
  }
  void At(Point p) {
    I32(p.x);
    I32(p.y);
  }

  // Offset of the next byte from the start of the open record.
  std::uint32_t RecordOffset() const { return std::uint32_t(bytes_.size() - start_); }
  void PatchU32(std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes_[offset + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  }
  std::size_t Size() const { return bytes_.size(); }
  std::uint32_t RecordCount() const { return records_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
  std::vector<std::uint8_t> bytes_;
  std::size_t start_ = 0;
  std::uint32_t records_ = 0;
};

} // namespace platform::gdi::emf
