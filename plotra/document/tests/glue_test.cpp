/*
 * Checks how shapes are glued: a male sticky point, such as a line's end, is tied to a female one,
 * such as the middle of a box side, and follows it when that shape changes. Drawing supplies a
 * buffer and a view and records the events the view's callbacks deliver; Connector adds a line
 * between two boxes. A change must run between ShapeBeforeChange and ShapeGeometryChanged, and the
 * latter does the dragging. Events from Glue and from ungluing wait in the view until their queue
 * is fired. The later tests cover snapping, stored links, markers and duplication.
 */
#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/glue.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_rect.h"

#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <tuple>

namespace plotra {
namespace {

using testing::Canvas;
using testing::SetUpView;

// A drawing on a 400 x 300 pixel view, one world unit per pixel.
struct Drawing {
  // Declared before view, which points at it, so that it is destroyed after view.
  CadBuf buf;
  ShapeView view;
  // An event holds the male shape's number and point index, then the female shape's number and
  // point index.
  std::vector<std::tuple<std::int32_t, int, std::int32_t, int>> glued, unglued;

  Drawing() {
    view.buffer = &buf;
    SetUpView(view, 400, 300);
    view.onFlowGlue = [this](std::int32_t ms, std::int16_t mp, std::int32_t fs, std::int16_t fp) {
      glued.emplace_back(ms, mp, fs, fp);
    };
    view.onFlowUnglue = [this](std::int32_t ms, std::int16_t mp, std::int32_t fs, std::int16_t fp) {
      unglued.emplace_back(ms, mp, fs, fp);
    };
  }
  // Both corners must be set before CreateStickyPoints, because the points lie at fractions of the
  // box: (100, 100) to (140, 140) puts the right middle at (140, 120). The new shape is handed to
  // buf and not deleted here.
  CRectShape *Add(int type, CadPoint p0, CadPoint p1) {
    auto *r = new CRectShape(p0);
    r->SetType(type, false);
    r->p1 = p1;
    buf.AddShape(r);
    r->CreateStickyPoints(&view);
    buf.IndexShape(r, view);
    return r;
  }
  // A change of one shape as every editing operation brackets it.
  void Move(CObjShape &s, CadPoint by) {
    view.ShapeBeforeChange(s);
    s.MoveBy(by);
    view.ShapeGeometryChanged(s, true, true, kGlueMoveAll);
  }
};

StickyPoint &Female(CObjShape &s, std::size_t i) {
  // The shape keeps the point; the reference is for use while the shape lives. CreateStickyPoints
  // must have run, and the index is not checked.
  return *s.StickyPoints()->Female()[i].get();
}
StickyPoint &Male(CObjShape &s, std::size_t i) {
  return *s.StickyPoints()->Male()[i].get();
}

// Box points in template order: x 0, 50, 100 % each with y 0, 50, 100 %.
constexpr std::size_t kLeftMiddle = 1;
// The index is 3 times the x step plus the y step: right is step 2 and middle is step 1, which
// gives 7.
constexpr std::size_t kRightMiddle = 7;

struct Connector : Drawing {
  CRectShape *a = Add(kTypeRectangle, {100, 100}, {140, 140});
  CRectShape *b = Add(kTypeRectangle, {250, 100}, {290, 140});
  CRectShape *line = Add(kTypeLine, {0, 0}, {10, 10});
  Connector() {
    // Glue takes the female point first and pulls the male one onto it, so the line's ends leave
    // (0, 0) and (10, 10) for (140, 120) and (250, 120). Without FireGlueQueue the recorded events
    // would still be missing.
    Glue(Female(*a, kRightMiddle), Male(*line, 0), view);
    Glue(Female(*b, kLeftMiddle), Male(*line, 1), view);
    view.FireGlueQueue();
  }
};

TEST(Glue, AConnectorFollowsItsBoxesButDoesNotDragThem) {
  Connector d;
  EXPECT_EQ(d.line->p0, (CadPoint{140, 120}));
  EXPECT_EQ(d.line->p1, (CadPoint{250, 120}));
  EXPECT_EQ(Female(*d.line, 0).position, (CadPoint{195, 120})); // the midpoint followed too
  const std::vector<std::tuple<std::int32_t, int, std::int32_t, int>> events{
      {d.line->Number(), 0, d.a->Number(), 7}, {d.line->Number(), 1, d.b->Number(), 1}};
  EXPECT_EQ(d.glued, events);

  d.Move(*d.a, {0, 30});
  EXPECT_EQ(d.line->p0, (CadPoint{140, 150}));
  EXPECT_EQ(d.line->p1, (CadPoint{250, 120}));
  EXPECT_EQ(Male(*d.line, 0).position, (CadPoint{140, 150}));
  EXPECT_EQ(Female(*d.line, 0).position, (CadPoint{195, 135}));

  // Dragging runs from female to male only, so moving the line leaves both boxes where they are.
  // The link outlives the gap of 5 units this opens on each axis.
  d.Move(*d.line, {5, 5});
  EXPECT_EQ(d.a->p0, (CadPoint{100, 130}));
  EXPECT_EQ(d.b->p0, (CadPoint{250, 100}));
  EXPECT_TRUE(Male(*d.line, 0).IsGlued()); // only the tools break glue by dragging
}

TEST(Glue, TheModeDecidesWhoFollows) {
  struct Case {
    int mode;
    bool lineSelected;
    bool follows;
  };
  const Case cases[] = {{kGlueMoveNone, false, false},
                        {kGlueMoveAll, false, true},
                        {kGlueMoveAll, true, true},
                        {kGlueMoveUnselected, false, true},
                        {kGlueMoveUnselected, true, false}}; // it moves with the selection
  for (const Case &c : cases) {
    Connector d;
    if (c.lineSelected) d.buf.Select(d.line);
    // The bracket is written out because Move fixes the mode to kGlueMoveAll. MoveBy drags nothing
    // by itself, as the case with kGlueMoveNone shows.
    d.view.ShapeBeforeChange(*d.a);
    d.a->MoveBy({0, 30});
    d.view.ShapeGeometryChanged(*d.a, true, true, c.mode);
    const CadPoint expected = c.follows ? CadPoint{140, 150} : CadPoint{140, 120};
    EXPECT_EQ(d.line->p0, expected) << "mode " << c.mode << " selected " << c.lineSelected;
  }
}

TEST(Glue, AMoveBelowOnePixelDragsNothing) {
  Connector d;
  // Such a move shifts the box but leaves its sticky point's stored position alone. The next move
  // is measured from there, so small steps add up, 0.4 + 0.7 = 1.1, and the line then catches up
  // with the whole distance, not just the last step.
  d.Move(*d.a, {0.4, -0.4});
  EXPECT_EQ(Female(*d.a, kRightMiddle).position, (CadPoint{140, 120}));
  EXPECT_EQ(d.line->p0, (CadPoint{140, 120}));
  d.Move(*d.a, {0.7, 0}); // now 1.1 px away from where the point stood
  EXPECT_NEAR(d.line->p0.x, 141.1, 1e-9);
  EXPECT_NEAR(d.line->p0.y, 119.6, 1e-9);
}

TEST(Glue, AGroupedPartnerMovesWithItsWholeGroup) {
  Drawing d;
  CRectShape *a = d.Add(kTypeRectangle, {100, 100}, {140, 140});
  auto *group = new CGroupShape;
  d.buf.AddShape(group);
  auto *member = new CRectShape(CadPoint{140, 120});
  member->SetType(kTypeLine, false);
  member->p1 = {180, 160};
  member->CreateStickyPoints(&d.view);
  d.buf.MoveShapeIntoGroup(group, member);
  auto *other = new CRectShape(CadPoint{200, 200});
  other->SetType(kTypeRectangle, false);
  other->p1 = {210, 210};
  d.buf.MoveShapeIntoGroup(group, other);
  d.buf.IndexShape(group, d.view);
  StickyPoint &end = Male(*member, 0);
  // The link is made by hand, without Glue, so it has to be entered on both points. The member's
  // end already lies at (140, 120), so nothing needs to move first.
  end.AddGlued(&Female(*a, kRightMiddle));
  Female(*a, kRightMiddle).AddGlued(&end);

  d.Move(*a, {0, -20});
  EXPECT_EQ(member->p0, (CadPoint{140, 100}));
  EXPECT_EQ(member->p1, (CadPoint{180, 140})); // moved whole, not stretched
  EXPECT_EQ(other->p0, (CadPoint{200, 180}));
  EXPECT_TRUE(end.IsGlued());
}

TEST(Glue, GlueWithinApertureSnapsNearPointsAndReportsThem) {
  struct Case {
    CadPoint end;
    bool force;
    bool glued;
    CadPoint lineEnd; // after gluing
  };
  const Case cases[] = {
      {{140.5, 120}, false, true, {140.5, 120}}, // within a pixel: the female point moves
      {{142, 121}, false, false, {142, 121}},    // two pixels away: left alone
      {{142, 121}, true, true, {140, 120}},      // forced: the male end moves
      {{160, 120}, true, false, {160, 120}},     // beyond the aperture of 7 pixels
  };
  for (const Case &c : cases) {
    Drawing d;
    CRectShape *a = d.Add(kTypeRectangle, {100, 100}, {140, 140});
    CRectShape *line = d.Add(kTypeLine, c.end, {50, 50});
    // The line's other end at (50, 50) is far from the box, so only end 0 can glue. When the
    // female point gives way, only the point moves: the box corner checked below stays at (140,
    // 140).
    GlueWithinAperture(*line, d.view, c.force);
    SCOPED_TRACE(::testing::Message() << c.end.x << "," << c.end.y << " force " << c.force);
    EXPECT_EQ(Male(*line, 0).IsGlued(), c.glued);
    EXPECT_EQ(line->p0, c.lineEnd);
    EXPECT_EQ(a->p1, (CadPoint{140, 140}));
    if (c.glued) {
      ASSERT_EQ(d.glued.size(), 1u);
      EXPECT_EQ(d.glued[0], std::make_tuple(line->Number(), 0, a->Number(), 7));
      EXPECT_EQ(Female(*a, kRightMiddle).Glued().front(), &Male(*line, 0));
    } else {
      EXPECT_TRUE(d.glued.empty());
    }
    // The events have already been delivered when the call returns, so no FireGlueQueue is needed
    // here, unlike after a plain Glue.
    EXPECT_TRUE(d.view.glueQueue.empty());
  }
}

TEST(Glue, FemalePointsGlueCoincidingFreeMalePoints) {
  Drawing d;
  CRectShape *line1 = d.Add(kTypeLine, {140, 120}, {10, 10});
  CRectShape *line2 = d.Add(kTypeLine, {141, 121}, {10, 200});
  CRectShape *a = d.Add(kTypeRectangle, {100, 100}, {140, 140});
  GlueWithinAperture(*a, d.view, false);
  EXPECT_TRUE(Male(*line1, 0).IsGlued());
  EXPECT_FALSE(Male(*line2, 0).IsGlued()); // near but not on a point
  // Forcing now pulls line2's end from (141, 121) onto the box. The first line is already glued
  // and is not reported again, so two events remain in total.
  GlueWithinAperture(*a, d.view, true);
  EXPECT_TRUE(Male(*line2, 0).IsGlued());
  EXPECT_EQ(line2->p0, (CadPoint{140, 120}));
  EXPECT_EQ(d.glued.size(), 2u);

  // A shape that cannot show takes no part.
  Drawing hidden;
  CRectShape *l = hidden.Add(kTypeLine, {140, 120}, {10, 10});
  CRectShape *b = hidden.Add(kTypeRectangle, {100, 100}, {140, 140});
  l->SetAction(0);
  GlueWithinAperture(*b, hidden.view, true);
  EXPECT_FALSE(Male(*l, 0).IsGlued());
  b->SetFlowAction(0);
  // The line gets its action back so that only the box's flow action of 0 can prevent the glue.
  l->SetAction(15);
  GlueWithinAperture(*b, hidden.view, true);
  EXPECT_FALSE(Male(*l, 0).IsGlued());
}

TEST(Glue, SnapPairsAndGluedStateFollowTheSelection) {
  Drawing d;
  CRectShape *a = d.Add(kTypeRectangle, {100, 100}, {140, 140});
  CRectShape *line = d.Add(kTypeLine, {141, 119}, {300, 250});
  std::vector<StickyPair> pairs;
  CollectSnapPairs(*line, d.view, pairs);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first, &Male(*line, 0));
  EXPECT_EQ(pairs[0].second, &Female(*a, kRightMiddle));

