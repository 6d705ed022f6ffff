/*
 * Changes the selection, the groups and the action flags of the drawing. Calls that name a shape,
 * layer or group look it up first and leave the drawing alone when there is none. The selection
 * itself lives in view.drawing: single shapes enter it through ShapeSelect and leave it through
 * Deselect, while the rectangle, duplicate and group calls hand the bulk work to the buffer. A
 * change of membership opens with ShapeBeforeChange on the group and ends with Changed on it.
 * Clearing a show flag also takes glue and selection away.
 */
#include "plotra/view/view_ops_selection.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_group.h"
#include "plotra/view/view_ops_common.h"

namespace plotra {

using namespace view_ops_detail;

namespace {

// The type is tested before the cast, so a missing shape and a shape of another type both come
// back as null and callers need a single check.
CGroupShape *FindGroup(const CCadView &view, std::int32_t number) {
  CObjShape *shape = FindShape(view, number);
  return shape != nullptr && shape->GetType() == kTypeGroup ? static_cast<CGroupShape *>(shape)
                                                            : nullptr;
}

} // namespace

// ---- selection ----

bool ShapeSelect(CCadView &view, std::int32_t number, bool add) {
  // Runs before any check, so the tool action ends even when the call goes on to return false.
  view.EndToolAction();
  if (number == -1) {
    Deselect(view, nullptr);
    return true;
  }
  CObjShape *shape = FindShape(view, number);
  // Only the shape's own flag counts here, not that of its layer or of the drawing. The test
  // stands before the Deselect below so that a refused call keeps the old selection.
  if (shape == nullptr || (shape->Action() & kActionShow) == 0) return false;
  if (!add) Deselect(view, nullptr);
  view.drawing.Select(shape);
  view.InvalidateShape(shape, true);
  // Fired last, once the shape is selected and marked for repainting, so that a host handler finds
  // the finished state. The shape is not touched after it.
  FireShapeNumberSelected(view, *shape);
  return true;
}

bool ShapeDeselect(CCadView &view, std::int32_t number) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return false;
  Deselect(view, shape);
  return true;
}

// The repaint is asked for while the shapes are still selected; afterwards the selection no longer
// tells whose handles have to vanish.
void Deselect(CCadView &view, CObjShape *shape) {
  if (shape != nullptr) {
    view.InvalidateShape(shape, true);
    view.drawing.Deselect(shape);
  } else {
    view.RefreshView(2);
    view.drawing.Deselect(nullptr);
  }
}

void ShapeSelectRect(CCadView &view, double x1, double y1, double x2, double y2) {
  view.EndToolAction();
  // The corners are put in order by the signs of the view's axes, so the caller may name any two
  // opposite corners.
  CadRect rect{x1, y1, x2, y2};
  rect.Normalize(view.transform.Signs());
  // The shapes that leave the selection lose their handles on the screen.
  view.RefreshView(2);
  HeldDrawingEvents events(view);
  view.drawing.SelectInRect(rect, false, view);
  // The second refresh is for the handles of the shapes that have just been selected; the held
  // events go out only after it.
  view.RefreshView(2);
  events.Release();
}

bool LayerSelectShapes(CCadView &view, std::int32_t layer, bool add) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return false;
  if (!add) Deselect(view, nullptr);
  // By number: the host's handler of each selection may change the layer.
  std::vector<std::int32_t> numbers;
  for (const CObjShape *shape : l->Shapes())
    numbers.push_back(shape->Number());
  // `add` is true because the selection was already emptied above if that was wanted. A shape that
  // is hidden, or gone since its number was noted, makes ShapeSelect return false, which is passed
  // over.
  for (std::int32_t number : numbers)
    ShapeSelect(view, number, true);
  return true;
}

bool LayerDeselectShapes(CCadView &view, std::int32_t layer) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return false;
  // The cursor tells for each listed shape whether the layer still holds it, so one that went
  // during the loop is skipped.
  LayerCursor held(*l);
  for (CObjShape *shape : ShapesOf(*l))
    if (held.Holds(shape)) Deselect(view, shape);
  return true;
}

