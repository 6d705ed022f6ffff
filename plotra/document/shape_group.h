#pragma once
// A group: shapes that move, transform, hit-test and draw as one. The
// members live in a layer of the group's own (the member list); groups nest.

#include "plotra/document/cad_layer.h"
#include "plotra/document/shape.h"

#include <memory>

namespace plotra {

class CGroupShape : public CObjShape {
public:
  CGroupShape();
  // Deletes the member list with the members.
  ~CGroupShape() override;

  CadLayer &MemberList() { return *members_; }
  const CadLayer &MemberList() const { return *members_; }
  const ShapeList &Members() const { return members_->Shapes(); }
  std::int32_t GetMemberCount() const { return members_->Count(); }
  // Takes ownership and sets the member's parent number.
  void AddMember(CObjShape *shape);
  // Gives the member back to the caller with parent number -1.
  bool RemoveMember(CObjShape *shape);
  void SetMembersParent(std::int32_t number);
  // Empties the list without deleting the members (they have been moved
  // elsewhere).
  void ClearMembers() { members_->ReleaseAll(); }
  std::int16_t GetFontHandle() const { return members_->fontHandle; }
  void SetFontHandle(std::int16_t handle) { members_->fontHandle = handle; }
  const TextFormat *GetTextFormat() const { return members_->textFormat.get(); }
  // True when no member has an extent or is shown (nested groups alike).
  bool IsEmptyRecursive() const;
  // Whether `shape` is a member at any depth.
  bool ContainsMember(const CObjShape *shape) const;

  // The file record (shape_records.cpp).
  bool Serialize(DrawingArchive &file, int version, bool writing) override;
  CadPoint GetPoint(int n, const ShapeView *view) const override;
  std::int32_t GetPointCount() const override { return 2; }
  bool SetPoint(int n, double x, double y, ShapeView *view) override;
  void Transform(const CadMatrix &m, ShapeView &view) override;
  double GetArea() const override;
  bool Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view, bool selectedDraw) override;
  void DrawHandles(DeviceContext &dc, int rop, ShapeView &view) override;
  void MoveBy(const CadPoint &v) override;
  bool HitTest(const CadPoint &p, bool filled, ShapeView &view) override;
  std::unique_ptr<CObjShape> Clone(bool copyStyle, bool keepNumber) const override;
  std::int16_t HandleAtDevicePoint(DevicePoint p, ShapeView &view, std::int32_t *member) override;
  std::int16_t PointNear(DevicePoint p, ShapeView &view) override;
  void SetFilled(bool filled) override;
  void GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                 bool withHeads) override;

private:
  void NearestHandle(DevicePoint p, const CadPoint &world, ShapeView &view, CObjShape *&best,
                     std::int16_t &bestHandle, double &bestDistance);

  std::unique_ptr<CadLayer> members_;
};

} // namespace plotra
