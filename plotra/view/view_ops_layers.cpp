/*
 * Carries out layer operations as sequences of calls on the view's drawing: look the layer up,
 * change it, then have the view repaint what changed. Operations that touch many shapes first take
 * a list of the shapes or of their glue, because the work itself alters glue, selection and layer
 * contents. Hiding and glue go together: SetLayerAction and ShapeToLayer both strip the glue of
 * shapes that end up hidden. The single-step transformations all run through LayerTransform, which
 * keeps the order of ungluing, transforming and gluing again. The functions keep no state of their
 * own between calls; it lives in the drawing.
 */
#include "plotra/view/view_ops_layers.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/glue.h"
#include "plotra/document/shape_group.h"
#include "plotra/view/view_ops_common.h"
#include "plotra/view/view_ops_selection.h"

#include <algorithm>
#include <memory>

namespace plotra {

using namespace view_ops_detail;

// ---- the layer list ----

std::int32_t LayerOpen(CCadView &view, const std::string &name) {
  return view.drawing.AddLayer(name);
}

std::int32_t LayerFindByName(CCadView &view, const std::string &name) {
  return view.drawing.FindLayerByName(name);
}

bool LayerClose(CCadView &view, std::int32_t layer) {
  if (layer <= 0 || FindLayer(view, layer) == nullptr) return false;
  // The mouse action has to end while the layer still exists, since it may be working on shapes
  // that go with the layer.
  if (layer == view.drawing.CurrentLayerIndex()) view.EndToolAction();
  if (!view.drawing.DeleteLayer(layer, view)) return false;
  view.RefreshView(0);
  return true;
}

namespace {

// Clones of the source's shapes appended to the destination under new
// numbers (groups number their members too), each drawn as a new shape.
// The caller holds the reports back meanwhile.
void CopyShapes(CCadView &view, const CadLayer &source, std::int32_t destIndex) {
  CadBuf &drawing = view.drawing;
  for (const CObjShape *shape : source.Shapes()) {
    // release() hands the clone over to the drawing; from here on it is reached only through the
    // pointer AddShape returns, which may be null.
    CObjShape *clone = drawing.AddShape(shape->Clone(true, false).release(), destIndex, -1, true);
    if (clone == nullptr) continue;
    // Members are numbered before Changed, so a group is complete by the time it is drawn.
    if (clone->GetType() == kTypeGroup)
      drawing.NumberGroupMembers(static_cast<CGroupShape *>(clone), nullptr);
    Changed(view, *clone);
  }
}

} // namespace

bool LayerCopy(CCadView &view, std::int32_t from, std::int32_t to) {
  CadLayer *source = FindLayer(view, from);
  if (source == nullptr || from == to) return false;
  CadBuf &drawing = view.drawing;
  // Held from before the first deletion until the copying is done, so the host hears nothing about
  // a half-filled layer. Both paths below release the events themselves once their copies are in
  // place.
  HeldDrawingEvents events(view);
  if (CadLayer *dest = FindLayer(view, to)) {
    // The shapes that go are repainted where they were.
    for (CObjShape *shape : dest->Shapes())
      view.InvalidateShape(shape, false);
    drawing.DeleteLayerShapes(to);
    // Counted after the deletion: what CopyLayer appends starts at this position, and only those
    // shapes go through Changed.
    const std::size_t before = dest->Shapes().size();
    drawing.CopyLayer(*source, *dest, view);
    // The buffer files the copies but neither draws them nor places their
    // connection points.
    const std::vector<CObjShape *> copies(dest->Shapes().begin() + std::ptrdiff_t(before),
                                          dest->Shapes().end());
    for (CObjShape *copy : copies)
      Changed(view, *copy);
    events.Release();
    return true;
  }
  // The requested index is not used for a new layer. With layers 0 to 2, a copy to 7 opens "Layer
  // 3", and the shapes go to the index LayerOpen returns.
  const std::int32_t index = LayerOpen(view, "Layer " + std::to_string(drawing.LayerCount()));
  CopyShapes(view, *source, index);
  events.Release();
  return true;
}

std::optional<std::string> GetLayerNames(const CCadView &view) {
  // No layers gives no value at all, which differs from a text. Two layers A and B give "A,B,",
  // with the comma after the last name too.
  if (view.drawing.LayerCount() == 0) return std::nullopt;
  std::string names;
  for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i)
    names += view.drawing.GetLayer(i)->name + ",";
  return names;
}

void SetLayerName(CCadView &view, std::int32_t layer, const std::string &name) {
  if (CadLayer *l = FindLayer(view, layer)) l->name = name;
}

