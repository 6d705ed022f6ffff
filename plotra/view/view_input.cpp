// Mouse and keyboard of the drawing view: the world point of each message,
// the accepted area, snapping (the marker on line ends, the cursor on shape
// handles and grid nodes), the hand-over to the current tool, the mouse
// events, the tool popup menu and the keys.
#include "plotra/document/cad_layer.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_text.h"
#include "plotra/view/cad_view.h"

#include <cmath>

namespace plotra {

namespace {

// Keeps the low 16 bits: 0x10005 becomes 5. With bit 15 set the result is negative.
std::int16_t KeyStateWord(int keyState) {
  return std::int16_t(keyState & 0xFFFF);
}

} // namespace

// ---- common steps ----

CDrawTool *CCadView::InputTool() {
  // Null tells a handler to ignore the message, as no world point can be worked out before the
  // scale is ready.
  if (scaleReady == 0 || tools == nullptr) return nullptr;
  return tools->GetToolForMode(viewMouseTool);
}

// All four edges count as inside: with a right edge of 100, x = 100 is accepted and 101 is not.
bool CCadView::InAcceptedArea(DevicePoint p) const {
  const DeviceRect &d = transform.deviceRect;
  return p.x >= d.left && p.x <= d.right && p.y >= d.top && p.y <= d.bottom;
}

CadPoint CCadView::MouseWorldPoint(DevicePoint p) const {
  // The remembered world point stands for the pixel only while the mapping
  // still puts it there: after a pan or zoom it is stale.
  const ViewTransform &t = transform;
  // The remembered point can be more exact than the pixel. After a grid snap it is the node
  // itself, which converting the pixel back might miss by a fraction of a unit.
  if (p == t.lastMouseDevice && t.WorldToDevice(t.lastMouseWorld) == p) return t.lastMouseWorld;
  return t.DeviceToWorld(p);
}

void CCadView::HideSnapMarker() {
  DocumentSettings &s = Settings();
  if (s.snapMarkerShown != 0) InvalidateSnapMarker();
  s.snapMarkerShown = 0;
}

void CCadView::ShowModeCursor(int mode) {
  cursors.SetCursorById(cursors.GetViewMousePointer(mode));
}

// Puts the highest layer index first and, within a layer, the highest position: (layer 0, position
// 5), (1, 2), (1, 7) becomes (1, 7), (1, 2), (0, 5). This is an insertion sort, meant for the few
// shapes around one point.
void CCadView::SortByStacking(std::vector<CObjShape *> &shapes) const {
  struct Entry {
    CObjShape *shape;
    std::int32_t layer;
    std::int32_t position;
  };
  std::vector<Entry> sorted;
  sorted.reserve(shapes.size());
  for (CObjShape *s : shapes) {
    const Entry e{s, drawing.FindLayerIndex(s->Layer()), s->Position()};
    auto it = sorted.begin();
    // Goes past entries with equal keys as well, so ties keep the order in which they were found.
    while (it != sorted.end() &&
           !(e.layer > it->layer || (e.layer == it->layer && e.position > it->position)))
      ++it;
    sorted.insert(it, e);
  }
  for (std::size_t i = 0; i < sorted.size(); ++i)
    shapes[i] = sorted[i].shape;
}

// The index gives candidates around the point, HitTest decides, and the front of the stacking
// order wins. Returns null when nothing is hit.
CObjShape *CCadView::FindShapeAtPoint(const CadPoint &point, bool includeSelected) {
  // The absolute value keeps the half-width positive whichever way the x axis runs.
  const double a = std::fabs(transform.PixelsToWorldX(pickAperture));
  CadRect square{point.x, point.y, point.x, point.y};
  square.Inflate(a, a, transform.Signs());
  std::vector<CObjShape *> hits;
  for (SpatialItem *item : drawing.Index().Find(square)) {
    auto *shape = static_cast<CObjShape *>(item);
    if (!IsShapeFindable(*shape) || (shape->IsSelected() && !includeSelected)) continue;
    if (shape->HitTest(point, shape->IsFilledOrClosed(), *this)) hits.push_back(shape);
  }
  if (hits.empty()) return nullptr;
  SortByStacking(hits);
  return hits.front();
}

// ---- the left button ----

void CCadView::OnLButtonDown(int keyState, DevicePoint point) {
  // Set ahead of the checks, so a click that no tool takes or that falls outside the bounds counts
  // too.
  controlClicked = 1; // the caret waits for the first click
  CDrawTool *tool = InputTool();
  if (tool == nullptr) return;
  if (Settings().viewMouseBounds == 1 && !InAcceptedArea(point)) return;
  CadPoint world = MouseWorldPoint(point);
  DocumentSettings &s = Settings();
  // A visible marker overrides the pixel, so that a drawing tool starts exactly on the line end.
  // The marker is used up by the press.
  if (s.viewSnapMode != 0 && IsDrawingToolCode(viewMouseTool) && s.snapMarkerShown != 0) {
    world = s.snapMarkerPoint;
    InvalidateSnapMarker();
    s.snapMarkerShown = 0;
  }
  mouseDevicePoint = point;
  const ViewLife life = Life();
  tool->ButtonDown(*this, keyState, world);
  if (!life) return;
  // Sent after the tool has run, so toolAction tells what this press started. Button 1 is the left
  // and 2 the right.
  FireWorldMouseDown(1, KeyStateWord(keyState), toolAction, world.x, world.y);
}

void CCadView::OnLButtonUp(int keyState, DevicePoint point) {
  CDrawTool *tool = InputTool();
  if (tool == nullptr) return;
  const bool inside = InAcceptedArea(point);
  mouseDevicePoint = point;
  // Must come before the bounds check, which would otherwise swallow the release and leave the pan
  // running.
  if (!inside && viewMouseTool == plrPan) {
    // A pan released outside the view only ends.
    tool->ButtonUp(*this, keyState, MouseWorldPoint(point));
    return;
  }
  if (!inside && Settings().viewMouseBounds == 1) return;
  // Worked out before any handler runs, since a handler may pan or zoom. Both events and the tool
  // get this same point.
  const CadPoint world = MouseWorldPoint(point);
  if (Settings().viewSnapMode != 0) {
    InvalidateSnapMarker();
    Settings().snapMarkerShown = 0;
  }
  if (!FireWorldMouseUp(1, KeyStateWord(keyState), world.x, world.y)) return;
  // A double click arrives as down, up, double click, up. The flag keeps the second release from
  // firing another Click and is cleared by it.
  if (doubleClickPending != 0) {
    doubleClickPending = 0;
  } else if (!FireClick(world.x, world.y)) {
    return;
  }
  // Set again because a handler may have sent the view other mouse input in between.
  mouseDevicePoint = point;
  tool->ButtonUp(*this, keyState, world);
}

void CCadView::OnLButtonDblClk(int keyState, DevicePoint point) {
  CDrawTool *tool = InputTool();
  if (tool == nullptr) return;
  if (Settings().viewMouseBounds == 1 && !InAcceptedArea(point)) return;
  const CadPoint world = transform.DeviceToWorld(point);
  // Set before the event, as the view may not be there to write to afterwards.
  doubleClickPending = 1;
  if (!FireDblClick(world.x, world.y)) return;
  mouseDevicePoint = point;
  tool->DoubleClick(*this, keyState, world);
}

// ---- the right button ----

void CCadView::OnRButtonUp(int keyState, DevicePoint point) {
  // The tool is looked up as a readiness test; it is not told about the release.
  if (InputTool() == nullptr) return;
  const CadPoint world = MouseWorldPoint(point);
  FireWorldMouseUp(2, KeyStateWord(keyState), world.x, world.y);
}

void CCadView::OnRButtonDown(int keyState, DevicePoint point) {
  if (scaleReady == 0) return;
  const CadPoint world = transform.DeviceToWorld(point);
  // The host hears first, and the settings are read afterwards, so a handler's changes already
  // apply to this press.
  if (!FireWorldMouseDown(2, KeyStateWord(keyState), toolAction, world.x, world.y)) return;
  const DocumentSettings &s = Settings();
  if (viewMenuMode == 1 && s.viewSnapToShape == 0 && s.viewSnapToGrid == 0) {
    CDrawTool *tool = tools != nullptr ? tools->PeekToolForMode(viewMouseTool) : nullptr;
    const bool idle = tool == nullptr || tool->state == 0;
    // Codes -4 to 0 open the menu in any state, a drawing tool just while idle: Pan (-2) does so
    // even in mid-drag, Line (3) in state 2 does not.
    if ((viewMouseTool >= -4 && viewMouseTool <= 0) || idle) {
      if (window != nullptr) window->ShowToolMenu(point);
    }
    return;
  }
  SnapCursor(point, world);
}

void CCadView::SnapCursor(DevicePoint device, const CadPoint &world) {
  const DocumentSettings &s = Settings();
  const ViewTransform::CursorMover mover = [this](std::int32_t dx, std::int32_t dy) {
    if (window != nullptr) window->MoveCursorBy(dx, dy);
  };
  if (s.viewSnapToShape != 0) {
    const double a = std::fabs(transform.DeviceSizeToWorldXY(pickAperture, pickAperture).x);
    CadRect square{world.x, world.y, world.x, world.y};
    square.Inflate(a, a, transform.Signs());
    std::vector<CObjShape *> found;
    for (SpatialItem *item : drawing.Index().Find(square))
      found.push_back(static_cast<CObjShape *>(item));
    SortByStacking(found);
    CDrawTool *tool = tools != nullptr ? tools->PeekToolForMode(viewMouseTool) : nullptr;
    const std::int32_t state = tool != nullptr ? tool->state : 0;
    for (CObjShape *shape : found) {
      // In state 2 the active shape is passed over, and in state 1 the selected ones, so that a
      // shape being worked on is not its own snap target.
      if (state == 2 && shape == drawing.ActiveShape()) continue;
      if (state == 1 && shape->IsSelected()) continue;
      if (!IsShapeFindable(*shape)) continue;
      if (!shape->HitTest(world, shape->IsFilledOrClosed(), *this)) continue;
      // Stays -1 when the handle belongs to the shape itself. Otherwise it is the number of the
      // member that owns the handle, and the handle's point must be asked of that member.
      std::int32_t member = -1;
      const std::int16_t handle = shape->HandleAtDevicePoint(device, *this, &member);
      CObjShape *target = shape;
      if (member != -1) {
        if (CObjShape *m = drawing.FindShape(member)) target = m;
      }
      CadPoint at;
      // Without a handle point the cursor stays and no event goes out, yet the search still ends
      // at this shape.
      if (target->GetHandlePoint(handle, *this, at)) {
        transform.MoveCursorToWorldPoint(at, device, mover);
        FireWorldMouseSnap(1, at.x, at.y);
      }
      return; // a shape was hit: the grid is not tried
    }
  }
  // The snap leaves the node in lastMouseWorld. It is copied before the event, and MouseWorldPoint
  // can later hand out the same exact node.
  if (s.viewSnapToGrid == 1 && transform.SnapCursorToGrid(device, mover) != 0) {
    const CadPoint node = transform.lastMouseWorld;
    FireWorldMouseSnap(2, node.x, node.y);
  }
}

// ---- mouse moves ----

bool CCadView::FindLineEndNear(const CadPoint &world, DevicePoint device, CadPoint &out) {
  std::vector<CObjShape *> found;
  // The search rectangle has no size, so candidates come from the point itself, without the pick
  // aperture used in FindShapeAtPoint.
  for (SpatialItem *item : drawing.Index().Find(CadRect{world.x, world.y, world.x, world.y}))
    found.push_back(static_cast<CObjShape *>(item));
  SortByStacking(found);
  CDrawTool *tool = tools != nullptr ? tools->PeekToolForMode(viewMouseTool) : nullptr;
  const bool busy = tool != nullptr && tool->state != 0;
  // While a tool is busy the first selected shape is left out, or a line in the making could snap
  // to its own end.
  const CObjShape *skipped =
      busy && !drawing.Selection().empty() ? drawing.Selection().front() : nullptr;
  bool kept = false;
  double best = 0;
  // Runs from the bottom of the stack upwards. As a later end must be strictly nearer, a tie goes
  // to the lower line: distances 5, 3, 3 keep the second.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    CObjShape *shape = *it;
    if (shape->GetType() != kTypeLine || shape == skipped) continue;
    if ((ShapeAction(*shape) & (kActionShow | kActionFind)) != (kActionShow | kActionFind))
      continue;
    if (!shape->HitTest(world, shape->IsFilledOrClosed(), *this)) continue;
    const int n = shape->PointNear(device, *this);
    if (n < 0) continue;
    const CadPoint end = shape->GetPoint(n, this);
    const double d = PointDistance(world.x, world.y, end.x, end.y);
    if (!kept || d < best) {
      kept = true;
      best = d;
      out = end;
    }
  }
  return kept;
}

