/*
 * Checks that a group behaves as one shape by passing work on to its members: extents, moves, hit
 * tests, cloning, drawing and handle lookup. Members are made with new and handed over by
 * AddMember, after which the tests leave them to the group unless RemoveMember gives them back.
 * Most expected values follow from small rectangles whose coordinates can be added up by hand. A
 * recording shape stands in for real members where the arguments passed down matter more than the
 * result.
 */
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_rect.h"

#include "shape_test_support.h"

#include <gtest/gtest.h>

namespace plotra {
namespace {

using testing::Canvas;
using testing::Dev;
using testing::SetUpView;

// A shape that records the filled flag its hit test was asked with.
struct Probe : CRectShape {
  // -1 until the first hit test, then 0 or 1 for the flag last received.
  int asked = -1;
  explicit Probe(int type) : CRectShape(CadPoint{0, 0}) {
    SetType(type, false);
    p1 = {10, 10};
  }
  bool HitTest(const CadPoint &, bool filled, ShapeView &) override {
    asked = filled ? 1 : 0;
    // Reports a miss, so the group has no hit to stop at and goes on to ask its other members.
    return false;
  }
};

// The caller owns the result until it is added to a group.
CRectShape *NewRect(CadPoint a, CadPoint b, int type = kTypeRectangle) {
  auto *r = new CRectShape(a);
  r->SetType(type, false);
  r->p1 = b;
  return r;
}

TEST(GroupShape, NewGroupHasAnEmptyShowOnlyMemberList) {
  ShapeView view;
  SetUpView(view);
  CGroupShape g;
  EXPECT_EQ(g.GetType(), kTypeGroup);
  EXPECT_EQ(g.MemberList().name, "Group Layer");
  EXPECT_EQ(g.MemberList().action, kActionShow);
  EXPECT_EQ(g.MemberList().memberList, 1);
  EXPECT_EQ(g.GetMemberCount(), 0);
  CadRect e{1, 2, 3, 4};
  g.GetExtent(e, view, false, false, false);
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_TRUE(g.IsEmptyRecursive());
  EXPECT_EQ(g.GetFontHandle(), -1);
}

TEST(GroupShape, MembersCarryTheGroupNumber) {
  CGroupShape g;
  g.SetNumber(12);
  CRectShape *r = NewRect({0, 0}, {5, 5});
  // The member takes the group's number as it is added, so the number is set beforehand.
  g.AddMember(r);
  EXPECT_EQ(r->ParentGroup(), 12);
  g.SetMembersParent(30);
  EXPECT_EQ(r->ParentGroup(), 30);
  // Removal clears the parent number and returns ownership, hence the delete at the end. A second
  // removal finds no such member and returns false.
  EXPECT_TRUE(g.RemoveMember(r));
  EXPECT_EQ(r->ParentGroup(), -1);
  EXPECT_FALSE(g.RemoveMember(r));
  delete r;
}

TEST(GroupShape, ExtentMovesAndSetPoint) {
  ShapeView view;
  SetUpView(view);
  CGroupShape g;
  g.AddMember(NewRect({10, 10}, {20, 20}));
  g.AddMember(NewRect({30, 5}, {40, 15}));
  CadRect e;
  g.GetExtent(e, view, false, false, false);
  // The order is left, top, right, bottom, with top the larger y. The members span {10, 20, 20,
  // 10} and {30, 15, 40, 5}, which join to this box.
  EXPECT_EQ(e, (CadRect{10, 20, 40, 5}));
  EXPECT_EQ(g.Members()[1]->Extent(), (CadRect{30, 15, 40, 5})); // cached on the member
  g.SetExtent(e);
  // The second corner lands on the given point.
  EXPECT_TRUE(g.SetPoint(1, 50, 0, &view));
  g.GetExtent(e, view, false, false, false);
  // Corner 1 went from (40, 5) to (50, 0), so the group moved by +10 and -5 and kept its size.
  EXPECT_EQ(e, (CadRect{20, 15, 50, 0}));
  EXPECT_FALSE(g.SetPoint(2, 0, 0, &view));
  // The sum of the members' areas, 100 + 100, not the 30 by 15 of the extent.
  EXPECT_DOUBLE_EQ(g.GetArea(), 200);
}

TEST(GroupShape, HitTestPassesTheFilledFlagOnlyToFillableMembers) {
  ShapeView view;
  SetUpView(view);
  CGroupShape g;
  auto *line = new Probe(kTypeLine);
  auto *rect = new Probe(kTypeRectangle);
  g.AddMember(line);
  g.AddMember(rect);
  EXPECT_FALSE(g.HitTest({5, 5}, true, view));
  // The line is asked unfilled although the group was asked filled.
  EXPECT_EQ(line->asked, 0);
  EXPECT_EQ(rect->asked, 1);
  g.HitTest({5, 5}, false, view);
  EXPECT_EQ(rect->asked, 0);
  // A real member hits through the group.
  CGroupShape h;
  h.AddMember(NewRect({10, 10}, {20, 20}));
  EXPECT_TRUE(h.HitTest({15, 15}, true, view));
  EXPECT_FALSE(h.HitTest({25, 25}, true, view));
}

TEST(GroupShape, CloneClonesNestedGroups) {
  CGroupShape g;
  g.SetNumber(5);
  auto *inner = new CGroupShape;
  inner->AddMember(NewRect({0, 0}, {1, 1}));
  g.AddMember(inner);
  g.AddMember(NewRect({2, 2}, {3, 3}));
  g.MemberList().action = 3;
  const auto copy = g.Clone(true, false);
  auto &c = static_cast<CGroupShape &>(*copy);
  ASSERT_EQ(c.GetMemberCount(), 2);
  ASSERT_EQ(c.Members()[0]->GetType(), kTypeGroup);
  // The nested group is a new object with a member of its own count, not a shared pointer to the
  // original.
  EXPECT_NE(c.Members()[0], inner);
  EXPECT_EQ(static_cast<CGroupShape *>(c.Members()[0])->GetMemberCount(), 1);
  EXPECT_EQ(c.Members()[1]->ParentGroup(), -1);
  EXPECT_EQ(c.MemberList().action, 3);
  // The number 5 is not copied, which is also why the copied member's parent is -1.
  EXPECT_EQ(c.Number(), -1);
}

TEST(GroupShape, DrawsItsMembersOnlyWhileShown) {
  ShapeView view;
  SetUpView(view, 40, 40);
  CGroupShape g;
  g.AddMember(NewRect({5, 5}, {15, 15}));
  Canvas shown(40, 40), hidden(40, 40);
  EXPECT_TRUE(g.Draw(*shown.dc, shown.All(), view, false));
  // The outline covers 11 by 11 pixels: four sides of 10, with each corner counted once.
  EXPECT_EQ(shown.InkCount(), 40);
  g.MemberList().action = 0;
  EXPECT_FALSE(g.Draw(*hidden.dc, hidden.All(), view, false));
  EXPECT_EQ(hidden.InkCount(), 0);
}

TEST(GroupShape, HandleUnderThePointComesFromTheNearestMember) {
  ShapeView view;
  SetUpView(view);
  CGroupShape g;
  CRectShape *a = NewRect({10, 10}, {20, 20});
  CRectShape *b = NewRect({60, 10}, {80, 30});
  a->SetNumber(1);
  b->SetNumber(2);
  g.AddMember(a);
  g.AddMember(b);
  std::int32_t member = 0;
  // The point is one unit from b's far corner {80, 30}, which is handle 5; handle 1 is the first
  // point. The member is reported by its number, so both were numbered above.
  EXPECT_EQ(g.HandleAtDevicePoint(Dev(view, 79, 29), view, &member), 5);
  EXPECT_EQ(member, 2);
  EXPECT_EQ(g.HandleAtDevicePoint(Dev(view, 11, 11), view, &member), 1);
  EXPECT_EQ(member, 1);
}

} // namespace
} // namespace plotra
