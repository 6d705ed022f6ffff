// Layers of many shapes, as a survey's track makes them: what a repaint
// draws, how the view finds the shapes it can show, and what setting a
// layer's pen asks of the drawing. Every result is checked against the plain
// way of getting it: a fresh render of the whole view, a walk of the whole
// list, the shapes measured anew one by one.
#include "platform/gdi/colors.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/layer_draw_walk.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_device.h"
#include "plotra/document/shape_rect.h"
#include "plotra/view/view_ops_common.h"
#include "plotra/view/view_ops_create.h"
#include "plotra/view/view_ops_selection.h"
#include "plotra/view/view_ops_styles.h"
#include "plotra/view/view_ops_world.h"
#include "view_ops_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace plotra {
namespace {

namespace gdi = platform::gdi;
using testing::DifferingPixels;
using testing::OpsView;
using testing::PaintView;

// A track of points on survey lines running across and far beyond the view
// (200 x 150 units), a layer of lines over it with a wider pen, and a few
// shapes of other kinds: every layer large enough for the index to be asked.
struct TrackScene : OpsView {
  std::int32_t track = 1, lines = -1;
  std::vector<std::int32_t> marks;
  TrackScene() {
    CCadView &v = view;
    SetLayerStyleField(v, track, StyleField::PenWidth, 2);
    SetLayerStyleField(v, track, StyleField::PenFg, gdi::Rgb(0, 90, 200));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    for (int line = 0; line < 12; ++line)
      for (int i = 0; i < 90; ++i) {
        // 0.7 units apart: neighbours share pixels, as a day's track does.
        const double x = -120 + 0.7 * i * 7 + jitter(rng);
        marks.push_back(DrawPoint(v, x, -40 + 21.0 * line + jitter(rng), track));
      }
    // Marks that are not plain: a colour and a width of their own, one
    // hidden and one selected, among the plain ones in the view.
    SetShapeStyleField(v, marks[400], StyleField::PenFg, gdi::Rgb(220, 0, 0));
    SetShapeStyleField(v, marks[401], StyleField::PenWidth, 5);
    SetShapeAction(v, marks[402], 0);
    ShapeSelect(v, marks[403], false);
    lines = LayerOpen(v, "lines");
    SetLayerStyleField(v, lines, StyleField::PenWidth, 3);
    SetLayerStyleField(v, lines, StyleField::PenFg, gdi::Rgb(200, 60, 0));
    for (int i = 0; i < 70; ++i)
      DrawLine(v, -150 + 6.3 * i, -80 + 3.1 * (i % 9), -140 + 6.3 * i, 230 - 2.7 * (i % 5), lines);
    DrawCircle(v, 100, 75, 30, lines);
    DrawRectangle(v, 20, 20, 60, 50, track);
    v.drawing.SetCurrentLayer(track);
  }
};

// The picture of a render from scratch: the scale counts as changed, so no
// shape is left out by its extent.
QImage FreshRender(CCadView &view) {
  view.transform.scaleChanged = 1;
  view.RequestRedraw();
  return PaintView(view);
}

TEST(LargeLayers, RepaintsAfterPansShowWhatAFreshRenderShows) {
  TrackScene s;
  CCadView &v = s.view;
  for (std::int32_t layer : {s.track, s.lines}) {
    const CadLayer &l = *v.drawing.GetLayer(layer);
    ASSERT_TRUE(LayerDrawWalk(l, l.Shapes(), v, true).Indexed())
        << "the scene must be one the index answers for";
  }
  PaintView(v);
  // Whole and fractional pixels, both ways, and back again.
  const struct {
    double dx, dy;
  } pans[] = {{0.37, 0.8}, {-5.2, 3.1}, {12.6, -7.3}, {0.5, 0.5},   {-40.25, 0},
              {0, 33.3},   {1, 1},      {-0.01, 0},   {31.2, -28.1}};
  QImage before = PaintView(v);
  int changed = 0;
  for (const auto &pan : pans) {
    SCOPED_TRACE(::testing::Message() << "pan " << pan.dx << ", " << pan.dy);
    WorldPan(v, pan.dx, pan.dy);
    ASSERT_EQ(v.transform.scaleChanged, ViewTransform::kScaleKeptByPan)
        << "a pan keeps the scale, so the repaint may go by the extents";
    const QImage repainted = PaintView(v);
    if (DifferingPixels(before, repainted) > 0) ++changed;
    before = repainted;
    EXPECT_EQ(DifferingPixels(repainted, FreshRender(v)), 0);
  }
  EXPECT_GE(changed, 7) << "the pans must move the picture";
}

TEST(LargeLayers, AMarkLaidAndAnotherDeletedAfterAPanRepaintAsAFreshRenderShows) {
  // A pan brings a mark of the track to the first pixel beyond an edge of
  // the view, where its pen reaches in; a new mark is laid two pixels inside
  // it (so the repaint reaches the edge) and another of the track deleted.
  const struct {
    const char *edge;
    int x, y;              // the device pixel the track's mark is panned to
    double fx, fy;         // fractions of a pixel added to the pan
    double markDx, markDy; // the new mark, from the track's mark
  } cases[] = {
      {"right", 200, 70, 0.3, 0.45, -2, 0},
      {"bottom", 90, 150, -0.2, 0.3, 0, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.edge);
    TrackScene s;
    CCadView &v = s.view;
    PaintView(v);
    const auto *beyond =
        dynamic_cast<const CPointShape *>(v.drawing.FindShape(s.marks[5 * 90 + 40]));
    ASSERT_NE(beyond, nullptr);
    const CadPoint p = beyond->point;
    WorldPan(v, p.x - AbsToWorldX(v, c.x) + c.fx, p.y - AbsToWorldY(v, c.y) + c.fy);
    ASSERT_EQ(WorldToAbsX(v, p.x), c.x);
    ASSERT_EQ(WorldToAbsY(v, p.y), c.y);
    PaintView(v);
    ASSERT_GT(DrawPoint(v, p.x + c.markDx, p.y + c.markDy, s.track), 0);
    ASSERT_TRUE(ShapeDelete(v, s.marks[300]));
    const QImage repainted = PaintView(v);
    EXPECT_EQ(DifferingPixels(repainted, FreshRender(v)), 0);
  }
}

// The draw's own loop: each shape the walk hands out is tested against the
// area, which grows by every shape that passes. `next` is the walk.
template <typename Next>
std::vector<const CObjShape *> DrawnInto(CCadView &view, DeviceRect area, Next next) {
  std::vector<const CObjShape *> drawn;
  for (CObjShape *shape = next(area); shape != nullptr; shape = next(area)) {
    DeviceRect r;
    view.transform.WorldRectToDevice(shape->Extent(), r);
    r.right += 1;
    r.bottom += 1;
    if (!DeviceRectsMeet(r, area)) continue;
    area = DeviceRect{std::min(area.left, r.left), std::min(area.top, r.top),
                      std::max(area.right, r.right), std::max(area.bottom, r.bottom)};
    drawn.push_back(shape);
  }
  return drawn;
}

TEST(LargeLayers, TheIndexHandsADrawTheShapesAWalkOfTheWholeListWould) {
  TrackScene s;
  CCadView &v = s.view;
  // Order and membership changed after the shapes were filed.
  ShapeToFront(v, s.marks[3]);
  ShapeToBack(v, s.marks[500]);
  ShapeDelete(v, s.marks[200]);
  const DeviceRect areas[] = {
      {0, 0, 200, 150},     {90, 60, 95, 66},    {0, 0, 1, 1},
      {150, 0, 200, 20},    {-30, -30, 5, 5},    {70, 70, 70, 70},
      {199, 149, 200, 150}, {40, 100, 160, 104}, {-500, 60, 900, 61},
  };
  for (const DeviceRect &area : areas) {
    // One search of the drawing shared by the layers, as a paint makes it;
    // each layer walked twice over it (the second walk searches alone).
    DrawScratch scratch;
    DrawingQuery shared(v.drawing, area, v, true, false, scratch);
    for (int round = 0; round < 2; ++round)
      for (std::int32_t layer : {s.track, s.lines}) {
        const CadLayer &l = *v.drawing.GetLayer(layer);
        SCOPED_TRACE(::testing::Message()
                     << "layer " << layer << " area " << area.left << "," << area.top << ","
                     << area.right << "," << area.bottom << " round " << round);
        std::size_t i = 0;
        const auto whole = DrawnInto(v, area, [&](const DeviceRect &) {
          return i < l.Shapes().size() ? l.Shapes()[i++] : nullptr;
        });
        LayerDrawWalk alone(l, l.Shapes(), v, true);
        ASSERT_TRUE(alone.Indexed());
        EXPECT_EQ(DrawnInto(v, area, [&](const DeviceRect &a) { return alone.Next(a); }), whole);
        LayerDrawWalk withShared(l, l.Shapes(), v, true, &shared);
        EXPECT_EQ(DrawnInto(v, area, [&](const DeviceRect &a) { return withShared.Next(a); }),
                  whole);
      }
  }
}

TEST(LargeLayers, ThePaintsSearchKeepsMemoryOfTheSizeItNeedsAndLetsGoOfFarMore) {
  constexpr std::size_t kKept = DrawScratch::kKeptEntries;
  const struct {
    std::size_t held, found;
    bool kept;
  } cases[] = {
      {kKept, 0, true},         // what every drawing may keep
      {4 * kKept, kKept, true}, // a paint of a quarter of it
      {4 * kKept, kKept - 1, false},
      {16 * kKept, 10, false}, // the whole drawing, then a close view
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.held << " held, " << c.found << " found");
    DrawScratch scratch;
    scratch.entries.reserve(c.held);
    scratch.spare.reserve(c.held);
    scratch.FitTo(c.found);
    EXPECT_EQ(scratch.entries.capacity() >= c.held, c.kept);
    EXPECT_EQ(scratch.spare.capacity() >= c.held, c.kept);
  }
}