  EXPECT_FALSE(IsGluedRecursive(*line, d.view));
  // A snap pair holds the male point first, while Glue expects the female point first, hence the
  // swapped order.
  Glue(*pairs[0].second, *pairs[0].first, d.view);
  EXPECT_TRUE(IsGluedRecursive(*line, d.view));
  EXPECT_FALSE(IsGluedRecursive(*a, d.view)); // only male points count
  d.buf.Select(line);
  d.buf.Select(a);
  // With both shapes selected the link no longer counts, although it still exists.
  EXPECT_FALSE(IsGluedRecursive(*line, d.view));
}

TEST(Glue, UngluingReleasesAndReportsByTheFilters) {
  Connector d;
  d.buf.Select(d.line);
  d.buf.Select(d.a);
  // The first argument picks the points: 1 takes the male ones, 2 the female ones, and 0 does not
  // leave the male ones out. The second spares links whose partner is selected, the third links
  // whose two points coincide. So end 0 survives here because box a is selected, while end 1 is
  // released from the unselected b.
  d.line->UnglueStickyPoints(0, true, false, true, &d.view);
  EXPECT_TRUE(Male(*d.line, 0).IsGlued()); // partner selected together with it
  EXPECT_FALSE(Male(*d.line, 1).IsGlued());
  d.line->UnglueStickyPoints(1, false, false, true, &d.view);
  EXPECT_FALSE(Male(*d.line, 0).IsGlued());
  EXPECT_FALSE(Female(*d.a, kRightMiddle).IsGlued());
  d.view.FireUnglueQueue();
  const std::vector<std::tuple<std::int32_t, int, std::int32_t, int>> events{
      {d.line->Number(), 1, d.b->Number(), 1}, {d.line->Number(), 0, d.a->Number(), 7}};
  EXPECT_EQ(d.unglued, events);

  Connector k;
  // Shifting the stored position directly opens a gap without any change being announced, so
  // nothing drags the end back.
  Male(*k.line, 0).position.x += 1; // no longer on its partner
  k.line->UnglueStickyPoints(2, false, false, true, &k.view);
  EXPECT_TRUE(Male(*k.line, 0).IsGlued()); // only female points asked
  k.line->UnglueStickyPoints(1, true, true, true, &k.view);
  EXPECT_FALSE(Male(*k.line, 0).IsGlued());
  EXPECT_TRUE(Male(*k.line, 1).IsGlued()); // coincident, kept
}

TEST(Glue, LinksRoundTripByNumbersAndByFileNumbers) {
  Connector d;
  std::vector<GlueLink> links;
  CollectDrawingGlueLinks(d.buf, links);
  // A link names the female side first, the reverse of the recorded events.
  const std::vector<GlueLink> expected{{d.a->Number(), 7, d.line->Number(), 0},
                                       {d.b->Number(), 1, d.line->Number(), 1}};
  ASSERT_EQ(links, expected);
  d.line->UnglueStickyPoints(0, false, false, false, &d.view);
  EXPECT_FALSE(IsGlued(*d.a));
  ASSERT_TRUE(RestoreGlueLink(d.buf, links[0], false, false, d.view));
  EXPECT_EQ(Male(*d.line, 0).Glued().front(), &Female(*d.a, kRightMiddle));
  // Numbers of a file are looked up through the number pairs.
  d.buf.numberPairs = {{70, d.b->Number()}, {71, d.line->Number()}};
  EXPECT_TRUE(RestoreGlueLink(d.buf, {70, 1, 71, 1}, true, false, d.view));
  EXPECT_TRUE(Male(*d.line, 1).IsGlued());
  // One link has a number without a pair, one a missing female point, one a missing male point.
  // The collection afterwards shows that none of them left a link behind.
  const GlueLink broken[] = {{72, 1, 71, 1}, {70, 99, 71, 1}, {70, 1, 71, 99}};
  for (const GlueLink &l : broken)
    EXPECT_FALSE(RestoreGlueLink(d.buf, l, true, false, d.view));
  std::vector<GlueLink> again;
  CollectDrawingGlueLinks(d.buf, again);
  EXPECT_EQ(again, expected);
}

TEST(Glue, ShapesThatDragEachOtherInACircleSettle) {
  Drawing d;
  CRectShape *l1 = d.Add(kTypeLine, {0, 0}, {100, 0});
  CRectShape *l2 = d.Add(kTypeLine, {50, 0}, {50, 100});
  // l2's first end on l1's midpoint, l1's first end on l2's midpoint.
  Glue(Female(*l1, 0), Male(*l2, 0), d.view);
  Glue(Female(*l2, 0), Male(*l1, 0), d.view);
  // An end dragged by d moves its line's midpoint by d / 2, which drags the other line's end, and
  // so on round the circle. The drags shrink until one falls below a pixel and is not passed on;
  // that is why the ends may stay up to 1.0 off the midpoints.
  d.view.ShapeBeforeChange(*l1);
  l1->SetPoint(1, 300, 0, &d.view);
  d.view.ShapeGeometryChanged(*l1, true, true, kGlueMoveAll);
  // Each round halves the remaining drag; it ends within a pixel.
  EXPECT_NEAR(l2->p0.x, (l1->p0.x + l1->p1.x) / 2, 1.0);
  EXPECT_NEAR(l1->p0.x, (l2->p0.x + l2->p1.x) / 2, 1.0);
}

TEST(Glue, MarkersArePlusSignsAndCircles) {
  ShapeView view;
  SetUpView(view, 40, 40);
  CRectShape line(CadPoint{10, 20});
  line.SetType(kTypeLine, false);
  line.p1 = {30, 20};
  line.CreateStickyPoints(&view);
  Canvas male(40, 40), female(40, 40);
  DrawStickyPoints(line, *male.dc, view, 1);
  DrawStickyPoints(line, *female.dc, view, 2);
  // Each plus reaches two pixels from its centre, which both arms share, hence the minus 1.
  EXPECT_EQ(male.InkCount(), 2 * 9); // two plus signs of 5 + 5 - 1 pixels
  const DevicePoint end = view.transform.WorldToDevice({10, 20});
  EXPECT_NE(male.image.pixel(end.x, end.y - 2), qRgb(255, 255, 255));
  EXPECT_EQ(male.image.pixel(end.x + 1, end.y + 1), qRgb(255, 255, 255));
  const DevicePoint mid = view.transform.WorldToDevice({20, 20});
  EXPECT_EQ(female.image.pixel(mid.x, mid.y), qRgb(255, 255, 255)); // hollow circle
  EXPECT_NE(female.image.pixel(mid.x, mid.y - 2), qRgb(255, 255, 255));
  EXPECT_EQ(female.image.pixel(end.x, end.y), qRgb(255, 255, 255)); // male points not drawn
}

TEST(Glue, LayersDrawMarkersOfDrawnShapesInTheMarkerStyles) {
  Drawing d;
  d.Add(kTypeLine, {100, 150}, {200, 150});
  DocumentSettings &s = d.view.Settings();
  s.femaleStickyMarkerStyle.SetPenColor(2); // red in the default palette
  Canvas canvas(400, 300);
  d.buf.CurrentLayer()->Draw(*canvas.dc, canvas.All(), d.view, false);
  canvas.dc.reset();
  const DevicePoint mid = d.view.transform.WorldToDevice({150, 150});
  const DevicePoint end = d.view.transform.WorldToDevice({100, 150});
  // The circle's top pixel is the female marker's colour; the male plus
  // sign stands out of the line at its end.
  const platform::gdi::ColorRef red = d.view.palette.GetColor(2);
  // The colour keeps red in its lowest byte and blue in the third, the opposite of qRgb's layout,
  // so the bytes are taken out one by one.
  EXPECT_EQ(canvas.image.pixel(mid.x, mid.y - 2),
            qRgb(int(red & 0xFF), int((red >> 8) & 0xFF), int((red >> 16) & 0xFF)));
  EXPECT_NE(red, platform::gdi::ColorRef(0));
  EXPECT_NE(canvas.image.pixel(end.x, end.y - 2), qRgb(255, 255, 255));

  Canvas hidden(400, 300);
  s.flowShowFemaleStickyPoints = 0;
  s.flowShowMaleStickyPoints = 0;
  d.buf.CurrentLayer()->Draw(*hidden.dc, hidden.All(), d.view, false);
  hidden.dc.reset();
  EXPECT_EQ(hidden.image.pixel(mid.x, mid.y - 2), qRgb(255, 255, 255));
  EXPECT_EQ(hidden.image.pixel(end.x, end.y - 2), qRgb(255, 255, 255));
}

TEST(Glue, ExtentsHoldTheMarkers) {
  Drawing d;
  CRectShape *line = d.Add(kTypeLine, {100, 150}, {200, 150});
  CadRect e;
  line->GetExtent(e, d.view, true, false, false);
  EXPECT_EQ(e, (CadRect{98, 152, 202, 148})); // half of the 4-pixel markers around each point
  // Half of 9 is 4.5 and counts as 5 here, so the left edge moves from 100 to 95. Without markers,
  // in the last call, the extent is the bare line.
  d.view.Settings().flowMaleStickyMarkerSize = 9;
  line->GetExtent(e, d.view, true, false, false);
  EXPECT_EQ(e, (CadRect{95, 155, 205, 145}));
  line->GetExtent(e, d.view, false, false, false);
  EXPECT_EQ(e, (CadRect{100, 150, 200, 150}));
}

TEST(Glue, DuplicatingKeepsTheGlueBetweenCopiesOnly) {
  Connector d;
  d.buf.Select(d.a);
  d.buf.Select(d.line);
  d.buf.DuplicateSelection(d.view);
  ASSERT_EQ(d.buf.Selection().size(), 2u);
  // A copy is found by the number of the shape it was made from. Its glue has to point at the
  // other copy: box b was not selected, so the copied line's second end is free, and the originals
  // keep exactly one partner each.
  CObjShape *copyA = d.buf.FindShapeByFirstNumber(d.a->Number());
  CObjShape *copyLine = d.buf.FindShapeByFirstNumber(d.line->Number());
  ASSERT_NE(copyA, nullptr);
  ASSERT_NE(copyLine, nullptr);
  EXPECT_EQ(Male(*copyLine, 0).Glued(), std::vector<StickyPoint *>{&Female(*copyA, kRightMiddle)});
  EXPECT_FALSE(Male(*copyLine, 1).IsGlued()); // its box was not copied
  EXPECT_EQ(Female(*d.b, kLeftMiddle).Glued().size(), 1u);
  EXPECT_EQ(Female(*d.a, kRightMiddle).Glued().size(), 1u);
}

} // namespace
} // namespace plotra
