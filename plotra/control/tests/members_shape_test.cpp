// The Shape members for identity, selection, numbering, layers, groups,
// drawing order, action flags, notes and line heads, called as a host
// calls them.
#include "members_fixture.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/shape.h"

#include "platform/com/bstr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace plotra {
namespace {

using platform::com::Bstr;
using testing::MembersFixture;

// High enough that no shape in the test below has it, as that drawing holds a single rectangle.
constexpr LONG kUnknown = 999;
// All bits set, which is negative as an HRESULT and therefore counts as a failure.
constexpr HRESULT kLineHeadUnknown = HRESULT(0xFFFFFFFF);

TEST(ShapeMembers, AnUnknownShapeNumberAnswersEachMembersNeutralValue) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  // The variables are declared ahead of the table because its lambdas capture them by reference.
  // 77 is no member's neutral value, so it gives away an output that was never written.
  SHORT s = 77;
  LONG l = 77;
  double d = 77;
  VARIANT_BOOL b = VARIANT_TRUE;
  OLE_COLOR color = 77;
  // Each row splits the call from the reading of its result, and the result is turned into a
  // double so that one table can hold short, long, boolean and colour outputs. The answer is -1
  // for members where 0 would be a real result, such as a layer, a drawing position or a point
  // index.
  const struct {
    const char *member;
    std::function<HRESULT()> call;
    std::function<double()> value;
    double neutral;
  } cases[] = {
      {"ShapeType", [&] { return h.get_ShapeType(kUnknown, &s); }, [&] { return s; }, 0},
      {"ShapeOnLayer", [&] { return h.ShapeOnLayer(kUnknown, &s); }, [&] { return s; }, -1},
      {"ShapeOnGroup", [&] { return h.ShapeOnGroup(kUnknown, &l); }, [&] { return l; }, -1},
      {"ShapeToLayer", [&] { return h.ShapeToLayer(kUnknown, 1, VARIANT_TRUE, &l); },
       [&] { return l; }, -1},
      {"ShapeZOrder", [&] { return h.get_ShapeZOrder(kUnknown, &l); }, [&] { return l; }, -1},
      {"ShapeIsSelected", [&] { return h.get_ShapeIsSelected(kUnknown, &b); }, [&] { return b; },
       VARIANT_FALSE},
      {"ShapeDeselect", [&] { return h.ShapeDeselect(kUnknown, &b); }, [&] { return b; },
       VARIANT_FALSE},
      {"ShapeSelect", [&] { return h.ShapeSelect(kUnknown, VARIANT_FALSE, &b); }, [&] { return b; },
       VARIANT_FALSE},
      {"ShapeSetNumber", [&] { return h.ShapeSetNumber(kUnknown, 500, &b); }, [&] { return b; },
       VARIANT_FALSE},
      {"ShapeAction", [&] { return h.get_ShapeAction(kUnknown, &s); }, [&] { return s; }, -1},
      {"ShapeActionFlow", [&] { return h.get_ShapeActionFlow(kUnknown, &b); }, [&] { return b; },
       VARIANT_FALSE},
      {"ShapeSearchMethod", [&] { return h.get_ShapeSearchMethod(kUnknown, &s); },
       [&] { return s; }, -1},
      {"ShapePenFg", [&] { return h.get_ShapePenFg(kUnknown, &color); }, [&] { return color; }, 0},
      {"ShapePenWidth", [&] { return h.get_ShapePenWidth(kUnknown, &s); }, [&] { return s; }, 0},
      {"ShapeBrushMode", [&] { return h.get_ShapeBrushMode(kUnknown, &s); }, [&] { return s; }, 0},
      {"ShapeIsColorSet", [&] { return h.get_ShapeIsColorSet(kUnknown, &b); }, [&] { return b; },
       VARIANT_FALSE},
      {"ShapeFontHandle", [&] { return h.get_ShapeFontHandle(kUnknown, &s); }, [&] { return s; },
       -2},
      {"ShapeFontOrientation", [&] { return h.get_ShapeFontOrientation(kUnknown, &s); },
       [&] { return s; }, -1},
      {"ShapeFontScale", [&] { return h.get_ShapeFontScale(kUnknown, &s); }, [&] { return s; }, -1},
      {"ShapeIsFontBehaviorSet", [&] { return h.get_ShapeIsFontBehaviorSet(kUnknown, &b); },
       [&] { return b; }, VARIANT_FALSE},
      {"ShapePointCount", [&] { return h.get_ShapePointCount(kUnknown, &s); }, [&] { return s; },
       -1},
      {"ShapePointGetX", [&] { return h.ShapePointGetX(kUnknown, 0, &d); }, [&] { return d; }, 0},
      {"ShapePointGetNearest", [&] { return h.ShapePointGetNearest(kUnknown, 1, 1, &s); },
       [&] { return s; }, -1},
      {"ShapePointInsert", [&] { return h.ShapePointInsert(kUnknown, 0, 1, 1, &b); },
       [&] { return b; }, VARIANT_FALSE},
      {"ShapeArea", [&] { return h.get_ShapeArea(kUnknown, &d); }, [&] { return d; }, 0},
      {"ShapeBoundsRight", [&] { return h.get_ShapeBoundsRight(kUnknown, &d); }, [&] { return d; },
       0},
      {"ShapeConvert", [&] { return h.ShapeConvert(kUnknown, 6, 0, 0, &b); }, [&] { return b; },
       VARIANT_FALSE},
      {"ShapeFlowCreateStickyPoints", [&] { return h.ShapeFlowCreateStickyPoints(kUnknown, &b); },
       [&] { return b; }, VARIANT_FALSE},
      {"ShapeFlowStickyPointCount", [&] { return h.ShapeFlowStickyPointCount(kUnknown, 15, &s); },
       [&] { return s; }, 0},
      {"ShapeFlowStickyPointGetX", [&] { return h.ShapeFlowStickyPointGetX(kUnknown, 0, &d); },
       [&] { return d; }, 0},
      {"ShapeFlowStickyPointGetSex", [&] { return h.ShapeFlowStickyPointGetSex(kUnknown, 0, &s); },
       [&] { return s; }, -1},
      {"ShapeFlowStickyPointGetNearest",
       [&] { return h.ShapeFlowStickyPointGetNearest(kUnknown, 3, 1, 1, &s); }, [&] { return s; },
       -1},
      {"ShapeFlowStickyPointDelete", [&] { return h.ShapeFlowStickyPointDelete(kUnknown, 0, &b); },
       [&] { return b; }, VARIANT_FALSE},
  };
  for (const auto &k : cases) {
    // The rows share these variables, so they are reset each time. Otherwise a member that writes
    // nothing could pass on the value left by the row before it.
    s = 77, l = 77, d = 77, b = VARIANT_TRUE, color = 77;
    // The call has to come first, as the value is read from what it has just written.
    EXPECT_EQ(k.call(), S_OK) << k.member;
    EXPECT_EQ(k.value(), k.neutral) << k.member;
  }