bool CadSelectShapes(CCadView &view) {
  Deselect(view, nullptr);
  // Starts at 1 where CadDeselectShapes starts at 0: with a LayerCount of 3, layers 1 and 2 are
  // selected, but 0, 1 and 2 are deselected.
  for (std::int32_t i = 1; i < view.drawing.LayerCount(); ++i)
    LayerSelectShapes(view, i, true);
  return true;
}

bool CadDeselectShapes(CCadView &view) {
  for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i)
    LayerDeselectShapes(view, i);
  return true;
}

std::int32_t GetShapeSelectCount(const CCadView &view) {
  return std::int32_t(view.drawing.Selection().size());
}

std::vector<std::int32_t> GetShapeSelectNumbers(const CCadView &view) {
  std::vector<std::int32_t> numbers;
  for (const CObjShape *shape : view.drawing.Selection())
    numbers.push_back(shape->Number());
  return numbers;
}

void DuplicateSelection(CCadView &view) {
  // The sources keep their place in the index; only their handles go.
  for (CObjShape *shape : view.drawing.Selection())
    view.InvalidateShape(shape, false);
  HeldDrawingEvents events(view);
  // From here on Selection() means the copies, which is why the sources had to be invalidated
  // before this call.
  view.drawing.DuplicateSelection(view);
  // The copies are filed but neither drawn nor given their connection
  // points' places.
  for (CObjShape *copy : view.drawing.Selection())
    Changed(view, *copy);
  events.Release();
}

// ---- groups ----

bool GroupAddShape(CCadView &view, std::int32_t group, std::int32_t number) {
  view.EndToolAction();
  CGroupShape *g = FindGroup(view, group);
  CObjShape *shape = FindShape(view, number);
  // A shape already inside a group is refused, so it has to be taken out of the old one first.
  // Further refusals come from MoveShapeIntoGroup as a false result.
  if (g == nullptr || shape == nullptr || shape == g || IsInGroup(*shape)) return false;
  view.ShapeBeforeChange(*g);
  view.ShapeBeforeChange(*shape);
  const bool moved = view.drawing.MoveShapeIntoGroup(g, shape);
  // The shape's change was already opened above, so a refused move has to close it and file the
  // shape again.
  if (!moved) view.ShapeGeometryChanged(*shape, true, true, 0);
  Changed(view, *g);
  return moved;
}

bool GroupAddSelection(CCadView &view, std::int32_t group) {
  view.EndToolAction();
  CGroupShape *g = FindGroup(view, group);
  if (g == nullptr || view.drawing.Selection().empty()) return false;
  // A copy, because GroupSelection empties the drawing's own list while the shapes are still
  // needed below.
  const std::vector<CObjShape *> selected = view.drawing.Selection();
  view.ShapeBeforeChange(*g);
  // The buffer moves the shapes without the change bracket: their old
  // places (with their handles) are recorded here and every shape is
  // filed again afterwards, inside the group or, where refused, where it
  // was.
  for (CObjShape *shape : selected)
    view.ShapeBeforeChange(*shape);
  view.drawing.GroupSelection(g, view);
  for (CObjShape *shape : selected)
    view.ShapeGeometryChanged(*shape, true, true, 0);
  Changed(view, *g);
  view.drawing.SetActiveHandle(-1);
  view.shapeSelectPoint = -1;
  return true;
}

bool GroupRemoveShape(CCadView &view, std::int32_t group, std::int32_t number) {
  CGroupShape *g = FindGroup(view, group);
  CObjShape *shape = FindShape(view, number);
  if (g == nullptr || shape == nullptr || view.drawing.CurrentLayer() == nullptr) return false;
  // Parent number and member list must both name this group, so a member of a nested group is
  // refused when the outer group is given.
  if (shape->ParentGroup() != g->Number() || shape->Layer() != &g->MemberList()) return false;
  view.ShapeBeforeChange(*g);
  const bool removed = view.drawing.RemoveShapeFromGroup(g, shape);
  if (removed) Changed(view, *shape);
  Changed(view, *g);
  return removed;
}

