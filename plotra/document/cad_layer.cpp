/*
 * Keeps a layer's shapes in drawing order, paints them, and packs a two-bit search value per shape
 * type into two words. The list owns its shapes, and each shape records its layer and its index in
 * return. Calls that shift shapes renumber from the first index changed, which lets Locate find a
 * shape by its recorded index instead of a search. Draw goes through the list front to back in one
 * walk, so shapes later in the list paint over earlier ones.
 */
#include "plotra/document/cad_layer.h"

#include "platform/gdi/device_context.h"
#include "plotra/document/device_range.h"
#include "plotra/document/glue.h"
#include "plotra/document/layer_draw_walk.h"
#include "plotra/document/reserve_growing.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_device.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_view.h"

#include <algorithm>
#include <cstdint>

namespace plotra {

// ---- LayerSearchMethods ----

namespace {

struct FieldPlace {
  int word; // -1: the type has no place
  int bit;
};

// Indexed by type code; `bit` is the lower of the field's two bits. Code 14, for example, lies in
// bits 8 and 9 of word 1. The positions must not change, because the drawing file stores the
// words.
constexpr FieldPlace kFieldPlaces[21] = {
    {0, 0},  {0, 2},  {0, 4},  {-1, 0}, {0, 8},  {0, 10}, {0, 12},
    {0, 14}, {0, 16}, {0, 18}, {0, 20}, {0, 22}, {0, 24}, {0, 26},
    {1, 8},  {1, 6},  {0, 28}, {-1, 0}, {1, 0},  {1, 2},  {1, 4},
};

// Null for codes outside 0 to 20 and for 3 and 17, which have no place; callers take null as "no
// field".
const FieldPlace *PlaceOf(int code) {
  if (code < 0 || code > 20 || kFieldPlaces[code].word < 0) return nullptr;
  return &kFieldPlaces[code];
}

} // namespace

void LayerSearchMethods::SetField(int code, int value) {
  if (code == kTypePolyline || code == kTypeFreehand || code == kTypeSpline) return;
  const FieldPlace *p = PlaceOf(code);
  if (p == nullptr) return;
  std::uint32_t &w = word[p->word];
  w = (w & ~(3u << p->bit)) | (std::uint32_t(value & 3) << p->bit);
}

int LayerSearchMethods::GetField(int code) const {
  const FieldPlace *p = PlaceOf(code);
  return p == nullptr ? 0 : int((word[p->word] >> p->bit) & 3);
}

// 0x11400001 sets bits 0, 22, 24 and 28, which is value 1 for codes 0, 11, 12 and 16. In the
// second word code 18 becomes 1 and codes 14, 15, 19 and 20 become 0, while bits 10 and up keep
// what they held.
void LayerSearchMethods::SetDefault() {
  word[0] = 0x11400001;
  word[1] = (word[1] & ~0x3FEu) | 1u;
}

// Goes field by field, so bits that belong to no code (6, 7, 30 and 31 of word 0) stay this
// object's own. Unlike SetField it also copies the polyline, freehand and spline fields.
void LayerSearchMethods::CopyFrom(const LayerSearchMethods &other) {
  for (int code = 0; code <= 20; ++code) {
    const FieldPlace *p = PlaceOf(code);
    if (p == nullptr) continue;
    std::uint32_t &w = word[p->word];
    w = (w & ~(3u << p->bit)) | (other.word[p->word] & (3u << p->bit));
  }
}

// ---- CadLayer ----

CadLayer::CadLayer(std::string layerName) : name(std::move(layerName)) {
  searchMethods.SetDefault();
  searchMethods.SetField(0, 0);
}

CadLayer::~CadLayer() {
  DeleteAll();
}

void CadLayer::Append(CObjShape *shape) {
  shapes_.push_back(shape);
  shape->SetLayer(this);
  shape->SetPosition(std::int32_t(shapes_.size()) - 1);
}

void CadLayer::Reserve(std::size_t more) {
  ReserveGrowing(shapes_, more);
}

// An index below 0 inserts at the start, one beyond the count at the end.
void CadLayer::Insert(std::int32_t index, CObjShape *shape) {
  index = std::clamp(index, 0, Count());
  shapes_.insert(shapes_.begin() + index, shape);
  shape->SetLayer(this);
  RenumberPositions(index);
}

// The recorded position is only a hint: it counts when the list really holds this shape there, so
// a stale one costs a search but gives no wrong answer.
ShapeList::iterator CadLayer::Locate(const CObjShape *shape) {
  if (shape == nullptr) return shapes_.end();
  const std::int32_t at = shape->Position();
  if (at >= 0 && at < Count() && shapes_[std::size_t(at)] == shape) return shapes_.begin() + at;
  return std::find(shapes_.begin(), shapes_.end(), shape);
}

bool CadLayer::Detach(CObjShape *shape) {
  const auto it = Locate(shape);
  if (it == shapes_.end()) return false;
  const auto index = std::int32_t(it - shapes_.begin());
  shapes_.erase(it);
  shape->SetPosition(-1);
  RenumberPositions(index);
  return true;
}

void CadLayer::ReleaseAll() {
  for (CObjShape *s : shapes_)
    s->SetPosition(-1);
  shapes_.clear();
}

// Shapes that stay slide down over the gaps in their old order; `kept` never passes the shape
// being read. The departed shapes' positions are left alone, since they now belong to the other
// layer. Every shape listed must still be alive, as its layer is asked for.
void CadLayer::ReleaseMoved() noexcept {
  std::size_t kept = 0;
  for (CObjShape *s : shapes_)
    if (s->Layer() == this) shapes_[kept++] = s;
  shapes_.resize(kept);
  RenumberPositions(0);
}

void CadLayer::DeleteAll() {
  while (!shapes_.empty()) {
    // Off the list before it is deleted, so the list never holds a dead pointer while a destructor
    // runs.
    CObjShape *s = shapes_.back();
    shapes_.pop_back();
    delete s;
  }
  ShapeList().swap(shapes_); // megabytes for a large layer
}

void CadLayer::RenumberPositions(std::int32_t from) {
  for (std::int32_t i = std::max(from, 0); i < Count(); ++i)
    shapes_[std::size_t(i)]->SetPosition(i);
}

void CadLayer::UnglueAllShapes() {
  for (CObjShape *s : shapes_)
    s->UnglueStickyPoints(0, false, false, false, nullptr);
}

bool CadLayer::MoveShapeBy(CObjShape *shape, std::int32_t n) {
  const auto it = Locate(shape);
  if (it == shapes_.end()) return false;
  const auto from = std::int32_t(it - shapes_.begin());
  // With 5 shapes, moving index 3 by 4 gives 7, held to 4. The insertion below follows the erase,
  // so `to` is the final index, and only positions from the lower of the two indexes on change.
  const std::int32_t to = std::clamp(from + n, 0, Count() - 1);
  if (to == from) return true;
  shapes_.erase(it);
  shapes_.insert(shapes_.begin() + to, shape);
  RenumberPositions(std::min(from, to));
  return true;
}

bool CadLayer::SetShapePosition(CObjShape *shape, std::int32_t position) {
  if (position < 0 || position >= Count()) return false;
  const auto it = Locate(shape);
  if (it == shapes_.end()) return false;
  return MoveShapeBy(shape, position - std::int32_t(it - shapes_.begin()));
}

void CadLayer::BringToFront(CObjShape *shape) {
  // Count() is more than any possible distance, so the clamp puts the shape last, where it is
  // drawn over the others.
  MoveShapeBy(shape, Count());
}
void CadLayer::SendToBack(CObjShape *shape) {
  MoveShapeBy(shape, -Count());
}

// `from` matters only on the first call; an existing style is returned unchanged.
PackedStyle &CadLayer::EnsureStyle(const PackedStyle &from) {
  if (!style) style = std::make_unique<PackedStyle>(from);
  return *style;
}

void CadLayer::Draw(platform::gdi::DeviceContext &dc, const DeviceRect &clip, ShapeView &view,
                    bool selectionPass, DrawingQuery *shared) {
  if ((action & kActionShow) == 0 || shapes_.empty()) return;
  DeviceRect area = clip;
  // Member lists are never culled here, nor is any layer while scaleChanged is nonzero.
  const bool cull = view.transform.scaleChanged == 0 && memberList == 0;
  // After a pan the shapes' own tests decide, but those whose extents lie
  // outside the area can draw nothing in it and are left out.
  const bool extentsHold =
      cull || (view.transform.scaleChanged == ViewTransform::kScaleKeptByPan && memberList == 0);
  LayerDrawWalk walk(*this, shapes_, view, extentsHold, shared);
  ShapeView::StyleValues applied;
  // Plain point marks (a day's track) draw with the layer's own style.
  const PackedStyle layerStyle = view.LayerStyle(this);
  const std::int32_t layerPenReach = layerStyle.PenWidth() / 2;
  bool plainStyleSelected = false;
  for (CObjShape *shape = walk.Next(area); shape != nullptr; shape = walk.Next(area)) {
    if (const CadPoint *point = walk.PlainPoint(); point != nullptr && !cull) {
      // A mark changes nothing of the context's pen, brush or colours: a
      // run of marks selects the layer's style once.
      if (!plainStyleSelected) view.ApplyStyle(dc, layerStyle, applied);
      plainStyleSelected = true;
      DrawPointMark(dc, area, view.transform, *point, [layerPenReach] { return layerPenReach; });
      continue;
    }
    plainStyleSelected = false; // any other shape may select what it draws with
    if (shape->IsSelected() || (shape->Action() & kActionShow) == 0) continue;
    if (cull) {
      DeviceRect r;
      view.transform.WorldRectToDevice(shape->Extent(), r);
      // Saturating: a shape far outside the view sits at the 32-bit edge.
      r.right = AddClamped(r.right, 1);
      r.bottom = AddClamped(r.bottom, 1);
      if (!DeviceRectsMeet(r, area)) continue;
      // What is drawn over may hide parts of later shapes: they are redrawn.
      area = DeviceRect{std::min(area.left, r.left), std::min(area.top, r.top),
                        std::max(area.right, r.right), std::max(area.bottom, r.bottom)};
    }
    // A group gets neither style nor sticky markers here; its members stand in a layer of their
    // own.
    if (shape->GetType() == kTypeGroup) {
      shape->Draw(dc, area, view, selectionPass);
      continue;
    }
    // Only in a selection pass over a member list does the list's own style replace each member's,
    // and the markers then get it as well.
    const bool memberStyle =
        memberList != 0 && selectionPass && view.Settings().viewSelectMode != 1 && style != nullptr;
    view.ApplyStyle(dc, memberStyle ? *style : view.ShapeStyle(*shape), applied);
    if (shape->Draw(dc, area, view, selectionPass))
      DrawStickyMarkers(*shape, dc, view, memberStyle ? style.get() : nullptr);
  }
}

} // namespace plotra
