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

#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plotra {

class CadBuf;
class CadLayer;
class CObjShape;
class ShapeView;
class SpatialItem;

// A shape as the walk hands it out. A plain point mark (a point shape of
// the layer's own style, shown, not selected, in no group and with no
// connection points) has its point read with it when the drawing is
// searched, so that a draw can mark it without reading the shape again.
struct DrawEntry {
  CObjShape *shape = nullptr;
  std::int32_t position = -1;
  bool plainPoint = false;
  CadPoint point{};
};

// Memory the drawing's search works in, kept by the drawing from one paint
// to the next: a day's track fills megabytes of it, and memory mapped
// afresh on every paint costs a page fault every 4 KiB.
struct DrawScratch {
  // Memory for this many entries is always kept; more only while a paint
  // finds at least a quarter as many shapes.
  static constexpr std::size_t kKeptEntries = std::size_t(1) << 18;
  // Lets go of what is far more than a paint finding `found` shapes needs.
  void FitTo(std::size_t found);

  std::vector<SpatialItem *> items;
  std::vector<DrawEntry> entries;
  std::vector<DrawEntry> spare;
  std::vector<std::uint32_t> layerOf; // per item found, its layer's stretch
};

// One search of the drawing's index for the area a draw starts with, shared
// by the layers drawn over it: a day's track lies on several layers, and
// each searching the index alone would find every layer's shapes again.
// Holds, per layer, the shapes found in the layer's drawing order.
class DrawingQuery {
public:
  // Searches when a layer walk could ask the index for `area` (the shapes'
  // extents hold, see LayerDrawWalk); otherwise holds nothing, and each
  // layer searches or walks its list alone. With `readPlainPoints` the
  // plain point marks found are read as such (see DrawEntry). Works in
  // `scratch`, which must outlive the query and the walks given it.
  DrawingQuery(CadBuf &drawing, const DeviceRect &area, ShapeView &view, bool extentsHold,
               bool readPlainPoints, DrawScratch &scratch);
  DrawingQuery(const DrawingQuery &) = delete;
  DrawingQuery &operator=(const DrawingQuery &) = delete;

  // The shapes of `layer` (whose list is `layerShapes`) found, in the
  // layer's order, and the device area searched; false when the query
  // holds no answer for the layer, or one for an area that does not cover
  // `area`. Each layer's answer is given once.
  bool Take(const CadLayer &layer, std::span<CObjShape *const> layerShapes, const DeviceRect &area,
            std::span<const DrawEntry> &shapes, DeviceRect &searched);

private:
  // The entries of one layer, a stretch of the scratch's entries.
  struct Range {
    const CadLayer *layer = nullptr;
    std::size_t begin = 0, end = 0;
    std::int32_t lo = INT32_MAX, hi = -1; // the positions found
    bool taken = false;
  };
  DrawScratch &scratch_;
  std::vector<Range> ranges_;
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
  LayerDrawWalk(const CadLayer &layer, std::span<CObjShape *const> shapes, ShapeView &view,
                bool extentsHold, DrawingQuery *shared = nullptr);
  // The next shape that may meet `area`, in drawing order; null at the end.
  CObjShape *Next(const DeviceRect &area);
  // The point of the shape Next handed out last when it is a plain point
  // mark read by the drawing's search (see DrawEntry); otherwise null.
  const CadPoint *PlainPoint() const { return plainPoint_; }
  // Whether the walk asks the index (for checks).
  bool Indexed() const { return indexed_; }

private:
  // Fills the list with the layer's shapes after the last one handed out
  // whose filed extent meets the area widened by `margin` pixels. False
  // when the index cannot answer for that area.
  bool Query(const DeviceRect &area, std::int32_t margin);
  void WalkWholeListFromHere();

  const CadLayer &layer_;
  std::span<CObjShape *const> shapes_;
  ShapeView &view_;
  DrawingQuery *shared_ = nullptr;
  bool indexed_ = false;
  std::vector<DrawEntry> own_; // what the walk's own searches found
  std::span<const DrawEntry> found_;
  const CadPoint *plainPoint_ = nullptr;
  std::size_t next_ = 0;           // in found_ (indexed) or shapes_ (whole list)
  std::int32_t lastPosition_ = -1; // of the last shape handed out
  DeviceRect queried_{};
  bool queriedOnce_ = false;
};

} // namespace plotra
