#pragma once
// A window that records what the view asks of it, an event sink that
// records every event (the deleted numbers also on their own), a view
// showing the world window (0, 0)-(w-1, h-1) one unit per pixel with y
// growing upwards, and the view state a print job or an export must leave
// as it found it.

#include "plotra/document/shape.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/view_window.h"

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace plotra::testing {

struct RecordingWindow : ViewWindow {
  // An empty optional is stored as it came, so a call without an area can be told from one with a
  // rectangle. The second argument of the call is not kept.
  std::vector<std::optional<DeviceRect>> invalidated;
  // The five caret calls share one list because their order matters: CreateCaret(2, 16) followed
  // by ShowCaret() leaves "create 2x16", "show".
  std::vector<std::string> caretCalls;
  int releases = 0;

  void InvalidateRect(const std::optional<DeviceRect> &area, bool) override {
    invalidated.push_back(area);
  }
  void CreateCaret(int w, int h) override {
    caretCalls.push_back("create " + std::to_string(w) + "x" + std::to_string(h));
  }
  void SetCaretPos(int x, int y) override {
    caretCalls.push_back("pos " + std::to_string(x) + "," + std::to_string(y));
  }
  void ShowCaret() override { caretCalls.push_back("show"); }
  void HideCaret() override { caretCalls.push_back("hide"); }
  void DestroyCaret() override { caretCalls.push_back("destroy"); }
  // Counts even when nothing was captured, so a release without a matching SetCapture shows as
  // releases running ahead of captures.
  void ReleaseCapture() override {
    ++releases;
    captured = false;
  }
  bool captured = false;
  int captures = 0;
  std::vector<DevicePoint> menus;
  std::vector<DevicePoint> cursorMoves;
  int pumps = 0;
  void SetCapture() override {
    ++captures;
    captured = true;
  }
  // The entries are offsets, not positions. No pointer moves and no mouse message follows, so a
  // test must send the resulting move itself.
  void MoveCursorBy(std::int32_t dx, std::int32_t dy) override {
    cursorMoves.push_back(DevicePoint{dx, dy});
  }
  void ShowToolMenu(DevicePoint at) override { menus.push_back(at); }
  void PumpMessages() override { ++pumps; }
};

// Every event as one line "Name a b c" (reals printed with up to 10
// significant digits), in firing order. `onEvent` runs after recording, so
// a test can re-enter the view from any handler.
struct RecordingSink : ViewEventSink {
  std::vector<std::int32_t> deleted;
  std::vector<std::string> events;
  std::function<void(const std::string &name)> onEvent;

  // Joins the arguments with single spaces: Record("Click", 1.5, 2.0) stores "Click 1.5 2". The
  // 16-bit arguments print as numbers, not as characters.
  template <typename... Args> void Record(const char *name, Args... args) {
    std::ostringstream line;
    line.precision(10);
    line << name;
    ((line << ' ' << args), ...);
    events.push_back(line.str());
    // The line is stored before the handler runs, so events fired from inside the handler stand
    // after the one that caused them.
    if (onEvent) onEvent(name);
  }
  // The names of the recorded events, in order.
  std::vector<std::string> Names() const {
    // An event name ends at the first space. Without a space, find gives npos and substr keeps the
    // whole line.
    std::vector<std::string> names;
    for (const std::string &e : events)
      names.push_back(e.substr(0, e.find(' ')));
    return names;
  }

  void WorldMouseDown(std::int16_t b, std::int16_t s, std::int16_t a, double x, double y) override {
    Record("WorldMouseDown", b, s, a, x, y);
  }
  void WorldMouseMove(std::int16_t s, double x, double y, double m, double a) override {
    Record("WorldMouseMove", s, x, y, m, a);
  }
  void WorldMouseUp(std::int16_t b, std::int16_t s, double x, double y) override {
    Record("WorldMouseUp", b, s, x, y);
  }
  void WorldMouseSnap(std::int16_t a, double x, double y) override {
    Record("WorldMouseSnap", a, x, y);
  }
  void WorldRectPos(double x0, double y0, double x1, double y1) override {
    Record("WorldRectPos", x0, y0, x1, y1);
  }
  void PictureEntry(std::int32_t n) override { Record("PictureEntry", n); }
  void DrawBegin(std::int16_t t, double x, double y) override { Record("DrawBegin", t, x, y); }
  void DrawEnd(std::int16_t t, double x, double y) override { Record("DrawEnd", t, x, y); }
  void FontOpened(std::int16_t h) override { Record("FontOpened", h); }
  void ShapeNumberAdded(std::int16_t t, std::int32_t n) override {
    Record("ShapeNumberAdded", t, n);
  }
  void ShapeNumberSelected(std::int16_t t, std::int32_t n) override {
    Record("ShapeNumberSelected", t, n);
  }
  void DrawRadius(double x, double y) override { Record("DrawRadius", x, y); }
  // The number is stored before Record, so an onEvent handler already finds it in both lists.
  void ShapeNumberDeleted(std::int32_t number) override {
    deleted.push_back(number);
    Record("ShapeNumberDeleted", number);
  }
  void Click(double x, double y) override { Record("Click", x, y); }
  void DblClick(double x, double y) override { Record("DblClick", x, y); }
  void FlowGlue(std::int32_t a, std::int16_t b, std::int32_t c, std::int16_t d) override {
    Record("FlowGlue", a, b, c, d);
  }
  void FlowSnap(std::int32_t a, std::int16_t b, std::int32_t c, std::int16_t d) override {
    Record("FlowSnap", a, b, c, d);
  }
  void FlowUnglue(std::int32_t a, std::int16_t b, std::int32_t c, std::int16_t d) override {
    Record("FlowUnglue", a, b, c, d);
  }
};

// The top is passed larger than the bottom, which turns y upwards: for 100 by 80 the window runs
// from left 0, top 79 to right 99, bottom 0, and the pixel (10, 0) is the world point (10, 79).
inline void ShowWorld(CCadView &view, int w, int h) {
  view.transform.SetDeviceRect(w, h);
  view.transform.SetWorldWindow(0, h - 1, w - 1, 0, 0);
}

inline bool operator==(const DeviceRect &a, const DeviceRect &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Everything of the view that printing or an export uses for the time of
// the job and must leave as it found it.
struct ViewState {
  double windowLeft, windowTop, windowRight, windowBottom;
  double scaleX, scaleY, originX, originY;
  std::int16_t signX, signY;
  std::int32_t deviceLeft, deviceTop, deviceRight, deviceBottom;
  std::int16_t renderTarget;
  // The pen scaling has a render target of its own beside the view's, and a job could restore one
  // and forget the other.
  int penTarget;
  std::int32_t targetPpiX, targetPpiY, screenPpiX, screenPpiY;
  std::int16_t printLineWidth;
  double lineWidthFactor;
  std::uint8_t scaleReady;
  // Compared by address and order, so the same shapes selected in another order count as a change.
  std::vector<CObjShape *> selection;
  // Entry i belongs to selection[i]. Kept apart from the list because a shape's own flag can
  // change while the list stays the same.
  std::vector<bool> selectedFlags;
  CObjShape *activeShape;
  std::int16_t activeHandle;
  bool suppressSelection;
  std::uint8_t caretShown;
  friend bool operator==(const ViewState &, const ViewState &) = default;

  // The values are matched to the fields by position. A new field needs its value at the same
  // place in this list, since swapped neighbours of one type would still compile.
  static ViewState Of(const CCadView &v) {
    const ViewTransform &t = v.transform;
    const PenScaling &p = v.penScaling;
    std::vector<bool> flags;
    for (const CObjShape *s : v.drawing.Selection())
      flags.push_back(s->IsSelected());
    return ViewState{t.windowLeft,
                     t.windowTop,
                     t.windowRight,
                     t.windowBottom,
                     t.scaleX,
                     t.scaleY,
                     t.originX,
                     t.originY,
                     t.signX,
                     t.signY,
                     t.deviceRect.left,
                     t.deviceRect.top,
                     t.deviceRect.right,
                     t.deviceRect.bottom,
                     v.renderTarget,
                     p.renderTarget,
                     p.targetPpiX,
                     p.targetPpiY,
                     p.screenPpiX,
                     p.screenPpiY,
                     p.printLineWidth,
                     v.lineWidthFactor,
                     v.scaleReady,
                     v.drawing.Selection(),
                     flags,
                     v.drawing.ActiveShape(),
                     v.drawing.ActiveHandle(),
                     v.drawing.suppressSelectionDrawing,
                     v.caretShown};
  }
};

} // namespace plotra::testing
