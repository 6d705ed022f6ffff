/*
 * Selects shapes by clicking and moves or sizes them by dragging; the polyline tool borrows its
 * move handler. A press sets the state: 0 for nothing to drag, 1 for moving the selection, 2 for
 * sizing by the handle in the shared drag data, 3 for a shape that was hit but may not move. Moves
 * apply that state to the selected shapes and snap their sticky points, and the release makes
 * glue. Existing glue is only marked at the press and breaks once the mouse leaves the aperture.
 * Event handlers can delete shapes or the view, so the code checks the results of its calls and
 * reads the selection again.
 */
#include "plotra/tools/select_tool.h"

#include "plotra/document/glue.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_poly.h"
#include "plotra/tools/shape_tools.h"

#include <cmath>

namespace plotra {

namespace {

bool IsCircleOrEllipse(int type) {
  return type == kTypeCircle || type == kTypeEllipse;
}

bool IsArcFamily(int type) {
  return type == kTypeArc || type == kTypePie || type == kTypeChord;
}

// False covers slanted segments as well as vertical ones.
bool Horizontal(const CadPoint &a, const CadPoint &b) {
  return std::fabs(b.y - a.y) <= Epsilon;
}

// For orthogonal editing of a polyline vertex: the orientation of the
// segments on either side and over how many segments it repeats.
void RecordOrthogonalRun(CCadView &view, const CPolyShape &poly, int handle) {
  const VertexList &v = poly.Vertices();
  const int n = int(v.size());
  // Handles count from 1, vertices from 0. For (0,0), (5,0), (9,0), (9,4) and handle 3, k is 2:
  // two horizontal segments run before the vertex and one that is not horizontal comes after it.
  const int k = handle - 1;
  ShapeView::OrthoEditRecord r;
  if (k >= 1 && k < n) {
    r.beforeHorizontal = Horizontal(v[std::size_t(k - 1)], v[std::size_t(k)]);
    for (int i = k;
         i >= 1 && Horizontal(v[std::size_t(i - 1)], v[std::size_t(i)]) == r.beforeHorizontal; --i)
      ++r.beforeCount;
  }
  // The last vertex has no segment after it and the first none before it; the count on that side
  // keeps its initial value.
  if (k >= 0 && k + 1 < n) {
    r.afterHorizontal = Horizontal(v[std::size_t(k)], v[std::size_t(k + 1)]);
    for (int i = k;
         i + 1 < n && Horizontal(v[std::size_t(i)], v[std::size_t(i + 1)]) == r.afterHorizontal;
         ++i)
      ++r.afterCount;
  }
  view.orthoEdit = r;
}

} // namespace

void CSelectTool::ShowMoveCursor(CCadView &view) {
  // The cursor follows the direction the move mode allows: mode 1 shows 8, mode 2 shows 9.
  view.ShowModeCursor(7 + view.Settings().viewShapeMoveMode);
}

void CSelectTool::ShowHandleCursor(CCadView &view, const CObjShape &shape, int handle) {
  view.cursors.SetCursorById(shape.GetHandleCursor(view.cursors.toolIds, handle));
}

// Returns false just when the handle would size a shape that may not be sized, and the caller then
// drops the press. Handle 5 of a circle or ellipse moves the whole shape instead. If moving is not
// allowed either, the state stays 0 but the result is true, so ButtonDown carries on and treats it
// as a press with nothing to drag.
bool CSelectTool::PressHandle(CCadView &view, CObjShape &shape, int handle) {
  view.InvalidateShape(&shape, true);
  view.shapeSelectPoint = shape.PointIndexFromHandle(handle);
  const int type = shape.GetType();
  const std::uint8_t action = view.ShapeAction(shape);
  if (IsCircleOrEllipse(type) && handle == 5) {
    if ((action & kActionMove) != 0) {
      state = 1;
      ShowMoveCursor(view);
    }
  } else {
    if ((action & kActionSize) == 0) return false;
    state = 2;
    Drag().draggedHandle = handle;
    ShowHandleCursor(view, shape, handle);
  }
  if (view.drawOrthogonal != 0 && (type == kTypePolyline || type == kTypePolygon))
    RecordOrthogonalRun(view, static_cast<const CPolyShape &>(shape), handle);
  return true;
}

void CSelectTool::ButtonDown(CCadView &view, int flags, const CadPoint &point) {
  const bool additive = (flags & kMkShift) != 0 && view.viewKeySelect != 0;
  const bool copy = (flags & kMkControl) != 0 && view.viewKeyCopy != 0;
  DragData &d = Drag();
  // Cleared at each press, since ButtonUp makes glue only if a move came in between.
  d.moved = false;
  state = 0;
  d.draggedHandle = 0;

  const std::vector<CObjShape *> &selection = view.drawing.Selection();
  // Handles are tested for a single selected shape; with several selected, a press goes straight
  // to the shape search.
  CObjShape *single = selection.size() == 1 ? selection.front() : nullptr;
  bool handleHit = false;
  if (single != nullptr && (view.ShapeAction(*single) & kActionFind) != 0) {
    const int handle = single->HitTestHandle(view.mouseDevicePoint, 0, view);
    if (handle != 0) {
      handleHit = true;
      if (!PressHandle(view, *single, handle)) return; // no sizing: the press ends here
    }
  }
  // A point goes through the shape search even when its handle was hit, so the state set by
  // PressHandle is replaced by 1 or 3 and the point is moved, not sized. `single` is not null on
  // the right side, because a handle was hit.
  if (!handleHit || single->GetType() == kTypePoint) {
    if (CObjShape *hit = view.FindShapeAtPoint(point, true)) {
      state = (view.ShapeAction(*hit) & kActionMove) != 0 ? 1 : 3;
      // Type and number are read now because the event needs them and `hit` must not be used after
      // a handler has run.
      const std::int16_t type = hit->GetType();
      const std::int32_t number = hit->Number();
      if (!additive) {
        // Pressing a shape that is already selected keeps the others, so a group can be dragged by
        // any of its members.
        if (!hit->IsSelected()) {
          view.RefreshView(2);
          view.drawing.Deselect(nullptr);
        }
        view.drawing.Select(hit);
        view.InvalidateShape(hit, true);
        if (!view.FireShapeNumberSelected(type, number)) return;
      } else if (hit->IsSelected()) {
        // With Shift, a press on a selected shape takes it out, and state 0 keeps it from being
        // dragged.
        view.InvalidateShape(hit, true);
        view.drawing.Deselect(hit);
        state = 0;
        view.ShowModeCursor(plrSelect);
      } else {
        view.drawing.Select(hit);
        view.InvalidateShape(hit, true);
        if (!view.FireShapeNumberSelected(type, number)) return;
      }
      // `hit` may have gone in the handler; only the selection counts now.
      if (copy) {
        // Runs after the click has settled the selection, so what is duplicated is the selection
        // as it now stands.
        CCadView::HeldEvents hold(view);
        view.RefreshView(2);
        view.drawing.DuplicateSelection(view);
        view.RefreshView(2);
        if (!hold.Release()) return;
      }
      if (state == 1 || state == 2) ShowMoveCursor(view);
    }
  }

  // Glue is only marked here, with the press point to measure from. MouseMove breaks it later, so
  // a plain click leaves a connection intact.
  view.pendingUnglue = 0;
  if (state == 1) {
    // One glued shape is enough, because the whole selection waits for the aperture together.
    for (CObjShape *s : view.drawing.Selection())
      if (IsGluedRecursive(*s, view)) {
        view.pendingUnglue = 1;
        view.pendingUngluePoint = point;
        break;
      }
  } else if (state == 2 && view.drawing.Selection().size() == 1) {
    bool male = false;
    CObjShape *shape = view.drawing.Selection().front();
    const StickyPoint *sticky = shape->StickyPointAtHandle(d.draggedHandle, &male);
    // When sizing, just a glued male point at the dragged handle holds the shape back.
    if (sticky != nullptr && male && sticky->IsGlued()) {
      view.pendingUnglue = 1;
      view.pendingUngluePoint = point;
    }
  }

  // With Shift an action starts even if nothing was hit, and the selection stays. Without it, a
  // press on an empty place clears the selection and starts no action.
  if (state != 0 || additive) {
    ToolBase::ButtonDown(view, flags, point);
  } else {
    view.RefreshView(2);
    view.drawing.Deselect(nullptr);
  }
}

// Breaks the glue of what is being dragged: the point at the dragged handle when sizing, otherwise
// the sticky points of the selected shapes.
void CSelectTool::BreakGlue(CCadView &view) {
  if (state == 2) {
    if (view.drawing.Selection().size() != 1) return;
    CObjShape *shape = view.drawing.Selection().front();
    bool male = false;
    StickyPoint *point = shape->StickyPointAtHandle(Drag().draggedHandle, &male);
    if (point == nullptr) return;
    // A copy, because Unglue alters the glue lists while the loop runs.
    const std::vector<StickyPoint *> partners = point->Glued();
    for (StickyPoint *partner : partners) {
      point->Unglue(partner);
      // Queue entries name the female side first, whichever of the two sits at the handle. Numbers
      // are stored instead of pointers, since the report is sent later.
      const StickyPoint &f = male ? *partner : *point;
      const StickyPoint &m = male ? *point : *partner;
      view.unglueQueue.push_back({f.owner->Number(), f.number, m.owner->Number(), m.number});
    }
  } else {
    for (CObjShape *shape : view.drawing.Selection())
      shape->UnglueStickyPoints(0, true, false, true, &view);
  }
}

// Applies one mouse move to one shape: by `offset` in state 1, otherwise by taking the dragged
// handle to the mouse. Both ways then look for a snap partner and leave its numbers in `snap`,
// which the caller reports after all shapes have moved.
void CSelectTool::MoveOne(CCadView &view, CObjShape &shape, const CadPoint &point,
                          const CadPoint &offset, bool alone, SnapNumbers &snap) {
  DragData &d = Drag();
  const DocumentSettings &settings = view.Settings();
  if (state == 1) {
    shape.MoveBy(offset);
    // The sticky points have to follow the shape first, as the distances below are measured from
    // their new positions.
    UpdateStickyPoints(shape, view, kGlueMoveUnselected);
    // A group does not snap: pulling one member to a partner would shift it against the others.
    if (alone && view.ShapeActionFlow(shape) != 0) {
      std::vector<StickyPair> pairs;
      CollectSnapPairs(shape, view, pairs);
      const StickyPair *best = nullptr;
      // Starting at the aperture makes it the limit: with 5, distances of 5, 3 and 4 pick the 3,
      // and 5 alone picks nothing. On a tie the earlier pair wins.
      double bestDistance = settings.flowAperture;
      for (const StickyPair &pair : pairs) {
        const double dist = PointDistance(pair.first->position.x, pair.first->position.y,
                                          pair.second->position.x, pair.second->position.y);
        if (dist < bestDistance) {
          best = &pair;
          bestDistance = dist;
        }
      }
      if (best != nullptr) {
        // An own point at (10, 10) and a partner at (12, 9) move the shape by (2, -1), so the two
        // coincide.
        shape.MoveBy(best->second->position - best->first->position);
        UpdateStickyPoints(shape, view, kGlueMoveUnselected);
        snap = {best->first->owner->Number(), std::int16_t(best->first->number),
                best->second->owner->Number(), std::int16_t(best->second->number)};
      }
    }
    // The next offset starts from here. Setting it for each shape of a group is harmless, because
    // the caller worked out the offset before the loop.
    d.pressPoint = point;
    return;
  }
  if (d.draggedHandle == 0) return; // a shape that may not move: nothing changes
  CadPoint p = point;
  // Grid snapping changes `p` alone; the handles below that move by `offset` follow the unsnapped
  // mouse.
  if (view.transform.gridOn != 0 && settings.viewSnapToGrid == 2) {
    view.transform.SnapToGrid(p);
    view.transform.lastMouseWorld = p;
    view.transform.lastMouseDevice = view.transform.WorldToDevice(p);
  }
  const int type = shape.GetType();
  int handle = d.draggedHandle;
  // The rounded rectangle's corner handle sizes the corners; on every
  // other shape but the two-point ellipse handle 9 stands for handle 1.
  if (handle == kHandleExtra && type != kTypeTwoPointEllipse && type != kTypeRoundRectangle)
    handle = 1;
  if (handle == kHandleExtra && type == kTypeTwoPointEllipse) {
    // The press point advances only with a real move, so steps too small to count add up until
    // they do.
    if (!offset.IsNearZero()) {
      shape.MoveHandle(kHandleExtra, offset, view);
      d.pressPoint = point;
    }
  } else if (handle == 1 && IsArcFamily(type)) {
    // The press point is not advanced here, so this offset grows from the press instead of from
    // the previous move.
    shape.MoveHandle(1, offset, view);
  } else {
    // In phase 1 of drawing a circle or ellipse, the drag recorded for handle 1 is applied to
    // handle 2.
    if (view.drawingInProgress != 0 && IsCircleOrEllipse(type) &&
        (view.viewMouseTool == plrCircle || view.viewMouseTool == plrEllipse) && handle == 1) {
      const std::int32_t phase = tools_.Ellipse().state;
      if (phase == 1) handle = 2;
    }
    shape.MoveHandle(handle, p, view);
  }
  UpdateStickyPoints(shape, view, kGlueMoveAll);
  if (view.ShapeActionFlow(shape) != 0) {
    bool male = false;
    StickyPoint *sticky = shape.StickyPointAtHandle(handle, &male);
    // With orthogonal drawing on, a male point does not snap to a partner.
    if (sticky != nullptr && (!male || view.drawOrthogonal == 0)) {
      if (StickyPoint *partner = FindSnapPartner(*sticky, male ? 1 : 0, view, false)) {
        shape.MoveHandle(handle, partner->position, view);
        UpdateStickyPoints(shape, view, kGlueMoveAll);
        snap = {shape.Number(), std::int16_t(sticky->number), partner->owner->Number(),
                std::int16_t(partner->number)};
      }
    }
  }
}

void CSelectTool::MouseMove(CCadView &view, int flags, const CadPoint &point) {
  DragData &d = Drag();
  d.moved = true;
  const bool copy = (flags & kMkControl) != 0 && view.viewKeyCopy != 0;
  if (view.viewMouseTool == plrSelect && copy && view.toolAction == 0) view.ShowModeCursor(11);
  const std::vector<CObjShape *> &selection = view.drawing.Selection();
  // Without an action the mouse only hovers: the cursor shows what a press on a handle would do,
  // and no shape changes.
  if (view.toolAction == 0) {
    if (view.viewMouseTool != plrSelect || selection.size() != 1) return;
    CObjShape &shape = *selection.front();
    const std::uint8_t action = view.ShapeAction(shape);
    if ((action & (kActionSize | kActionFind)) != (kActionSize | kActionFind)) return;
    const int handle = shape.HitTestHandle(view.mouseDevicePoint, 0, view);
    if (handle == 0) return;
    if (IsCircleOrEllipse(shape.GetType()) && handle == 5)
      ShowMoveCursor(view);
    else
      ShowHandleCursor(view, shape, handle);
    return;
  }
  if (selection.empty()) return;

  const std::int16_t moveMode = view.Settings().viewShapeMoveMode;
  // Limits moving, not sizing: an offset of (4, 3) becomes (0, 3) in mode 1 and (4, 0) in mode 2.
  const auto constrained = [&](CadPoint offset) {
    if (state == 1 && moveMode == 1) offset.x = 0;
    if (state == 1 && moveMode == 2) offset.y = 0;
    return offset;
  };
  CadPoint offset = constrained(point - d.pressPoint);
  if (view.pendingUnglue != 0) {
    if (view.transform.IsWithinPixels(view.pendingUngluePoint, point, view.Settings().flowAperture))
      return; // still inside the aperture: nothing moves
    view.pendingUnglue = 0;
    // Measured from the press, so the shape catches up with the distance held back: a press at x
    // 10 and a mouse now at 16 give 6.
    offset = constrained(point - view.pendingUngluePoint);
    BreakGlue(view);
  }

  SnapNumbers snap;
  {
    // Radius reports and glue made while the shapes move wait until every
    // shape has moved; the glue broken above is reported after them.
    CCadView::HeldEvents hold(view);
    // A copy, so the loop does not depend on the live selection staying the same while shapes
    // change.
    const std::vector<CObjShape *> moving = selection;
    const bool alone = moving.size() == 1;
    for (CObjShape *shape : moving) {
      view.ShapeBeforeChange(*shape);
      MoveOne(view, *shape, point, offset, alone, snap);
      view.ShapeGeometryChanged(*shape, true, true, 0);
    }
    view.FireUnglueQueue();
    if (!hold.Release()) return;
  }
  // The selection is read again, because handlers may have changed it when the events were
  // released.
  if (state == 2 && view.viewMouseTool == plrSelect && view.drawing.Selection().size() == 1)
    ShowHandleCursor(view, *view.drawing.Selection().front(), d.draggedHandle);
  // A shape number of -1 means no snap took place. This comes last, so nothing touches the view
  // after the handler.
  if (snap.shape != -1) view.FireFlowSnap(snap.shape, snap.point, snap.partner, snap.partnerPoint);
}

void CSelectTool::ButtonUp(CCadView &view, int, const CadPoint &) {
  if (view.toolAction == 0) return;
  view.shapeSelectPoint = -1;
  {
    CCadView::HeldEvents hold(view);
    const std::vector<CObjShape *> selected = view.drawing.Selection();
    if (state == 1 || state == 2) {
      for (CObjShape *shape : selected)
        view.ShapeGeometryChanged(*shape, true, true, 0);
    } else if (state == 3) {
      view.RefreshView(2);
    }
    // Glue needs a single selected shape and a move since the press; a plain click makes none.
    if (selected.size() == 1 && Drag().moved && view.drawing.ActiveShape() != nullptr)
      GlueWithinAperture(*view.drawing.ActiveShape(), view, false);
    if (!hold.Release()) return;
  }
  // A 1 left behind would make MoveOne shift the whole shape when the polyline tool borrows
  // MouseMove to drag a vertex.
  if (state == 1) state = 0;
  EndAction(view);
}

// With Shift the first press of the double-click has already toggled the shape; deselecting here
// leaves it unselected in either case.
void CSelectTool::DoubleClick(CCadView &view, int flags, const CadPoint &point) {
  if ((flags & kMkShift) == 0 || view.viewKeySelect == 0) return;
  if (CObjShape *hit = view.FindShapeAtPoint(point, true)) {
    view.InvalidateShape(hit, true);
    view.drawing.Deselect(hit);
  }
}

} // namespace plotra
