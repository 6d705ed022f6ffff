#pragma once
// The cursor id each tool mode shows; the shapes' handles borrow them.

#include <array>
#include <cstdint>

namespace plotra {

// Cursor id per tool mode -4..11. Modes without a slot of their own (1,
// 12..20 and any other) share the slot of mode 1.
struct ToolCursorIds {
  ToolCursorIds();
  std::int16_t Get(int mode) const;
  // Stores the id unchecked for modes -4..11; other modes are ignored.
  void Set(int mode, std::int16_t id);

  std::array<std::int16_t, 16> ids;
};

// Mode numbers the shape handles borrow their cursors from.
inline constexpr int kModeRoundRectangle = 2;
inline constexpr int kModeLine = 3;
inline constexpr int kModeTwoPointEllipse = 4;
inline constexpr int kModeFreehand = 7;

} // namespace plotra
