/*
 * Checks the connection points that shapes carry: how a table stores, searches and glues them,
 * which points a shape type gets by default, and where each lands. The first tests fill bare
 * tables by hand; the later ones build a shape, call CreateStickyPoints with a prepared view and
 * read the points back by number or by sex. Numbers run through the male points first and then the
 * female ones, and many expectations rest on that order. A glue link is held by both partners, so
 * the tests always set it with two AddGlued calls.
 */
#include "plotra/document/glue.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/sticky_point.h"

#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace plotra {
namespace {

using testing::SetUpView;

// Builds a shape from two defining points, so it serves lines as well as rectangles. The geometry
// has to be complete before CreateStickyPoints is called, because the points are placed from it.
std::unique_ptr<CRectShape> Box(int type, CadPoint p0, CadPoint p1) {
  auto r = std::make_unique<CRectShape>(p0);
  r->SetType(type, false);
  r->p1 = p1;
  return r;
}

// An empty list is allowed and gives a shape without vertices, which the layout test uses.
std::unique_ptr<CPolyShape> Poly(int type, std::initializer_list<CadPoint> points) {
  auto p = std::make_unique<CPolyShape>();
  p->SetType(type, false);
  for (const CadPoint &v : points)
    p->AppendPoint(v);
  return p;
}

// The radii travel as a point: x is the half-width and y the half-height, so {20, 10} around the
// origin reaches (20, 0) and (0, 10).
std::unique_ptr<CEllipseShape> Round(int type, CadPoint centre, CadPoint radii) {
  auto e = std::make_unique<CEllipseShape>(centre);
  e->SetType(type, false);
  e->radii = radii;
  return e;
}

// ---- the table ----

TEST(StickyPointTable, FindNearestHonoursTheFlagsAndKeepsTheFirstOfEqualPoints) {
  // A table works without an owning shape, which lets these tests set positions directly.
  StickyPointTable t(nullptr);
  StickyPoint *m0 = t.Append(kSexMale, {}, {0, 0});
  StickyPoint *m1 = t.Append(kSexMale, {}, {10, 0});
  StickyPoint *f0 = t.Append(kSexFemale, {}, {5, 0});
  StickyPointTable other(nullptr);
  StickyPoint *partner = other.Append(kSexFemale, {}, {0, 0});
  // Only m0 is glued, so the glued and free flags pick different male points in the cases below.
  m0->AddGlued(partner);
  partner->AddGlued(m0);

  struct Case {
    int flags;
    double x;
    StickyPoint *expected;
  };
  // A point must match one sex flag and one glue flag to be considered. At x = 1 male and free
  // skips m0, though it is only 1 away, and answers m1 at distance 9. At x = 5 m0 and m1 are both
  // 5 away, so the list order decides.
  const Case cases[] = {
      {kNearestMale | kNearestGlued | kNearestFree, 1, m0},
      {kNearestMale | kNearestFree, 1, m1}, // the glued male point is ignored
      {kNearestMale | kNearestGlued, 9, m0},
      {kNearestFemale | kNearestFree, 0, f0},
      {kNearestMale | kNearestFemale | kNearestFree, 5, f0},
      {kNearestMale | kNearestGlued | kNearestFree, 5, m0}, // tie: first in list order
      {kNearestMale, 1, nullptr},                           // neither glued nor free asked
      {kNearestFemale | kNearestGlued, 0, nullptr},
  };
  for (const Case &c : cases) {
    // All points and queries lie on y = 0, so the reported distance is simply the difference in x.
    // It is checked only when a point was found.
    double d = -1;
    EXPECT_EQ(t.FindNearest(c.flags, c.x, 0, &d), c.expected) << c.flags << " at " << c.x;
    if (c.expected != nullptr) {
      EXPECT_DOUBLE_EQ(d, std::fabs(c.expected->position.x - c.x));
    }
  }
}

TEST(StickyPointTable, GluingIsSymmetricIdempotentAndUndoneByEitherSide) {
  StickyPointTable a(nullptr), b(nullptr);
  StickyPoint *m = a.Append(kSexMale, {});
  StickyPoint *f = b.Append(kSexFemale, {});
  // The second round repeats both links; each list must still hold its partner just once.
  for (int i = 0; i < 2; ++i) {
    m->AddGlued(f);
    f->AddGlued(m);
  }
  m->AddGlued(nullptr);
  EXPECT_EQ(m->Glued(), std::vector<StickyPoint *>{f});
  EXPECT_EQ(f->Glued(), std::vector<StickyPoint *>{m});
  // One call on one side has to clear both lists, otherwise m would keep a pointer to a partner
  // that no longer knows it.
  f->UnglueAll();
  EXPECT_FALSE(m->IsGlued());
  EXPECT_FALSE(f->IsGlued());
}

TEST(StickyPointTable, SexChangesUnglueAndMoveThePointToTheEndOfTheOtherList) {
  StickyPointTable t(nullptr), other(nullptr);
  StickyPoint *a = t.Append(kSexMale, {});
  StickyPoint *b = t.Append(kSexMale, {});
  StickyPoint *c = t.Append(kSexFemale, {});
  StickyPoint *partner = other.Append(kSexFemale, {});
  a->AddGlued(partner);
  partner->AddGlued(a);
  // Neither refused call may change anything: 2 is not a sex, and partner belongs to the other
  // table.
  EXPECT_FALSE(t.SetSex(a, 2));
  EXPECT_FALSE(t.SetSex(partner, 1)); // not in this table
  ASSERT_TRUE(t.SetSex(a, kSexFemale));
  EXPECT_FALSE(partner->IsGlued());
  EXPECT_EQ(t.GetSex(a), kSexFemale);
  EXPECT_EQ(t.GetSex(nullptr), -1);
  EXPECT_EQ(t.GetSex(partner), -1);
  // Changing sex put a behind c in the female list, so the count gives b 0 as the only male, then
  // c 1 and a 2.
  t.Renumber();
  EXPECT_EQ(b->number, 0);
  EXPECT_EQ(c->number, 1);
  EXPECT_EQ(a->number, 2);
  EXPECT_EQ(t.Find(2), a);
  EXPECT_EQ(t.Find(3), nullptr);
}

TEST(StickyPointTable, DeletingAGluedShapeLeavesNoPartnerBehind) {
  ShapeView view;
  SetUpView(view);
  auto line = Box(kTypeLine, {10, 10}, {50, 10});
  auto box = Box(kTypeRectangle, {50, 0}, {70, 20});
  line->CreateStickyPoints(&view);
  box->CreateStickyPoints(&view);
  StickyPoint *end = line->StickyPoints()->Find(1);
  // The box spans (50, 0) to (70, 20), so 0 % and 50 % give (50, 10), exactly where the line ends.
  StickyPoint *edge = box->StickyPoints()->Female()[1].get(); // (0 %, 50 %)
  end->AddGlued(edge);
  edge->AddGlued(end);
  EXPECT_TRUE(IsGlued(*line));
  // Freeing the box frees its points too. They must leave their partners' lists first, or end
  // would be left with a dangling pointer.
  box.reset();
  EXPECT_FALSE(end->IsGlued());
  EXPECT_FALSE(IsGlued(*line));
}

TEST(StickyPointTable, ClonesCopyPointsWithoutPartners) {
  ShapeView view;
  SetUpView(view);
  auto line = Box(kTypeLine, {10, 10}, {50, 30});
  auto box = Box(kTypeRectangle, {0, 0}, {10, 10});
  line->CreateStickyPoints(&view);
  box->CreateStickyPoints(&view);
  StickyPoint *m = line->StickyPoints()->Find(0);
  StickyPoint *f = box->StickyPoints()->Female()[0].get();
  m->AddGlued(f);
  f->AddGlued(m);
  std::unique_ptr<CObjShape> copy = line->Clone(true, false);
  ASSERT_NE(copy->StickyPoints(), nullptr);
  // Two male ends and one female middle point, the default set of a line.
  ASSERT_EQ(copy->StickyPoints()->Count(), 3u);
  for (std::uint16_t n = 0; n < 3; ++n) {
    const StickyPoint *p = copy->StickyPoints()->Find(n);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsGlued());
    // The owner must be the copy; a pointer to the original would dangle once that shape is freed.
    EXPECT_EQ(p->owner, copy.get());
    EXPECT_EQ(p->place, line->StickyPoints()->Find(n)->place);
    EXPECT_EQ(p->position, line->StickyPoints()->Find(n)->position);
  }
  // The partner still lists only the original's point, so cloning adds no link from either side.
  EXPECT_EQ(f->Glued().size(), 1u);
}

