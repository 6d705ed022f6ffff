/*
 * Runs the join, fillet and snap members on lines drawn straight into the view and reads the
 * resulting end points back from the drawing. Join and fillet answer with a flag. Snap answers
 * with the number of the line it found, -1 if none is within the aperture and 0 if the shape to
 * move is not a line. The tools must also leave the layer list and the current layer as the host
 * had them, which the later tests compare before and after.
 */
#include "members_fixture.h"

#include "plotra/document/shape.h"
#include "plotra/view/view_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace plotra {
namespace {

using testing::MembersFixture;

class LineMembers : public ::testing::Test, public MembersFixture {
protected:
  // n is 0 for the first point of the line and 1 for the second. The shape must exist, as the
  // result of FindShape is used unchecked.
  CadPoint End(std::int32_t line, int n) {
    return View().drawing.FindShape(line)->GetPoint(n, &View());
  }
  // Answers 1 or 0 as a LONG, so that fillets and snaps fit the same function type in the table of
  // the last test.
  LONG Filleted(std::int32_t a, std::int32_t b) {
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(plotra.LineFillet(a, b, 1, &done), S_OK);
    return done == VARIANT_TRUE ? 1 : 0;
  }
  LONG Snapped(std::int32_t line, SHORT aperture) {
    LONG snapped = 0;
    EXPECT_EQ(plotra.LineSnap(line, aperture, &snapped), S_OK);
    return snapped;
  }
};

// Extended, the lines meet at (5, 0). The ends nearer to it are (4, 0) and (5, 1), both point 1,
// and they move there while the far ends stay.
TEST_F(LineMembers, JoiningMovesTheNearerEndOfEachLineOntoTheirMeetingPoint) {
  const std::int32_t across = DrawLine(View(), 0, 0, 4, 0, 1);
  const std::int32_t up = DrawLine(View(), 5, 5, 5, 1, 1);
  VARIANT_BOOL joined = VARIANT_FALSE;
  ASSERT_EQ(plotra.LineJoin(across, up, &joined), S_OK);
  EXPECT_EQ(joined, VARIANT_TRUE);
  EXPECT_DOUBLE_EQ(End(across, 1).x, 5);
  EXPECT_DOUBLE_EQ(End(across, 1).y, 0);
  EXPECT_DOUBLE_EQ(End(up, 1).x, 5);
  EXPECT_DOUBLE_EQ(End(up, 1).y, 0);
  EXPECT_DOUBLE_EQ(End(up, 0).y, 5);
}

TEST_F(LineMembers, LinesThatCannotBeJoinedOrFilletedAnswerFalse) {
  const std::int32_t a = DrawLine(View(), 0, 0, 4, 0, 1);
  const std::int32_t parallel = DrawLine(View(), 0, 2, 4, 2, 1);
  const std::int32_t box = DrawRectangle(View(), 0, 0, 1, 1, 1);
  struct Pair {
    std::int32_t one, two;
  };
  // In turn: parallel lines, a shape that is not a line, an unknown second number and an unknown
  // first one.
  for (const Pair p : {Pair{a, parallel}, Pair{a, box}, Pair{a, 999}, Pair{-1, a}}) {
    SCOPED_TRACE(p.two);
    VARIANT_BOOL done = VARIANT_TRUE;
    plotra.LineJoin(p.one, p.two, &done);
    EXPECT_EQ(done, VARIANT_FALSE);
    // LineJoin has just written false, so the flag is set again to see LineFillet write its own
    // answer.
    done = VARIANT_TRUE;
    plotra.LineFillet(p.one, p.two, 1, &done);
    EXPECT_EQ(done, VARIANT_FALSE);
  }
  EXPECT_DOUBLE_EQ(End(a, 1).x, 4);
  LONG snapped = 7;
  plotra.LineSnap(box, 5, &snapped);
  EXPECT_EQ(snapped, 0);
  plotra.LineSnap(999, 5, &snapped);
  EXPECT_EQ(snapped, 0);
}

TEST_F(LineMembers, AFilletRoundsTheCornerOfTwoCrossingLinesWithAnArc) {
  const std::int32_t a = DrawLine(View(), -10, 0, 10, 0, 1);
  const std::int32_t b = DrawLine(View(), 0, -10, 0, 10, 1);
  const std::int32_t target = LayerOpen(View(), "Fillets");
  // Makes the current layer differ from the target layer, so a fillet that switches to its target
  // shows.
  View().drawing.SetCurrentLayer(1);
  const std::optional<std::string> layers = GetLayerNames(View());
  sink.shapesAdded.clear();
  VARIANT_BOOL done = VARIANT_FALSE;
  ASSERT_EQ(plotra.LineFillet(a, b, target, &done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  // No helper layer is left and the host's current layer stays current.
  EXPECT_EQ(GetLayerNames(View()), layers);
  EXPECT_EQ(View().drawing.CurrentLayerIndex(), 1);
  EXPECT_EQ(GetLayerShapeCount(View(), target), 1);
  // More than one shape may have been reported as added, so the last one is examined.
  ASSERT_FALSE(sink.shapesAdded.empty());
  EXPECT_EQ(View().drawing.FindShape(sink.shapesAdded.back())->GetType(), 10);
}

TEST_F(LineMembers, SnappingMovesALineOntoTheNearestLineWithinTheAperture) {
  const std::int32_t target = DrawLine(View(), 0, 0, 0, 100, 1);
  // The first end is 2 units from the vertical line at x = 0, inside the aperture of 5, so it
  // lands on (0, 50).
  const std::int32_t moving = DrawLine(View(), 2, 50, 30, 50, 1);
  LONG snapped = 0;
  ASSERT_EQ(plotra.LineSnap(moving, 5, &snapped), S_OK);
  EXPECT_EQ(snapped, target);
  EXPECT_DOUBLE_EQ(End(moving, 0).x, 0);
  EXPECT_DOUBLE_EQ(End(moving, 0).y, 50);
  const std::int32_t far = DrawLine(View(), 500, 500, 600, 600, 1);
  plotra.LineSnap(far, 5, &snapped);
  EXPECT_EQ(snapped, -1);
}

TEST_F(LineMembers, LineToolsLeaveTheLayersAndTheCurrentLayerAsTheyWere) {
  // Lines on layer 1, a second layer holding nothing, layer 1 current, so
  // a tool that left its helper layer or made the last layer current shows.
  const std::int32_t wall = DrawLine(View(), 0, 50, 100, 50, 1);
  const std::int32_t across = DrawLine(View(), 50, 0, 50, 100, 1);
  // The lower end is 4 units above the wall and 10 beside the crossing line, so an aperture of 6
  // reaches only the wall.
  const std::int32_t near = DrawLine(View(), 40, 54, 40, 90, 1);
  const std::int32_t lonely = DrawLine(View(), 180, 140, 190, 145, 1);
  const std::int32_t parallel = DrawLine(View(), 0, 20, 40, 20, 1);
  LayerOpen(View(), "Spare");
  View().drawing.SetCurrentLayer(1);
  const std::optional<std::string> layers = GetLayerNames(View());
  struct Case {
    const char *what;
    std::function<LONG()> run;
    LONG expected;
  };
  // The rows share one drawing and run in this order, so the first fillet has already changed the
  // wall when the last row uses it.
  const Case cases[] = {
      {"a snap onto a line", [&] { return Snapped(near, 6); }, wall},
      {"a snap that finds no line", [&] { return Snapped(lonely, 3); }, -1},
      {"a fillet", [&] { return Filleted(wall, across); }, 1},
      {"a fillet of lines that do not cross", [&] { return Filleted(wall, parallel); }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run(), c.expected);
    EXPECT_EQ(GetLayerNames(View()), layers);
    EXPECT_EQ(View().drawing.CurrentLayerIndex(), 1);
  }
}

} // namespace
} // namespace plotra
