// Every shape type through the same paces: created, drawn, hit, found by
// each of its handles, moved by each handle, transformed and cloned.
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"

#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace plotra {
namespace {

using testing::Canvas;
using testing::SetUpView;

// One row of the table that each test below walks. make builds a fresh shape on every call, so a
// test may drag or transform its shape without spoiling the next one.
struct TypeCase {
  int type;
  std::function<std::unique_ptr<CObjShape>()> make;
  CadPoint onShape; // a point the shape is hit at (outline test)
};

// One box from (40, 40) to (140, 120) serves four types. The rectangles and the inscribed ellipse
// all touch (40, 80), halfway up the left side. A line runs along the diagonal instead, so its row
// probes the midpoint (90, 80).
std::unique_ptr<CObjShape> Rect(int type) {
  auto r = std::make_unique<CRectShape>(CadPoint{40, 40});
  r->SetType(type, false);
  r->p1 = {140, 120};
  r->p2 = {20, 16};
  return r;
}

// The vertices give different types different probes: (70, 90) is the middle of the first edge,
// (130, 100) of the second, and (100, 50) lies on the closing edge that a polygon adds. The
// splines and the three-point arc are probed at the middle vertex, which their curves must pass
// through.
std::unique_ptr<CObjShape> Poly(int type) {
  auto p = std::make_unique<CPolyShape>();
  p->SetType(type, false);
  for (const CadPoint &v : {CadPoint{40, 40}, CadPoint{100, 140}, CadPoint{160, 60}})
    p->AppendPoint(v);
  return p;
}

// The sweep from 0.2 to 2.5 radians contains pi / 2, so the topmost point, (100, 100 + 40), is on
// the curve. A sweep that left out pi / 2 would make the probes of the three arc rows miss.
std::unique_ptr<CObjShape> ArcOf(int type) {
  auto a = std::make_unique<CArcShape>(CadPoint{100, 100});
  a->SetType(type, false);
  a->radii = {50, 40};
  a->start = 0.2;
  a->end = 2.5;
  return a;
}

// A circle takes the first radius for both axes while an ellipse keeps 50 and 30. The rightmost
// point is (150, 100) either way, so both rows can share it.
std::unique_ptr<CObjShape> EllipseOf(int type) {
  auto e = std::make_unique<CEllipseShape>(CadPoint{100, 100});
  e->SetType(type, false);
  e->SetPoint(1, 50, 30, nullptr);
  return e;
}

const std::vector<TypeCase> &Cases() {
  static const std::vector<TypeCase> cases = {
      {kTypeRectangle, [] { return Rect(kTypeRectangle); }, {40, 80}},
      {kTypeRoundRectangle, [] { return Rect(kTypeRoundRectangle); }, {40, 80}},
      {kTypeLine, [] { return Rect(kTypeLine); }, {90, 80}},
      {kTypeTwoPointEllipse, [] { return Rect(kTypeTwoPointEllipse); }, {40, 80}},
      {kTypePolyline, [] { return Poly(kTypePolyline); }, {70, 90}},
      {kTypePolygon, [] { return Poly(kTypePolygon); }, {100, 50}},
      {kTypeFreehand, [] { return Poly(kTypeFreehand); }, {130, 100}},
      {kTypeSpline, [] { return Poly(kTypeSpline); }, {100, 140}},
      {kTypeClosedSpline, [] { return Poly(kTypeClosedSpline); }, {100, 140}},
      {kTypeThreePointArc, [] { return Poly(kTypeThreePointArc); }, {100, 140}},
      {kTypeText,
       [] {
         return std::make_unique<CTextShape>(0, CadPoint{60, 120}, "Jetty");
       },
       {70, 115}},
      {kTypeArc, [] { return ArcOf(kTypeArc); }, {100, 140}},
      {kTypePie, [] { return ArcOf(kTypePie); }, {100, 140}},
      {kTypeChord, [] { return ArcOf(kTypeChord); }, {100, 140}},
      {kTypePoint,
       [] {
         return std::make_unique<CPointShape>(CadPoint{100, 100});
       },
       {101, 101}},
      {kTypeGroup,
       [] {
         auto g = std::make_unique<CGroupShape>();
         // release() gives up the helper's ownership, so from here on the group is answerable for
         // the member. The group's row is probed on the left side of this rectangle.
         g->AddMember(Rect(kTypeRectangle).release());
         g->AddMember(EllipseOf(kTypeCircle).release());
         return std::unique_ptr<CObjShape>(std::move(g));
       },
       {40, 80}},
      {kTypeCircle, [] { return EllipseOf(kTypeCircle); }, {150, 100}},
      {kTypeEllipse, [] { return EllipseOf(kTypeEllipse); }, {150, 100}},
  };
  return cases;
}

struct AllTypes : ::testing::Test {
  ShapeView view;
  void SetUp() override {
    SetUpView(view, 200, 200);
    view.fonts.AddDefaultFont(view.transform);
  }
  CadRect ExtentOf(CObjShape &s) {
    CadRect e;
    s.GetExtent(e, view, false, false, false);
    return e;
  }
};

TEST_F(AllTypes, CreatedDrawnAndHit) {
  for (const TypeCase &c : Cases()) {
    auto s = c.make();
    EXPECT_EQ(s->GetType(), c.type);
    Canvas canvas(200, 200);
    EXPECT_TRUE(s->Draw(*canvas.dc, canvas.All(), view, false)) << c.type;
    EXPECT_GT(canvas.InkCount(), 0) << c.type;
    EXPECT_TRUE(s->HitTest(c.onShape, false, view)) << c.type;
    // The leftmost shape starts at x = 40, so a point at x = 5 is a miss for every row.
    EXPECT_FALSE(s->HitTest({5, 195}, false, view)) << c.type;
    // Nothing is drawn into a clip rectangle far from the shape (a group
    // leaves that to its members and answers that it drew).
    if (c.type != kTypeGroup) {
      EXPECT_FALSE(s->Draw(*canvas.dc, DeviceRect{0, 0, 4, 4}, view, false)) << c.type;
    }
  }
}

TEST_F(AllTypes, EveryHandleIsFoundAndMovesTheShape) {
  for (const TypeCase &c : Cases()) {
    const auto probe = c.make();
    for (int h = 1; h <= probe->GetHandleCount(); ++h) {
      // MoveHandle changes the shape, so each handle is tried on a new one; probe only supplies
      // the handle count.
      auto s = c.make();
      CadPoint at;
      if (!s->GetHandlePoint(h, view, at)) continue; // groups show their members' handles
      const DevicePoint d = view.transform.WorldToDevice(at);
      // Handles can share a place, so the number found need not be h. The test compares device
      // positions instead of numbers.
      const int found = s->HitTestHandle(d, 1, view);
      CadPoint foundAt;
      // The arc family answers kHandleExtra at its centre, which the position lookup is not asked
      // about. foundAt then stays unset, and the comparison below has to be skipped. The range
      // check relies on the type numbers from kTypeArc to kTypeChord belonging to that family.
      const bool arcCentre = found == kHandleExtra && (c.type >= kTypeArc && c.type <= kTypeChord);
      ASSERT_TRUE(arcCentre || s->GetHandlePoint(found, view, foundAt))
          << c.type << " handle " << h;
      if (!arcCentre) {
        EXPECT_EQ(view.transform.WorldToDevice(foundAt), d) << c.type << " " << h;
      }
      const CadRect before = ExtentOf(*s);
      std::vector<CadPoint> points;
      // A count of zero or less leaves the list empty, and then only the extent can show that the
      // shape moved.
      for (int n = 0; n < s->GetPointCount(); ++n)
        points.push_back(s->GetPoint(n, nullptr));
      // The drag came from the handle (the corner handle of a rounded
      // rectangle follows the mouse's last position and direction).
      view.transform.lastMouseDevice = d;
      view.moveDirectionX = view.moveDirectionY = 2;
      s->MoveHandle(h, CadPoint{at.x + 7, at.y + 5}, view);
      std::vector<CadPoint> after;
      for (int n = 0; n < s->GetPointCount(); ++n)
        after.push_back(s->GetPoint(n, nullptr));
      // Either change is enough: turning the end of an arc may alter a stored point yet leave the
      // extent alone.
      EXPECT_TRUE(after != points || !(ExtentOf(*s) == before)) << c.type << " handle " << h;
    }
  }
}

TEST_F(AllTypes, TranslationMovesTheExtentAndCloneKeepsTheGeometry) {
  CadMatrix m;
  // Only the shift of 7 and -3 does anything here: the angle is 0 and both scale factors are 1.
  view.transform.BuildTransformMatrix(m, ViewTransform::kTranslate, 0, 0, 0, 1, 1, 7, -3, 0, 0, 0);
  for (const TypeCase &c : Cases()) {
    auto s = c.make();
    const CadRect before = ExtentOf(*s);
    // The clone is taken before the transform, so it is compared with the extent of the untouched
    // shape.
    const auto clone = s->Clone(true, false);
    EXPECT_EQ(ExtentOf(*clone), before) << c.type;
    EXPECT_EQ(clone->GetType(), c.type);
    s->Transform(m, view);
    const CadRect after = ExtentOf(*s);
    EXPECT_NEAR(after.left, before.left + 7, 1e-6) << c.type;
    EXPECT_NEAR(after.right, before.right + 7, 1e-6) << c.type;
    EXPECT_NEAR(after.top, before.top - 3, 1e-6) << c.type;
    EXPECT_NEAR(after.bottom, before.bottom - 3, 1e-6) << c.type;
    // The opposite shift through MoveBy must undo what Transform did, which ties the two ways of
    // moving together.
    s->MoveBy({-7, 3});
    EXPECT_NEAR(ExtentOf(*s).left, before.left, 1e-6) << c.type;
  }
}

} // namespace
} // namespace plotra
