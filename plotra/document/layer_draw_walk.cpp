#include "plotra/document/layer_draw_walk.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_view.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace plotra {

namespace {

// Device coordinates beyond this may have been held at the edge of the
// 32-bit range, where a pixel no longer tells a world coordinate: areas
// that reach so far are drawn from the whole list.
constexpr std::int32_t kFarDevice = 1 << 29;

// The first search asks for the area itself, this many pixels wider.
constexpr std::int32_t kFirstMargin = 2;

// How many shapes ahead of the one at hand are asked for from memory.
constexpr std::size_t kReadAhead = 8;

// Asks for the cache lines a draw reads of a shape (its place, flags,
// layer, style and geometry lie in the first four).
void ReadAhead(const void *shape) {
  const auto *bytes = static_cast<const char *>(shape);
  for (int line = 0; line < 4; ++line)
    __builtin_prefetch(bytes + 64 * line);
}

bool Covers(const DeviceRect &outer, const DeviceRect &inner) {
  return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Every shape of the drawing's layers is filed: the index holds as many
// entries as the layers hold shapes.
bool EveryLayerShapeFiled(CadBuf &drawing) {
  std::size_t onLayers = 0;
  for (std::int32_t i = 0; i < drawing.LayerCount(); ++i)
    onLayers += std::size_t(drawing.GetLayer(i)->Count());
  return drawing.Index().Size() == onLayers;
}

bool ScaleHolds(const ViewTransform &t) {
  return t.scaleX > 0 && t.scaleY > 0;
}

// The world window to search for `area` widened by `margin` pixels (which
// also takes up the rounding of pixels to world coordinates and back);
// false when the area reaches too far to be searched.
bool SearchWindow(const DeviceRect &area, std::int32_t margin, const ViewTransform &t,
                  DeviceRect &wide, CadRect &window) {
  if (area.left < -kFarDevice || area.top < -kFarDevice || area.right > kFarDevice ||
      area.bottom > kFarDevice)
    return false;
  wide =
      DeviceRect{area.left - margin, area.top - margin, area.right + margin, area.bottom + margin};
  window = t.DeviceRectToWorld(wide);
  return true;
}

struct Entry {
  CObjShape *shape;
  std::int32_t position;
};

// The found shapes of one layer after position `after`, in the layer's
// order, into `out`: a bit per position over the span they cover, read
// back in order, costs far less than sorting tens of thousands of shapes.
// False when a filed shape is not where its layer's list says it is: the
// list is the truth, and the caller walks it whole.
bool InLayerOrder(const std::vector<Entry> &found, std::int32_t after,
                  const std::vector<CObjShape *> &shapes, std::vector<CObjShape *> &out) {
  out.clear();
  std::int32_t lo = INT32_MAX, hi = -1;
  for (const Entry &e : found) {
    if (e.position < 0 || std::size_t(e.position) >= shapes.size() ||
        shapes[std::size_t(e.position)] != e.shape)
      return false;
    if (e.position <= after) continue;
    lo = std::min(lo, e.position);
    hi = std::max(hi, e.position);
  }
  if (hi < lo) return true;
  std::vector<std::uint64_t> bits(std::size_t(hi - lo) / 64 + 1);
  for (const Entry &e : found)
    if (e.position > after) {
      const auto bit = std::size_t(e.position - lo);
      bits[bit / 64] |= std::uint64_t(1) << (bit % 64);
    }
  out.reserve(found.size());
  for (std::size_t w = 0; w < bits.size(); ++w)
    for (std::uint64_t word = bits[w]; word != 0; word &= word - 1)
      out.push_back(shapes[std::size_t(lo) + w * 64 + std::size_t(std::countr_zero(word))]);
  return true;
}

} // namespace

// ---- DrawingQuery ----

struct DrawingQuery::Found {
  const CadLayer *layer = nullptr;
  std::vector<Entry> entries;
  bool taken = false;
};

DrawingQuery::DrawingQuery(CadBuf &drawing, const DeviceRect &area, ShapeView &view,
                           bool extentsHold) {
  if (!extentsHold || !ScaleHolds(view.transform)) return;
  // Worth a search only when some layer would be walked through the index.
  bool large = false;
  for (std::int32_t i = 0; i < drawing.LayerCount() && !large; ++i) {
    const CadLayer &layer = *drawing.GetLayer(i);
    large = layer.memberList == 0 && std::size_t(layer.Count()) >= LayerDrawWalk::kIndexedFrom;
  }
  DeviceRect wide;
  CadRect window;
  if (!large || !EveryLayerShapeFiled(drawing) ||
      !SearchWindow(area, kFirstMargin, view.transform, wide, window))
    return;
  const CadLayer *last = nullptr;
  Found *bucket = nullptr;
  const std::vector<SpatialItem *> items = drawing.Index().Find(window);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Each shape is read here for the first time in this paint: asked
    // for from memory a few ahead, the reads overlap.
    if (i + kReadAhead < items.size()) ReadAhead(items[i + kReadAhead]);
    auto *shape = static_cast<CObjShape *>(items[i]);
    const CadLayer *layer = shape->Layer();
    if (layer != last || bucket == nullptr) {
      const auto it = std::find_if(found_.begin(), found_.end(),
                                   [layer](const Found &f) { return f.layer == layer; });
      bucket = it != found_.end() ? &*it : &found_.emplace_back(Found{layer, {}, false});
      last = layer;
    }
    bucket->entries.push_back(Entry{shape, shape->Position()});
  }
  searched_ = wide;
  searchedOnce_ = true;
}