  Bstr text;
  // For the text members the neutral value is a null string, still with S_OK.
  EXPECT_EQ(h.get_ShapeText(kUnknown, text.Receive()), S_OK);
  EXPECT_TRUE(text.IsNull());
  EXPECT_EQ(h.get_ShapeNotes(kUnknown, text.Receive()), S_OK);
  EXPECT_TRUE(text.IsNull());

  // The line-head members alone report the unknown number as a failure.
  s = 77;
  // On this failure the getters do not touch their output either, which is why s must still be 77
  // after both.
  EXPECT_EQ(h.get_ShapeLineHeadStartType(kUnknown, &s), kLineHeadUnknown);
  EXPECT_EQ(h.get_ShapeLineHeadEndType(kUnknown, &s), kLineHeadUnknown);
  EXPECT_EQ(s, 77);
  EXPECT_EQ(h.put_ShapeLineHeadStartType(kUnknown, 2), kLineHeadUnknown);
  EXPECT_EQ(h.put_ShapeLineHeadEndType(kUnknown, 2), kLineHeadUnknown);

  // Setters and methods change nothing and succeed.
  EXPECT_EQ(h.ShapeDelete(kUnknown), S_OK);
  EXPECT_EQ(h.ShapeTranslate(kUnknown, 5, 5), S_OK);
  EXPECT_EQ(h.put_ShapeText(kUnknown, nullptr), S_OK);
  EXPECT_EQ(h.put_ShapePenFg(kUnknown, 0xFF), S_OK);
  // The rectangle made at the start is still the only registered shape, so none of these calls
  // added or removed anything.
  EXPECT_EQ(c.View().drawing.RegisteredCount(), 1u);
}

