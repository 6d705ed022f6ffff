/*
 * Keeps the state that back ends draw with. The setters, except SetClipRect, swap in the new value
 * and hand back the old one. LineTo takes its start from the last position and leaves the drawing
 * to the back end's DrawSegment. The last three methods are the answers of a device without that
 * ability.
 */
#include "platform/gdi/device_context.h"

#include <utility>

namespace platform::gdi {

LogPen DeviceContext::SelectPen(const LogPen &pen) {
  return std::exchange(pen_, pen);
}

LogBrush DeviceContext::SelectBrush(const LogBrush &brush) {
  return std::exchange(brush_, brush);
}

Font DeviceContext::SelectFont(const Font &font) {
  return std::exchange(font_, font);
}

int DeviceContext::SetBkMode(int mode) {
  // A refused mode leaves the current one in place.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(bkMode_, mode);
}

ColorRef DeviceContext::SetBkColor(ColorRef color) {
  return std::exchange(bkColor_, color);
}

ColorRef DeviceContext::SetTextColor(ColorRef color) {
  return std::exchange(textColor_, color);
}

void DeviceContext::SetClipRect(const std::optional<Rect> &clip) {
  clip_ = clip;
}

Point DeviceContext::MoveTo(std::int32_t x, std::int32_t y) {
  return std::exchange(position_, Point{x, y});
}

bool DeviceContext::LineTo(std::int32_t x, std::int32_t y) {
  // The position moves even if DrawSegment then answers false.
  const Point from = std::exchange(position_, Point{x, y});
  return DrawSegment(from, position_);
}

bool DeviceContext::RepeatsText(std::int32_t, std::int32_t, std::string_view) const {
  return false;
}

bool DeviceContext::StretchDib(const Rect &, const PixelBitmap &, const Rect &) {
  return false;
}

bool DeviceContext::DrawFocusRect(const Rect &) {
  return false;
}

} // namespace platform::gdi
