/*
 * Creates shapes with the view functions, then groups and ungroups them through the automation
 * members. A member's boolean answer says whether the group changed, so repeating a call that has
 * nothing left to do gives false. Numbers that are no group are answered with neutral values
 * instead of error codes.
 */
#include "members_fixture.h"

#include "plotra/view/view_ops.h"

#include <gtest/gtest.h>

namespace plotra {
namespace {

using testing::MembersFixture;

class GroupMembers : public ::testing::Test, public MembersFixture {};

TEST_F(GroupMembers, ShapesJoinAndLeaveAGroupAndItsMembersAreListedInOrder) {
  const std::int32_t group = ShapeAdd(View(), 18, 1);
  const std::int32_t line = DrawLine(View(), 0, 0, 5, 5, 1);
  const std::int32_t box = DrawRectangle(View(), 1, 1, 2, 2, 1);
  VARIANT_BOOL added = VARIANT_FALSE;
  EXPECT_EQ(plotra.GroupAddShape(group, line, &added), S_OK);
  EXPECT_EQ(added, VARIANT_TRUE);
  plotra.GroupAddShape(group, line, &added); // already a member
  EXPECT_EQ(added, VARIANT_FALSE);
  // The box joins by way of the selection, the second way into a group. A successful add also
  // clears the selection, which is why the repeated call below finds nothing to add.
  ShapeSelect(View(), box, false);
  plotra.GroupAddSelection(group, &added);
  EXPECT_EQ(added, VARIANT_TRUE);
  EXPECT_EQ(View().drawing.ActiveShape(), nullptr);
  plotra.GroupAddSelection(group, &added); // nothing selected now
  EXPECT_EQ(added, VARIANT_FALSE);

  LONG count = 0;
  plotra.get_GroupShapeCount(group, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(GetGroupShapeNumbers(View(), group), (std::vector<std::int32_t>{line, box}));
  VARIANT numbers;
  VariantInit(&numbers);
  EXPECT_EQ(plotra.get_GroupShapeNumbers(group, &numbers), S_OK);
  EXPECT_EQ(numbers.vt, VT_ARRAY | VT_I4);
  // The caller owns the returned array and has to free it.
  VariantClear(&numbers);

  plotra.GroupRemoveShape(group, line, &added);
  EXPECT_EQ(added, VARIANT_TRUE);
  plotra.GroupRemoveShape(group, line, &added);
  EXPECT_EQ(added, VARIANT_FALSE);
  // The box is still a member at this point, so there is something to remove and the answer is
  // true.
  plotra.GroupRemoveAll(group, &added);
  EXPECT_EQ(added, VARIANT_TRUE);
  plotra.get_GroupShapeCount(group, &count);
  EXPECT_EQ(count, 0);
  LONG onLayer = 0;
  plotra.get_LayerShapeCount(1, &onLayer);
  // Leaving a group does not delete a shape: the emptied group, the line and the box are all still
  // on layer 1.
  EXPECT_EQ(onLayer, 3);
}

TEST_F(GroupMembers, ANumberThatIsNoGroupAnswersFalseMinusOneOrSFalse) {
  const std::int32_t box = DrawRectangle(View(), 1, 1, 2, 2, 1);
  const std::int32_t line = DrawLine(View(), 0, 0, 5, 5, 1);
  // Covers a real shape of another kind, a number not in use and a negative one. The line is a
  // valid candidate, so a refused add is due to the group number.
  for (LONG notGroup : {LONG(box), LONG(999), LONG(-1)}) {
    SCOPED_TRACE(notGroup);
    VARIANT numbers;
    // VT_EMPTY is set beforehand and must survive the call, so there is no array to free on this
    // path.
    VariantInit(&numbers);
    EXPECT_EQ(plotra.get_GroupShapeNumbers(notGroup, &numbers), S_FALSE);
    EXPECT_EQ(numbers.vt, VT_EMPTY);
    LONG count = 0;
    SHORT action = 0;
    plotra.get_GroupShapeCount(notGroup, &count);
    plotra.get_GroupAction(notGroup, &action);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(action, -1);
    VARIANT_BOOL done = VARIANT_TRUE;
    plotra.GroupAddShape(notGroup, line, &done);
    EXPECT_EQ(done, VARIANT_FALSE);
    plotra.GroupRemoveAll(notGroup, &done);
    EXPECT_EQ(done, VARIANT_FALSE);
  }
}

TEST_F(GroupMembers, GroupActionFlagsReachTheMembersWithAFullRedraw) {
  const std::int32_t group = ShapeAdd(View(), 18, 1);
  const std::int32_t line = DrawLine(View(), 0, 0, 5, 5, 1);
  GroupAddShape(View(), group, line);
  window.Reset();
  plotra.put_GroupAction(group, 6);
  EXPECT_GT(window.fullRedraws, 0);
  SHORT action = 0;
  plotra.get_GroupAction(group, &action);
  EXPECT_EQ(action, 6);
  // An unsupported value is dropped, and the 6 stored before stays.
  plotra.put_GroupAction(group, 99);
  plotra.get_GroupAction(group, &action);
  EXPECT_EQ(action, 6);
}

} // namespace
} // namespace plotra