DrawingQuery::~DrawingQuery() = default;

bool DrawingQuery::Take(const CadLayer &layer, const std::vector<CObjShape *> &layerShapes,
                        const DeviceRect &area, std::vector<CObjShape *> &shapes,
                        DeviceRect &searched) {
  if (!searchedOnce_ || !Covers(searched_, area)) return false;
  const auto it =
      std::find_if(found_.begin(), found_.end(), [&](const Found &f) { return f.layer == &layer; });
  if (it == found_.end()) {
    // Nothing of the layer in the area; answered once, like any other.
    found_.push_back(Found{&layer, {}, true});
    shapes.clear();
  } else {
    if (it->taken || !InLayerOrder(it->entries, -1, layerShapes, shapes)) return false;
    it->taken = true;
    it->entries = {};
  }
  searched = searched_;
  return true;
}

// ---- LayerDrawWalk ----

LayerDrawWalk::LayerDrawWalk(const CadLayer &layer, const std::vector<CObjShape *> &shapes,
                             ShapeView &view, bool extentsHold, DrawingQuery *shared)
    : layer_(layer), shapes_(shapes), view_(view), shared_(shared) {
  CadBuf *drawing = view.buffer;
  indexed_ = extentsHold && shapes.size() >= kIndexedFrom && drawing != nullptr &&
             layer.memberList == 0 && ScaleHolds(view.transform) &&
             drawing->FindLayerIndex(&layer) >= 0 && EveryLayerShapeFiled(*drawing);
}

void LayerDrawWalk::WalkWholeListFromHere() {
  indexed_ = false;
  next_ = std::size_t(lastPosition_ + 1);
}

bool LayerDrawWalk::Query(const DeviceRect &area, std::int32_t margin) {
  DeviceRect wide;
  CadRect window;
  if (!SearchWindow(area, margin, view_.transform, wide, window)) return false;
  std::vector<Entry> mine;
  for (SpatialItem *item : view_.buffer->Index().Find(window)) {
    auto *shape = static_cast<CObjShape *>(item);
    if (shape->Layer() == &layer_) mine.push_back(Entry{shape, shape->Position()});
  }
  if (!InLayerOrder(mine, lastPosition_, shapes_, found_)) return false;
  next_ = 0;
  queried_ = wide;
  queriedOnce_ = true;
  return true;
}

CObjShape *LayerDrawWalk::Next(const DeviceRect &area) {
  if (indexed_ && !queriedOnce_ && shared_ != nullptr &&
      shared_->Take(layer_, shapes_, area, found_, queried_)) {
    next_ = 0;
    queriedOnce_ = true;
  }
  if (indexed_ && (!queriedOnce_ || !Covers(queried_, area))) {
    // The first query asks for the area itself; later ones, after the area
    // grew, for a good deal more, so that an area that keeps growing is
    // asked for a few times only.
    const std::int32_t grow =
        !queriedOnce_ ? kFirstMargin
                      : 16 + std::max(area.right - area.left, area.bottom - area.top) / 8;
    if (!Query(area, grow)) WalkWholeListFromHere();
  }
  if (!indexed_) return next_ < shapes_.size() ? shapes_[next_++] : nullptr;
  if (next_ >= found_.size()) return nullptr;
  if (next_ + kReadAhead < found_.size()) ReadAhead(found_[next_ + kReadAhead]);
  CObjShape *shape = found_[next_++];
  lastPosition_ = shape->Position();
  return shape;
}

} // namespace plotra
