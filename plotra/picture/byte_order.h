// Little-endian fields of bitmap headers, read from and written to bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plotra::bytes {

// Bounds are the caller's duty: at + 1 here, and at + 3 in U32, must lie inside the span.
inline std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint16_t(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  // Each byte is widened before its shift, because a promoted int shifted by 24 could reach the
  // sign bit.
  return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
         (std::uint32_t(b[at + 3]) << 24);
}
// The same 32 bits taken as two's complement: FF FF FF FF gives -1.
inline std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::int32_t(U32(b, at));
}

inline void PutU16(std::vector<std::uint8_t> &out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
inline void PutU32(std::vector<std::uint8_t> &out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(std::uint8_t(v >> shift));
}
// Overwrites in place where PutU32 appends, so the four bytes must already exist.
inline void SetU32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = std::uint8_t(v >> (8 * i));
}

} // namespace plotra::bytes
