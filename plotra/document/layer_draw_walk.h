#pragma once
// The shapes a layer's draw looks at, in the layer's drawing order. While
// the shapes' extents hold for the view's scale (a draw that culls by them,
// or the first draw after a pan), a layer of many shapes asks the drawing's
// spatial index for those near the area being drawn instead of looking at
// every one: a repaint of a small view over a day's track then costs what
// the view shows, not what the drawing holds.
//
// A culling draw tests every shape it gets against the area and grows the
// area by each shape it draws; the walk hands it, in order, every shape of
// the layer that can pass that test against the area as it stands at that
// moment, so it draws the same shapes as with a walk of the whole list. A
// draw after a pan hands every shape it gets its own clip test; the shapes
// left out have extents that do not meet the area and so draw nothing in
// it. Both hold while every shape on a layer is filed in the index under
// its current extent, which the change bracket keeps so; when the count of
// filed shapes says otherwise (a shape whose extent is not finite, an
// empty group, a paint in the middle of a change) the whole list is
// walked.

#include "plotra/document/geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plotra {

class CadBuf;
class CadLayer;
class CObjShape;
class ShapeView;

// One search of the drawing's index for the area a draw starts with, shared
// by the layers drawn over it: a day's track lies on several layers, and
// each searching the index alone would find every layer's shapes again.
// Holds, per layer, the shapes found in the layer's drawing order.
class DrawingQuery {
public:
  // Searches when a layer walk could ask the index for `area` (the shapes'
  // extents hold, see LayerDrawWalk); otherwise holds nothing, and each
  // layer searches or walks its list alone.
  DrawingQuery(CadBuf &drawing, const DeviceRect &area, ShapeView &view, bool extentsHold);
  ~DrawingQuery();
  DrawingQuery(const DrawingQuery &) = delete;
  DrawingQuery &operator=(const DrawingQuery &) = delete;

  // Moves the shapes of `layer` found into `shapes` (the layer's list) and
  // answers the device area searched; false when the query holds no answer
  // for the layer, or holds one for an area that does not cover `area`.
  bool Take(const CadLayer &layer, const std::vector<CObjShape *> &layerShapes,
            const DeviceRect &area, std::vector<CObjShape *> &shapes, DeviceRect &searched);

private:
  struct Found;
  std::vector<Found> found_; // per layer that has shapes in the area
  DeviceRect searched_{};
  bool searchedOnce_ = false;
};

class LayerDrawWalk {
public:
  // Layers of fewer shapes than this are always walked whole.
  static constexpr std::size_t kIndexedFrom = 64;

  // `shapes` is the layer's list; `extentsHold` whether the shapes' extents
  // tell which shapes can draw in an area (otherwise the whole list is
  // walked). The draw may test each shape against the area itself (and
  // grow the area), or hand every shape its own clip test: a shape left out
  // has an extent that does not meet the area.
  // `shared`, when given, may hold the drawing's search for the area the
  // walk starts with.
  LayerDrawWalk(const CadLayer &layer, const std::vector<CObjShape *> &shapes, ShapeView &view,
                bool extentsHold, DrawingQuery *shared = nullptr);
  // The next shape that may meet `area`, in drawing order; null at the end.
  CObjShape *Next(const DeviceRect &area);
  // Whether the walk asks the index (for checks).
  bool Indexed() const { return indexed_; }

private:
  // Fills the list with the layer's shapes after the last one handed out
  // whose filed extent meets the area widened by `margin` pixels. False
  // when the index cannot answer for that area.
  bool Query(const DeviceRect &area, std::int32_t margin);
  void WalkWholeListFromHere();

  const CadLayer &layer_;
  const std::vector<CObjShape *> &shapes_;
  ShapeView &view_;
  DrawingQuery *shared_ = nullptr;
  bool indexed_ = false;
  std::vector<CObjShape *> found_;
  std::size_t next_ = 0;           // in found_ (indexed) or shapes_ (whole list)
  std::int32_t lastPosition_ = -1; // of the last shape handed out
  DeviceRect queried_{};
  bool queriedOnce_ = false;
};

} // namespace plotra
