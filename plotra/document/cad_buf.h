#pragma once
// The drawing of one control: layers with a current layer, every shape by
// its number, the selection with its active shape, the spatial index, the
// cursors, the named pictures and the document settings. Layer 0 is the
// buffer layer: never drawn as a layer, its style is the style of the
// selection.

#include "plotra/document/cad_layer.h"
#include "plotra/document/document_settings.h"
#include "plotra/document/mapped_list.h"
#include "plotra/document/picture_list.h"
#include "plotra/document/shape_numbers.h"
#include "plotra/document/spatial_index.h"
#include "plotra/picture/plotra_export.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform::gdi {
class DeviceContext;
}

namespace plotra {

class CGroupShape;
class CObjShape;
struct DrawScratch;
class CPictShape;
class ShapeView;

// Pairs of shape numbers (the number a shape had, the one it has now), one
// per shape of a file being loaded.
using NumberPairs = MappedList<std::pair<std::int32_t, std::int32_t>>;

class PLOTRA_EXPORT CadBuf {
public:
  CadBuf();
  ~CadBuf();
  CadBuf(const CadBuf &) = delete;
  CadBuf &operator=(const CadBuf &) = delete;

  // ---- layers ----
  void AddBufferLayer();
  // Appends a layer and makes it current; answers its index.
  std::int16_t AddLayer(const std::string &name);
  void Reset();
  std::int32_t LayerCount() const { return std::int32_t(layers_.size()); }
  bool IsLayerIndexValid(std::int32_t index) const;
  CadLayer *GetLayer(std::int32_t index) const;
  bool SetCurrentLayer(std::int32_t index);
  CadLayer *CurrentLayer() const { return currentLayer_; }
  std::int16_t CurrentLayerIndex() const { return currentLayerIndex_; }
  std::int32_t FindLayerIndex(const CadLayer *layer) const;
  // The first layer of that exact name, which also becomes current; -1.
  std::int32_t FindLayerByName(const std::string &name);
  // Deletes a user layer with its shapes. The buffer layer is not deleted;
  // when the last user layer goes, a new empty "Layer 1" takes its place so
  // that the buffer layer never becomes current.
  bool DeleteLayer(std::int32_t index, ShapeView &view);
  // Deletes the shapes of one layer; a negative index clears every layer,
  // the selection, the number map and the index, restarts numbering and
  // gives the memory back as Empty does.
  void DeleteLayerShapes(std::int32_t index);
  // Empties the drawing, the one way every close does it (a whole drawing
  // loaded over it, a DXF file imported over it, ClearAll, the drawing's
  // end): every layer, the buffer layer too, with its shapes, the
  // selection, the numbers and the index; the pictures and the background
  // picture; the number pairs of a load; the snap marker; and, given the
  // view that shows it, the fonts and the palette the view keeps for it.
  // Then the memory the drawing held goes back to the system from every
  // thread of the team (GiveFreedMemoryBackOnEveryThread), once all of it
  // is freed. Reset() makes it a drawing again.
  void Empty(ShapeView *view);
  void CopyLayer(const CadLayer &source, CadLayer &dest, ShapeView &view);

  // ---- shapes ----
  std::int32_t NextShapeNumber();
  // Takes ownership. layerIndex -1: the current layer; number -1: the next
  // number. An already registered number keeps its entry in the map.
  CObjShape *AddShape(CObjShape *shape, std::int32_t layerIndex = -1, std::int32_t number = -1,
                      bool fire = true);
  // Room for `count` more shapes in the layer and among the numbers, so
  // that the shapes of a file are added without the lists growing step by
  // step; repeated calls grow the room geometrically.
  PLOTRA_INTERNAL void ReserveForShapes(std::int32_t layerIndex, std::size_t count);
  // Room for `count` more numbers only: for shapes whose layers are not
  // known before they are made.
  PLOTRA_INTERNAL void ReserveNumbers(std::size_t count);
  CObjShape *FindShape(std::int32_t number) const;
  CObjShape *FindShapeByFirstNumber(std::int32_t first) const;
  // Takes a shape (and, for a group, all its members) out of the map.
  void RemoveFromNumberMap(const CObjShape *shape);
  // Selection, number map and spatial index, for every shape of a layer and
  // every member of its groups.
  void UnregisterLayerShapes(CadLayer &layer);
  // Selection, number map and index for one shape with its members.
  void UnregisterShape(CObjShape *shape);
  // Unregisters and deletes one shape (with its members).
  void DeleteShape(CObjShape *shape);
  bool RenumberShape(std::int32_t oldNumber, std::int32_t newNumber);
  CObjShape *FindShapeByName(const std::string &name) const;
  void BringToFront(CObjShape *shape);
  void SendToBack(CObjShape *shape);
  std::size_t RegisteredCount() const { return numberMap_.Size(); }
  std::int32_t HighestNumber() const { return highestNumber_; }
  // The running counter continues after the highest number in use, so the
  // next number handed out is that number plus one (1 for no shapes).
  PLOTRA_INTERNAL void ContinueNumbersAfterHighestInUse();