TEST(LargeLayers, ALayerPenSetToWhatItIsAsksForNothingAndANewWidthMeasuresEveryShape) {
  // A track of points and two-point shapes is measured on several threads;
  // one with a text among them on one.
  for (const bool withText : {false, true}) {
    SCOPED_TRACE(withText ? "with a text" : "points and two-point shapes");
    TrackScene s;
    CCadView &v = s.view;
    if (withText) TextAdd(v, s.track, "Buoy 4", -30, 10, 0);
    PaintView(v);
    s.window.invalidated.clear();
    SetLayerStyleField(v, s.track, StyleField::PenWidth, 2);
    SetLayerStyleField(v, s.track, StyleField::PenFg, gdi::Rgb(0, 90, 200));
    EXPECT_TRUE(s.window.invalidated.empty()) << "nothing changed, nothing is to be repainted";

    // The track, over a thousand shapes, is measured in one go; the lines
    // shape by shape: both as a fresh measure of each shape, filed under it.
    for (const std::int32_t layer : {s.track, s.lines}) {
      SetLayerStyleField(v, layer, StyleField::PenWidth, 9);
      EXPECT_FALSE(s.window.invalidated.empty());
      EXPECT_EQ(GetLayerStyleField(v, layer, StyleField::PenWidth), 9u);
      SpatialIndex &index = v.drawing.Index();
      EXPECT_EQ(index.CheckInvariants(), "");
      for (CObjShape *shape : v.drawing.GetLayer(layer)->Shapes()) {
        CadRect measured;
        shape->GetExtent(measured, v, true, true, true);
        ASSERT_EQ(shape->Extent(), measured) << shape->Number();
        ASSERT_TRUE(shape->IsIndexed()) << shape->Number();
        CadRect filed = measured; // as the index files it: lowest to highest
        filed.Normalize(AxisSigns{1, 1});
        ASSERT_EQ(index.FiledBox(*shape), filed) << shape->Number();
        const std::vector<SpatialItem *> found = index.Find(measured);
        ASSERT_NE(std::find(found.begin(), found.end(), shape), found.end()) << shape->Number();
      }
      const QImage repainted = PaintView(v);
      EXPECT_EQ(DifferingPixels(repainted, FreshRender(v)), 0) << layer;
    }
  }
}