// ---- default layouts ----

struct Layout {
  std::size_t male;
  std::size_t female;
};

TEST(StickyPointTemplates, EachTypeGetsItsDefaultPointsNumberedMaleFirst) {
  ShapeView view;
  SetUpView(view);
  struct Case {
    std::unique_ptr<CObjShape> shape;
    Layout layout;
  };
  // The cases are pushed one at a time because a unique_ptr cannot be copied out of a vector's
  // initializer list.
  std::vector<Case> cases;
  cases.push_back({std::make_unique<CPointShape>(CadPoint{5, 5}), {0, 1}});
  cases.push_back({Box(kTypeLine, {0, 0}, {10, 0}), {2, 1}});
  cases.push_back({Box(kTypeRectangle, {0, 0}, {10, 10}), {0, 9}});
  cases.push_back({Box(kTypeRoundRectangle, {0, 0}, {10, 10}), {0, 5}});
  cases.push_back({Box(kTypeTwoPointEllipse, {0, 0}, {10, 10}), {0, 5}});
  cases.push_back({std::make_unique<CTextShape>(std::int16_t(0), CadPoint{3, 4}, "x"), {1, 0}});
  // A circle has its centre and eight points 45 degrees apart, an ellipse only the centre and four
  // axis ends.
  cases.push_back({Round(kTypeCircle, {50, 50}, {10, 10}), {0, 9}});
  cases.push_back({Round(kTypeEllipse, {50, 50}, {20, 10}), {0, 5}});
  cases.push_back({std::make_unique<CArcShape>(CadPoint{0, 0}), {0, 0}});
  cases.push_back({std::make_unique<CGroupShape>(), {0, 0}});
  cases.push_back({Poly(kTypePolyline, {{0, 0}, {10, 0}, {10, 10}}), {3, 1}});
  cases.push_back({Poly(kTypeSpline, {{0, 0}, {10, 0}}), {2, 1}});
  cases.push_back({Poly(kTypePolygon, {{0, 0}, {10, 0}, {10, 10}}), {0, 4}});
  cases.push_back({Poly(kTypeClosedSpline, {{0, 0}, {10, 0}, {10, 10}}), {0, 4}});
  // The two end vertices are male. The middle vertex is the first of the two female points.
  cases.push_back({Poly(kTypeThreePointArc, {{0, 0}, {10, 10}, {20, 0}}), {2, 2}});
  cases.push_back({Poly(kTypePolyline, {{4, 4}}), {1, 0}}); // no length point
  cases.push_back({Poly(kTypeFreehand, {{0, 0}, {10, 0}, {10, 10}}), {0, 0}});
  cases.push_back({Poly(kTypePolyline, {}), {0, 0}});
  for (Case &c : cases) {
    c.shape->CreateStickyPoints(&view);
    const StickyPointTable *t = c.shape->StickyPoints();
    const std::size_t total = c.layout.male + c.layout.female;
    SCOPED_TRACE(c.shape->GetType());
    // A shape without default points has a null table rather than an empty one, so callers must
    // test the pointer.
    if (total == 0) {
      EXPECT_EQ(t, nullptr);
      continue;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Male().size(), c.layout.male);
    EXPECT_EQ(t->Female().size(), c.layout.female);
    // The counter is not reset between the sexes: with two male points the first female one has
    // number 2.
    std::uint16_t n = 0;
    for (int sex : {kSexMale, kSexFemale})
      for (const auto &p : t->Points(sex)) {
        EXPECT_EQ(p->number, n++);
        EXPECT_EQ(p->owner, c.shape.get());
      }
  }
}

