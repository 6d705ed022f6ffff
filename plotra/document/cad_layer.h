#pragma once
// A named layer of the drawing: its shapes in drawing order (first drawn
// first) and the attributes its shapes inherit. A group shape keeps its
// members in a layer of its own (the member list).

#include "plotra/document/geometry.h"
#include "plotra/document/mapped_list.h"
#include "plotra/document/packed_style.h"
#include "plotra/document/text_format.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gdi {
class DeviceContext;
}

namespace plotra {

class CObjShape;
class DrawingQuery;
class ShapeView;

// Per shape type, whether shapes created in the layer are found by their
// interior (1) or only by their outline (0): two bits per type code in two
// words, at fixed positions (the drawing file stores the words).
struct LayerSearchMethods {
  std::uint32_t word[2] = {0, 0};

  // Stores value & 3 for the codes that have a place, except polyline,
  // freehand and spline; line, point and codes above 20 change nothing.
  void SetField(int code, int value);
  // The stored bits; 0 for codes without a place.
  int GetField(int code) const;
  // Text, picture and group shapes (and codes 0 and 16) by their interior.
  void SetDefault();
  void CopyFrom(const LayerSearchMethods &other);
};

// A layer's shapes: a layer of a large drawing holds millions, and its list
// grows on huge pages (see mapped_list.h) rather than a 4 KiB page at a
// time.
using ShapeList = MappedList<CObjShape *>;

class CadLayer final {
public:
  explicit CadLayer(std::string name = {});
  // Deletes the layer's shapes.
  ~CadLayer();
  CadLayer(const CadLayer &) = delete;
  CadLayer &operator=(const CadLayer &) = delete;

  // ---- shapes, in drawing order; the layer owns them ----
  const ShapeList &Shapes() const { return shapes_; }
  std::int32_t Count() const { return std::int32_t(shapes_.size()); }
  // Takes ownership: the shape is appended and records the layer and its
  // position.
  void Append(CObjShape *shape);
  void Insert(std::int32_t index, CObjShape *shape);
  // Room for `more` shapes beyond those held, at least doubling the room
  // when it grows.
  void Reserve(std::size_t more);
  // Takes a shape out of the list without deleting it (ownership passes to
  // the caller); false when it is not in this layer.
  bool Detach(CObjShape *shape);
  // Empties the list without deleting the shapes.
  void ReleaseAll();
  // Takes out of the list, without deleting them, the shapes that another
  // layer has taken meanwhile (whose layer is no longer this one), in one
  // pass: taking many out one by one would move the rest of the list each
  // time.
  void ReleaseMoved() noexcept;
  // Deletes every shape, the last first.
  void DeleteAll();
  void RenumberPositions(std::int32_t from);
  void UnglueAllShapes();
  // Moves a shape n places towards the end (n > 0) or the start, stopping
  // at either end.
  bool MoveShapeBy(CObjShape *shape, std::int32_t n);
  // Positions 0 .. count - 1 are accepted.
  bool SetShapePosition(CObjShape *shape, std::int32_t position);
  void BringToFront(CObjShape *shape);
  void SendToBack(CObjShape *shape);

  // Draws the shapes that are shown and not selected; `selectionPass` is
  // set while a group of the selection draws its members. `shared`, when
  // given, may hold the drawing's index search for `clip`.
  void Draw(platform::gdi::DeviceContext &dc, const DeviceRect &clip, ShapeView &view,
            bool selectionPass, DrawingQuery *shared = nullptr);

  // ---- attributes ----
  std::string secondText;
  std::unique_ptr<TextFormat> textFormat; // null: inherit the drawing's
  std::int16_t fontHandle = -1;           // -1 (0xFFFF): inherit
  std::string name;
  std::unique_ptr<PackedStyle> style; // null: the view's default style
  LayerSearchMethods searchMethods;
  std::int16_t memberList = 0; // 1 for the member list of a group
  CObjShape *owner = nullptr;  // the group whose member list this is
  std::uint8_t action = 15;
  std::uint8_t flowAction = 1;
  std::int16_t lineHeadStart = -1;
  std::int16_t lineHeadEnd = -1;

  // The own style, created as a copy of `from` on first change.
  PackedStyle &EnsureStyle(const PackedStyle &from);

private:
  // Where a shape stands in the list: at the position it records when that
  // holds (a shape just appended and taken out again is found at once, not
  // by a search of a layer of a million), else where a search finds it.
  ShapeList::iterator Locate(const CObjShape *shape);

  ShapeList shapes_;
};

} // namespace plotra