TEST(LargeLayers, ALayerCursorAnswersAsASearchOfTheListAfterAnyChange) {
  const struct {
    const char *name;
    void (*change)(TrackScene &);
  } cases[] = {
      {"none", [](TrackScene &) {}},
      {"first deleted", [](TrackScene &s) { ShapeDelete(s.view, s.marks.front()); }},
      {"some deleted",
       [](TrackScene &s) {
         for (std::size_t i = 5; i < s.marks.size(); i += 97)
           ShapeDelete(s.view, s.marks[i]);
       }},
      {"moved to the front", [](TrackScene &s) { ShapeToFront(s.view, s.marks[10]); }},
      {"moved to the back", [](TrackScene &s) { ShapeToBack(s.view, s.marks[700]); }},
      {"added", [](TrackScene &s) { DrawPoint(s.view, 5, 5, s.track); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TrackScene s;
    const CadLayer &layer = *s.view.drawing.GetLayer(s.track);
    const ShapeList copy = layer.Shapes();
    c.change(s);
    view_ops_detail::LayerCursor cursor(layer);
    // Pointers only: a deleted shape is never dereferenced.
    for (const CObjShape *shape : copy)
      ASSERT_EQ(cursor.Holds(shape), view_ops_detail::LayerHolds(layer, shape));
  }
}

} // namespace
} // namespace plotra