TEST(ShapeMembers, ShapeAddMakesAnEmptyShapeOfTheTypeOnTheLayer) {
  // A new drawing has layers 0 and 1, so 2 and -1 must be refused. The types 0, 16 and 21 are not
  // ones that can be added, while an empty group can.
  const struct {
    LONG type;
    SHORT layer;
    bool made;
  } cases[] = {
      {plrLine, 1, true}, {plrText, 0, true}, {plrGroup, 1, true}, {0, 1, false},
      {16, 1, false},     {21, 1, false},     {plrLine, 2, false}, {plrLine, -1, false},
  };
  for (const auto &k : cases) {
    MembersFixture c;
    // 0 is neither a shape number nor the refusal -1, so both outcomes have to be written by the
    // call.
    LONG number = 0;
    // The cast lets values outside the enumeration through, as a host can pass any integer.
    ASSERT_EQ(c.plotra.ShapeAdd(::plrViewMouseToolVals(k.type), k.layer, &number), S_OK);
    if (!k.made) {
      EXPECT_EQ(number, -1) << k.type << " on " << k.layer;
      // A refused addition must also stay silent: no event reaches the host.
      EXPECT_TRUE(c.sink.lines.empty());
      continue;
    }
    EXPECT_GT(number, 0);
    SHORT type = 0, layer = -5;
    c.plotra.get_ShapeType(number, &type);
    c.plotra.ShapeOnLayer(number, &layer);
    EXPECT_EQ(type, k.type);
    EXPECT_EQ(layer, k.layer);
    // This check has to stop the test, since front() on an empty list is undefined.
    ASSERT_FALSE(c.sink.lines.empty());
    // Only the first event is compared, so other events may follow it. It carries the type before
    // the number.
    EXPECT_EQ(c.sink.lines.front(),
              "ShapeNumberAdded " + std::to_string(k.type) + " " + std::to_string(number));
  }
}

TEST(ShapeMembers, ShapeDeleteDeletesTheShapeUnlessAMouseActionIsInProgress) {
  MembersFixture c;
  const LONG a = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  const LONG b = DrawLine(c.View(), 0, 0, 100, 100, 1);
  // Events from the two drawing calls are dropped, so the list at the end holds only what the
  // deletions report.
  c.sink.lines.clear();

  c.View().toolAction = 1; // a drawing tool holds the mouse
  c.View().drawingInProgress = 1;
  // The first call is used up in ending the mouse action: both state fields go back to 0 and the
  // shape stays. It returns S_OK all the same, so the result does not tell a host whether anything
  // was deleted.
  EXPECT_EQ(c.plotra.ShapeDelete(a), S_OK);
  EXPECT_NE(c.View().drawing.FindShape(a), nullptr);
  EXPECT_EQ(c.View().toolAction, 0);
  EXPECT_EQ(c.View().drawingInProgress, 0);

  // With no action in progress any more, the same call now deletes the shape.
  EXPECT_EQ(c.plotra.ShapeDelete(a), S_OK);
  EXPECT_EQ(c.View().drawing.FindShape(a), nullptr);
  EXPECT_NE(c.View().drawing.FindShape(b), nullptr);
  // Exactly one event is expected, which also shows that the first call reported no deletion.
  EXPECT_EQ(c.sink.lines, std::vector<std::string>{"ShapeNumberDeleted " + std::to_string(a)});
}

