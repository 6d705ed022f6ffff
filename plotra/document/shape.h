#pragma once
// CObjShape: the base of every shape of a drawing. It holds what all shapes
// share and the virtual operations through which the buffer, the view, the
// tools and the file code reach a shape without knowing its class. The
// order of the virtual operations is fixed (derived classes append theirs
// behind the last one).

#include "plotra/document/geometry.h"
#include "plotra/document/packed_style.h"
#include "plotra/document/spatial_index.h"
#include "plotra/document/sticky_point.h"
#include "plotra/picture/plotra_export.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::gdi {
class DeviceContext;
}

namespace plotra {

class CadLayer;
class ShapeView;
class StickyPoint;
class StickyPointTable;
class DrawingArchive;

using platform::gdi::DeviceContext;

// Shape type codes (the positive mouse-tool values).
enum ShapeType : int {
  kTypeRectangle = 1,
  kTypeRoundRectangle = 2,
  kTypeLine = 3,
  kTypeTwoPointEllipse = 4,
  kTypePolyline = 5,
  kTypePolygon = 6,
  kTypeFreehand = 7,
  kTypeSpline = 8,
  kTypeClosedSpline = 9,
  kTypeThreePointArc = 10,
  kTypeText = 11,
  kTypePicture = 12,
  kTypeArc = 13,
  kTypePie = 14,
  kTypeChord = 15,
  kTypePoint = 17,
  kTypeGroup = 18,
  kTypeCircle = 19,
  kTypeEllipse = 20,
};

// Handles with a meaning of their own.
inline constexpr int kHandleMove = 99;   // moves the whole shape
inline constexpr int kHandleCursor = 55; // only chooses a cursor
inline constexpr int kHandleExtra = 9;   // rounded corner, ellipse size, arc radii

// Action flags.
inline constexpr std::uint8_t kActionShow = 1;
inline constexpr std::uint8_t kActionFind = 2;
inline constexpr std::uint8_t kActionMove = 4;
inline constexpr std::uint8_t kActionSize = 8;

// Types that are never found by their interior (SetFilled refuses them).
bool IsOutlineOnlyType(int type);

// Cursor ids per tool mode (-4..11); the handles borrow them.
struct ToolCursorIds;

// What the device arc test needs: the full ellipse's device box and the two
// device end points; the arc runs counter-clockwise on the screen.
struct ArcHitDescription {
  DeviceRect box;
  DevicePoint start;
  DevicePoint end;
  DevicePoint point; // the point under test
  int type = kTypeArc;
  bool filled = false;
};

class PLOTRA_EXPORT CObjShape : public SpatialItem {
public:
  CObjShape() = default;
  CObjShape(const CObjShape &) = delete;
  CObjShape &operator=(const CObjShape &) = delete;

