// Rendering through the off-screen bitmap: what a change repaints, that a
// partial repaint equals a full one, and the invalidation rules.
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/picture/dib_image.h"
#include "plotra/view/cad_view.h"
#include "view_test_support.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <numbers>

namespace plotra {
namespace {

namespace gdi = platform::gdi;
using testing::RecordingWindow;
using testing::ShowWorld;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

bool Same(const DeviceRect &a, const DeviceRect &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

DeviceRect Inflated4(const DeviceRect &r) {
  return DeviceRect{r.left - 4, r.top - 4, r.right + 4, r.bottom + 4};
}

DeviceRect Union(const DeviceRect &a, const DeviceRect &b) {
  return DeviceRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
}

bool Inside(const DeviceRect &r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A paint of the whole view onto a fresh target (filled with a colour the
// view never uses, so an incomplete copy shows).
QImage Paint(CCadView &view, int w = kWidth, int h = kHeight) {
  QImage target(w, h, QImage::Format_RGB32);
  target.fill(qRgb(255, 0, 255));
  {
    gdi::PainterDeviceContext dc(target);
    view.OnDraw(DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, w, h}});
  }
  return target;
}

// Pixels where two frames differ, and how many of them lie outside `area`.
struct Difference {
  int count = 0;
  int outside = 0;
};
Difference Compare(const QImage &a, const QImage &b, const DeviceRect &area = {}) {
  Difference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        ++d.count;
        if (!Inside(area, x, y)) ++d.outside;
      }
  return d;
}

DeviceRect DeviceExtent(const CCadView &view, const CObjShape &s) {
  DeviceRect r;
  view.transform.WorldRectToDevice(s.Extent(), r);
  return DeviceRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                    std::max(r.top, r.bottom)};
}

CRectShape *NewRect(int type, double x0, double y0, double x1, double y1, bool filled = false) {
  auto *r = new CRectShape(CadPoint{x0, y0});
  r->p1 = CadPoint{x1, y1};
  r->p2 = CadPoint{12, 8};
  r->SetType(type, filled);
  return r;
}

// A drawing of overlapping shapes of several kinds, a grid, a wide pen, a
// hatch and one selected shape with its handles.
struct Scene {
  CCadView view;
  RecordingWindow window;
  CObjShape *moved = nullptr;   // selected, in the middle of the others
  CObjShape *faraway = nullptr; // in a corner
  CObjShape *label = nullptr;   // two lines of text over the others
  Scene() {
    ShowWorld(view, kWidth, kHeight);
    view.window = &window;
    view.transform.gridOn = 1;
    view.transform.gridColor = gdi::Rgb(0, 128, 255);
    view.transform.gridSpacingX = view.transform.gridSpacingY = 8;
    PackedStyle hatched;
    hatched.SetBrush(0, 22, 3, 2); // black diagonal cross, opaque on white
    hatched.SetPenWidth(3);
    Add(NewRect(kTypeRectangle, 30, 30, 90, 80, true))->SetOwnStyle(PackedStyle(hatched));
    Add(NewRect(kTypeTwoPointEllipse, 50, 20, 120, 70, true));
    Add(NewRect(kTypeRoundRectangle, 70, 50, 110, 100));
    auto *line = NewRect(kTypeLine, 10, 110, 150, 10);
    line->SetLineHeadEnd(2);
    Add(line);
    auto *poly = new CPolyShape;
    poly->SetType(kTypePolygon, true);
    for (const CadPoint &p : {CadPoint{60, 60}, CadPoint{100, 90}, CadPoint{80, 40}})
      poly->InsertPoint(poly->GetPointCount(), p.x, p.y);
    Add(poly);
    PackedStyle solid;
    solid.SetBrush(12, 0, 1, -1); // solid teal
    moved = Add(NewRect(kTypeRectangle, 64, 44, 84, 64, true));
    moved->SetOwnStyle(PackedStyle(solid));
    faraway = Add(NewRect(kTypeRectangle, 130, 95, 150, 110, true));
    faraway->SetOwnStyle(PackedStyle(solid));
    view.fonts.AddDefaultFont(view.transform);
    label = new CTextShape(0, CadPoint{36, 60}, "Wg\r\nfj");
    label->SetType(kTypeText, false);
    Add(label);
    view.drawing.Select(moved);
  }
  CObjShape *Add(CObjShape *s) {
    view.drawing.AddShape(s);
    view.drawing.IndexShape(s, view);
    return s;
  }
  void Move(CObjShape *s, double dx, double dy) {
    view.ShapeBeforeChange(*s);
    s->MoveBy(CadPoint{dx, dy});
    view.ShapeGeometryChanged(*s, true, true, 0);
  }
  QImage FullPaint() {
    view.RequestRedraw();
    return Paint(view);
  }
};

TEST(Rendering, AChangedShapeRepaintsOnlyItsAreaAndEqualsAFullRepaint) {
  Scene s;
  const QImage before = Paint(s.view);
  EXPECT_TRUE(Same(s.view.LastRepaintedRect(), DeviceRect{0, 0, kWidth, kHeight}));
  EXPECT_EQ(Compare(before, s.FullPaint()).count, 0);

  DeviceRect expected = Inflated4(DeviceExtent(s.view, *s.moved));
  s.Move(s.moved, 12, -9);
  expected = Union(expected, Inflated4(DeviceExtent(s.view, *s.moved)));
  const QImage partial = Paint(s.view);
  EXPECT_TRUE(Same(s.view.LastRepaintedRect(), expected));
  // Two shape boxes of 21 x 21 pixels with their margins (pen, line-head
  // reach, 4 pixels): a small part of the view.
  const DeviceRect &r = s.view.LastRepaintedRect();
  EXPECT_LT(r.Width() * r.Height(), kWidth * kHeight / 4);
  const Difference changed = Compare(before, partial, expected);
  EXPECT_GT(changed.count, 100);
  EXPECT_EQ(changed.outside, 0);

  const QImage full = s.FullPaint();
  EXPECT_EQ(Compare(partial, full).count, 0) << "the partial repaint differs from a full one";
}

TEST(Rendering, MovedTextRepaintsExactly) {
  for (const std::int16_t orientation : {0, 450, 2700}) {
    Scene s;
    auto format = std::make_unique<TextFormat>();
    format->orientation = orientation;
    static_cast<CTextShape *>(s.label)->ownFormat = *format;
    s.view.ShapeGeometryChanged(*s.label, false, false, 0);
    s.view.drawing.IndexShape(s.label, s.view);
    Paint(s.view);
    for (const CadPoint step : {CadPoint{7, -5}, CadPoint{-13, 2}, CadPoint{30, 30}}) {
      s.Move(s.label, step.x, step.y);
      const QImage partial = Paint(s.view);
      EXPECT_EQ(Compare(partial, s.FullPaint()).count, 0)
          << orientation << ": " << step.x << "," << step.y;
    }
  }
}

TEST(Rendering, PixelsOutsideThePendingAreaAreNotRepainted) {
  Scene s;
  Paint(s.view);
  // A change that asks for no repaint stays invisible until something
  // repaints its area, so the repainted pixels can be told apart.
  PackedStyle red;
  red.SetBrush(16, 0, 1, -1); // solid red
  s.faraway->SetOwnStyle(PackedStyle(red));
  s.Move(s.moved, -5, 3);
  const QImage partial = Paint(s.view);
  const DeviceRect repainted = s.view.LastRepaintedRect();
  const QImage full = s.FullPaint();
  const Difference d = Compare(partial, full, repainted);
  EXPECT_GT(d.count, 200); // the far shape's interior, in its new colour only in the full paint
  EXPECT_EQ(d.outside, d.count);
}

TEST(Rendering, NothingPendingIsAPureCopyOfTheCache) {
  Scene s;
  const QImage first = Paint(s.view);
  const QImage again = Paint(s.view);
  EXPECT_TRUE(Same(s.view.LastRepaintedRect(), DeviceRect{}));
  EXPECT_EQ(Compare(first, again).count, 0);
  // An area remembered without "pending" is not painted by itself.
  s.faraway->MoveBy(CadPoint{-20, 0});
  s.view.InvalidateShape(s.faraway, false);
  EXPECT_EQ(s.view.redrawPending, 0);
  const QImage third = Paint(s.view);
  EXPECT_EQ(Compare(first, third).count, 0);
  EXPECT_FALSE(Same(s.view.pendingRect, DeviceRect{})); // still remembered
}

TEST(Rendering, InvalidatedAreasJoinIntoOneClippedRectangle) {
  Scene s;
  Paint(s.view);
  auto *topLeft = s.Add(NewRect(kTypeRectangle, 2, 110, 12, 117));
  auto *bottomRight = s.Add(NewRect(kTypeRectangle, 148, 2, 158, 10));
  s.view.InvalidateShape(topLeft, true);
  s.view.InvalidateShape(bottomRight, true);
  // The union of both areas, clipped to the view (the margins reach out).
  const DeviceRect joined = Union(Inflated4(DeviceExtent(s.view, *topLeft)),
                                  Inflated4(DeviceExtent(s.view, *bottomRight)));
  const DeviceRect clipped{std::max(joined.left, 0), std::max(joined.top, 0),
                           std::min(joined.right, kWidth), std::min(joined.bottom, kHeight)};
  EXPECT_LT(joined.left, 0);
  EXPECT_TRUE(Same(s.view.pendingRect, clipped));
  ASSERT_FALSE(s.window.invalidated.empty());
  EXPECT_TRUE(s.window.invalidated.back().has_value());
  const QImage partial = Paint(s.view);
  EXPECT_TRUE(Same(s.view.LastRepaintedRect(), clipped));
  EXPECT_EQ(Compare(partial, s.FullPaint()).count, 0);
  // No shape: the whole device.
  s.view.InvalidateShape(nullptr, true);
  EXPECT_TRUE(Same(s.view.pendingRect, DeviceRect{0, 0, kWidth, kHeight}));
}

TEST(Rendering, AShapeFarBeyondTheInt32DeviceRangeInvalidatesTheViewsEdge) {
  // A view a few units wide while a shape lies billions of pixels away, as
  // with a close zoom and a vessel kilometres off: its area clamps to the
  // device range instead of overflowing it.
  Scene s;
  Paint(s.view);
  for (const double far : {1e12, -1e12}) {
    auto *line = s.Add(NewRect(kTypeLine, far, far, far + 1, far + 1));
    s.view.InvalidateShape(line, true);
    const QImage partial = Paint(s.view);
    EXPECT_EQ(Compare(partial, s.FullPaint()).count, 0) << far;
  }
}

TEST(Rendering, ASelectedLineReachingFarBeyondTheInt32DeviceRangeShowsOnlyItsNearPart) {
  // A line from the middle of a small view to a point ten billion pixels
  // off, selected, with its connection points shown: its far handle and
  // markers sit at the edge of the 32-bit range and stay off the picture.
  // The picture must equal that of the same line ending just out of view.
  const CadPoint nearEnd{40, 60};
  const struct { CadPoint direction; } cases[] = {{{1, 0}}, {{-1, 0}}, {{0, 1}}, {{0, -1}}};
  const auto paintLine = [&](CadPoint farEnd) {
    CCadView view;
    ShowWorld(view, kWidth, kHeight);
    RecordingWindow window;
    view.window = &window;
    auto *line = NewRect(kTypeLine, nearEnd.x, nearEnd.y, farEnd.x, farEnd.y);
    view.drawing.AddShape(line);
    line->CreateStickyPoints(&view);
    view.drawing.IndexShape(line, view);
    view.drawing.Select(line);
    return Paint(view);
  };
  for (const auto &c : cases) {
    const CadPoint d = c.direction;
    const QImage far = paintLine(CadPoint{nearEnd.x + 1e10 * d.x, nearEnd.y + 1e10 * d.y});
    const QImage expected = paintLine(CadPoint{nearEnd.x + 1000 * d.x, nearEnd.y + 1000 * d.y});
    EXPECT_EQ(Compare(far, expected).count, 0) << d.x << "," << d.y;
    // The near end's handle is a filled black square over the line.
    EXPECT_EQ(far.pixel(40, kHeight - 1 - 60), qRgb(0, 0, 0)) << d.x << "," << d.y;
  }
  // The shapes of a paint: a line to x = 1e10 through a view a few units
  // wide stays a one-pixel line across it, with no bar of handle height.
  const QImage far = paintLine(CadPoint{1e10, 60});
  int dark = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (far.pixel(x, y) != qRgb(255, 255, 255)) ++dark;
  EXPECT_LT(dark, kWidth + 60);
}

TEST(Rendering, ShapesReachingBeyondTheInt32DeviceRangeDrawOnlyWhatCrossesTheView) {
  // A close view and shapes whose points or boxes lie billions of pixels
  // off, at the edges of the 32-bit device range. What crosses the view is
  // a straight line near (60, 60), level or upright; the rest of the
  // picture stays blank. Selected shapes are drawn wherever they lie.
  enum Crossing { kNothing, kLevel, kUpright };
  const double far = 1e10;
  const auto poly = [](int type, std::initializer_list<CadPoint> points) {
    auto *p = new CPolyShape;
    p->SetType(type, false);
    for (const CadPoint &v : points)
      p->AppendPoint(v);
    return p;
  };
  const struct {
    const char *name;
    std::function<CObjShape *()> make;
    bool selected;
    Crossing crossing;
  } cases[] = {
      {"far text",
       [&] {
         auto *t = new CTextShape(0, CadPoint{far, -far}, "Buoy");
         t->SetType(kTypeText, false);
         return t;
       },
       true, kNothing},
      {"far picture",
       [&] {
         auto *p = new CPictShape(CadPoint{far, -far});
         p->p1 = CadPoint{far + 5, -far - 5};
         return p;
       },
       true, kNothing},
      {"round rectangle round the view",
       [&] { return NewRect(kTypeRoundRectangle, -far, far, far, -far); }, true, kNothing},
      {"polyline",
       [&] {
         return poly(kTypePolyline, {{-far, 60}, {60, 61}, {far, 60}});
       },
       false, kLevel},
      {"arc of a huge circle",
       [&] {
         auto *a = new CArcShape(CadPoint{60, 60 - far});
         a->SetType(kTypeArc, false);
         a->radii = CadPoint{far, far};
         a->start = std::numbers::pi / 4;
         a->end = 3 * std::numbers::pi / 4;
         return a;
       },
       false, kLevel},
      // Three-point arcs: long and nearly straight, lying and upright, and
      // one whose ends lie far off in both directions.
      {"flat three-point arc",
       [&] {
         return poly(kTypeThreePointArc, {{-3e5, 57}, {60, 60}, {3e5, 57}});
       },
       false, kLevel},
      {"upright three-point arc",
       [&] {
         return poly(kTypeThreePointArc, {{57, -3e5}, {60, 60}, {57, 3e5}});
       },
       false, kUpright},
      {"wide three-point arc",
       [&] {
         return poly(kTypeThreePointArc, {{-far, far}, {60, 60}, {far, far}});
       },
       false, kLevel},
  };
  const int row = kHeight - 1 - 60, column = 60;
  for (const auto &c : cases) {
    CCadView view;
    ShowWorld(view, kWidth, kHeight);
    view.fonts.AddDefaultFont(view.transform);
    RecordingWindow window;
    view.window = &window;
    CObjShape *shape = c.make();
    view.drawing.AddShape(shape);
    view.drawing.IndexShape(shape, view);
    if (c.selected) view.drawing.Select(shape);
    const QImage picture = Paint(view);
    int onLine = 0, elsewhere = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (picture.pixel(x, y) != qRgb(255, 255, 255))
          ++(c.crossing != kNothing && std::abs(c.crossing == kUpright ? x - column : y - row) <= 1
                 ? onLine
                 : elsewhere);
    EXPECT_GE(onLine, c.crossing == kNothing   ? 0
                      : c.crossing == kUpright ? kHeight
                                               : kWidth)
        << c.name;
    EXPECT_EQ(elsewhere, 0) << c.name;
  }
}

TEST(Rendering, SelectedShapesOfEveryKindFarBeyondTheInt32DeviceRangeLeaveThePictureBlank) {
  // Each kind of shape a few units across, selected with its connection
  // points shown, ten billion pixels off a small view in each direction,
  // also level with the view or straight above it: its handles and markers
  // sit at the edge of the 32-bit range, and nothing reaches the picture.
  const double far = 1e10;
  const auto poly = [](int type, CadPoint at) {
    auto *p = new CPolyShape;
    p->SetType(type, false);
    for (const CadPoint &v : {at, CadPoint{at.x + 5, at.y + 2}, CadPoint{at.x + 10, at.y}})
      p->AppendPoint(v);
    return p;
  };
  const auto arc = [](int type, CadPoint at) {
    auto *a = new CArcShape(at);
    a->SetType(type, false);
    a->radii = CadPoint{5, 3};
    a->start = 0.2;
    a->end = 2;
    return a;
  };
  const std::vector<std::pair<const char *, std::function<CObjShape *(CadPoint)>>> kinds = {
      {"rectangle", [](CadPoint p) { return NewRect(kTypeRectangle, p.x, p.y, p.x + 5, p.y + 5); }},
      {"two-point ellipse",
       [](CadPoint p) { return NewRect(kTypeTwoPointEllipse, p.x, p.y, p.x + 5, p.y + 5); }},
      {"line", [](CadPoint p) { return NewRect(kTypeLine, p.x, p.y, p.x + 5, p.y + 5); }},
      {"polygon", [&](CadPoint p) { return poly(kTypePolygon, p); }},
      {"closed spline", [&](CadPoint p) { return poly(kTypeClosedSpline, p); }},
      {"three-point arc", [&](CadPoint p) { return poly(kTypeThreePointArc, p); }},
      {"arc", [&](CadPoint p) { return arc(kTypeArc, p); }},
      {"pie", [&](CadPoint p) { return arc(kTypePie, p); }},
      {"chord", [&](CadPoint p) { return arc(kTypeChord, p); }},
      {"circle", [&](CadPoint p) { return arc(kTypeCircle, p); }},
      {"ellipse", [&](CadPoint p) { return arc(kTypeEllipse, p); }},
  };
  for (const CadPoint at : {CadPoint{far, 60}, CadPoint{-far, 60}, CadPoint{60, far},
                            CadPoint{60, -far}, CadPoint{far, far}, CadPoint{-far, -far}}) {
    for (const auto &[name, make] : kinds) {
      CCadView view;
      ShowWorld(view, kWidth, kHeight);
      RecordingWindow window;
      view.window = &window;
      CObjShape *shape = make(at);
      view.drawing.AddShape(shape);
      shape->CreateStickyPoints(&view);
      view.drawing.IndexShape(shape, view);
      view.drawing.Select(shape);
      const QImage picture = Paint(view);
      int drawn = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (picture.pixel(x, y) != qRgb(255, 255, 255)) ++drawn;
      EXPECT_EQ(drawn, 0) << name << " at " << at.x << ", " << at.y;
    }
  }
}

TEST(Rendering, ALevelOrUprightPolylineIsDrawnAlongItsWholeLength) {
  // Points that share one row (or one column) on the screen give a box of
  // no height (or width); the line still covers the pixels between them.
  const struct {
    const char *name;
    int type;
    std::vector<CadPoint> points;
    bool upright;
  } cases[] = {
      {"level line of two points", kTypePolyline, {{20, 60}, {140, 60}}, false},
      {"level line of three points", kTypePolyline, {{20, 60}, {90, 60}, {140, 60}}, false},
      {"upright line", kTypePolyline, {{60, 10}, {60, 110}}, true},
      {"level freehand line", kTypeFreehand, {{20, 60}, {140, 60}}, false},
  };
  for (const auto &c : cases) {
    CCadView view;
    ShowWorld(view, kWidth, kHeight);
    RecordingWindow window;
    view.window = &window;
    auto *poly = new CPolyShape;
    poly->SetType(c.type, false);
    for (const CadPoint &p : c.points)
      poly->AppendPoint(p);
    view.drawing.AddShape(poly);
    view.drawing.IndexShape(poly, view);
    const QImage picture = Paint(view);
    int drawn = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (picture.pixel(x, y) != qRgb(255, 255, 255)) ++drawn;
    EXPECT_GE(drawn, c.upright ? 100 : 120) << c.name;
  }
}

TEST(Rendering, TheCaretOfATextFarBeyondTheInt32DeviceRangeStaysOnItsSide) {
  // A shape reaching round the whole view widens the repainted area to the
  // whole device range, so a text billions of pixels above and left of the
  // view is drawn too, level or turned half round its anchor: its caret
  // stays up there, and so does the caret's box.
  for (const std::int16_t orientation : {0, 1800}) {
    Scene s;
    s.Add(NewRect(kTypeRectangle, -1e10, 1e10, 1e10, -1e10));
    auto *far = new CTextShape(0, CadPoint{-1e10, 1e10}, "Buoy");
    far->SetType(kTypeText, false);
    far->ownFormat.emplace();
    far->ownFormat->orientation = orientation;
    s.Add(far);
    Paint(s.view);
    s.FullPaint(); // at the same scale: the area grows behind the first shape
    const DevicePoint caret = s.view.caret;
    EXPECT_LT(caret.x, -(1 << 30)) << orientation;
    EXPECT_LT(caret.y, -(1 << 30)) << orientation;
    s.window.invalidated.clear();
    s.view.InvalidateCaret();
    ASSERT_EQ(s.window.invalidated.size(), 1u);
    const DeviceRect box = *s.window.invalidated[0];
    EXPECT_TRUE(box.left <= caret.x && caret.x < box.right && box.right < 0) << orientation;
    EXPECT_TRUE(box.top <= caret.y && caret.y < box.bottom && box.bottom < 0) << orientation;
    const QImage partial = Paint(s.view);
    EXPECT_EQ(Compare(partial, s.FullPaint()).count, 0) << orientation;
  }
}

TEST(Rendering, SelectedShapesAddTheirHandlesWhenTheTrackerShows) {
  // A short arc high above its centre: the centre handle lies far outside
  // the arc's extent.
  const struct {
    bool tracker;
    bool selected;
    bool centreHandleIncluded;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto &c : cases) {
    Scene s;
    auto *arc = new CArcShape(CadPoint{80, 40});
    arc->SetType(kTypeArc, false);
    arc->radii = CadPoint{30, 30};
    arc->start = std::numbers::pi / 3;
    arc->end = 2 * std::numbers::pi / 3;
    s.Add(arc);
    if (c.selected) s.view.drawing.Select(arc);
    s.view.Settings().viewShowTracker = c.tracker ? 1 : 0;
    Paint(s.view);
    s.view.InvalidateShape(arc, true);
    DeviceRect handle;
    ASSERT_TRUE(arc->GetHandleRect(1, handle, s.view));
    const DeviceRect &p = s.view.pendingRect;
    const bool included = handle.left >= p.left && handle.right <= p.right && handle.top >= p.top &&
                          handle.bottom <= p.bottom;
    EXPECT_EQ(included, c.centreHandleIncluded) << c.tracker << c.selected;
    const QImage partial = Paint(s.view);
    EXPECT_EQ(Compare(partial, s.FullPaint()).count, 0) << c.tracker << c.selected;
  }
}

TEST(Rendering, OtherBoundsRepaintEverythingWithNewScales) {
  Scene s;
  Paint(s.view);
  s.Move(s.faraway, 1, 1); // a small pending area
  const QImage smaller = Paint(s.view, 100, 80);
  EXPECT_TRUE(Same(s.view.LastRepaintedRect(), DeviceRect{0, 0, 100, 80}));
  EXPECT_TRUE(Same(s.view.transform.deviceRect, DeviceRect{0, 0, 100, 80}));
  EXPECT_NEAR(s.view.transform.scaleX, 99.0 / 159.0, 1e-12);
  EXPECT_EQ(smaller.pixel(99, 79) == qRgb(255, 0, 255), false); // all of it copied
}

TEST(Rendering, BoundsAwayFromTheOriginShowTheWholeView) {
  Scene s;
  const QImage atOrigin = Paint(s.view);
  QImage target(kWidth + 30, kHeight + 20, QImage::Format_RGB32);
  target.fill(qRgb(255, 0, 255));
  {
    gdi::PainterDeviceContext dc(target);
    s.view.RenderViewToDc(dc, 30, 20, 30 + kWidth, 20 + kHeight);
  }
  EXPECT_EQ(Compare(atOrigin, target.copy(30, 20, kWidth, kHeight)).count, 0);
  EXPECT_EQ(target.pixel(29, 19), qRgb(255, 0, 255));
}

TEST(Rendering, GridDrawOrder) {
  // A filled black box covering a grid node: the node shows only when the
  // grid is drawn after the shapes.
  const struct {
    int order;
    bool nodeOverBox;
    bool nodeInOpen;
  } cases[] = {{0, false, true}, {1, true, true}, {2, false, false}};
  for (const auto &c : cases) {
    CCadView view;
    ShowWorld(view, 64, 48);
    view.transform.gridOn = 1;
    view.transform.gridColor = gdi::Rgb(0, 0, 255);
    view.transform.gridSpacingX = view.transform.gridSpacingY = 8;
    view.gridDrawOrder = std::int16_t(c.order);
    auto *box = NewRect(kTypeRectangle, 4, 4, 20, 20, true);
    PackedStyle solid;
    solid.SetBrush(0, 0, 1, -1); // solid black
    box->SetOwnStyle(PackedStyle(solid));
    view.drawing.AddShape(box);
    const DevicePoint inBox = view.transform.WorldToDevice(CadPoint{16, 16});
    const DevicePoint open = view.transform.WorldToDevice(CadPoint{40, 32});
    const QImage screen = Paint(view, 64, 48);
    QImage metafile(64, 48, QImage::Format_RGB32);
    metafile.fill(Qt::white);
    {
      gdi::PainterDeviceContext dc(metafile);
      view.RenderViewToMetafile(dc, 0, 0, 64, 48);
    }
    for (const QImage *image : std::array<const QImage *, 2>{&screen, &metafile}) {
      EXPECT_EQ(image->pixel(inBox.x, inBox.y) == qRgb(0, 0, 255), c.nodeOverBox) << c.order;
      EXPECT_EQ(image->pixel(open.x, open.y) == qRgb(0, 0, 255), c.nodeInOpen) << c.order;
    }
  }
}

TEST(Rendering, ABackgroundPictureIsRepaintedWithWhatLiesOverIt) {
  Scene s;
  QImage pixels(6, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      pixels.setPixel(x, y, qRgb(40 * x, 60 * y, 200));
  auto picture = std::make_unique<CPictShape>(CadPoint{20, 100});
  picture->p1 = CadPoint{100, 20};
  picture->SetPicture(kPictureNatural, "sheet", BitmapToDib(pixels, 24, BI_RGB), nullptr);
  s.view.drawing.backgroundPicture = std::move(picture);
  Paint(s.view);
  s.Move(s.moved, 3, 3);
  const QImage partial = Paint(s.view);
  // The picture's visible box joins the repainted area.
  const DeviceRect &r = s.view.LastRepaintedRect();
  const DevicePoint a = s.view.transform.WorldToDevice(CadPoint{20, 100});
  EXPECT_LE(r.left, a.x);
  EXPECT_LE(r.top, a.y);
  EXPECT_EQ(partial.pixel(a.x + 5, a.y + 3), qRgb(200, 180, 200));
  EXPECT_EQ(Compare(partial, s.FullPaint()).count, 0);
}

TEST(Rendering, AFullRepaintOfTheSameSizeRepaintsEveryPixelOfTheBitmapItKeeps) {
  Scene s;
  Paint(s.view);
  const uchar *kept = s.view.OffscreenBitmap()->constBits();
  // A new background and a moved shape: a pixel left from the paint before
  // would show against a view that never had them.
  s.view.backgroundColor = 0x30C0F0;
  s.Move(s.faraway, -20, 5);
  const QImage repainted = s.FullPaint();
  EXPECT_EQ(s.view.OffscreenBitmap()->constBits(), kept) << "a full repaint took a new bitmap";
  Scene fresh;
  fresh.view.backgroundColor = 0x30C0F0;
  fresh.Move(fresh.faraway, -20, 5);
  EXPECT_EQ(Compare(repainted, Paint(fresh.view)).count, 0);
}

TEST(Rendering, DuringAToolActionTheSelectionIsDrawnOverTheCopyOnly) {
  Scene s;
  s.view.drawing.suppressSelectionDrawing = true; // what a dragging tool sets
  s.view.toolAction = 1;
  const QImage screen = Paint(s.view);
  const QImage &cache = *s.view.OffscreenBitmap();
  const Difference d = Compare(screen, cache);
  EXPECT_GT(d.count, 0); // the selected shape is only on the screen
  s.view.toolAction = 0;
  s.view.drawing.suppressSelectionDrawing = false;
}

TEST(Rendering, ImageRenderingFillsTheBitmapWithoutACopy) {
  Scene s;
  const QImage screen = Paint(s.view);
  const std::unique_ptr<DibSection> dib = s.view.RenderToDib(kWidth, kHeight, 24);
  ASSERT_TRUE(dib);
  EXPECT_EQ(Compare(screen, dib->Surface().convertToFormat(QImage::Format_RGB32)).count, 0);
  EXPECT_EQ(s.view.RenderToDib(kWidth, kHeight, 8), nullptr);

  // Render target 2: the cache is painted, the target is left alone.
  s.view.renderTarget = 2;
  s.view.RequestRedraw();
  QImage untouched(kWidth, kHeight, QImage::Format_RGB32);
  untouched.fill(qRgb(255, 0, 255));
  {
    gdi::PainterDeviceContext dc(untouched);
    s.view.RenderViewToDc(dc, 0, 0, kWidth, kHeight);
  }
  EXPECT_EQ(untouched.pixel(80, 60), qRgb(255, 0, 255));
  EXPECT_EQ(Compare(screen, *s.view.OffscreenBitmap()).count, 0);
}

TEST(Rendering, OnlyTheContentAspectDraws) {
  Scene s;
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  target.fill(qRgb(255, 0, 255));
  {
    gdi::PainterDeviceContext dc(target);
    EXPECT_EQ(s.view.OnDraw(DrawInfo{2, &dc, DeviceRect{0, 0, kWidth, kHeight}}), 0);
  }
  EXPECT_EQ(s.view.OffscreenBitmap(), nullptr);
  EXPECT_EQ(target.pixel(10, 10), qRgb(255, 0, 255));
}

TEST(Rendering, RedrawRequestsAndResize) {
  CCadView view;
  int changes = 0;
  view.onContentChanged = [&changes] { ++changes; };
  view.rebuildBitmap = view.redrawPending = 0;
  EXPECT_EQ(view.RequestRedraw(), 0); // no window: the host is told
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(view.rebuildBitmap, 1);
  RecordingWindow window;
  view.window = &window;
  bool handled = false;
  EXPECT_EQ(view.OnSize(handled), 0);
  EXPECT_TRUE(handled);
  ASSERT_EQ(window.invalidated.size(), 1u);
  EXPECT_FALSE(window.invalidated[0].has_value());
  EXPECT_EQ(changes, 1);
}

TEST(Rendering, CaretAndSnapMarkerInvalidateTheirBoxes) {
  CCadView view;
  ShowWorld(view, 100, 100);
  RecordingWindow window;
  view.window = &window;
  view.caret = DevicePoint{30, 40};
  view.redrawPending = 0;
  view.InvalidateCaret();
  EXPECT_TRUE(Same(view.pendingRect, DeviceRect{24, 34, 36, 46}));
  EXPECT_EQ(view.redrawPending, 1);
  view.Settings().snapMarkerPoint = CadPoint{50, 49}; // device (50, 50)
  view.InvalidateSnapMarker();
  ASSERT_EQ(window.invalidated.size(), 2u);
  EXPECT_TRUE(Same(*window.invalidated[1], DeviceRect{41, 41, 59, 59}));
  EXPECT_TRUE(Same(view.pendingRect, DeviceRect{24, 34, 59, 59}));
  // A box reaching out of the view is painted only where the view is.
  Paint(view, 100, 100);
  view.caret = DevicePoint{2, 97};
  view.InvalidateCaret();
  Paint(view, 100, 100);
  EXPECT_TRUE(Same(view.LastRepaintedRect(), DeviceRect{0, 91, 8, 100}));
}

TEST(Rendering, TheCaretShowsOnlyWithTheTrackerAfterAClick) {
  const struct {
    bool tracker;
    bool clicked;
    std::vector<std::string> calls;
  } cases[] = {
      {false, true, {}},
      {true, false, {}},
      {true, true, {"create 6x6", "pos 12,34", "show"}},
  };
  for (const auto &c : cases) {
    CCadView view;
    RecordingWindow window;
    view.window = &window;
    view.caret = DevicePoint{12, 34};
    view.Settings().viewShowTracker = c.tracker ? 1 : 0;
    view.controlClicked = c.clicked ? 1 : 0;
    view.UpdateCaret(true);
    view.UpdateCaret(true); // already shown: nothing more
    EXPECT_EQ(window.caretCalls, c.calls);
    window.caretCalls.clear();
    view.UpdateCaret(false);
    const std::vector<std::string> hidden =
        c.calls.empty() ? std::vector<std::string>{} : std::vector<std::string>{"hide", "destroy"};
    EXPECT_EQ(window.caretCalls, hidden);
    EXPECT_EQ(view.caretShown, 0);
  }
}

TEST(Rendering, PaintingShowsTheCaretWhileOneTextShapeIsSelected) {
  CCadView view;
  ShowWorld(view, 100, 100);
  RecordingWindow window;
  view.window = &window;
  view.controlClicked = 1;
  view.fonts.AddDefaultFont(view.transform);
  auto *text = new CTextShape(0, CadPoint{10, 80}, "abc");
  text->SetType(kTypeText, false);
  view.drawing.AddShape(text);
  Paint(view, 100, 100);
  EXPECT_TRUE(window.caretCalls.empty());
  view.drawing.Select(text);
  view.RequestRedraw();
  Paint(view, 100, 100);
  ASSERT_EQ(window.caretCalls.size(), 3u);
  EXPECT_EQ(window.caretCalls[0], "create 6x6");
  EXPECT_EQ(view.caretShown, 1);
  // Each repaint hides it first; a second selected shape keeps it hidden.
  view.drawing.Select(view.drawing.AddShape(NewRect(kTypeRectangle, 50, 50, 60, 60)));
  window.caretCalls.clear();
  view.RequestRedraw();
  Paint(view, 100, 100);
  EXPECT_EQ(window.caretCalls, (std::vector<std::string>{"hide", "destroy"}));
  EXPECT_EQ(view.caretShown, 0);
}

TEST(Rendering, ColourTableOfARenderedBitmap) {
  Palette palette;
  palette.Clear();
  for (int i = 0; i < 16; ++i)
    palette.SetAt(-1, gdi::Rgb(i * 16, 255 - i, i));
  const std::vector<RgbQuad> table = RenderColorTable(palette);
  ASSERT_EQ(table.size(), 17u);
  EXPECT_EQ(table[16], table[0]);
  EXPECT_EQ(table[5], (RgbQuad{5, 250, 80, 0}));
  for (int i = 0; i < 300; ++i)
    palette.SetAt(-1, gdi::Rgb(1, 2, 3));
  EXPECT_EQ(RenderColorTable(palette).size(), 256u);
}

} // namespace
} // namespace plotra