TEST(StickyPointTemplates, PointsArePlacedOnTheirShapes) {
  ShapeView view;
  SetUpView(view);
  auto positions = [](const CObjShape &s, int sex) {
    std::vector<CadPoint> out;
    for (const auto &p : s.StickyPoints()->Points(sex))
      out.push_back(p->position);
    return out;
  };
  auto line = Box(kTypeLine, {10, 20}, {30, 40});
  line->CreateStickyPoints(&view);
  EXPECT_EQ(positions(*line, kSexMale), (std::vector<CadPoint>{{10, 20}, {30, 40}}));
  EXPECT_EQ(positions(*line, kSexFemale), (std::vector<CadPoint>{{20, 30}}));

  auto box = Box(kTypeRectangle, {0, 100}, {40, 60});
  box->CreateStickyPoints(&view);
  // Percentages run from p0 to p1, not from low to high: y starts at 100 and falls to 60. The x
  // value changes slowest, so the points come column by column.
  EXPECT_EQ(positions(*box, kSexFemale), (std::vector<CadPoint>{{0, 100},
                                                                {0, 80},
                                                                {0, 60},
                                                                {20, 100},
                                                                {20, 80},
                                                                {20, 60},
                                                                {40, 100},
                                                                {40, 80},
                                                                {40, 60}}));
  CPictShape picture(CadPoint{0, 0});
  picture.p1 = {40, 20};
  picture.CreateStickyPoints(&view);
  EXPECT_EQ(
      positions(picture, kSexFemale),
      (std::vector<CadPoint>{
          {0, 0}, {0, 10}, {0, 20}, {20, 0}, {20, 10}, {20, 20}, {40, 0}, {40, 10}, {40, 20}}));
  auto rounded = Box(kTypeRoundRectangle, {0, 0}, {40, 20});
  rounded->CreateStickyPoints(&view);
  // The same column order as a rectangle with the four corners left out, since a rounded outline
  // does not pass through them.
  EXPECT_EQ(positions(*rounded, kSexFemale),
            (std::vector<CadPoint>{{0, 10}, {20, 0}, {20, 10}, {20, 20}, {40, 10}}));

  auto circle = Round(kTypeCircle, {50, 50}, {10, 10});
  circle->CreateStickyPoints(&view);
  const std::vector<CadPoint> c = positions(*circle, kSexFemale);
  ASSERT_EQ(c.size(), 9u);
  EXPECT_EQ(c[0], (CadPoint{50, 50}));
  for (int i = 0; i < 8; ++i) {
    // The centre takes index 0, so the point for step i is at i + 1: step 2 is 90 degrees, index
    // 3, at (50, 60).
    const double a = i * 45 * Pi / 180;
    EXPECT_NEAR(c[std::size_t(i) + 1].x, 50 + 10 * std::cos(a), 1e-6) << i;
    EXPECT_NEAR(c[std::size_t(i) + 1].y, 50 + 10 * std::sin(a), 1e-6) << i;
  }
  auto ellipse = Round(kTypeEllipse, {0, 0}, {20, 10});
  ellipse->CreateStickyPoints(&view);
  const std::vector<CadPoint> e = positions(*ellipse, kSexFemale);
  const CadPoint expected[] = {{0, 0}, {20, 0}, {0, 10}, {-20, 0}, {0, -10}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(e[i].x, expected[i].x, 1e-6) << i;
    EXPECT_NEAR(e[i].y, expected[i].y, 1e-6) << i;
  }

  auto poly = Poly(kTypePolyline, {{0, 0}, {30, 0}, {30, 10}});
  poly->CreateStickyPoints(&view);
  EXPECT_EQ(positions(*poly, kSexMale), (std::vector<CadPoint>{{0, 0}, {30, 0}, {30, 10}}));
  // The middle is measured along the path: 20 of 40 units falls on the first segment, which is 30
  // long, and not on a vertex.
  EXPECT_EQ(positions(*poly, kSexFemale), (std::vector<CadPoint>{{20, 0}})); // half of 40

  auto arc = Poly(kTypeThreePointArc, {{0, 0}, {10, 10}, {20, 0}});
  arc->CreateStickyPoints(&view);
  EXPECT_EQ(positions(*arc, kSexMale), (std::vector<CadPoint>{{0, 0}, {20, 0}}));
  EXPECT_EQ(positions(*arc, kSexFemale)[0], (CadPoint{10, 10}));
}