void CCadView::OnMouseMove(int keyState, DevicePoint point) {
  CDrawTool *tool = InputTool();
  if (tool == nullptr) return;
  // 1 means towards smaller device coordinates, 2 towards larger, 0 no change: from x = 50 to 47
  // gives 1.
  moveDirectionX = std::int16_t(point.x < lastMouseDevicePoint.x   ? 1
                                : point.x > lastMouseDevicePoint.x ? 2
                                                                   : 0);
  moveDirectionY = std::int16_t(point.y < lastMouseDevicePoint.y   ? 1
                                : point.y > lastMouseDevicePoint.y ? 2
                                                                   : 0);
  // The pixel is still remembered, so the direction is right when the mouse comes back inside.
  if (Settings().viewMouseBounds == 1 && !InAcceptedArea(point)) {
    lastMouseDevicePoint = point;
    return;
  }
  // Kept apart from world, which may jump to a line end. The pair remembered below must be a pixel
  // and its own point, or MouseWorldPoint would reject it as stale.
  const CadPoint converted = MouseWorldPoint(point);
  CadPoint world = converted;
  DocumentSettings &s = Settings();
  const bool selectDragging =
      viewMouseTool == plrSelect && tools->SelectTool().state == 2 && (keyState & kMkLButton) != 0;
  if (s.viewSnapMode != 0 && (IsDrawingToolCode(viewMouseTool) || selectDragging) &&
      (cadAction & (kActionShow | kActionFind)) == (kActionShow | kActionFind)) {
    CadPoint end;
    const bool found = FindLineEndNear(converted, point, end);
    // The old cross goes wherever the new one appears.
    if (s.snapMarkerShown != 0 && (!found || !(end == s.snapMarkerPoint))) InvalidateSnapMarker();
    if (found) {
      world = end;
      // Compared before the point is overwritten; afterwards the two would be equal and a moved
      // marker would not be repainted.
      const bool moved = s.snapMarkerShown == 0 || !(end == s.snapMarkerPoint);
      s.snapMarkerPoint = end;
      s.snapMarkerShown = 1;
      if (moved) InvalidateSnapMarker();
    } else {
      s.snapMarkerShown = 0;
    }
  } else {
    HideSnapMarker();
  }
  // Cleared before the tool runs, so that a tool which sets neither does not report the previous
  // move's values.
  segmentMagnitude = 0;
  segmentAngle = 0;
  mouseDevicePoint = point;
  const ViewLife life = Life();
  tool->MouseMove(*this, keyState, world);
  if (!life) return;
  if (!FireWorldMouseMove(KeyStateWord(keyState), world.x, world.y, segmentMagnitude, segmentAngle))
    return;
  // The previous move is where the rounded corner's drag measures from.
  lastMouseDevicePoint = point;
  transform.lastMouseDevice = point;
  transform.lastMouseWorld = converted;
}