std::optional<std::string> GetLayerName(const CCadView &view, std::int32_t layer) {
  const CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return std::nullopt;
  return l->name;
}

void SetLayerNotes(CCadView &view, std::int32_t layer, const std::string &notes) {
  if (CadLayer *l = FindLayer(view, layer)) l->secondText = notes;
}

std::optional<std::string> GetLayerNotes(const CCadView &view, std::int32_t layer) {
  const CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return std::nullopt;
  return l->secondText;
}

std::int32_t GetLayerShapeCount(const CCadView &view, std::int32_t layer) {
  const CadLayer *l = FindLayer(view, layer);
  return l == nullptr ? -1 : l->Count();
}

std::int32_t GetCadShapeCount(const CCadView &view) {
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i)
    count += view.drawing.GetLayer(i)->Count();
  return count;
}

// ---- action flags ----

void SetLayerAction(CCadView &view, std::int32_t layer, int flags) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return;
  if (flags >= 0 && flags <= 15) {
    l->action = std::uint8_t(flags);
    if ((flags & kActionShow) == 0) l->UnglueAllShapes();
  }
  // Tests the stored flags, not the argument. Flags of 16 are not stored, yet on a layer that is
  // already hidden the glue and the selection are still cleared here.
  if ((l->action & kActionShow) == 0) {
    l->UnglueAllShapes();
    // Deselecting goes through a list taken beforehand, and each shape is touched only while the
    // cursor still holds it.
    LayerCursor held(*l);
    for (CObjShape *shape : ShapesOf(*l))
      if (held.Holds(shape)) Deselect(view, shape);
  }
  LayerCursor held(*l);
  for (CObjShape *shape : ShapesOf(*l))
    if (held.Holds(shape)) view.InvalidateShape(shape, true);
}

int GetLayerAction(const CCadView &view, std::int32_t layer) {
  const CadLayer *l = FindLayer(view, layer);
  return l == nullptr ? -1 : l->action;
}

void SetLayerActionFlow(CCadView &view, std::int32_t layer, int value) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return;
  // Only the low eight bits are kept: 257 is stored as 1 and -1 as 255.
  l->flowAction = std::uint8_t(value);
  for (CObjShape *shape : ShapesOf(*l))
    view.InvalidateShape(shape, true);
}

int GetLayerActionFlow(const CCadView &view, std::int32_t layer) {
  const CadLayer *l = FindLayer(view, layer);
  return l == nullptr ? 0 : l->flowAction;
}

// ---- transformation of every shape of a layer ----

namespace {

// Every glue pair a shape (or a member of it) takes part in, as links from
// the female point, without repeats.
void CollectAllGlue(CObjShape &shape, std::vector<GlueLink> &links) {
  // Both passes write a pair with the female end first, whichever end the shape owns. If female
  // point 1 of shape 5 is glued to male point 0 of shape 8, shape 5 and shape 8 both yield 5, 1,
  // 8, 0.
  std::vector<GlueLink> found;
  CollectGlueLinks(shape, found);
  ForEachStickyPoint(shape, kSexMale, [&](StickyPoint &male) {
    for (const StickyPoint *female : male.Glued())
      found.push_back({female->owner->Number(), female->number, male.owner->Number(), male.number});
  });
  // Since the two ends give equal links, a pair inside the layer is met twice but kept once. Each
  // link is searched for in the whole list, so the cost grows with the square of the number of
  // pairs.
  for (const GlueLink &link : found)
    if (std::find(links.begin(), links.end(), link) == links.end()) links.push_back(link);
}

} // namespace

void LayerTransform(CCadView &view, std::int32_t layer, int flags, double pivotX, double pivotY,
                    double angle, double scaleX, double scaleY, double translateX,
                    double translateY, int reflectAxis, int shearAxis, double shearDisplacement) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr || l->Count() == 0) return;
  const std::vector<CObjShape *> shapes = ShapesOf(*l);
  // Glued shapes would drag each other along while the layer turns: the
  // glue is taken apart and put back afterwards.
  std::vector<GlueLink> links;
  // All links are collected before any shape is unglued, because ungluing one shape also takes the
  // pair away from its partner.
  for (CObjShape *shape : shapes)
    CollectAllGlue(*shape, links);
  for (CObjShape *shape : shapes)
    shape->UnglueStickyPoints(0, false, false, false, nullptr);
  // Converted once here; TransformShape gets degrees, so callers such as LayerRotate pass the
  // host's angle unchanged.
  const double degrees = HostAngleToDegrees(view, angle);
  for (CObjShape *shape : shapes)
    TransformShape(view, *shape, flags, pivotX, pivotY, degrees, scaleX, scaleY, translateX,
                   translateY, reflectAxis, shearAxis, shearDisplacement);
  // Glue returns only after the last shape has been transformed; restored earlier, it could drag a
  // shape that is still to be moved. Links name shapes and points by number, and may lead to
  // shapes on other layers.
  for (const GlueLink &link : links)
    RestoreGlueLink(view.drawing, link, false, false, view);
}

