#pragma once
// Device coordinates are 32-bit: a point far outside the window maps to the
// edge of that range (RoundToInt saturates), and arithmetic on such a
// coordinate must stay there instead of wrapping round.

#include <cstdint>

namespace plotra {

// v held to the 32-bit range.
constexpr std::int32_t ClampToDevice(std::int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : std::int32_t(v);
}

// a + b and a - b held to the 32-bit range.
constexpr std::int32_t AddClamped(std::int32_t a, std::int32_t b) {
  return ClampToDevice(std::int64_t(a) + b);
}
constexpr std::int32_t SubtractClamped(std::int32_t a, std::int32_t b) {
  return ClampToDevice(std::int64_t(a) - b);
}

} // namespace plotra