  // ---- the virtual operations, in their fixed order ----
  // 1
  ~CObjShape() override;
  // 2-7: connection points (sticky points and glue).
  virtual void UnglueStickyPoints(int sexes, bool outsideOnly, bool keepCoincident, bool report,
                                  ShapeView *view);
  virtual void PlaceStickyPoint(StickyPoint *point, int male, ShapeView *view);
  virtual void FollowStickyPoint(StickyPoint *point, ShapeView *view);
  virtual StickyPoint *StickyPointAtHandle(int handle, bool *male);
  virtual void CreateStickyPoints(ShapeView *view);
  virtual void DeleteStickyPoints();
  // 8: the shape record of the native drawing file.
  virtual bool Serialize(DrawingArchive &file, int version, bool writing);
  // 9-16
  virtual std::int32_t GetHandleCount() const;
  virtual bool GetHandlePoint(int handle, const ShapeView &view, CadPoint &out) const;
  virtual std::int16_t GetHandleCursor(const ToolCursorIds &table, int handle) const;
  virtual CadPoint GetPoint(int n, const ShapeView *view) const;
  virtual std::int32_t GetPointCount() const;
  virtual std::int16_t GetHandleKind(int handle) const;
  virtual std::int16_t PointIndexFromHandle(int handle) const;
  virtual bool SetPoint(int n, double x, double y, ShapeView *view);
  // 17-22
  virtual void Transform(const CadMatrix &m, ShapeView &view);
  virtual double GetArea() const;
  virtual double GetLength() const;
  virtual bool Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool selectedDraw);
  virtual void DrawHandles(DeviceContext &dc, int rop, ShapeView &view);
  virtual void MoveBy(const CadPoint &v);
  // 23-30
  virtual std::int16_t HitTestHandle(DevicePoint p, int flag, const ShapeView &view) const;
  virtual bool HitTestAperture(const CadPoint &p, const CadRect &extent, bool noAperture,
                               const ShapeView &view) const;
  virtual bool HitTest(const CadPoint &p, bool filled, ShapeView &view);
  virtual void MoveHandle(int handle, const CadPoint &p, ShapeView &view);
  virtual std::unique_ptr<CObjShape> Clone(bool copyStyle, bool keepNumber) const;
  virtual bool HitTestSegment(DevicePoint a, DevicePoint b, DevicePoint p, bool crossing) const;
  virtual std::int16_t HandleAtDevicePoint(DevicePoint p, ShapeView &view, std::int32_t *member);
  virtual std::int16_t PointNear(DevicePoint p, ShapeView &view);
  // 31-39
  virtual void ArcBoundsDevice(DeviceRect &rect, DevicePoint start, DevicePoint end,
                               bool centre) const;
  virtual void ArcBoundsWorld(CadRect &rect, CadPoint start, CadPoint end, AxisSigns signs,
                              bool centre) const;
  virtual int QuadrantWorld(CadPoint p, CadPoint c, AxisSigns signs) const;
  virtual int QuadrantDevice(DevicePoint p, DevicePoint c) const;
  virtual int QuadrantWorldUp(CadPoint p, CadPoint c) const;
  virtual bool HitTestArcDevice(const ArcHitDescription &arc, const ShapeView &view) const;
  virtual void SwapInts(std::int32_t &a, std::int32_t &b) const;
  virtual void SwapDevicePoints(DevicePoint &a, DevicePoint &b) const;
  virtual void SwapWorldPoints(CadPoint &a, CadPoint &b) const;
  // 40-46
  virtual void SetType(int type, bool filled);
  virtual std::int16_t GetType() const;
  virtual bool IsFilledOrClosed() const;
  virtual void SetFilled(bool filled);
  virtual void GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                         bool withHeads);
  virtual void IntersectPoints(const CObjShape &other, std::vector<CadPoint> &out) const;
  virtual bool ConvertTo(int type, CObjShape *target, int mode, double value, ShapeView &view);

  // ---- helpers shared by the classes ----
  bool GetHandleRect(int handle, DeviceRect &out, const ShapeView &view) const;
  bool HitTestEllipseDevice(std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom, DevicePoint p, bool filled,
                            const ShapeView &view) const;
  void DrawLineHead(const ShapeView &view, DeviceContext &dc, DevicePoint tip, std::int32_t tenths,
                    int type, int height, int width) const;
  static bool IsAxisOrDiagonal(const CadPoint &p, const CadPoint &q);
  static double DirectionAngle(const ShapeView &view, const CadPoint &p, const CadPoint &q);
  void ExtentPenMargin(CadRect &extent, const ShapeView &view) const;
  void ExtentLineHeadMargin(CadRect &extent, const ShapeView &view) const;
  void ExtentStickyMargin(CadRect &extent, const ShapeView &view) const;
  // Copies the shared attributes into a clone (never the index state, the
  // selection, the parent group, the position or the action flags).
  void CopyAttributesTo(CObjShape &target, bool keepNumber) const;
  // Gives a clone this shape's own style, or none when it has none.
  void CopyOwnStyleTo(CObjShape &target) const {
    target.style_ = style_;
    target.hasOwnStyle_ = hasOwnStyle_;
  }
  // Removes the shape from its owning layer's list, without deleting it.
  void DetachFromLayer();
  std::int32_t GetLayerPosition() const { return position_; }

  // ---- the shared record ----
  std::int32_t Number() const { return number_; }
  void SetNumber(std::int32_t n) { number_ = n; }
  PLOTRA_INTERNAL const std::string &Name() const;
  PLOTRA_INTERNAL void SetName(std::string name);
  const CadRect &Extent() const { return extent_; }
  void SetExtent(const CadRect &r) { extent_ = r; }
  // The shape's own style; null while it takes its layer's.
  const PackedStyle *OwnStyle() const { return hasOwnStyle_ ? &style_ : nullptr; }
  PackedStyle *OwnStyle() { return hasOwnStyle_ ? &style_ : nullptr; }
  void SetOwnStyle(const PackedStyle &style) {
    style_ = style;
    hasOwnStyle_ = true;
  }
  void ClearOwnStyle() { hasOwnStyle_ = false; }
  // The own style, created as a copy of `from` on first use.
  PackedStyle &EnsureOwnStyle(const PackedStyle &from);
  std::uint8_t FlagByte() const { return flags_; }
  void SetFlagByte(std::uint8_t flags) { flags_ = flags; }
  std::int32_t Position() const { return position_; }
  void SetPosition(std::int32_t p) { position_ = p; }
  bool HasStickyPoints() const { return StickyPoints() != nullptr; }
  // The connection points; null while the shape has none.
  StickyPointTable *StickyPoints() const { return rare_ ? rare_->stickyPoints.get() : nullptr; }
  // The table, created empty when the shape has none yet.
  StickyPointTable &EnsureStickyPoints();
  // Replaces the table (the old one's points are unglued first).
  void SetStickyPoints(std::unique_ptr<StickyPointTable> table);
  bool IsSelected() const { return selected_ != 0; }
  void SetSelected(bool on) { selected_ = on ? 1 : 0; }
  std::int32_t ParentGroup() const { return parentGroup_; }
  void SetParentGroup(std::int32_t n) { parentGroup_ = n; }
  std::uint8_t Action() const { return action_; }
  void SetAction(std::uint8_t a) { action_ = a; }
  std::uint8_t FlowAction() const { return flowAction_; }
  void SetFlowAction(std::uint8_t a) { flowAction_ = a; }
  std::int16_t LineHeadStart() const { return headStart_; }
  std::int16_t LineHeadEnd() const { return headEnd_; }
  void SetLineHeadStart(std::int16_t t) { headStart_ = t; }
  void SetLineHeadEnd(std::int16_t t) { headEnd_ = t; }
  CadLayer *Layer() const { return layer_; }
  void SetLayer(CadLayer *layer) { layer_ = layer; }

  // What the spatial index reads.
  CadRect SpatialExtent() const override { return extent_; }
  bool IsSpatialGroup() const override { return GetType() == kTypeGroup; }
  bool HasGluePoints() const override { return HasStickyPoints(); }