// ---- placement kinds ----

TEST(StickyPlacement, KindsAndTheirLimits) {
  ShapeView view;
  SetUpView(view);
  auto box = Box(kTypeRectangle, {0, 0}, {40, 20});
  auto line = Box(kTypeLine, {0, 0}, {40, 20});
  auto poly = Poly(kTypePolyline, {{0, 0}, {30, 0}, {30, 40}}); // length 70
  auto ellipse = Round(kTypeEllipse, {0, 0}, {20, 10});
  auto text = std::make_unique<CTextShape>(std::int16_t(0), CadPoint{7, 8}, "t");
  // Stands in each point before placement and matches no real result, so finding it again proves
  // that the placement was left undone.
  const CadPoint kept{-99, -99};
  struct Case {
    CObjShape *shape;
    // The first three numbers govern x and the last three y. In each triple the middle one is the
    // kind and the last its value; the first is a vertex or segment index, or -1 where none
    // applies.
    StickyPlacement place;
    CadPoint expected;
  };
  // On the polyline, 50 % of length 70 is 35: 30 along the first segment and 5 up the second,
  // giving (30, 5). Kind 6 measures within one segment: 25 % of segment 1, which is 40 long, gives
  // (30, 10). Three vertices make only segments 0 and 1. Note that an odd percentage counts as 0
  // on a box but leaves a line's point alone.
  const Case cases[] = {
      {box.get(), {-1, 1, 50, -1, 1, 100}, {20, 20}},
      {box.get(), {-1, 1, 25, -1, 1, 50}, {0, 10}}, // 25 % is not understood: 0
      {box.get(), {-1, 1, 50, -1, 0, 50}, kept},    // b1 must be 1
      {box.get(), {0, 0, 0, 0, 0, 0}, kept},        // no defining point kind for boxes
      {line.get(), {-1, 1, 50, -1, 1, 50}, {20, 10}},
      {line.get(), {-1, 1, 40, -1, 1, 40}, kept},
      {line.get(), {1, 0, 1, 1, 0, 1}, {40, 20}},
      {line.get(), {2, 0, 2, 2, 0, 2}, kept},
      {poly.get(), {2, 0, 2, 2, 0, 2}, {30, 40}},
      {poly.get(), {7, 0, 7, 7, 0, 7}, kept}, // no vertex 7 (a stored file may say so)
      {poly.get(), {-1, 5, 50, -1, 5, 50}, {30, 5}},
      {poly.get(), {-1, 5, 100, -1, 5, 100}, {30, 40}},
      {poly.get(), {-1, 5, 0, -1, 5, 0}, kept},     // not above 0
      {poly.get(), {-1, 5, 150, -1, 5, 150}, kept}, // beyond the end
      {poly.get(), {1, 6, 25, 1, 6, 25}, {30, 10}},
      {poly.get(), {2, 6, 25, 2, 6, 25}, kept}, // no segment 2
      {poly.get(), {0, 4, 0, 0, 4, 0}, kept},   // unknown kind
      {ellipse.get(), {-1, 3, 90, -1, 3, 90}, {0, 10}},
      {ellipse.get(), {0, 0, 0, 0, 0, 0}, {0, 0}},
      {text.get(), {0, 0, 0, 0, 0, 0}, {7, 8}},
      {text.get(), {0, 1, 50, 0, 1, 50}, kept},
  };
  for (const Case &c : cases) {
    // The point is built apart from any table, so only the shape's geometry and the placement
    // numbers decide the result.
    StickyPoint p(c.shape, c.place);
    p.position = kept;
    c.shape->PlaceStickyPoint(&p, 0, &view);
    EXPECT_NEAR(p.position.x, c.expected.x, 1e-9)
        << c.shape->GetType() << " kind " << c.place.a1 << " value " << c.place.a2;
    EXPECT_NEAR(p.position.y, c.expected.y, 1e-9)
        << c.shape->GetType() << " kind " << c.place.a1 << " value " << c.place.a2;
  }
}

