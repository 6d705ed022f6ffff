// Painting the view's bitmap in bands on several threads: the same pixels,
// and the same values written back, as a paint on one thread.
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/laid_text.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/picture/dib_image.h"
#include "plotra/view/band_render.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/image_export_frame.h"
#include "view_test_support.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plotra {
namespace {

namespace gdi = platform::gdi;
using testing::ShowWorld;

constexpr int kWidth = 240;
constexpr int kHeight = 170;

PackedStyle Style(int penColor, int penStyle, int penWidth, int brushColor = -1, int brushStyle = 0,
                  int mode = 1) {
  PackedStyle s;
  s.SetPenColor(penColor);
  s.SetPenStyle(penStyle);
  s.SetPenWidth(penWidth);
  s.SetBrush(brushColor, 14, brushStyle, mode);
  return s;
}

// A whole repaint of the view's bitmap in that many bands.
QImage PaintView(CCadView &view, std::uint16_t bands) {
  view.paintBands = bands;
  view.RequestRedraw();
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  target.fill(qRgb(255, 0, 255));
  {
    gdi::PainterDeviceContext dc(target);
    view.OnDraw(DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, kWidth, kHeight}});
  }
  return target;
}

// Every kind of shape, in every pen style, wide pens, solid and hatched
// fills in both background modes, text (turned and not), a group, a
// picture, a background picture, the grid, a selected shape with its
// handles and the snap marker; many of them cross the edges of any band,
// and one dotted line runs far beyond the view on both sides.
struct Drawing {
  CCadView view;

