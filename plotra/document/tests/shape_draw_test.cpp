// Golden images: every primitive drawn into a small image and compared pixel
// for pixel with a stored PNG. Set HS_UPDATE_GOLDEN=1 to write the images
// after a deliberate change of the drawing, and look at them before
// committing.
#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"

#include "shape_test_support.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plotra {
namespace {

using testing::Canvas;
using testing::SetUpView;

// The figures below are laid out for this size, with world x from 0 to 47 and world y from 0 to
// 31. A change here fails the size check against the stored images until they are written again,
// and kH also enters the row arithmetic of the rule test.
constexpr int kW = 48;
constexpr int kH = 32;

// Fixes the arguments that are the same for all styles here, so that a golden names just its pen,
// its brush and, for the hatched style, the background mode.
PackedStyle Style(int penColor, int penStyle, int penWidth, int brushColor, int brushStyle,
                  int backgroundMode = 0) {
  PackedStyle s;
  s.Set(penColor, 22, penStyle, penWidth, 0, brushColor, 22, brushStyle, backgroundMode);
  return s;
}

// Also builds lines and two-point ellipses, which are stored as two points like a rectangle. The
// corner argument becomes p2 and is passed just for the round rectangle; elsewhere it stays {0,
// 0}.
std::unique_ptr<CObjShape> Rect(int type, CadPoint a, CadPoint b, CadPoint corner = {}) {
  auto r = std::make_unique<CRectShape>(a);
  r->SetType(type, false);
  r->p1 = b;
  r->p2 = corner;
  return r;
}

// The points are appended in the order given, which is the order in which they are joined.
std::unique_ptr<CObjShape> Poly(int type, std::initializer_list<CadPoint> pts) {
  auto p = std::make_unique<CPolyShape>();
  p->SetType(type, false);
  for (const CadPoint &v : pts)
    p->AppendPoint(v);
  return p;
}

// The second argument holds the radii, not a point: centre {24, 15} with {18, 12} lies on an
// ellipse spanning {6, 3} to {42, 27}, the box the rules use for the arc, pie and chord.
std::unique_ptr<CObjShape> Arc(int type, CadPoint c, CadPoint r, double s, double e) {
  auto a = std::make_unique<CArcShape>(c);
  a->SetType(type, false);
  a->radii = r;
  a->start = s;
  a->end = e;
  return a;
}

// Goes through SetPoint where Arc writes its field directly, but r again means the radii: centre
// {24, 15} with {20, 9} gives the box {4, 6} to {44, 24}.
std::unique_ptr<CObjShape> Ellipse(int type, CadPoint c, CadPoint r) {
  auto e = std::make_unique<CEllipseShape>(c);
  e->SetType(type, false);
  e->SetPoint(1, r.x, r.y, nullptr);
  return e;
}

// The name is both the file name of the stored PNG and the key by which a rule finds its golden,
// so it has to be unique and changed in all three places together. The shape is made by a
// function, so each rendering starts from a fresh one.
struct Golden {
  const char *name;
  std::function<std::unique_ptr<CObjShape>()> make;
  PackedStyle style;
  int startHead = 0, endHead = 0;
};

// Draws one golden on a new canvas. The view is shared between calls, so whatever a golden can
// vary in it must be set here each time.
QImage Render(const Golden &g, ShapeView &view) {
  Canvas canvas(kW, kH);
  // Set even when 0, or the heads of one line would carry over to the next shape drawn with the
  // same view.
  view.cadLineHeadStartType = std::int16_t(g.startHead);
  view.cadLineHeadEndType = std::int16_t(g.endHead);
  view.lineHeadStartHeight = view.lineHeadEndHeight = 8;
  view.lineHeadStartWidth = view.lineHeadEndWidth = 6;
  auto shape = g.make();
  // Draw is given no style, so the pen and brush have to be in the context before it is called.
  view.ApplyStyle(*canvas.dc, g.style);
  shape->Draw(*canvas.dc, canvas.All(), view, false);
  // The context is released first, so that the image is handed out only after drawing on it has
  // ended.
  canvas.dc.reset();
  return canvas.image;
}

// Every primitive with the style it is drawn in.
std::vector<Golden> Goldens() {
  // Brush style 0 leaves a figure hollow and 1 fills it, which the centre checks of the rule test
  // rely on.
  const PackedStyle plain = Style(0, 0, 1, 0, 0);
  const PackedStyle red = Style(16, 0, 1, 0, 0);
  const PackedStyle filled = Style(18, 0, 1, 17, 1);
  const PackedStyle wide = Style(9, 0, 3, 0, 0);
  const PackedStyle dashed = Style(0, 1, 1, 0, 0);
  // The centre of a hatched figure may fall on a hatch line or between two, so the rules for
  // figures in this style leave the centre open.
  const PackedStyle hatched = Style(0, 0, 1, 16, 3, 1);
  return {
      {"rectangle",
       [] {
         return Rect(kTypeRectangle, {4, 4}, {40, 26});
       },
       plain},
      {"rectangle_filled",
       [] {
         return Rect(kTypeRectangle, {4, 4}, {40, 26});
       },
       filled},
      {"rectangle_wide",
       [] {
         return Rect(kTypeRectangle, {6, 6}, {40, 26});
       },
       wide},
      {"round_rectangle",
       [] {
         return Rect(kTypeRoundRectangle, {4, 4}, {42, 27}, {12, 8});
       },
       red},
      {"line",
       [] {
         return Rect(kTypeLine, {3, 3}, {44, 28});
       },
       plain},
      {"line_dashed",
       [] {
         return Rect(kTypeLine, {3, 16}, {44, 16});
       },
       dashed},
      {"line_heads",
       [] {
         return Rect(kTypeLine, {6, 16}, {42, 16});
       },
       plain, 1, 2},
      {"line_barbed_head",
       [] {
         return Rect(kTypeLine, {6, 6}, {40, 26});
       },
       red, 0, 3},
      {"two_point_ellipse",
       [] {
         return Rect(kTypeTwoPointEllipse, {4, 4}, {43, 27});
       },
       hatched},
      {"point",
       [] {
         // The lambda returns a pointer to the derived class, which std::function converts to the
         // CObjShape pointer of Golden::make.
         return std::make_unique<CPointShape>(CadPoint{20, 15});
       },
       red},
      {"polyline",
       [] {
         return Poly(kTypePolyline, {{3, 3}, {20, 28}, {30, 5}, {44, 20}});
       },
       plain},
      {"polygon",
       [] {
         return Poly(kTypePolygon, {{3, 3}, {44, 8}, {30, 28}, {10, 20}});
       },
       filled},
      {"freehand",
       [] {
         return Poly(kTypeFreehand, {{3, 10}, {6, 12}, {10, 11}, {15, 16}});
       },
       plain},
      {"spline",
       [] {
         return Poly(kTypeSpline, {{3, 3}, {16, 28}, {30, 4}, {44, 26}});
       },
       plain},
      {"closed_spline",
       [] {
         return Poly(kTypeClosedSpline, {{6, 6}, {40, 8}, {24, 27}});
       },
       filled},
      {"three_point_arc",
       [] {
         return Poly(kTypeThreePointArc, {{6, 6}, {24, 26}, {42, 6}});
       },
       red},
      {"arc",
       [] {
         return Arc(kTypeArc, {24, 15}, {18, 12}, 0.3, 2.8);
       },
       plain},
      {"pie",
       [] {
         return Arc(kTypePie, {24, 15}, {18, 12}, 0.3, 2.8);
       },
       filled},
      {"chord",
       [] {
         return Arc(kTypeChord, {24, 15}, {18, 12}, 3.5, 6.0);
       },
       hatched},
      {"circle",
       [] {
         return Ellipse(kTypeCircle, {24, 15}, {12, 12});
       },
       wide},
      {"ellipse",
       [] {
         return Ellipse(kTypeEllipse, {24, 15}, {20, 9});
       },
       filled},
      {"text",
       [] {
         return std::make_unique<CTextShape>(0, CadPoint{3, 24}, "Hg 7");
       },
       plain},
      {"group",
       [] {
         auto g = std::make_unique<CGroupShape>();
         // release() gives the member up to the group, so that the temporary pointer does not
         // delete it at the end of the statement.
         g->AddMember(Rect(kTypeRectangle, {3, 3}, {20, 20}).release());
         g->AddMember(Ellipse(kTypeCircle, {32, 16}, {10, 10}).release());
         return std::unique_ptr<CObjShape>(std::move(g));
       },
       plain},
  };
}

// Runs in one of two modes: with the variable set it writes the images and compares nothing,
// otherwise it compares each rendering with its file.
TEST(GoldenImages, EveryPrimitiveDrawsAsStored) {
  ShapeView view;
  SetUpView(view, kW, kH);
  // Comes after SetUpView because the font is added with the view's transform. The text golden
  // needs a font to draw with.
  view.fonts.AddDefaultFont(view.transform);
  const QString dir = QString(HS_TEST_DATA_DIR) + "/golden";
  // Only the presence of the variable counts: HS_UPDATE_GOLDEN=0 or an empty value also rewrites
  // the images.
  const bool update = std::getenv("HS_UPDATE_GOLDEN") != nullptr;
  // QImage::save does not create directories, so the folder has to exist before the first image is
  // written.
  if (update) QDir().mkpath(dir);
  for (const Golden &g : Goldens()) {
    // Both sides are brought to the same format without alpha, so that pixel() yields comparable
    // values whatever format the PNG was loaded in.
    const QImage image = Render(g, view).convertToFormat(QImage::Format_RGB32);
    const QString path = dir + "/" + g.name + ".png";
    if (update) {
      ASSERT_TRUE(image.save(path)) << g.name;
      continue;
    }
    QImage stored;
    // A missing file ends the whole test here, so goldens later in the list are not compared in
    // that run.
    ASSERT_TRUE(stored.load(path)) << "missing golden image " << path.toStdString();
    stored = stored.convertToFormat(QImage::Format_RGB32);
    // Checked before the loop, which reads kW by kH pixels from both images and would otherwise
    // reach outside a smaller stored one.
    ASSERT_EQ(stored.size(), image.size()) << g.name;
    // Differences are counted, so a changed drawing gives one message per image instead of one per
    // pixel, and the remaining goldens are still compared.
    int differing = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        differing += stored.pixel(x, y) != image.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << g.name << " differs from its golden image";
  }
}

// The same primitives checked against rules that follow from their geometry
// alone, so that a golden image written from a wrong drawing is caught: the
// ink stays inside the shape's device box widened by its pen, reaches each
// side of a closed figure's box, a filled figure is filled at its centre and
// an outline is hollow there, and a line starts on its first point.
TEST(GoldenImages, EveryPrimitiveKeepsThePixelRulesOfItsGeometry) {
  ShapeView view;
  SetUpView(view, kW, kH);
  view.fonts.AddDefaultFont(view.transform);
  // kAny skips the centre check, for figures whose centre follows from no simple rule, such as
  // open lines.
  enum Centre { kAny, kHollow, kFilled };
  struct Rule {
    const char *name;
    CadPoint low, high; // the figure's world box
    // 1 goes with the one-pixel pens and 2 with the pen of width 3. The line with heads gets 8,
    // the head height set in Render.
    int pen;            // how far a pen and its heads may reach beyond the box
    bool touchesBox;    // the outline reaches every side of the box
    Centre centre;
    std::optional<CadPoint> firstPoint; // drawn for open lines
  };
  // The boxes are worked out by hand from the points in Goldens() and must follow any change
  // there. For the group, the rectangle spans {3, 3} to {20, 20} and the circle {22, 6} to {42,
  // 26}, together {3, 3} to {42, 26}.
  const Rule rules[] = {
      {"rectangle", {4, 4}, {40, 26}, 1, true, kHollow, {}},
      {"rectangle_filled", {4, 4}, {40, 26}, 1, true, kFilled, {}},
      {"rectangle_wide", {6, 6}, {40, 26}, 2, false, kHollow, {}},
      {"round_rectangle", {4, 4}, {42, 27}, 1, true, kHollow, {}},
      {"line", {3, 3}, {44, 28}, 1, false, kAny, CadPoint{3, 3}},
      {"line_dashed", {3, 16}, {44, 16}, 1, false, kAny, CadPoint{3, 16}},
      {"line_heads", {6, 16}, {42, 16}, 8, false, kAny, {}},
      {"two_point_ellipse", {4, 4}, {43, 27}, 1, true, kAny, {}},
      {"polyline", {3, 3}, {44, 28}, 1, false, kAny, CadPoint{3, 3}},
      {"polygon", {3, 3}, {44, 28}, 1, true, kAny, {}},
      {"freehand", {3, 10}, {15, 16}, 1, false, kAny, CadPoint{3, 10}},
      {"circle", {12, 3}, {36, 27}, 2, false, kHollow, {}},
      {"ellipse", {4, 6}, {44, 24}, 1, true, kFilled, {}},
      {"pie", {6, 3}, {42, 27}, 1, false, kAny, {}},
      {"chord", {6, 3}, {42, 27}, 1, false, kAny, {}},
      {"arc", {6, 3}, {42, 27}, 1, false, kHollow, {}},
      {"group", {3, 3}, {42, 26}, 1, false, kAny, {}},
  };
  const QRgb white = qRgb(255, 255, 255);
  for (const Rule &rule : rules) {
    SCOPED_TRACE(rule.name);
    const Golden *golden = nullptr;
    // Must be a named local: golden points into this vector and is used until the end of the loop
    // body.
    const std::vector<Golden> all = Goldens();
    for (const Golden &g : all)
      if (std::string(g.name) == rule.name) golden = &g;
    // Catches a rule whose name matches no golden before the pointer is used.
    ASSERT_NE(golden, nullptr);
    const QImage image = Render(*golden, view).convertToFormat(QImage::Format_RGB32);
    // World y grows upwards: device row = kH - 1 - y.
    const int left = int(rule.low.x), right = int(rule.high.x);
    // The flip swaps the ends, so the high y gives the top row. For the rectangle from {4, 4} to
    // {40, 26}, top is 31 - 26 = 5 and bottom is 31 - 4 = 27.
    const int top = kH - 1 - int(rule.high.y), bottom = kH - 1 - int(rule.low.y);
    // Starts inside out, so the first inked pixel sets all four sides. With no ink it stays that
    // way, 48 against -1, and the assertion after the loop reports an empty drawing.
    int inkLeft = kW, inkRight = -1, inkTop = kH, inkBottom = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (image.pixel(x, y) != white) {
          inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
          inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
        }
    ASSERT_LE(inkLeft, inkRight) << "nothing drawn";
    // For the plain rectangle with pen 1, ink may lie in columns 3 to 41 and rows 4 to 28.
    EXPECT_GE(inkLeft, left - rule.pen);
    EXPECT_LE(inkRight, right + rule.pen);
    EXPECT_GE(inkTop, top - rule.pen);
    EXPECT_LE(inkBottom, bottom + rule.pen);
    if (rule.touchesBox) {
      // One pixel of slack for rounding: the same rectangle must have ink at column 5 or further
      // left and at column 39 or further right.
      EXPECT_LE(inkLeft, left + 1);
      EXPECT_GE(inkRight, right - 1);
      EXPECT_LE(inkTop, top + 1);
      EXPECT_GE(inkBottom, bottom - 1);
    }
    // The midpoint of the device box, for that rectangle column (4 + 40) / 2 = 22 and row (5 + 27)
    // / 2 = 16.
    const QRgb centre = image.pixel((left + right) / 2, (top + bottom) / 2);
    if (rule.centre == kHollow) {
      EXPECT_EQ(centre, white);
    }
    if (rule.centre == kFilled) {
      // The expected colour is looked up in the palette of the view that drew the figure, then
      // rebuilt channel by channel because ColorRef and QRgb pack their channels differently.
      const platform::gdi::ColorRef fill = view.palette.GetColor(golden->style.BrushColor());
      EXPECT_EQ(centre, qRgb(platform::gdi::RedOf(fill), platform::gdi::GreenOf(fill),
                             platform::gdi::BlueOf(fill)));
    }
    if (rule.firstPoint) {
      const DevicePoint p = view.transform.WorldToDevice(*rule.firstPoint);
      EXPECT_NE(image.pixel(p.x, p.y), white) << "the first point is drawn";
    }
  }
}

TEST(GoldenImages, DrawingHandlesOfTheSelection) {
  CadBuf buf;
  ShapeView view;
  view.buffer = &buf;
  SetUpView(view, kW, kH);
  auto *rect = Rect(kTypeRectangle, {8, 6}, {38, 24}).release();
  auto *line = Rect(kTypeLine, {4, 28}, {44, 28}).release();
  buf.AddShape(rect);
  buf.AddShape(line);
  // The order matters: the shape selected last is the active one, so swapping these calls would
  // swap the handle colours checked below.
  buf.Select(line);
  buf.Select(rect); // active: primary (black) handles
  Canvas canvas(kW, kH);
  buf.Draw(*canvas.dc, canvas.All(), view);
  canvas.dc.reset();
  // Primary handles are filled black squares, secondary ones white with a
  // black border.
  const QImage &im = canvas.image;
  // The corner falls on column 8, row 25. The two pixels sampled, (6, 23) and (10, 27), lie
  // outside the rectangle's outline, so their black can come only from the handle.
  const DevicePoint corner = view.transform.WorldToDevice({8, 6});
  EXPECT_EQ(im.pixel(corner.x - 2, corner.y - 2), qRgb(0, 0, 0));
  EXPECT_EQ(im.pixel(corner.x + 2, corner.y + 2), qRgb(0, 0, 0));
  // The line's end falls on column 44, row 3. Pixel (41, 0) is on the handle's border and (43, 4)
  // inside it, one row off the line itself, which would otherwise hide the white.
  const DevicePoint end = view.transform.WorldToDevice({44, 28});
  EXPECT_EQ(im.pixel(end.x - 3, end.y - 3), qRgb(0, 0, 0));
  EXPECT_EQ(im.pixel(end.x - 1, end.y + 1), qRgb(255, 255, 255));
  // Turns the handles off while both shapes stay selected. A fresh canvas is needed, as the first
  // one already has the handles on it.
  buf.settings.viewShowTracker = 0;
  Canvas plain(kW, kH);
  buf.Draw(*plain.dc, plain.All(), view);
  plain.dc.reset();
  EXPECT_EQ(plain.image.pixel(corner.x - 2, corner.y - 2), qRgb(255, 255, 255));
}

TEST(ShapeDrawing, ShapesReachingBeyondTheDeviceRangeAreHeldAtItsEdge) {
  // A host may draw shapes far larger than any device: their device boxes
  // end at the edge of the 32-bit range instead of wrapping round.
  const struct {
    const char *what;
    std::function<std::unique_ptr<CObjShape>()> make;
  } cases[] = {
      {"rectangle",
       [] {
         // 1e12 is several hundred times the largest 32-bit value, about 2.1e9, so the corners
         // cannot be converted to device coordinates unclamped.
         return Rect(kTypeRectangle, {-1e12, 1e12}, {1e12, -1e12});
       }},
      {"ellipse",
       [] {
         return Ellipse(kTypeEllipse, {24, 16}, {1e12, 1e12});
       }},
      {"circle",
       [] {
         return Ellipse(kTypeCircle, {24, 16}, {1e12, 1e12});
       }},
      {"pie slice",
       [] {
         return Arc(kTypePie, {24, 16}, {1e12, 1e12}, 0, 3);
       }},
      {"line with heads",
       [] {
         return Rect(kTypeLine, {-1e12, -1e12}, {1e12, 20});
       }},
      // The heads' crossings with a circle this large overflow: no head.
      {"three-point arc with heads",
       [] {
         // The circle through these points has radius 1e300, whose square exceeds the largest
         // double, about 1.8e308, and becomes infinite.
         return Poly(kTypeThreePointArc, {{-1e300, 0}, {0, 1e300}, {1e300, 0}});
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ShapeView view;
    SetUpView(view, kW, kH);
    view.cadLineHeadStartType = view.cadLineHeadEndType = 1;
    view.lineHeadStartHeight = view.lineHeadEndHeight = 8;
    view.lineHeadStartWidth = view.lineHeadEndWidth = 6;
    const std::unique_ptr<CObjShape> shape = c.make();
    Canvas canvas(kW, kH);
    // No pixels are compared: a case passes when Draw gets through the huge coordinates and
    // reports that it drew.
    EXPECT_TRUE(shape->Draw(*canvas.dc, canvas.All(), view, false));
  }
}

} // namespace
} // namespace plotra