TEST(StickyPlacement, PointAtHandleBySex) {
  ShapeView view;
  SetUpView(view);
  auto line = Box(kTypeLine, {0, 0}, {40, 20});
  auto box = Box(kTypeRectangle, {0, 0}, {40, 20});
  auto dot = std::make_unique<CPointShape>(CadPoint{1, 1});
  auto text = std::make_unique<CTextShape>(std::int16_t(0), CadPoint{7, 8}, "t");
  auto poly = Poly(kTypePolyline, {{0, 0}, {30, 0}, {30, 40}});
  auto polygon = Poly(kTypePolygon, {{0, 0}, {30, 0}, {30, 40}});
  auto arc = Poly(kTypeThreePointArc, {{0, 0}, {10, 10}, {20, 0}});
  // The element type is spelled out because the pointers are of different classes and no common
  // type could be deduced.
  for (CObjShape *s : std::initializer_list<CObjShape *>{
           line.get(), box.get(), dot.get(), text.get(), poly.get(), polygon.get(), arc.get()})
    s->CreateStickyPoints(&view);
  struct Case {
    CObjShape *shape;
    int handle;
    int number; // -1: none
    bool male;
  };
  // Handles count from 1 and points from 0. On the arc they also differ in order: handle 2 is the
  // female middle vertex, numbered 2 after both ends, while handle 3 is the second male point,
  // number 1.
  const Case cases[] = {
      {line.get(), 1, 0, true},     {line.get(), 2, 1, true},  {line.get(), 3, -1, false},
      {box.get(), 1, -1, false},    {dot.get(), 1, -1, false}, // the point's own point is female
      {text.get(), 1, 0, true},     {poly.get(), 2, 1, true},  {poly.get(), 4, -1, false},
      {polygon.get(), 3, 2, false}, {arc.get(), 1, 0, true},   {arc.get(), 2, 2, false},
      {arc.get(), 3, 1, true},
  };
  for (const Case &c : cases) {
    // Starts as the opposite of the expected answer, so the check passes only if the call really
    // writes it.
    bool male = !c.male;
    StickyPoint *p = c.shape->StickyPointAtHandle(c.handle, &male);
    SCOPED_TRACE(::testing::Message() << "type " << c.shape->GetType() << " handle " << c.handle);
    if (c.number < 0) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->number, c.number);
    EXPECT_EQ(male, c.male);
  }
}