// ---- cursor, menu, tool changes ----

void CCadView::OnSetCursor() {
  // For negative tool codes the cursor is left as it is.
  if (viewMouseTool == plrSelect)
    ShowModeCursor(plrSelect);
  else if (viewMouseTool > 0)
    ShowModeCursor(plrRectangle); // the slot every drawing tool shares
}

// Ending the action may fire events that destroy the view. Nothing is returned, so callers need
// their own ViewLife.
void CCadView::EndToolAndResetNavigation(bool withRealtimeZoom) {
  const ViewLife life = Life();
  EndToolAction();
  if (!life) return;
  const bool navigating = viewMouseTool == plrNetSelect || viewMouseTool == plrNetZoom ||
                          (withRealtimeZoom && viewMouseTool == plrZoomRealtime);
  if (navigating && tools != nullptr) {
    if (CDrawTool *tool = tools->PeekToolForMode(viewMouseTool)) tool->SetIdle();
  }
}

void CCadView::OnToolMenuCommand(int id) {
  const ViewLife life = Life();
  EndToolAndResetNavigation(false);
  if (!life) return;
  // The low 16 bits are read as signed, which restores negative codes: 65533 becomes -3.
  const auto code = std::int16_t(id & 0xFFFF);
  if (!IsDrawingToolCode(code)) HideSnapMarker();
  viewMouseTool = code;
}

