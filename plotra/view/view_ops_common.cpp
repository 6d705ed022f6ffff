#include "plotra/view/view_ops_common.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_group.h"
#include "plotra/thread_team/side_by_side.h"

#include <algorithm>
#include <span>

namespace plotra {

namespace view_ops_detail {

bool IsInGroup(const CObjShape &shape) {
  const CadLayer *layer = shape.Layer();
  return (layer != nullptr && layer->memberList != 0) || shape.ParentGroup() != -1;
}

HeldDrawingEvents::HeldDrawingEvents(CCadView &view)
    : drawing_(view.drawing), added_(std::move(view.drawing.onShapeNumberAdded)),
      selected_(std::move(view.drawing.onShapeNumberSelected)) {
  drawing_.onShapeNumberAdded = [this](int type, std::int32_t number) {
    held_.push_back({false, type, number});
  };
  drawing_.onShapeNumberSelected = [this](int type, std::int32_t number) {
    held_.push_back({true, type, number});
  };
}

HeldDrawingEvents::~HeldDrawingEvents() {
  if (released_) return;
  drawing_.onShapeNumberAdded = std::move(added_);
  drawing_.onShapeNumberSelected = std::move(selected_);
}

void HeldDrawingEvents::Release() {
  if (released_) return;
  released_ = true;
  drawing_.onShapeNumberAdded = added_;
  drawing_.onShapeNumberSelected = selected_;
  const std::vector<Report> held = std::move(held_);
  for (const Report &r : held) {
    const auto &hook = r.selected ? selected_ : added_;
    if (hook) hook(r.type, r.number);
  }
}

bool LayerHolds(const CadLayer &layer, const CObjShape *shape) {
  const auto &shapes = layer.Shapes();
  return std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
}

bool LayerCursor::Holds(const CObjShape *shape) {
  const auto &shapes = layer_.Shapes();
  if (next_ < shapes.size() && shapes[next_] == shape) {
    ++next_;
    return true;
  }
  const auto it = std::find(shapes.begin(), shapes.end(), shape);
  if (it == shapes.end()) return false;
  next_ = std::size_t(it - shapes.begin()) + 1;
  return true;
}

void FireShapeNumberSelected(CCadView &view, const CObjShape &shape) {
  view.FireShapeNumberSelected(std::int16_t(shape.GetType()), shape.Number());
}

void FireFontOpened(CCadView &view, std::int32_t handle) {
  view.FireFontOpened(std::int16_t(handle));
}

void FirePictureEntry(CCadView &view, std::int32_t number) {
  view.FirePictureEntry(number);
}

double HostAngleToDegrees(const CCadView &view, double angle) {
  return view.transform.angleMode == 1 ? angle : angle * DegreesPerRadian;
}

void TransformShape(CCadView &view, CObjShape &shape, int flags, double cx, double cy,
                    double degrees, double sx, double sy, double tx, double ty, int reflectAxis,
                    int shearAxis, double shearFactor) {
  CadMatrix m;
  view.transform.BuildTransformMatrix(m, flags, cx, cy, degrees, sx, sy, tx, ty, reflectAxis,
                                      shearAxis, shearFactor);
  view.ShapeBeforeChange(shape);
  shape.Transform(m, view);
  Changed(view, shape);
}

namespace {

// Below this many shapes a layer is measured again shape by shape.
constexpr std::size_t kWholeLayerMinimum = 1024;
// A layer's shapes are looked over side by side in slices of about this
// many shapes.
constexpr std::size_t kShapesPerSlice = 512;
constexpr unsigned kMaxSlices = 16;

// Every shape of a large drawing layer measured again while it stays in the
// index, which then takes the new extents in one walk, instead of each
// shape being taken out and filed again; the whole view is marked for
// repainting (it holds every old and new area). Only for layers without
// groups and connection points, where measuring a shape moves no other;
// false, with nothing done, for any other layer.
bool RemeasureWholeLayer(CCadView &view, CadLayer &layer) {
  const ShapeList &shapes = layer.Shapes();
  if (layer.memberList != 0 || shapes.size() < kWholeLayerMinimum) return false;
  const unsigned slices = BandsFor(shapes.size(), kShapesPerSlice, kMaxSlices);
  const auto slice = [&](unsigned i) {
    return std::span<CObjShape *const>(shapes).subspan(
        shapes.size() * i / slices, shapes.size() * (i + 1) / slices - shapes.size() * i / slices);
  };
  std::vector<char> movesOthers(slices, 0), ownPointsOnly(slices, 1), unfiled(slices, 0);
  RunSideBySide(slices, [&](unsigned i) noexcept {
    for (const CObjShape *shape : slice(i)) {
      if (shape->GetType() == kTypeGroup || shape->HasStickyPoints()) {
        movesOthers[i] = 1;
        return;
      }
      if (!CadBuf::MeasuredFromOwnGeometry(*shape)) ownPointsOnly[i] = 0;
      if (!shape->IsIndexed()) unfiled[i] = 1;
    }
  });
  if (std::find(movesOthers.begin(), movesOthers.end(), 1) != movesOthers.end()) return false;
  if (std::find(unfiled.begin(), unfiled.end(), 1) != unfiled.end())
    for (CObjShape *shape : shapes)
      if (!shape->IsIndexed())
        view.drawing.IndexShape(shape, view); // measured and filed, if it can be
  const auto measure = [&view](CObjShape &shape) {
    CadRect extent;
    shape.GetExtent(extent, view, true, true, true);
    shape.SetExtent(extent);
    return extent;
  };
  if (std::find(ownPointsOnly.begin(), ownPointsOnly.end(), 0) == ownPointsOnly.end()) {
    // Measured in the index's own walk, which reads each shape once and
    // runs on several cores. Every entry of the drawing's index is a shape.
    view.drawing.Index().Refresh([&](SpatialItem &item) {
      auto &shape = static_cast<CObjShape &>(item);
      return shape.Layer() == &layer ? measure(shape) : shape.SpatialExtent();
    });
  } else {
    for (CObjShape *shape : shapes)
      if (shape->IsIndexed()) measure(*shape);
    view.drawing.Index().Refresh();
  }
  view.InvalidateShape(nullptr, true);
  return true;
}

} // namespace

void RemeasureLayer(CCadView &view, CadLayer &layer, bool all) {
  if (all && RemeasureWholeLayer(view, layer)) return;
  LayerCursor held(layer);
  for (CObjShape *shape : ShapesOf(layer)) {
    if (!held.Holds(shape)) continue;
    const int type = shape->GetType();
    if (!all && type != kTypeText && type != kTypeGroup) continue;
    view.ShapeBeforeChange(*shape);
    Changed(view, *shape);
  }
}

} // namespace view_ops_detail

} // namespace plotra