TEST(StickyPlacement, VertexPointsFollowInsertionAndDeletion) {
  ShapeView view;
  SetUpView(view);
  auto poly = Poly(kTypePolyline, {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
  poly->CreateStickyPoints(&view);
  // Returns a copy of the placement, so each check calls it again to see the current state.
  auto vertexOf = [&](std::uint16_t number) { return poly->StickyPoints()->Find(number)->place; };
  // Insert a vertex at index 1: points of vertices 1.. move up by one.
  ASSERT_TRUE(poly->InsertPoint(1, 5, 0));
  // Insertion needs this separate call to keep points on their vertices, whereas DeletePoint below
  // adjusts them itself.
  poly->ShiftStickyPoints(1, 1);
  // The new vertex 1 gets no point of its own, so the four points now name vertices 0, 2, 3 and 4.
  // The index is stored in four fields, which have to move together.
  const std::int16_t afterInsert[] = {0, 2, 3, 4};
  for (std::uint16_t n = 0; n < 4; ++n) {
    EXPECT_EQ(vertexOf(n).a0, afterInsert[n]);
    EXPECT_EQ(vertexOf(n).a2, afterInsert[n]);
    EXPECT_EQ(vertexOf(n).b0, afterInsert[n]);
    EXPECT_EQ(vertexOf(n).b2, afterInsert[n]);
  }
  EXPECT_EQ(vertexOf(4).a1, kPlacePercentLength); // untouched
  // Delete vertex 2 (the old vertex 1): its point goes, later ones move down.
  auto other = Box(kTypeRectangle, {0, 0}, {5, 5});
  other->CreateStickyPoints(&view);
  StickyPoint *gone = poly->StickyPoints()->Find(1);
  StickyPoint *partner = other->StickyPoints()->Female()[0].get();
  gone->AddGlued(partner);
  partner->AddGlued(gone);
  // Removes the point that gone refers to, so that pointer must not be used afterwards.
  ASSERT_TRUE(poly->DeletePoint(2));
  EXPECT_FALSE(partner->IsGlued());
  ASSERT_EQ(poly->StickyPoints()->Male().size(), 3u);
  // Vertices 0, 3 and 4 are left with points; the last two move down to 2 and 3, and the points
  // are renumbered without a gap.
  const std::int16_t afterDelete[] = {0, 2, 3};
  for (std::uint16_t n = 0; n < 3; ++n)
    EXPECT_EQ(vertexOf(n).a2, afterDelete[n]);
  // Deletion changes only the vertex indices to rely on here; the positions are brought up to date
  // by this call. Point 1 now names vertex 2, which lies at (20, 0).
  UpdateStickyPoints(*poly, view, kGlueMoveNone);
  EXPECT_EQ(poly->StickyPoints()->Find(1)->position, (CadPoint{20, 0}));
  // A polyline left with one vertex loses its length point too.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(poly->DeletePoint(0));
  // One of the three deletions hits the inserted vertex, which has no point, so the last vertex at
  // (30, 0) still has its own. The result matches the default layout of a polyline with one
  // vertex.
  ASSERT_EQ(poly->Vertices().size(), 1u);
  EXPECT_EQ(poly->StickyPoints()->Female().size(), 0u);
  EXPECT_EQ(poly->StickyPoints()->Male().size(), 1u);
}

} // namespace
} // namespace plotra