  Drawing() {
    ShowWorld(view, kWidth, kHeight);
    view.transform.gridOn = 1;
    view.transform.gridColor = gdi::Rgb(0, 128, 255);
    view.transform.gridSpacingX = view.transform.gridSpacingY = 10;
    view.fonts.AddDefaultFont(view.transform);

    QImage pixels(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        pixels.setPixel(x, y, qRgb(30 * x, 50 * y, 160));
    auto background = std::make_unique<CPictShape>(CadPoint{150, 160});
    background->p1 = CadPoint{235, 100};
    background->SetPicture(kPictureStretch, "sheet", BitmapToDib(pixels, 24, BI_RGB), nullptr);
    view.drawing.backgroundPicture = std::move(background);

    int k = 0;
    const auto styled = [&](CObjShape *s) {
      // Pen styles 0 to 6, widths 1, 1, 5, 9 and 15, eight pen colours,
      // fills solid and hatched, opaque and transparent.
      const int style = k % 7, width = std::initializer_list<int>{1, 1, 5, 9, 15}.begin()[k % 5];
      const int brush = k % 3 == 0 ? -1 : 2 + k % 9;
      s->SetOwnStyle(PackedStyle(
          Style(1 + k % 8, style, width, brush, k % 3 == 2 ? 2 + k % 5 : 0, 1 + k % 2)));
      ++k;
      return Add(s);
    };
    for (int row = 0; row < 3; ++row) {
      const double y = 20 + 55 * row;
      for (const int type :
           {kTypeRectangle, kTypeRoundRectangle, kTypeLine, kTypeTwoPointEllipse}) {
        const double x = 10 + 55 * (type % 4) + 7 * row;
        auto *r = new CRectShape(CadPoint{x, y});
        r->p1 = CadPoint{x + 45, y + 33 + 3 * row};
        r->p2 = CadPoint{14, 9};
        r->SetType(type, true);
        if (type == kTypeLine) {
          r->SetLineHeadStart(1);
          r->SetLineHeadEnd(2 + row);
        }
        styled(r);
      }
      for (const int type : {kTypePolyline, kTypePolygon, kTypeFreehand, kTypeSpline,
                             kTypeClosedSpline, kTypeThreePointArc}) {
        auto *p = new CPolyShape;
        p->SetType(type, true);
        const double x = 5 + 38 * (type - kTypePolyline) + 4 * row;
        const CadPoint vertices[] = {CadPoint{x, y + 5}, CadPoint{x + 30, y + 40},
                                     CadPoint{x + 12, y - 12}, CadPoint{x + 36, y + 10}};
        for (int i = 0; i < (type == kTypeThreePointArc ? 3 : 4); ++i)
          p->InsertPoint(p->GetPointCount(), vertices[i].x, vertices[i].y);
        if (type == kTypePolyline) p->SetLineHeadEnd(3);
        styled(p);
      }
      for (const int type : {kTypeArc, kTypePie, kTypeChord}) {
        auto *a = new CArcShape(CadPoint{40.0 + 70 * (type - kTypeArc) + 5 * row, y + 15});
        a->SetType(type, true);
        a->radii = CadPoint{30.0 - 4 * row, 22};
        a->start = 0.3 + row;
        a->end = 4.0 + 0.7 * row;
        styled(a);
      }
      for (const int type : {kTypeCircle, kTypeEllipse}) {
        auto *e = new CEllipseShape(CadPoint{60.0 + 100 * (type - kTypeCircle) + 9 * row, y + 25});
        e->SetType(type, true);
        e->radii = CadPoint{26, type == kTypeCircle ? 26.0 : 14.0 + 3 * row};
        styled(e);
      }
      styled(new CPointShape(CadPoint{117.0 + row, y + 1}));
    }

    auto *group = new CGroupShape;
    Add(group);
    for (int i = 0; i < 3; ++i) {
      auto *m = new CRectShape(CadPoint{20.0 + 25 * i, 150});
      m->p1 = CadPoint{40.0 + 25 * i, 90};
      m->SetType(i == 1 ? kTypeTwoPointEllipse : kTypeRectangle, true);
      view.drawing.AddShape(m);
      view.drawing.MoveShapeIntoGroup(group, m);
    }
    group->SetOwnStyle(PackedStyle(Style(5, 0, 5, 6, 0, 2)));
    view.ShapeGeometryChanged(*group, true, true, 0);

    auto *picture = new CPictShape(CadPoint{170, 70});
    picture->p1 = CadPoint{230, 30};
    picture->SetPicture(kPictureStretch, "inset", BitmapToDib(pixels, 24, BI_RGB), nullptr);
    Add(picture);

    auto *text = new CTextShape(0, CadPoint{60, 120}, "Wg band\r\nfj edge");
    text->SetType(kTypeText, false);
    styled(text);
    auto *turned = new CTextShape(0, CadPoint{150, 40}, "turned text");
    turned->SetType(kTypeText, false);
    auto format = std::make_unique<TextFormat>(view.defaultTextFormat);
    format->orientation = 300;
    turned->ownFormat = *format;
    Add(turned);

    // Far beyond the view on both sides: the pixels of its visible part
    // must not depend on the band that shows them.
    auto *far = new CRectShape(CadPoint{-200000, -90000});
    far->p1 = CadPoint{200000, 90313};
    far->SetType(kTypeLine, false);
    far->SetOwnStyle(PackedStyle(Style(3, 2, 1)));
    Add(far);

    view.drawing.Select(text);
    view.Settings().viewShowTracker = 1;
    view.Settings().viewSnapMarkerOn = 1;
    view.Settings().snapMarkerShown = 1;
    view.Settings().snapMarkerPoint = CadPoint{100, 84};
  }

  CObjShape *Add(CObjShape *s) {
    view.drawing.AddShape(s);
    view.drawing.IndexShape(s, view);
    return s;
  }

  QImage Paint(std::uint16_t bands) { return PaintView(view, bands); }
};

int DifferentPixels(const QImage &a, const QImage &b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++count;
  return count;
}

TEST(BandedPainting, GivesExactlyThePixelsAndValuesOfAPaintOnOneThread) {
  Drawing d;
  const QImage serial = d.Paint(1);
  const DevicePoint caret = d.view.caret;
  const DeviceRect repainted = d.view.LastRepaintedRect();
  QImage white(serial.size(), serial.format());
  white.fill(Qt::white);
  ASSERT_GT(DifferentPixels(serial, white), kWidth * kHeight / 3) << "a full drawing";
  // More bands than threads, bands of a few rows, one band per row and
  // more bands than rows.
  for (const std::uint16_t bands : {2, 3, 7, 16, 170, 500}) {
    SCOPED_TRACE(std::to_string(bands) + " bands");
    const QImage banded = d.Paint(bands);
    EXPECT_EQ(DifferentPixels(serial, banded), 0);
    EXPECT_EQ(d.view.caret, caret);
    EXPECT_EQ(d.view.LastRepaintedRect(), repainted);
  }
}

// A picture too large to decode whole is drawn from a view of it made for
// each place it is shown; shown in three places in one paint (stretched
// twice and tiled), each view may leave the picture cache before the bands
// play the record, which must keep each alive. Every pixel as on one
// thread.
TEST(BandedPainting, ALargePictureShownInSeveralPlacesPaintsAsOnOneThread) {
  constexpr std::uint32_t side = 4098;
  static_assert(std::uint64_t(side) * side > kMaxDecodedDibPixels);
  const std::size_t stride = std::size_t(DibRowStride(side, 4));
  std::vector<std::uint8_t> bits(stride * side);
  for (std::size_t i = 0; i < bits.size(); ++i)
    bits[i] = std::uint8_t((i % stride) / 64 * 17 + (i / stride) / 512);
  BitmapInfoHeader header;
  header.width = header.height = std::int32_t(side);
  header.bitCount = 4;
  std::vector<RgbQuad> palette(16);
  for (std::uint8_t c = 0; c < 16; ++c)
    palette[c] = RgbQuad{std::uint8_t(c * 16), std::uint8_t(255 - c * 9), std::uint8_t(c * 5), 0};
  const DibPtr dib = Dib::Make(header, palette, bits);
  ASSERT_TRUE(dib);

  CCadView view;
  ShowWorld(view, kWidth, kHeight);
  const auto show = [&](CadPoint from, CadPoint to, std::uint16_t mode) {
    auto *picture = new CPictShape(from);
    picture->p1 = to;
    picture->SetPicture(mode, "chart", dib, nullptr);
    view.drawing.AddShape(picture);
    view.drawing.IndexShape(picture, view);
  };
  show({10, 160}, {120, 20}, kPictureStretch);
  show({130, 150}, {230, 90}, kPictureStretch);
  show({130, 80}, {230, 10}, kPictureTile);
  const QImage serial = PaintView(view, 1);
  // The pictures are there: their colour table's colours, many of them.
  std::set<QRgb> colours;
  for (const QPoint at : {QPoint(20, 20), QPoint(100, 140), QPoint(150, 30), QPoint(220, 150)})
    for (int d = 0; d < 8; ++d)
      colours.insert(serial.pixel(at.x() + d, at.y() - d) & 0xFFFFFF);
  for (const QRgb c : colours)
    EXPECT_TRUE(std::ranges::any_of(
        palette,
        [c](const RgbQuad &q) { return qRgb(q.red, q.green, q.blue) == (c | 0xFF000000u); }))
        << std::hex << c;
  EXPECT_GE(colours.size(), 4u);
  for (const std::uint16_t bands : {2, 7}) {
    SCOPED_TRACE(std::to_string(bands) + " bands");
    EXPECT_EQ(DifferentPixels(serial, PaintView(view, bands)), 0);
  }
}

// A paint that draws more pixels made for it than a record keeps alive
// (here 100 bitmaps of 1 MiB, each held only by the paint) is played into
// the bands in parts as it goes: the first bitmaps are let go before the
// paint ends, and every pixel is as on one thread.
TEST(BandedPainting, APaintOfManyMadePicturesLetsThemGoAsItGoes) {
  std::vector<std::weak_ptr<const QImage>> made;
  bool firstLetGo = false;
  const auto paint = [&](gdi::DeviceContext &dc) {
    made.clear();
    for (int i = 0; i < 100; ++i) {
      auto image = std::make_shared<QImage>(512, 512, QImage::Format_RGB32);
      image->fill(qRgb(i * 2, 255 - i, (i * 37) % 256));
      made.push_back(image);
      const gdi::PixelBitmap pixels{512, 512, std::int64_t(image->bytesPerLine()),
                                    image->constBits(), std::move(image)};
      dc.StretchDib(gdi::Rect{i, i / 2, i + 120, i / 2 + 70}, pixels, gdi::Rect{0, 0, 512, 512});
    }
    firstLetGo = made.front().expired();
  };
  QImage serial(kWidth, kHeight, QImage::Format_RGB32), banded = serial;
  serial.fill(Qt::white);
  banded.fill(Qt::white);
  PaintInBands(serial, 1, paint);
  PaintInBands(banded, 4, paint);
  EXPECT_TRUE(firstLetGo);
  EXPECT_EQ(DifferentPixels(serial, banded), 0);
}

TEST(BandedPainting, AnExportPaintsOnEveryCoreAndLeavesTheViewPaintingOnOne) {
  Drawing d;
  const QImage serial = d.Paint(1);
  {
    ImageExportFrame frame(d.view, kWidth, kHeight, 0);
    EXPECT_EQ(d.view.paintBands, 0) << "as many bands as the size and the machine are worth";
    EXPECT_EQ(DifferentPixels(serial, frame.RenderOffscreen()), 0);
  }
  EXPECT_EQ(d.view.paintBands, 1);
  EXPECT_EQ(PaintBandsFor(16, 16), 1u) << "a small image is painted on the calling thread";
}

// Copies of a turned label stacked at one point, three times as many
// glyphs as a paint may lay: the record keeps the label once, as a painter
// draws it, so the copies lay nothing and no copy is drawn as a bar, in
// bands as on one thread.
TEST(BandedPainting, LabelsStackedAtOnePointDrawAndLayAsOneLabelInBands) {
  const std::string label = "turned label";
  const auto drawing = [&](int copies) {
    auto view = std::make_unique<CCadView>();
    ShowWorld(*view, kWidth, kHeight);
    view->fonts.AddDefaultFont(view->transform);
    for (int i = 0; i < copies; ++i) {
      auto *text = new CTextShape(0, CadPoint{120, 85}, label);
      text->ownFormat = view->defaultTextFormat;
      text->ownFormat->orientation = 450;
      view->drawing.AddShape(text);
      view->drawing.IndexShape(text, *view);
    }
    return view;
  };
  const auto copies = int(3 * LaidText::PaintGlyphBudget(std::int64_t(kWidth) * kHeight) /
                          std::int64_t(label.size()));
  const auto one = drawing(1);
  const auto stacked = drawing(copies);
  std::uint64_t before = LaidText::GlyphsLaid();
  const QImage alone = PaintView(*one, 1);
  ASSERT_EQ(LaidText::GlyphsLaid() - before, label.size());
  for (const std::uint16_t bands : {1, 3}) {
    SCOPED_TRACE(std::to_string(bands) + " bands");
    before = LaidText::GlyphsLaid();
    const QImage image = PaintView(*stacked, bands);
    EXPECT_EQ(LaidText::GlyphsLaid() - before, label.size());
    EXPECT_EQ(DifferentPixels(alone, image), 0);
  }
}

} // namespace
} // namespace plotra
