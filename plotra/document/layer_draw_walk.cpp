#include "plotra/document/layer_draw_walk.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_view.h"

#include <algorithm>
#include <array>
#include <climits>
#include <typeinfo>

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

// Sorts entries by position, all within [lo, hi], using `spare` (as long
// as `entries`): a radix sort on the offset from `lo`, eleven bits a pass,
// costs far less than comparing tens of thousands of shapes.
void SortByPosition(std::span<DrawEntry> entries, std::span<DrawEntry> spare, std::int32_t lo,
                    std::int32_t hi) {
  if (entries.size() < 256) {
    std::sort(entries.begin(), entries.end(),
              [](const DrawEntry &a, const DrawEntry &b) { return a.position < b.position; });
    return;
  }
  constexpr int kBits = 11;
  constexpr std::uint32_t kMask = (1u << kBits) - 1;
  const auto span = std::uint32_t(hi - lo);
  std::span<DrawEntry> from = entries, to = spare;
  for (int shift = 0; shift < 32 && (shift == 0 || (span >> shift) != 0); shift += kBits) {
    std::array<std::size_t, kMask + 2> start{};
    for (const DrawEntry &e : from)
      ++start[((std::uint32_t(e.position - lo) >> shift) & kMask) + 1];
    for (std::size_t b = 1; b < start.size(); ++b)
      start[b] += start[b - 1];
    for (const DrawEntry &e : from)
      to[start[(std::uint32_t(e.position - lo) >> shift) & kMask]++] = e;
    std::swap(from, to);
  }
  if (from.data() != entries.data()) std::copy(from.begin(), from.end(), entries.begin());
}

// Whether every entry's shape is where its layer's list says it is.
bool WhereTheListSays(std::span<const DrawEntry> entries, std::span<CObjShape *const> shapes) {
  return std::all_of(entries.begin(), entries.end(), [&shapes](const DrawEntry &e) {
    return e.position >= 0 && std::size_t(e.position) < shapes.size() &&
           shapes[std::size_t(e.position)] == e.shape;
  });
}

// The found entries of one layer after position `after`, in the layer's
// order, into `out`. False when a filed shape is not where its layer's
// list says it is: the list is the truth, and the caller walks it whole.
bool InLayerOrder(const std::vector<DrawEntry> &found, std::int32_t after,
                  std::span<CObjShape *const> shapes, std::vector<DrawEntry> &out) {
  out.clear();
  if (!WhereTheListSays(found, shapes)) return false;
  std::int32_t lo = INT32_MAX, hi = -1;
  for (const DrawEntry &e : found)
    if (e.position > after) {
      out.push_back(e);
      lo = std::min(lo, e.position);
      hi = std::max(hi, e.position);
    }
  std::vector<DrawEntry> spare(out.size());
  SortByPosition(out, spare, lo, hi);
  return true;
}

// Whether the shape is a plain point mark (see DrawEntry): a point shape
// itself, whose own Draw is what DrawPointMark does.
bool IsPlainPoint(const CObjShape &shape) {
  return typeid(shape) == typeid(CPointShape) && shape.OwnStyle() == nullptr &&
         !shape.HasStickyPoints() && shape.ParentGroup() == -1 && !shape.IsSelected() &&
         (shape.Action() & kActionShow) != 0 && shape.Layer() != nullptr &&
         shape.Layer()->memberList == 0;
}

} // namespace

// ---- DrawScratch ----

void DrawScratch::FitTo(std::size_t found) {
  // Kept while it is of the size paints need; a paint of a whole large
  // drawing leaves no hundreds of megabytes behind once the view is
  // closer again.
  if (entries.capacity() <= kKeptEntries || entries.capacity() / 4 <= found) return;
  std::vector<DrawEntry>().swap(entries);
  std::vector<DrawEntry>().swap(spare);
  std::vector<std::uint32_t>().swap(layerOf);
  if (items.capacity() / 4 > found) items.shrink_to_fit();
}

// ---- DrawingQuery ----