void LayerRotate(CCadView &view, std::int32_t layer, double angle, double pivotX, double pivotY) {
  // Only the step named by the flag is carried out, so the zero scale factors here do not shrink
  // anything. The other wrappers rely on the same rule.
  LayerTransform(view, layer, ViewTransform::kRotate, pivotX, pivotY, angle, 0, 0, 0, 0, 0, 0, 0);
}

void LayerReflect(CCadView &view, std::int32_t layer, int axis, double x, double y) {
  LayerTransform(view, layer, ViewTransform::kReflect, x, y, 0, 0, 0, 0, 0, axis, 0, 0);
}

void LayerTranslate(CCadView &view, std::int32_t layer, double deltaX, double deltaY) {
  LayerTransform(view, layer, ViewTransform::kTranslate, 0, 0, 0, 0, 0, deltaX, deltaY, 0, 0, 0);
}

void LayerShear(CCadView &view, std::int32_t layer, int axis, double displacement) {
  LayerTransform(view, layer, ViewTransform::kShear, 0, 0, 0, 0, 0, 0, 0, 0, axis, displacement);
}

void LayerScale(CCadView &view, std::int32_t layer, double x, double y, double factorX,
                double factorY) {
  LayerTransform(view, layer, ViewTransform::kScale, x, y, 0, factorX, factorY, 0, 0, 0, 0, 0);
}

// ---- shapes between layers ----

std::int32_t ShapeToLayer(CCadView &view, std::int32_t number, std::int32_t layer, bool copy) {
  CObjShape *shape = FindShape(view, number);
  CadLayer *dest = FindLayer(view, layer);
  if (shape == nullptr || dest == nullptr || IsInGroup(*shape) || shape->Layer() == nullptr)
    return -1;
  CadBuf &drawing = view.drawing;
  view.ShapeBeforeChange(*shape);
  // Selection and active shape are read before Deselect changes them; the code after the move
  // needs the old state.
  const bool wasSelected = shape->IsSelected();
  CObjShape *previousActive = drawing.ActiveShape();
  const bool wasActive = previousActive == shape;
  if (wasSelected) drawing.Deselect(shape);

  CObjShape *result = shape;
  if (copy) {
    CObjShape *clone = drawing.AddShape(
        shape->Clone(drawing.settings.viewCopyMode != 0, false).release(), layer, -1, false);
    // The source leaves the index only for the time of the change.
    view.ShapeGeometryChanged(*shape, true, true, 0);
    if (clone == nullptr) return -1;
    if (clone->GetType() == kTypeGroup)
      drawing.NumberGroupMembers(static_cast<CGroupShape *>(clone), nullptr);
    result = clone;
  } else {
    // Detached first, so the shape is never listed by two layers. When the target is its own
    // layer, it simply moves to the end.
    shape->DetachFromLayer();
    dest->Append(shape);
  }
  if (wasSelected) {
    drawing.Select(result);
    // With 4 active and 7 also selected, moving 7 selects it again and makes it active, so 4 is
    // selected once more to take that role back. If 7 was the active shape itself, the result
    // stays active.
    if (!wasActive && previousActive != nullptr && previousActive->IsSelected())
      drawing.Select(previousActive); // only makes it active again
  }
  // Checked on the result after it has reached its new layer, and before Changed, so a shape that
  // is hidden there keeps no glue.
  if ((view.ShapeAction(*result) & kActionShow) == 0)
    result->UnglueStickyPoints(0, false, false, false, nullptr);
  Changed(view, *result);
  return result->Number();
}

// ---- the whole drawing ----

void ClearAll(CCadView &view) {
  // Comes first because Empty removes the shapes a running mouse action may be using.
  view.EndToolAction();
  view.drawing.Empty(&view);
  view.RefreshView(0);
}

void RemeasureTextShapes(CCadView &view) {
  // Starts at 0, so texts on the buffer layer are measured again as well, although that layer is
  // never drawn.
  for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i)
    RemeasureLayer(view, *view.drawing.GetLayer(i), false);
}

void RemeasureLayerTexts(CCadView &view, CadLayer &layer) {
  RemeasureLayer(view, layer, false);
}

} // namespace plotra