// The old tool is ended while viewMouseTool still names it, and the new code is stored last.
// Unlike the menu command, this also idles a running realtime zoom.
void CCadView::SetViewMouseTool(std::int16_t code) {
  const ViewLife life = Life();
  EndToolAndResetNavigation(true);
  if (!life) return;
  if (!IsDrawingToolCode(code)) HideSnapMarker();
  viewMouseTool = code;
}

// ---- keys ----

void CCadView::OnKeyDown(int key) {
  if (key == kVkDelete) {
    if (viewKeyDelete == 1) {
      // Host handlers wait until both steps are done, so none can destroy the view between them.
      HeldEvents hold(*this);
      EndToolAction();
      RefreshView(4);
      hold.Release();
    }
    return;
  }
  if (key == kVkControl && viewMouseTool == plrSelect && viewKeyCopy == 1 && toolAction == 0)
    ShowModeCursor(11); // the copy cursor
  if (window != nullptr) window->PumpMessages();
}

void CCadView::OnKeyUp(int key) {
  if (key == kVkControl) {
    // Ids above 23 are turned into indices by taking off 75, so 100 becomes 25. The select cursor
    // returns only if the copy cursor is the one showing.
    const std::int16_t id = cursors.GetViewMousePointer(11);
    const std::int32_t index = id > 23 ? id - 75 : id;
    if (cursors.GetCurrentCursor() == index) ShowModeCursor(plrSelect);
  }
  if (window != nullptr) window->PumpMessages();
}

void CCadView::OnChar(char32_t character) {
  if (drawing.Selection().size() != 1) return;
  CObjShape *shape = drawing.Selection().front();
  if (shape->GetType() != kTypeText) return;
  // A text numbered -1 skips the permission check; any other must allow sizing, since typing
  // changes its extent.
  if (shape->Number() != -1 && (ShapeAction(*shape) & kActionSize) == 0) return;
  auto *text = static_cast<CTextShape *>(shape);
  // Must come before the edit, while the shape still has its old geometry; ShapeGeometryChanged
  // closes the change afterwards.
  ShapeBeforeChange(*text);
  if (character == 8)
    text->DeleteLastChar();
  else if (character == 13)
    text->InsertLineBreak();
  else
    text->InsertChar(character);
  ShapeGeometryChanged(*text, true, true, 1);
}

} // namespace plotra
