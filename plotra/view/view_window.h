#pragma once
// The window the drawing view shows in, as far as the view needs it: areas
// are invalidated (the window paints them later by calling the view back),
// the text caret lives in it, and the mouse capture is released through it.
// The control supplies a real window; tests record the calls.

#include "plotra/document/geometry.h"

#include <cstdint>

#include <optional>

namespace plotra {

class ViewWindow {
public:
  virtual ~ViewWindow() = default;

  // Marks an area (none: the whole window) as needing a paint. With
  // `erase` the background is erased before the paint.
  virtual void InvalidateRect(const std::optional<DeviceRect> &area, bool erase) = 0;

  // The system caret: a solid box of the given size, placed, shown, hidden
  // and destroyed.
  virtual void CreateCaret(int width, int height) = 0;
  virtual void SetCaretPos(int x, int y) = 0;
  virtual void ShowCaret() = 0;
  virtual void HideCaret() = 0;
  virtual void DestroyCaret() = 0;

  // Ends a mouse capture held by the window.
  virtual void ReleaseCapture() = 0;
};

// What the view reports to its control. The control object implements it;
// a view without a control reports nothing.
class ViewEventSink {
public:
  virtual ~ViewEventSink() = default;
  virtual void ShapeNumberDeleted(std::int32_t number) = 0;

  // ---- events of the view operations (shape creation, selection, fonts,
  // pictures and glue); a sink overrides what it forwards ----
  virtual void ShapeNumberAdded(std::int16_t /*shapeType*/, std::int32_t /*shapeNumber*/) {}
  virtual void ShapeNumberSelected(std::int16_t /*shapeType*/, std::int32_t /*shapeNumber*/) {}
  virtual void FontOpened(std::int16_t /*fontHandle*/) {}
  virtual void PictureEntry(std::int32_t /*shapeNumber*/) {}
  virtual void FlowGlue(std::int32_t /*shapeWithMale*/, std::int16_t /*maleStickyPoint*/,
                        std::int32_t /*shapeWithFemale*/, std::int16_t /*femaleStickyPoint*/) {}
  // ---- end of the events of the view operations ----
};

} // namespace plotra