DrawingQuery::DrawingQuery(CadBuf &drawing, const DeviceRect &area, ShapeView &view,
                           bool extentsHold, bool readPlainPoints, DrawScratch &scratch)
    : scratch_(scratch) {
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
  std::vector<SpatialItem *> &items = scratch.items;
  drawing.Index().FindInto(window, items);
  scratch.FitTo(items.size());
  // Each shape found, read once, with the layer it is on.
  std::vector<DrawEntry> &entries = scratch.spare;
  std::vector<std::uint32_t> &layerOf = scratch.layerOf;
  entries.resize(items.size());
  layerOf.resize(items.size());
  const CadLayer *last = nullptr;
  std::uint32_t slot = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Each shape is read here for the first time in this paint: asked
    // for from memory a few ahead, the reads overlap.
    if (i + kReadAhead < items.size()) ReadAhead(items[i + kReadAhead]);
    auto *shape = static_cast<CObjShape *>(items[i]);
    const CadLayer *layer = shape->Layer();
    if (layer != last || ranges_.empty()) {
      const auto it = std::find_if(ranges_.begin(), ranges_.end(),
                                   [layer](const Range &r) { return r.layer == layer; });
      slot = std::uint32_t(it - ranges_.begin());
      if (it == ranges_.end()) ranges_.push_back(Range{layer});
      last = layer;
    }
    DrawEntry &e = entries[i];
    e = DrawEntry{shape, shape->Position()};
    if (readPlainPoints && IsPlainPoint(*shape)) {
      e.plainPoint = true;
      e.point = static_cast<const CPointShape *>(shape)->point;
    }
    Range &r = ranges_[slot];
    ++r.end; // a count until the stretches are laid out
    r.lo = std::min(r.lo, e.position);
    r.hi = std::max(r.hi, e.position);
    layerOf[i] = slot;
  }
  // Grouped by layer into the entries, each layer a stretch.
  std::size_t at = 0;
  for (Range &r : ranges_) {
    const std::size_t count = r.end;
    r.begin = r.end = at;
    at += count;
  }
  scratch.entries.resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    scratch.entries[ranges_[layerOf[i]].end++] = entries[i];
  searched_ = wide;
  searchedOnce_ = true;
}

bool DrawingQuery::Take(const CadLayer &layer, std::span<CObjShape *const> layerShapes,
                        const DeviceRect &area, std::span<const DrawEntry> &shapes,
                        DeviceRect &searched) {
  if (!searchedOnce_ || !Covers(searched_, area)) return false;
  const auto it = std::find_if(ranges_.begin(), ranges_.end(),
                               [&](const Range &r) { return r.layer == &layer; });
  if (it == ranges_.end()) {
    // Nothing of the layer in the area; answered once, like any other.
    ranges_.push_back(Range{&layer, 0, 0, INT32_MAX, -1, true});
    shapes = {};
  } else {
    if (it->taken) return false;
    it->taken = true;
    const std::span<DrawEntry> mine(scratch_.entries.data() + it->begin, it->end - it->begin);
    if (!WhereTheListSays(mine, layerShapes)) return false;
    SortByPosition(mine, std::span<DrawEntry>(scratch_.spare.data() + it->begin, mine.size()),
                   it->lo, it->hi);
    shapes = mine;
  }
  searched = searched_;
  return true;
}

// ---- LayerDrawWalk ----

LayerDrawWalk::LayerDrawWalk(const CadLayer &layer, std::span<CObjShape *const> shapes,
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
  std::vector<DrawEntry> mine;
  for (SpatialItem *item : view_.buffer->Index().Find(window)) {
    auto *shape = static_cast<CObjShape *>(item);
    if (shape->Layer() == &layer_) mine.push_back(DrawEntry{shape, shape->Position()});
  }
  if (!InLayerOrder(mine, lastPosition_, shapes_, own_)) return false;
  found_ = own_;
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
  plainPoint_ = nullptr;
  if (!indexed_) return next_ < shapes_.size() ? shapes_[next_++] : nullptr;
  if (next_ >= found_.size()) return nullptr;
  // A plain point mark is drawn from its entry; other shapes are read.
  if (next_ + kReadAhead < found_.size() && !found_[next_ + kReadAhead].plainPoint)
    ReadAhead(found_[next_ + kReadAhead].shape);
  const DrawEntry &e = found_[next_++];
  lastPosition_ = e.position;
  if (e.plainPoint) plainPoint_ = &e.point;
  return e.shape;
}

} // namespace plotra