TEST(ShapeMembers, DeletingAGroupOfThreeReportsTheMembersLastToFirstThenTheGroup) {
  MembersFixture c;
  LONG group = 0, first = 0, second = 0, third = 0;
  // The group is made before its members, yet its deletion has to be reported last, so the order
  // of the events cannot come from the order of creation.
  ASSERT_EQ(c.plotra.ShapeAdd(::plrGroup, 1, &group), S_OK);
  c.plotra.DrawLine(0, 0, 10, 10, 1, &first);
  c.plotra.DrawRectangle(20, 20, 30, 30, 1, &second);
  c.plotra.DrawCircle(50, 50, 5, 1, &third);
  // The order of this loop is the order within the group, and the deletion events must come in its
  // reverse.
  for (const LONG member : {first, second, third}) {
    VARIANT_BOOL added = VARIANT_FALSE;
    // Each addition is asserted, because a shape left outside the group would change both the
    // events and the final count.
    c.plotra.GroupAddShape(group, member, &added);
    ASSERT_EQ(added, VARIANT_TRUE);
  }
  c.sink.lines.clear();
  ASSERT_EQ(c.plotra.ShapeDelete(group), S_OK);
  const auto deleted = [](LONG n) { return "ShapeNumberDeleted " + std::to_string(n); };
  EXPECT_EQ(c.sink.lines, (std::vector<std::string>{deleted(third), deleted(second), deleted(first),
                                                    deleted(group)}));
  // Deleting the group removes its members from the drawing as well; they are not released as
  // single shapes.
  LONG count = -1;
  c.plotra.get_CadShapeCount(&count);
  EXPECT_EQ(count, 0);
}

