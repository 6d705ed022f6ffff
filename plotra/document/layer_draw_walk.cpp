#include "plotra/document/layer_draw_walk.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_view.h"

#include <algorithm>

namespace plotra {

namespace {

// Device coordinates beyond this may have been held at the edge of the
// 32-bit range, where a pixel no longer tells a world coordinate: areas
// that reach so far are drawn from the whole list.
constexpr std::int32_t kFarDevice = 1 << 29;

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

} // namespace

LayerDrawWalk::LayerDrawWalk(const CadLayer &layer, const std::vector<CObjShape *> &shapes,
                             ShapeView &view, bool extentsHold)
    : layer_(layer), shapes_(shapes), view_(view) {
  CadBuf *drawing = view.buffer;
  const ViewTransform &t = view.transform;
  indexed_ = extentsHold && shapes.size() >= kIndexedFrom && drawing != nullptr &&
             layer.memberList == 0 && t.scaleX > 0 && t.scaleY > 0 &&
             drawing->FindLayerIndex(&layer) >= 0 && EveryLayerShapeFiled(*drawing);
}

void LayerDrawWalk::WalkWholeListFromHere() {
  indexed_ = false;
  next_ = std::size_t(lastPosition_ + 1);
}

bool LayerDrawWalk::Query(const DeviceRect &area, std::int32_t margin) {
  if (area.left < -kFarDevice || area.top < -kFarDevice || area.right > kFarDevice ||
      area.bottom > kFarDevice)
    return false;
  // A shape meets the area when its extent's pixels, one more to the right
  // and below, overlap it; the margin also takes up the rounding of
  // pixels to world coordinates and back.
  const DeviceRect wide{area.left - margin, area.top - margin, area.right + margin,
                        area.bottom + margin};
  const CadRect window = view_.transform.DeviceRectToWorld(wide);
  found_.clear();
  next_ = 0;
  for (SpatialItem *item : view_.buffer->Index().Find(window)) {
    auto *shape = static_cast<CObjShape *>(item);
    if (shape->Layer() != &layer_) continue;
    const std::int32_t position = shape->Position();
    // A filed shape that is not where its layer says it is: the list is
    // the truth.
    if (position < 0 || std::size_t(position) >= shapes_.size() ||
        shapes_[std::size_t(position)] != shape)
      return false;
    if (position > lastPosition_) found_.push_back(shape);
  }
  std::sort(found_.begin(), found_.end(),
            [](const CObjShape *a, const CObjShape *b) { return a->Position() < b->Position(); });
  queried_ = wide;
  queriedOnce_ = true;
  return true;
}

CObjShape *LayerDrawWalk::Next(const DeviceRect &area) {
  if (indexed_ && (!queriedOnce_ || !Covers(queried_, area))) {
    // The first query asks for the area itself; later ones, after the area
    // grew, for a good deal more, so that an area that keeps growing is
    // asked for a few times only.
    const std::int32_t grow =
        !queriedOnce_ ? 2 : 16 + std::max(area.right - area.left, area.bottom - area.top) / 8;
    if (!Query(area, grow)) WalkWholeListFromHere();
  }
  if (!indexed_) return next_ < shapes_.size() ? shapes_[next_++] : nullptr;
  if (next_ >= found_.size()) return nullptr;
  CObjShape *shape = found_[next_++];
  lastPosition_ = shape->Position();
  return shape;
}

} // namespace plotra