protected:
  // Line heads of a segment from `from` to `to` (device points), both ends.
  void DrawLineHeads(DeviceContext &dc, ShapeView &view, DevicePoint first, DevicePoint second,
                     DevicePoint last, DevicePoint beforeLast);

private:
  // The small members first, packed behind the index's own: a drawing
  // holds millions of shapes.
  bool hasOwnStyle_ = false;
  std::int32_t number_ = -1;
  std::int32_t position_ = -1;
  std::int32_t parentGroup_ = -1;
  std::int16_t headStart_ = -1;
  std::int16_t headEnd_ = -1;
  std::uint8_t flags_ = 0;
  std::uint8_t selected_ = 0;
  std::uint8_t action_ = 15;
  std::uint8_t flowAction_ = 1;
  // What few shapes have, held apart: a drawing holds millions of shapes,
  // and a name's string alone would take 32 bytes of each.
  struct Rare {
    std::string name;
    std::unique_ptr<StickyPointTable> stickyPoints; // null until the shape has connection points
  };
  PLOTRA_INTERNAL Rare &EnsureRare();
  std::unique_ptr<Rare> rare_; // null while the shape has neither
  CadRect extent_;
  // Held in the shape, not apart: a DXF file's solids each have their own.
  PackedStyle style_;
  CadLayer *layer_ = nullptr;
};

// MulDiv of the platform: a * b / c rounded to the nearest integer (halves
// away from zero), -1 when c is 0.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

} // namespace plotra