  // The shape's extent recomputed (pen, heads and markers included) and the
  // shape entered into the index; only shapes on a layer are indexed.
  void IndexShape(CObjShape *shape, ShapeView &view);
  // The first half of IndexShape: the extent recomputed; answers whether
  // the shape is one the index files (a shape on a layer, not a member).
  PLOTRA_INTERNAL bool MeasureForIndex(CObjShape *shape, ShapeView &view);
  // IndexShape for many shapes at once, the index filled in one go: for
  // the shapes a whole file brings. Shapes measured from their own geometry
  // are measured side by side on the cores, the others in the list's order
  // on the caller's thread. The list is given up: it is freed before the
  // index is packed, when a load holds the most memory.
  PLOTRA_INTERNAL void IndexShapes(MappedList<CObjShape *> shapes, ShapeView &view);
  // Whether a shape's extent comes from its own geometry and what the view
  // holds, with nothing cached or looked up on the way (points, lines and
  // rectangles, ellipses, arcs, polygons and polylines): such shapes can be
  // measured on several threads at once (a spline's measure may throw
  // std::bad_alloc, as any allocation). Texts realise fonts, groups
  // measure their members and pictures their images: they cannot.
  PLOTRA_INTERNAL static bool MeasuredFromOwnGeometry(const CObjShape &shape);
  void UnindexShape(CObjShape *shape);
  SpatialIndex &Index() { return index_; }

  // ---- selection ----
  void Select(CObjShape *shape);
  // With none: clears the whole selection (true).
  bool Deselect(CObjShape *shape);
  void DeselectGroupMembers(CGroupShape *group);
  void SelectInRect(const CadRect &rect, bool keep, ShapeView &view);
  void DuplicateSelection(ShapeView &view);
  const std::vector<CObjShape *> &Selection() const { return selection_; }
  CObjShape *ActiveShape() const { return activeShape_; }
  std::int16_t ActiveHandle() const { return activeHandle_; }
  void SetActiveHandle(std::int16_t h) { activeHandle_ = h; }

  // ---- groups ----
  // Refused (false) for a missing group or shape, the group itself, or a
  // shape that holds the group among its members.
  bool MoveShapeIntoGroup(CGroupShape *group, CObjShape *shape);
  bool RemoveShapeFromGroup(CGroupShape *group, CObjShape *shape);
  void Ungroup(CGroupShape *group, ShapeView &view);
  bool GroupSelection(CGroupShape *group, ShapeView &view);
  PLOTRA_INTERNAL void NumberGroupMembers(CGroupShape *group, NumberPairs *pairs);
  CGroupShape *GetTopGroup(const CObjShape *shape) const;

  // ---- drawing ----
  void Draw(platform::gdi::DeviceContext &dc, const DeviceRect &clip, ShapeView &view);
  void DrawSelection(platform::gdi::DeviceContext &dc, const DeviceRect &clip, ShapeView &view);
  void DrawMarker(platform::gdi::DeviceContext &dc, ShapeView &view);
  bool suppressSelectionDrawing = false;

  // ---- settings, cursors, pictures ----
  // The picture under the whole drawing; null when there is none.
  std::unique_ptr<CPictShape> backgroundPicture;
  DocumentSettings settings;
  PictureList pictures;
  NumberPairs numberPairs;
  std::map<std::int16_t, std::int16_t> fontRemap;

  // Events: ShapeNumberAdded and ShapeNumberSelected (type, number).
  std::function<void(int type, std::int32_t number)> onShapeNumberAdded;
  std::function<void(int type, std::int32_t number)> onShapeNumberSelected;

private:
  void RemoveFromSelection(CObjShape *shape);
  // Deselects and unregisters every shape, empties the index and restarts
  // numbering: the shapes themselves are then deleted with their layers.
  PLOTRA_INTERNAL void ForgetEveryShape();
  // The number map loses an entry, or all of them.
  PLOTRA_INTERNAL void ForgetNumber(std::int32_t number);
  PLOTRA_INTERNAL void ClearNumbers();
  bool Contains(const CObjShape *outer, const CObjShape *inner) const;

  std::vector<CObjShape *> selection_;
  ShapeNumbers numberMap_;
  CadLayer *currentLayer_ = nullptr;
  std::vector<std::unique_ptr<CadLayer>> layers_;
  CObjShape *activeShape_ = nullptr;
  std::int16_t activeHandle_ = -1;
  SpatialIndex index_;
  // The memory a paint's search of the index works in (see DrawScratch).
  std::unique_ptr<DrawScratch> drawScratch_;
  std::int32_t highestNumber_ = 0;
  // Every number from 1 up to (not including) this one is registered: the
  // search for the lowest free number starts here, so numbering a whole
  // file that way takes time proportional to it.
  std::int32_t lowestFreeFrom_ = 1;
  std::int16_t currentLayerIndex_ = -1;
};

} // namespace plotra