TEST(ShapeMembers, SelectionFollowsSelectDeselectAndRectangles) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  const LONG line = DrawLine(c.View(), 100, 100, 150, 120, 1);
  const LONG hidden = DrawRectangle(c.View(), 60, 60, 70, 70, 1);
  // Clearing all action flags hides the shape, which makes it impossible to select below.
  h.put_ShapeAction(hidden, 0);
  c.sink.lines.clear();

  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(h.ShapeSelect(line, VARIANT_FALSE, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // With true as the second argument the shape joins the selection, so the line stays selected and
  // the count below is 2.
  EXPECT_EQ(h.ShapeSelect(rect, VARIANT_TRUE, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.ShapeSelect(hidden, VARIANT_TRUE, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  // Each event gives the type, then the number: 3 for the line and 1 for the rectangle. The
  // refused selection of the hidden shape adds no third event.
  EXPECT_EQ(c.sink.lines,
            (std::vector<std::string>{"ShapeNumberSelected 3 " + std::to_string(line),
                                      "ShapeNumberSelected 1 " + std::to_string(rect)}));

  // The number, type and layer members describe one shape, the one selected last, however many are
  // selected. Here that is the rectangle.
  LONG count = 0, active = 0;
  SHORT type = 0, layer = 0;
  h.get_ShapeSelectCount(&count);
  h.get_ShapeSelectNumber(&active);
  h.get_ShapeSelectType(&type);
  h.get_ShapeSelectLayer(&layer);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(active, rect);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(layer, 1);

  // Selection order, through Invoke as a script host reads it.
  platform::com::Variant numbers;
  // The name is passed in lower case and must still be found, since dispatch names do not depend
  // on case.
  ASSERT_EQ(testing::CallByName(h, u"shapeselectnumbers", DISPATCH_PROPERTYGET, {}, &numbers),
            S_OK);
  EXPECT_EQ(numbers.vt, VT_ARRAY | VT_I4);
  // The line comes first because it was selected first, although the rectangle was drawn before
  // it.
  EXPECT_EQ(testing::IntegersOf(numbers), (std::vector<long>{line, rect}));

  h.ShapeDeselect(line, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  VARIANT_BOOL selected = VARIANT_TRUE;
  h.get_ShapeIsSelected(line, &selected);
  EXPECT_EQ(selected, VARIANT_FALSE);

  // -1 empties the selection and succeeds.
  h.ShapeSelect(-1, VARIANT_FALSE, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  h.get_ShapeSelectCount(&count);
  h.get_ShapeSelectNumber(&active);
  h.get_ShapeSelectType(&type);
  SHORT point = 0;
  // With nothing selected the point reads -1 and not 0, because 0 is the index of a first point.
  // The number and type can use 0, which no shape has.
  h.get_ShapeSelectPoint(&point);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(active, 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(point, -1);
  // An empty selection still gives an array of integers, only without elements, so a host can loop
  // over it without a special case.
  platform::com::Variant none;
  h.get_ShapeSelectNumbers(&none);
  EXPECT_EQ(none.vt, VT_ARRAY | VT_I4);
  EXPECT_TRUE(testing::IntegersOf(none).empty());

  // A rectangle given corner last first still selects what lies in it.
  EXPECT_EQ(h.ShapeSelectRect(120, 130, 90, 90), S_OK);
  // The line runs on to x = 150, past the rectangle's edge at 120, so lying partly inside is
  // enough to be selected. The other two shapes are entirely outside.
  h.get_ShapeSelectCount(&count);
  EXPECT_EQ(count, 1);
  h.get_ShapeIsSelected(line, &selected);
  EXPECT_EQ(selected, VARIANT_TRUE);
}

TEST(ShapeMembers, SelectedShapesMoveAndDeleteTogether) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG a = DrawRectangle(c.View(), 10, 10, 20, 20, 1);
  const LONG b = DrawRectangle(c.View(), 30, 30, 40, 40, 1);
  const LONG kept = DrawRectangle(c.View(), 50, 50, 60, 60, 1);
  VARIANT_BOOL ok;
  // The first call passes false and the second true, which leaves a and b selected together and
  // kept outside the selection.
  h.ShapeSelect(a, VARIANT_FALSE, &ok);
  h.ShapeSelect(b, VARIANT_TRUE, &ok);
  EXPECT_EQ(h.ShapeSelectMoveDelta(5, -2.5), S_OK);
  double left = 0, top = 0, keptLeft = 0;
  h.get_ShapeBoundsLeft(b, &left);
  // The top is the side with the larger y: a reaches from 10 to 20, and 20 - 2.5 gives the
  // expected 17.5.
  h.get_ShapeBoundsTop(a, &top);
  h.get_ShapeBoundsLeft(kept, &keptLeft);
  EXPECT_DOUBLE_EQ(left, 35);
  EXPECT_DOUBLE_EQ(top, 17.5);
  EXPECT_DOUBLE_EQ(keptLeft, 50);

  c.sink.lines.clear();
  // One call removes the whole selection, and the shape that was not selected must remain.
  EXPECT_EQ(h.ShapeSelectDelete(), S_OK);
  EXPECT_EQ(c.View().drawing.FindShape(a), nullptr);
  EXPECT_EQ(c.View().drawing.FindShape(b), nullptr);
  EXPECT_NE(c.View().drawing.FindShape(kept), nullptr);
}

TEST(ShapeMembers, NumbersChangeOnlyToFreeNumbersAndFollowTheNumberingMode) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG first = DrawPoint(c.View(), 1, 1, 1);
  const LONG second = DrawPoint(c.View(), 2, 2, 1);
  VARIANT_BOOL ok = VARIANT_FALSE;
  // A number already in use is refused; were it accepted, two shapes would answer to the same
  // number.
  h.ShapeSetNumber(first, second, &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  h.ShapeSetNumber(second, 40, &ok);
  EXPECT_EQ(ok, VARIANT_TRUE);
  SHORT type = 0;
  // The shape is looked up again under 40 to show that the number leads to it, not merely that the
  // change was reported.
  h.get_ShapeType(40, &type);
  EXPECT_EQ(type, plrPoint);

  SHORT mode = -1;
  // Mode 1 fills gaps. Renumbering the second point to 40 has freed 2, so the next shape gets 2.
  // The value 2 for the mode itself is ignored and leaves mode 1 in force.
  h.put_ShapeNumberingMode(1);
  h.put_ShapeNumberingMode(2); // not a mode: ignored
  h.get_ShapeNumberingMode(&mode);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(DrawPoint(c.View(), 3, 3, 1), 2); // the lowest free number

  // Back to the running counter: it continues after the highest number.
  h.put_ShapeNumberingMode(0);
  h.get_ShapeNumberingMode(&mode);
  EXPECT_EQ(mode, 0);
  // The numbers from 3 to 39 are free, but the counter does not look for gaps: 40 is the highest
  // in use, so the new point gets 41.
  EXPECT_EQ(DrawPoint(c.View(), 4, 4, 1), 41);
}

TEST(ShapeMembers, ShapesMoveAndCopyBetweenLayersButGroupMembersDoNot) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  // The drawing starts with layers 0 and 1, so this one becomes layer 2, the target of the moves
  // below.
  c.View().drawing.AddLayer("Layer 2");
  const LONG rect = DrawRectangle(c.View(), 10, 10, 20, 20, 1);
  const LONG member = DrawPoint(c.View(), 5, 5, 1);
  const LONG group = ShapeAdd(c.View(), kTypeGroup, 1);
  // The refusal checked below depends on this membership, so the test stops if it fails.
  ASSERT_TRUE(GroupAddShape(c.View(), group, member));
  VARIANT_BOOL ok;
  // The rectangle is selected before the copy is made, so that the check on the copy can show the
  // selection passing to it.
  h.ShapeSelect(rect, VARIANT_FALSE, &ok);

  LONG result = 0, onGroup = 0;
  SHORT layer = 0;
  h.ShapeOnGroup(member, &onGroup);
  EXPECT_EQ(onGroup, group);
  h.ShapeOnGroup(rect, &onGroup);
  EXPECT_EQ(onGroup, -1);
  h.ShapeOnLayer(member, &layer);
  EXPECT_EQ(layer, 1);
  // A member is tied to its group and cannot change layer alone. The next call fails for another
  // reason, as layer 7 does not exist. Both answer -1.
  h.ShapeToLayer(member, 2, VARIANT_FALSE, &result);
  EXPECT_EQ(result, -1);
  h.ShapeToLayer(rect, 7, VARIANT_FALSE, &result);
  EXPECT_EQ(result, -1);

  // True makes a copy under a new number and leaves the source on its layer; false, used further
  // down, moves the shape itself, which keeps its number.
  h.ShapeToLayer(rect, 2, VARIANT_TRUE, &result);
  EXPECT_NE(result, rect);
  EXPECT_GT(result, 0);
  const LONG copy = result;
  h.ShapeOnLayer(copy, &layer);
  EXPECT_EQ(layer, 2);
  VARIANT_BOOL selected = VARIANT_FALSE;
  h.get_ShapeIsSelected(copy, &selected);
  EXPECT_EQ(selected, VARIANT_TRUE); // the copy took the source's place

  h.ShapeToLayer(rect, 2, VARIANT_FALSE, &result);
  EXPECT_EQ(result, rect);
  h.ShapeOnLayer(rect, &layer);
  EXPECT_EQ(layer, 2);
  LONG position = -5;
  // The position counts within the shape's layer: the copy is at 0 on layer 2 and the rectangle,
  // which arrived later, at 1.
  h.get_ShapeZOrder(rect, &position);
  EXPECT_EQ(position, 1); // appended after the copy
}

TEST(ShapeMembers, DrawingOrderMovesToFrontBackPositionsAndByLevels) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  LONG n[4];
  for (int i = 0; i < 4; ++i)
    n[i] = DrawPoint(c.View(), i, i, 1);
  // The result lists the position of each shape, not the shape at each position: {3, 0, 1, 2}
  // means that n[0] is now at 3 and the others have each moved down by one.
  const auto order = [&] {
    std::vector<LONG> positions;
    for (LONG number : n) {
      LONG p = -5;
      h.get_ShapeZOrder(number, &p);
      positions.push_back(p);
    }
    return positions;
  };
  EXPECT_EQ(order(), (std::vector<LONG>{0, 1, 2, 3}));
  // The highest position is the front and 0 the back. Moving to the back again restores the
  // starting order, which the next steps build on.
  h.ShapeToFront(n[0]);
  EXPECT_EQ(order(), (std::vector<LONG>{3, 0, 1, 2}));
  h.ShapeToBack(n[0]);
  EXPECT_EQ(order(), (std::vector<LONG>{0, 1, 2, 3}));
  // n[3] goes to position 1, so n[1] and n[2] each move up by one to make room, and n[0] stays at
  // the back.
  h.put_ShapeZOrder(n[3], 1);
  EXPECT_EQ(order(), (std::vector<LONG>{0, 2, 3, 1}));
  // From back to front the order was n[0], n[3], n[1], n[2]. Raising n[0] by two levels carries it
  // past n[3] and n[1] and gives n[3], n[1], n[0], n[2].
  h.ShapeZOrderJump(n[0], 2);
  EXPECT_EQ(order(), (std::vector<LONG>{2, 1, 3, 0}));
}

TEST(ShapeMembers, ActionFlagsSearchMethodNotesAndLineHeadsAreStoredAsDocumented) {
  MembersFixture c;
  ::IPlotra &h = c.plotra;
  const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
  VARIANT_BOOL ok;
  h.ShapeSelect(rect, VARIANT_FALSE, &ok);

  SHORT flags = 0;
  // A new shape has all four flags set, which is 15. The refused value must leave that as it was,
  // not be cut down to its low bits, which would give 0.
  h.put_ShapeAction(rect, 16); // outside 0..15: not stored
  h.get_ShapeAction(rect, &flags);
  EXPECT_EQ(flags, 15);
  const int before = c.window.Redraws();
  // 2 lacks the lowest bit, the one for showing. The shape was selected at the start of the test,
  // so the count of 0 below is the effect of this call.
  h.put_ShapeAction(rect, 2); // without show it leaves the selection
  h.get_ShapeAction(rect, &flags);
  EXPECT_EQ(flags, 2);
  LONG count = -1;
  h.get_ShapeSelectCount(&count);
  EXPECT_EQ(count, 0);
  EXPECT_GT(c.window.Redraws(), before);

  VARIANT_BOOL flow = VARIANT_FALSE;
  // Any value other than 0 counts as true. It is stored as 1 and read back as VARIANT_TRUE, so the
  // 5 itself is not kept.
  h.put_ShapeActionFlow(rect, VARIANT_BOOL(5));
  EXPECT_EQ(c.View().drawing.FindShape(rect)->FlowAction(), 1);
  h.get_ShapeActionFlow(rect, &flow);
  EXPECT_EQ(flow, VARIANT_TRUE);
  h.put_ShapeActionFlow(rect, VARIANT_FALSE);
  h.get_ShapeActionFlow(rect, &flow);
  EXPECT_EQ(flow, VARIANT_FALSE);

  SHORT method = -5;
  // Both values are written in turn, so a setter that did nothing would fail one of the two checks
  // whatever the initial value is.
  h.put_ShapeSearchMethod(rect, 1);
  h.get_ShapeSearchMethod(rect, &method);
  EXPECT_EQ(method, 1);
  h.put_ShapeSearchMethod(rect, 0);
  h.get_ShapeSearchMethod(rect, &method);
  EXPECT_EQ(method, 0);

  Bstr notes;
  h.get_ShapeNotes(rect, notes.Receive());
  EXPECT_TRUE(notes.IsNull()); // no notes yet
  // The ø is outside ASCII, so the notes must survive conversion in both directions.
  h.put_ShapeNotes(rect, Bstr(u"Pier B, ø 0.6 m").Get());
  h.get_ShapeNotes(rect, notes.Receive());
  EXPECT_EQ(notes.View(), u"Pier B, ø 0.6 m");
  h.put_ShapeNotes(rect, nullptr);
  // Notes are kept as the shape's name in the document. A null string clears them, and the
  // document then holds an empty name.
  EXPECT_EQ(c.View().drawing.FindShape(rect)->Name(), "");

  SHORT head = 0;
  h.get_ShapeLineHeadStartType(rect, &head);
  EXPECT_EQ(head, -1); // inherits
  // The two ends get different values, so a setter or getter working on the wrong end would be
  // noticed.
  EXPECT_EQ(h.put_ShapeLineHeadStartType(rect, 3), S_OK);
  EXPECT_EQ(h.put_ShapeLineHeadEndType(rect, 2), S_OK);
  h.get_ShapeLineHeadStartType(rect, &head);
  EXPECT_EQ(head, 3);
  h.get_ShapeLineHeadEndType(rect, &head);
  EXPECT_EQ(head, 2);
}

TEST(ShapeMembers, MembersThatChangeAShapeRepaintItAndReadersDoNot) {
  // Each row receives both a rectangle and a text shape and uses the one its member applies to.
  // The two reset members must repaint even here, where the shapes are new and have no style or
  // text format of their own to drop.
  const struct {
    const char *member;
    std::function<void(::IPlotra &, LONG rect, LONG text)> call;
    bool repaints;
  } cases[] = {
      {"ShapeTranslate", [](::IPlotra &h, LONG r, LONG) { h.ShapeTranslate(r, 3, 4); }, true},
      {"ShapeRotate", [](::IPlotra &h, LONG r, LONG) { h.ShapeRotate(r, 30, 0, 0); }, true},
      {"ShapePointSet", [](::IPlotra &h, LONG r, LONG) { h.ShapePointSet(r, 1, 70, 70); }, true},
      {"ShapeToFront", [](::IPlotra &h, LONG r, LONG) { h.ShapeToFront(r); }, true},
      {"ShapeToBack", [](::IPlotra &h, LONG r, LONG) { h.ShapeToBack(r); }, true},
      {"ShapeBrushStyle", [](::IPlotra &h, LONG r, LONG) { h.put_ShapeBrushStyle(r, 1); }, true},
      {"ShapePenWidth", [](::IPlotra &h, LONG r, LONG) { h.put_ShapePenWidth(r, 5); }, true},
      {"ShapeColorReset", [](::IPlotra &h, LONG r, LONG) { h.ShapeColorReset(r); }, true},
      {"ShapeLineHeadEndType", [](::IPlotra &h, LONG r, LONG) { h.put_ShapeLineHeadEndType(r, 1); },
       true},
      {"ShapeActionFlow",
       [](::IPlotra &h, LONG r, LONG) { h.put_ShapeActionFlow(r, VARIANT_TRUE); }, true},
      {"ShapeText",
       [](::IPlotra &h, LONG, LONG t) { h.put_ShapeText(t, Bstr(u"Quay wall").Get()); }, true},
      {"ShapeFontJustify", [](::IPlotra &h, LONG, LONG t) { h.put_ShapeFontJustify(t, 1); }, true},
      {"ShapeFontBehaviorReset", [](::IPlotra &h, LONG, LONG t) { h.ShapeFontBehaviorReset(t); },
       true},
      {"ShapeSelect",
       [](::IPlotra &h, LONG r, LONG) {
         VARIANT_BOOL ok;
         h.ShapeSelect(r, VARIANT_FALSE, &ok);
       },
       true},
      {"ShapeDelete", [](::IPlotra &h, LONG r, LONG) { h.ShapeDelete(r); }, true},
      {"readers",
       [](::IPlotra &h, LONG r, LONG t) {
         // The readers share one row, since a repaint by any of them would fail it.
         // ShapeTextOrientation is not among them, because reading it does repaint the view.
         SHORT s;
         double d;
         OLE_COLOR color;
         Bstr text;
         h.get_ShapePenFg(r, &color);
         h.get_ShapeArea(r, &d);
         h.get_ShapeBoundsLeft(r, &d);
         h.ShapePointGetX(r, 0, &d);
         h.get_ShapeFontOrientation(t, &s);
         h.get_ShapeText(t, text.Receive());
         LONG position;
         h.get_ShapeZOrder(r, &position);
       },
       false},
  };
  for (const auto &k : cases) {
    MembersFixture c;
    const LONG rect = DrawRectangle(c.View(), 10, 10, 50, 40, 1);
    const LONG text = TextAdd(c.View(), 1, "Depth", 20, 20, 0);
    // The counter is read after this request, so redraws from the set-up are already in it and
    // only the call under test can raise it.
    c.View().RequestRedraw();
    const int before = c.window.Redraws();
    k.call(c.plotra, rect, text);
    // Only whether the counter rose is compared, not by how much, so a member may repaint more
    // than once.
    EXPECT_EQ(c.window.Redraws() > before, k.repaints) << k.member;
  }
}

} // namespace
} // namespace plotra