bool GroupRemoveAll(CCadView &view, std::int32_t group) {
  CGroupShape *g = FindGroup(view, group);
  if (g == nullptr || view.drawing.CurrentLayer() == nullptr) return false;
  view.ShapeBeforeChange(*g);
  // Copied before Ungroup, which empties the member list.
  const std::vector<CObjShape *> members(g->Members().begin(), g->Members().end());
  view.drawing.Ungroup(g, view);
  // The buffer files the former members but neither draws them nor moves
  // what is glued to them.
  for (CObjShape *member : members)
    Changed(view, *member);
  Changed(view, *g);
  return true;
}

void SetGroupAction(CCadView &view, std::int32_t group, int flags) {
  CGroupShape *g = FindGroup(view, group);
  if (g == nullptr) return;
  SetShapeAction(view, group, flags);
  // Flags out of range leave the member list as it is, as SetShapeAction does with the group's own
  // flags; the redraw below still happens.
  if (flags >= 0 && flags <= 15) {
    g->MemberList().action = std::uint8_t(flags);
    if ((flags & kActionShow) == 0) g->MemberList().UnglueAllShapes();
  }
  view.RefreshView(0);
}

int GetGroupAction(const CCadView &view, std::int32_t group) {
  const CGroupShape *g = FindGroup(view, group);
  return g == nullptr ? -1 : g->Action();
}

std::int32_t GetGroupShapeCount(const CCadView &view, std::int32_t group) {
  const CGroupShape *g = FindGroup(view, group);
  return g == nullptr ? -1 : g->GetMemberCount();
}

std::optional<std::vector<std::int32_t>> GetGroupShapeNumbers(const CCadView &view,
                                                              std::int32_t group) {
  const CGroupShape *g = FindGroup(view, group);
  // No value means "not a group"; an empty group gives an empty list instead.
  if (g == nullptr) return std::nullopt;
  std::vector<std::int32_t> numbers;
  for (const CObjShape *member : g->Members())
    numbers.push_back(member->Number());
  return numbers;
}

// ---- action flags ----

void SetCadAction(CCadView &view, int flags) {
  if (flags < 0 || flags > 15) return;
  view.cadAction = std::uint8_t(flags);
  // Show is bit 1: flags 14 (2 + 4 + 8) clear it and take glue and selection apart, flags 15 keep
  // both.
  if ((flags & kActionShow) == 0) {
    for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i)
      view.drawing.GetLayer(i)->UnglueAllShapes();
    CadDeselectShapes(view);
  }
  view.RefreshView(0);
}

void SetCadActionFlow(CCadView &view, int value) {
  // The cast keeps the low eight bits: 256 is stored as 0, -1 as 255.
  view.cadActionFlow = std::uint8_t(value);
  view.RefreshView(0);
}

void SetShapeAction(CCadView &view, std::int32_t number, int flags) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  if (flags >= 0 && flags <= 15) {
    shape->SetAction(std::uint8_t(flags));
    if ((flags & kActionShow) == 0) shape->UnglueStickyPoints(0, false, false, false, nullptr);
  }
  // Tests the stored flags, not the argument: a call with flags 16 stores nothing, yet a shape
  // that is already hidden still leaves the selection and its glue.
  if ((shape->Action() & kActionShow) == 0) {
    if (shape->IsSelected()) Deselect(view, shape);
    shape->UnglueStickyPoints(0, false, false, false, nullptr);
  }
  view.InvalidateShape(shape, true);
}

void SetShapeActionFlow(CCadView &view, std::int32_t number, int value) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  shape->SetFlowAction(std::uint8_t(value));
  view.InvalidateShape(shape, true);
}

int GetShapeAction(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  return shape == nullptr ? -1 : shape->Action();
}

int GetShapeActionFlow(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  // A missing shape answers the same 0 as a shape without flow flags; GetShapeAction tells the two
  // cases apart with -1.
  return shape == nullptr ? 0 : shape->FlowAction();
}

} // namespace plotra
