/*
 * Makes several shapes act as one by passing requests on to members kept in a layer the group
 * owns. Nested groups are reached through the same virtual calls or by explicit recursion. The
 * corner points, the nearest-corner choice and the emptiness test read stored extents, so they are
 * only as current as those; GetExtent measures the members afresh and stores each result in its
 * member. Drawing first settles one style, hands it to the member layer and then lets that layer
 * draw.
 */
#include "plotra/document/shape_group.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_view.h"

#include <algorithm>

namespace plotra {

CGroupShape::CGroupShape() : members_(std::make_unique<CadLayer>("Group Layer")) {
  members_->action = kActionShow;
  members_->memberList = 1;
  members_->owner = this;
  SetType(kTypeGroup, false);
}

CGroupShape::~CGroupShape() = default;

void CGroupShape::AddMember(CObjShape *shape) {
  members_->Append(shape);
  // The number is copied as it stands now; if the group is numbered later, SetMembersParent has to
  // pass the new one on.
  shape->SetParentGroup(Number());
}

bool CGroupShape::RemoveMember(CObjShape *shape) {
  if (!members_->Detach(shape)) return false;
  shape->SetParentGroup(-1);
  return true;
}

void CGroupShape::SetMembersParent(std::int32_t number) {
  for (CObjShape *m : Members())
    m->SetParentGroup(number);
}

bool CGroupShape::IsEmptyRecursive() const {
  for (const CObjShape *m : Members()) {
    // One extent that is not empty settles it. Otherwise a nested group is judged by its own
    // members and other shapes by their show bit, so a group without members counts as empty.
    if (!m->Extent().IsEmpty()) return false;
    if (m->GetType() == kTypeGroup) {
      if (!static_cast<const CGroupShape *>(m)->IsEmptyRecursive()) return false;
    } else if ((m->Action() & kActionShow) != 0) {
      return false;
    }
  }
  return true;
}

bool CGroupShape::ContainsMember(const CObjShape *shape) const {
  for (const CObjShape *m : Members()) {
    if (m == shape) return true;
    if (m->GetType() == kTypeGroup && static_cast<const CGroupShape *>(m)->ContainsMember(shape))
      return true;
  }
  return false;
}

CadPoint CGroupShape::GetPoint(int n, const ShapeView *) const {
  const CadRect &e = Extent();
  if (n == 0) return {e.left, e.top};
  if (n == 1) return {e.right, e.bottom};
  return {};
}

// Setting either corner shifts the whole group and keeps its size. With left 10 and top 20,
// SetPoint(0, 15, 18) gives v = (5, -2), which moves the members and both corners.
bool CGroupShape::SetPoint(int n, double x, double y, ShapeView *) {
  if (n != 0 && n != 1) return false;
  const CadPoint corner = GetPoint(n, nullptr);
  const CadPoint v{x - corner.x, y - corner.y};
  MoveBy(v);
  // MoveBy shifts the members only, so the group's stored extent has to follow here.
  const CadRect &e = Extent();
  SetExtent(CadRect{e.left + v.x, e.top + v.y, e.right + v.x, e.bottom + v.y});
  return true;
}

void CGroupShape::Transform(const CadMatrix &m, ShapeView &view) {
  for (CObjShape *member : Members())
    member->Transform(m, view);
}

double CGroupShape::GetArea() const {
  double area = 0;
  for (const CObjShape *m : Members())
    area += m->GetArea();
  return area;
}

bool CGroupShape::Draw(DeviceContext &dc, const DeviceRect &clip, ShapeView &view,
                       bool selectedDraw) {
  // Precedence: when drawn as selected with viewSelectMode 0, the buffer layer's style or else the
  // view's default; otherwise the group's own style; last, what the view gives for this shape.
  PackedStyle style;
  const CadLayer *bufferLayer = view.buffer != nullptr ? view.buffer->GetLayer(0) : nullptr;
  if (selectedDraw && view.Settings().viewSelectMode == 0) {
    style = bufferLayer != nullptr && bufferLayer->style ? *bufferLayer->style : view.defaultStyle;
  } else if (OwnStyle() != nullptr) {
    style = *OwnStyle();
  } else {
    style = view.ShapeStyle(*this);
  }
  members_->style = std::make_unique<PackedStyle>(style);
  if ((members_->action & kActionShow) == 0) return false;
  members_->Draw(dc, clip, view, selectedDraw);
  return true;
}

void CGroupShape::DrawHandles(DeviceContext &dc, int rop, ShapeView &view) {
  for (CObjShape *m : Members())
    m->DrawHandles(dc, rop, view);
}

void CGroupShape::MoveBy(const CadPoint &v) {
  if (v.x == 0 && v.y == 0) return;
  for (CObjShape *m : Members())
    m->MoveBy(v);
}

bool CGroupShape::HitTest(const CadPoint &p, bool filled, ShapeView &view) {
  for (CObjShape *m : Members()) {
    const bool memberFilled = filled && !IsOutlineOnlyType(m->GetType());
    if (m->HitTest(p, memberFilled, view)) return true;
  }
  return false;
}

std::unique_ptr<CObjShape> CGroupShape::Clone(bool copyStyle, bool keepNumber) const {
  auto clone = std::make_unique<CGroupShape>();
  CopyAttributesTo(*clone, keepNumber);
  if (copyStyle) CopyOwnStyleTo(*clone);
  for (const CObjShape *m : Members()) {
    CObjShape *copy = m->Clone(copyStyle, keepNumber).release();
    clone->members_->Append(copy);
    copy->SetParentGroup(-1); // numbered when the drawing registers the clone
  }
  // An action above 15 is not carried over: the clone keeps the kActionShow set by its
  // constructor.
  if (members_->action <= 15) clone->members_->action = members_->action;
  if ((clone->members_->action & kActionShow) == 0) clone->members_->UnglueAllShapes();
  return clone;
}

// Finds the closest handle at any depth: best, bestHandle and bestDistance go through the
// recursion, so nested members compete with direct ones. On equal distance the earlier one stays.
void CGroupShape::NearestHandle(DevicePoint p, const CadPoint &world, ShapeView &view,
                                CObjShape *&best, std::int16_t &bestHandle, double &bestDistance) {
  for (CObjShape *m : Members()) {
    if (m->GetType() == kTypeGroup) {
      static_cast<CGroupShape *>(m)->NearestHandle(p, world, view, best, bestHandle, bestDistance);
      continue;
    }
    const std::int16_t h = m->HandleAtDevicePoint(p, view, nullptr);
    CadPoint at;
    if (h == 0 || !m->GetHandlePoint(h, view, at)) continue;
    const double d = PointDistance(world.x, world.y, at.x, at.y);
    if (best == nullptr || d < bestDistance) {
      best = m;
      bestHandle = h;
      bestDistance = d;
    }
  }
}

// The returned handle belongs to a member, not to the group, so `member` tells whose it is.
// Without a hit the results are 0 and -1.
std::int16_t CGroupShape::HandleAtDevicePoint(DevicePoint p, ShapeView &view,
                                              std::int32_t *member) {
  CObjShape *best = nullptr;
  std::int16_t handle = 0;
  double distance = 0;
  NearestHandle(p, view.transform.DeviceToWorld(p), view, best, handle, distance);
  if (member != nullptr) *member = best != nullptr ? best->Number() : -1;
  return handle;
}

std::int16_t CGroupShape::PointNear(DevicePoint p, ShapeView &view) {
  const CadPoint w = view.transform.DeviceToWorld(p);
  const CadRect &e = Extent();
  return PointDistance(w.x, w.y, e.right, e.bottom) < PointDistance(w.x, w.y, e.left, e.top) ? 1
                                                                                             : 0;
}

void CGroupShape::SetFilled(bool filled) {
  for (CObjShape *m : Members())
    m->SetFilled(filled);
  CObjShape::SetFilled(filled);
}

void CGroupShape::GetExtent(CadRect &out, ShapeView &view, bool withSticky, bool withPen,
                            bool withHeads) {
  out.Clear();
  const AxisSigns s = view.transform.Signs();
  for (CObjShape *m : Members()) {
    CadRect e;
    m->GetExtent(e, view, withSticky, withPen, withHeads);
    m->SetExtent(e);
    CadRect::Union(out, e, out, s);
  }
  out.Normalize(s);
  // The members were already measured with withSticky; the group's own margin is added around
  // their union.
  if (withSticky) ExtentStickyMargin(out, view);
}

} // namespace plotra
