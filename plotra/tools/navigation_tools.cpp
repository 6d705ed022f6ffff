/*
 * Turns drags into changes of the world window or into a selection by area. A press records its
 * start in the drag data shared by the tools, moves compare the mouse with that record, and the
 * release ends the view's action. Pan and realtime zoom change the window during the drag, whereas
 * the net tool just draws a band and acts on release. The net tool depends on the tool set having
 * put the mode into its state beforehand.
 */
#include "plotra/tools/navigation_tools.h"

#include "plotra/document/shape.h"

#include <algorithm>
#include <cmath>

namespace plotra {

namespace {

// Puts the corners in order, since a band can be dragged in any direction: (30, 5) and (10, 20)
// give left 10, top 5, right 30, bottom 20.
DeviceRect OrderedBand(DevicePoint a, DevicePoint b) {
  return DeviceRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

// ---- pan ----

void CPanTool::ButtonDown(CCadView &view, int flags, const CadPoint &point) {
  view.ShowModeCursor(plrPan);
  ToolBase::ButtonDown(view, flags, point);
  state = 1;
}

void CPanTool::MouseMove(CCadView &view, int, const CadPoint &point) {
  view.ShowModeCursor(plrPan);
  if (state != 1) return;
  // With the press at world x 10 and the mouse now at 12, the shift is -2, so a window from 0 to
  // 100 becomes -2 to 98 and world 10 is back under the cursor. That is why the press point is not
  // advanced here.
  const CadPoint shift = Drag().pressPoint - point;
  ViewTransform &t = view.transform;
  const int digits = t.worldCoordPrecision;
  t.SetWorldWindow(RoundToDecimals(t.windowLeft, digits) + shift.x,
                   RoundToDecimals(t.windowTop, digits) + shift.y,
                   RoundToDecimals(t.windowRight, digits) + shift.x,
                   RoundToDecimals(t.windowBottom, digits) + shift.y, 0);
  view.RequestRedraw();
}

void CPanTool::ButtonUp(CCadView &view, int, const CadPoint &) {
  // Only an action of its own ends here (the host may have chosen this
  // tool while another one held the mouse).
  if (view.toolAction == 0) return;
  state = 0;
  EndAction(view);
}

// ---- net select and net zoom ----

void CNetTool::SetBand(CCadView &view, const DeviceRect &band) {
  // The band is drawn over the cached picture at paint time: the old and
  // the new outline are repainted, nothing is rendered anew.
  const auto repaint = [&view](const DeviceRect &r) {
    // One pixel more on the right and bottom takes in the outline's last column and row: a band
    // from 10 to 20 invalidates 10 to 21. Empty bands and views without a window are skipped.
    if (view.window != nullptr && r.right > r.left && r.bottom > r.top)
      view.window->InvalidateRect(DeviceRect{r.left, r.top, r.right + 1, r.bottom + 1}, false);
  };
  repaint(view.rubberBand);
  // A band without width or height is not drawn.
  view.rubberBand = band.right > band.left && band.bottom > band.top ? band : DeviceRect{};
  repaint(view.rubberBand);
}

void CNetTool::ButtonDown(CCadView &view, int flags, const CadPoint &point) {
  view.ShowModeCursor(CursorMode());
  // Both corners start at the press, so a release without any move yields an empty band instead of
  // one left from the previous drag.
  Drag().bandStart = Drag().bandEnd = view.mouseDevicePoint;
  ToolBase::ButtonDown(view, flags, point);
}

void CNetTool::MouseMove(CCadView &view, int, const CadPoint &) {
  view.ShowModeCursor(CursorMode());
  if (view.toolAction == 0) return;
  Drag().bandEnd = view.mouseDevicePoint;
  SetBand(view, OrderedBand(Drag().bandStart, Drag().bandEnd));
}

void CNetTool::ButtonUp(CCadView &view, int flags, const CadPoint &point) {
  if (view.toolAction == 0) return;
  const bool additive = (flags & kMkShift) != 0 && view.viewKeySelect != 0;
  DragData &d = Drag();
  d.bandEnd = view.mouseDevicePoint;
  const DeviceRect band = OrderedBand(d.bandStart, d.bandEnd);
  // Converted before the zoom branch below replaces the world window, which would give the same
  // pixels other world coordinates.
  const CadRect world = view.transform.DeviceRectToWorld(band);
  SetBand(view, DeviceRect{});
  const ViewLife life = view.Life();
  if (state == kSelectMode) {
    // Events wait until the old selection is cleared and the new one made, so handlers see the
    // finished result. If Release returns false, the view is not touched again.
    CCadView::HeldEvents hold(view);
    if (!additive) {
      view.RefreshView(2);
      view.drawing.Deselect(nullptr);
    }
    view.drawing.SelectInRect(world, true, view);
    view.RefreshView(2);
    if (!hold.Release()) return;
  } else if (state == kZoomMode) {
    // Both sides must be small: 5 x 5 ends here without a zoom or a report, while 20 x 4 goes on.
    if (band.right - band.left <= 5 && band.bottom - band.top <= 5) {
      state = 0;
      EndAction(view);
      return;
    }
    CadPoint first = view.transform.DeviceToWorld(d.bandStart);
    CadPoint second = view.transform.DeviceToWorld(d.bandEnd);
    view.transform.OrderCornersByAxis(first, second);
    view.transform.SetWorldWindow(first.x, first.y, second.x, second.y, 0);
    view.RequestRedraw();
  }
  // The report uses the world points that came with the press and the release, so a zoom just made
  // does not alter them.
  const CadPoint press = d.pressPoint;
  const bool alive = view.FireWorldRectPos(press.x, press.y, point.x, point.y);
  // The tool outlives the view, so its state can be reset even if the handler destroyed the view;
  // ending the action needs the view alive.
  state = 0;
  if (alive && life) EndAction(view);
}

// ---- realtime zoom ----

void CZoomRealtimeTool::ButtonDown(CCadView &view, int flags, const CadPoint &point) {
  view.ShowModeCursor(plrZoomRealtime);
  ToolBase::ButtonDown(view, flags, point);
  state = 1;
}

void CZoomRealtimeTool::MouseMove(CCadView &view, int, const CadPoint &) {
  view.ShowModeCursor(plrZoomRealtime);
  if (state != 1) return;
  DragData &d = Drag();
  const std::int32_t y = view.mouseDevicePoint.y;
  // Sideways movement does not zoom. The zoom step is the same for one pixel of height as for
  // fifty.
  if (y == d.cursorHeight) return;
  ViewTransform &t = view.transform;
  // The sign of the setting is dropped, so the direction comes from the mouse alone.
  const double percentage = std::fabs(view.Settings().zoomRealtimePercentage);
  const bool down = y > d.cursorHeight;
  // With signY -1, going from device y 100 to 110 zooms out; with the other sign the same move
  // zooms in.
  const bool out = t.signY == -1 ? down : !down;
  const int digits = t.worldCoordPrecision;
  const double cx =
      (RoundToDecimals(t.windowLeft, digits) + RoundToDecimals(t.windowRight, digits)) / 2;
  const double cy =
      (RoundToDecimals(t.windowTop, digits) + RoundToDecimals(t.windowBottom, digits)) / 2;
  t.ZoomWorld(out ? -percentage : percentage, cx, cy);
  d.cursorHeight = y;
  view.RequestRedraw();
}

void CZoomRealtimeTool::ButtonUp(CCadView &view, int, const CadPoint &) {
  // Only an action of its own ends here (the host may have chosen this
  // tool while another one held the mouse).
  if (view.toolAction == 0) return;
  state = 0;
  EndAction(view);
}

} // namespace plotra
