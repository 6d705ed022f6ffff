// The metafile back end: the records each primitive leaves, the objects and
// state it manages, the file's structure, and what an independent converter
// (emf2svg) draws from it.
#include "platform/gdi/emf/emf_device_context.h"

#include "emf_reader.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace platform::gdi {
namespace {

using namespace emf;
using emf::testing::Metafile;
using emf::testing::ReadMetafile;

// The device has 4 pixels per millimetre in both directions (1600 / 400 and 1200 / 300), so the
// 20000 by 15000 frame that Recorded declares, 200 by 150 mm, spans 800 by 600 pixels.
constexpr DeviceCaps kScreen{1600, 1200, 400, 300, 96, 96};
// The length is passed because the text holds NULs: 11 characters and two NULs make 13. Built from
// the pointer alone, the string would end before the first NUL.
const std::u16string kDescription(u"Plotra test\0\0", 13);

// The set-up records every metafile starts with, after its header.
constexpr std::size_t kSetupRecords = 8;

// Runs `draw` against a fresh context, finishes it and parses the bytes. The structural check is
// an EXPECT because gtest's ASSERT macros need a function returning void; a test that goes on to
// use the header of a broken file has to stop by itself. The records hold copies of their bytes,
// so the result outlives the context.
Metafile Recorded(const std::function<void(DeviceContext &)> &draw,
                  const DeviceCaps &caps = kScreen) {
  EmfDeviceContext dc(caps, Rect{0, 0, 20000, 15000}, kDescription);
  draw(dc);
  const std::vector<std::uint8_t> bytes = dc.Finish();
  Metafile m = ReadMetafile(bytes);
  EXPECT_EQ(m.error, "");
  return m;
}

// The records a drawing added after the set-up, without the end record.
std::vector<const emf::testing::Record *> Drawn(const Metafile &m) {
  // The pointers lead into `m.records`, so the metafile must outlive the list and stay unchanged.
  // The loop starts at index 9, past the header and 8 set-up records, and its `i + 1` bound leaves
  // out the end record without underflowing on an empty file.
  std::vector<const emf::testing::Record *> out;
  for (std::size_t i = 1 + kSetupRecords; i + 1 < m.records.size(); ++i)
    out.push_back(&m.records[i]);
  return out;
}

// A picture in memory as StretchDib takes it: `width` pixels a row, top
// row first, 0x00RRGGBB each.
struct Picture {
  std::int32_t width = 0;
  std::vector<std::uint32_t> pixels;
  // The height follows from the pixel count, with 0 for a zero width to avoid dividing by it. A
  // row takes 4 bytes per pixel without padding. The bitmap is given a pointer into `pixels`, so
  // the picture must stay alive and its vector unchanged while the bitmap is used.
  PixelBitmap Bitmap() const {
    return PixelBitmap{width, width > 0 ? std::int32_t(pixels.size()) / width : 0,
                       std::int64_t(width) * 4,
                       reinterpret_cast<const std::uint8_t *>(pixels.data())};
  }
};

// Red goes in the high byte here, unlike in a ColorRef: Pixel(1, 2, 3) is 0x010203, whereas the
// pixel case below expects Rgb(1, 2, 3) as 0x030201. The two must not be mixed.
constexpr std::uint32_t Pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

// Angles are in tenths of a degree, counter-clockwise, so 900 is a quarter turn. Orientation
// follows escapement so that the characters turn together with their line.
LogFont Face(const char *name, std::int32_t height, std::int32_t escapement = 0) {
  LogFont lf;
  lf.height = height;
  lf.escapement = escapement;
  lf.orientation = escapement;
  lf.SetFaceName(name);
  return lf;
}

// The rectangle is drawn before any pen or brush is selected, so it brings in the context's
// initial ones; the line then needs a second pen. Together with slot 0 that gives the 4 handles
// expected below.
TEST(EmfFile, HeaderStatesFrameDeviceDescriptionAndTotals) {
  const Metafile m = Recorded([](DeviceContext &dc) {
    dc.Rectangle(10, 20, 110, 70);
    dc.SelectPen(LogPen{PS_SOLID, 5, Rgb(1, 2, 3)});
    dc.MoveTo(-5, 30);
    dc.LineTo(40, 300);
  });
  // Stops here on a malformed file, because Header() takes the front of a list that could be
  // empty.
  ASSERT_EQ(m.error, "");
  const emf::testing::Record &h = m.Header();
  EXPECT_EQ(m.Frame(), (Rect{0, 0, 20000, 15000}));
  EXPECT_EQ(h.I32(72), 1600);
  EXPECT_EQ(h.I32(76), 1200);
  EXPECT_EQ(h.I32(80), 400);
  EXPECT_EQ(h.I32(84), 300);
  // 400 mm times 1000; the header carries the device size a second time in the finer unit.
  EXPECT_EQ(h.I32(100), 400000) << "micrometres";
  EXPECT_EQ(h.I32(104), 300000);
  EXPECT_EQ(h.U32(64), kHeaderSize) << "the description follows the header";
  EXPECT_EQ(m.Description(), kDescription);
  // Everything drawn, inclusive, the wide pen's half width around the line.
  EXPECT_EQ(m.Bounds(), (Rect{-8, 20, 109, 303}));
  EXPECT_EQ(m.Handles(), 4u) << "the metafile's own slot, two pens and a brush";
  const std::vector<std::uint32_t> types = m.Types();
  const std::vector<std::uint32_t> setup(types.begin() + 1, types.begin() + 1 + kSetupRecords);
  EXPECT_EQ(setup,
            (std::vector<std::uint32_t>{EMR_SETMAPMODE, EMR_SETBKMODE, EMR_SETBKCOLOR,
                                        EMR_SETTEXTCOLOR, EMR_SETPOLYFILLMODE, EMR_SETTEXTALIGN,
                                        EMR_SETSTRETCHBLTMODE, EMR_SETARCDIRECTION}));
}

// Finish is called directly, not through Recorded, because the test goes on using the context
// after the recording has ended.
TEST(EmfFile, EmptyPictureHasEmptyBoundsAndNothingAfterFinish) {
  EmfDeviceContext dc(kScreen, Rect{0, 0, 100, 100}, u"");
  const std::vector<std::uint8_t> bytes = dc.Finish();
  const Metafile m = ReadMetafile(bytes);
  ASSERT_EQ(m.error, "");
  // The bounds are inclusive, so an empty box needs its right below its left; 0, 0, 0, 0 would
  // mean one drawn pixel.
  EXPECT_EQ(m.Bounds(), (Rect{0, 0, -1, -1}));
  EXPECT_EQ(m.Header().U32(60), 0u);
  // The header, the end record and the 8 set-up records: 10 in all.
  EXPECT_EQ(m.records.size(), 2 + kSetupRecords);
  EXPECT_FALSE(dc.Rectangle(0, 0, 5, 5));
  EXPECT_FALSE(dc.LineTo(5, 5));
  // The first call handed the bytes over, so a second one has nothing to give.
  EXPECT_TRUE(dc.Finish().empty());
}

// One drawing call and the record it must leave. The payload is compared as 32-bit fields, so
// records with 16-bit points don't fit this table and have their own test.
struct FigureCase {
  const char *name;
  std::function<bool(DeviceContext &)> draw;
  std::uint32_t type;
  std::vector<std::int32_t> payload; // the 32-bit fields after type and size
};

// Each case gets its own metafile, so a figure's record can't be confused with another's. Boxes
// are recorded with their sides in order but with the excluded right and bottom edges as given:
// 30, 40, 10, 20 becomes 10, 20, 30, 40, not 29, 39.
TEST(EmfRecords, EachFigureRecordsItsOwnCoordinates) {
  const std::vector<FigureCase> cases = {
      {"rectangle given the wrong way round",
       [](DeviceContext &dc) { return dc.Rectangle(30, 40, 10, 20); },
       EMR_RECTANGLE,
       {10, 20, 30, 40}},
      {"ellipse",
       [](DeviceContext &dc) { return dc.Ellipse(1, 2, 3, 4); },
       EMR_ELLIPSE,
       {1, 2, 3, 4}},
      {"round rectangle with corner diameters",
       [](DeviceContext &dc) { return dc.RoundRect(0, 0, 50, 40, 12, 8); },
       EMR_ROUNDRECT,
       {0, 0, 50, 40, 12, 8}},
      {"arc",
       [](DeviceContext &dc) {
         // From the middle of the right side counter-clockwise to the middle of the top: the upper
         // right quarter. Swapping the points would select the other three quarters.
         return dc.Arc(Rect{0, 0, 100, 80}, Point{100, 40}, Point{50, 0});
       },
       EMR_ARC,
       {0, 0, 100, 80, 100, 40, 50, 0}},
      {"pie",
       [](DeviceContext &dc) {
         // From the middle of the left side counter-clockwise to the middle of the bottom: the
         // lower left quarter.
         return dc.Pie(Rect{0, 0, 100, 80}, Point{0, 40}, Point{50, 80});
       },
       EMR_PIE,
       {0, 0, 100, 80, 0, 40, 50, 80}},
      {"chord",
       [](DeviceContext &dc) {
         // Equal start and end points must not be treated as an empty figure; both are recorded as
         // they are.
         return dc.Chord(Rect{5, 5, 9, 9}, Point{9, 7}, Point{9, 7});
       },
       EMR_CHORD,
       {5, 5, 9, 9, 9, 7, 9, 7}},
      {"pixel",
       [](DeviceContext &dc) { return dc.SetPixel(7, 8, Rgb(1, 2, 3)); },
       EMR_SETPIXELV,
       {7, 8, 0x030201}},
      {"polyline far out takes 32-bit points",
       [](DeviceContext &dc) {
         // 40000 and 70000 exceed 32767, the largest signed 16-bit value. The payload is the
         // inclusive box of the points, their count and then the points themselves.
         const Point p[] = {{0, 0}, {40000, -5}, {7, 70000}};
         return dc.Polyline(p);
       },
       EMR_POLYLINE,
       {0, -5, 40000, 70000, 3, 0, 0, 40000, -5, 7, 70000}},
      {"polygon far out",
       [](DeviceContext &dc) {
         // One coordinate out of range, -40000 below -32768, is enough to switch the whole record
         // to 32-bit points.
         const Point p[] = {{-40000, 0}, {1, 2}, {3, 1}};
         return dc.Polygon(p);
       },
       EMR_POLYGON,
       {-40000, 0, 3, 2, 3, -40000, 0, 1, 2, 3, 1}},
  };
  for (const FigureCase &c : cases) {
    bool answered = false;
    const Metafile m = Recorded([&](DeviceContext &dc) { answered = c.draw(dc); });
    EXPECT_TRUE(answered) << c.name;
    const auto found = m.OfType(c.type);
    ASSERT_EQ(found.size(), 1u) << c.name;
    const emf::testing::Record &r = *found[0];
    // The exact size rules out extra fields as well as missing ones: a rectangle takes 8 + 4 * 4 =
    // 24 bytes, the polyline 8 + 4 * 11 = 52.
    ASSERT_EQ(r.bytes.size(), 8 + 4 * c.payload.size()) << c.name;
    for (std::size_t i = 0; i < c.payload.size(); ++i)
      EXPECT_EQ(r.I32(8 + 4 * i), c.payload[i]) << c.name << " field " << i;
  }
}

// The second point sits on both limits of the 16-bit range, which must still choose the short
// form.
TEST(EmfRecords, SmallPolylinesAndPolygonsTake16BitPoints) {
  const Point p[] = {{-3, 4}, {32767, -32768}, {10, 20}};
  const Metafile m = Recorded([&](DeviceContext &dc) {
    dc.Polyline(p);
    dc.Polygon(p);
    // One point makes no line, so the call answers false. The count of one polyline record below
    // also shows that it left no short record behind.
    EXPECT_FALSE(dc.Polyline(std::span<const Point>(p, 1)));
  });
  for (const std::uint32_t type : {EMR_POLYLINE16, EMR_POLYGON16}) {
    const auto found = m.OfType(type);
    ASSERT_EQ(found.size(), 1u) << type;
    const emf::testing::Record &r = *found[0];
    // The box keeps 32-bit fields even in the short form. It fills bytes 8 to 23, the count
    // follows at 24, and the points start at 28 with 4 bytes each, x before y.
    EXPECT_EQ(r.Box(8), (Rect{-3, -32768, 32767, 20}));
    ASSERT_EQ(r.U32(24), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(r.I16(28 + 4 * i), p[i].x);
      EXPECT_EQ(r.I16(30 + 4 * i), p[i].y);
    }
  }
}

// A line leaves the current position at its end, so the second LineTo starts at (10, 2) without a
// move. The later MoveTo breaks the chain and has to appear in the file.
TEST(EmfRecords, LinesMoveOnlyWhenTheyDoNotContinue) {
  const Metafile m = Recorded([](DeviceContext &dc) {
    dc.MoveTo(1, 2);
    dc.LineTo(10, 2);
    dc.LineTo(10, 20); // continues: no move
    dc.MoveTo(50, 50);
    dc.LineTo(60, 60);
  });
  std::vector<std::pair<std::uint32_t, Point>> steps;
  // Creating and selecting the pen also leaves records, so the list is narrowed to moves and
  // lines, both of which hold their point at offset 8.
  for (const emf::testing::Record *r : Drawn(m))
    if (r->type == EMR_MOVETOEX || r->type == EMR_LINETO)
      steps.emplace_back(r->type, Point{r->I32(8), r->I32(12)});
  const std::vector<std::pair<std::uint32_t, Point>> expected = {
      {EMR_MOVETOEX, {1, 2}},   {EMR_LINETO, {10, 2}},  {EMR_LINETO, {10, 20}},
      {EMR_MOVETOEX, {50, 50}}, {EMR_LINETO, {60, 60}},
  };
  EXPECT_EQ(steps, expected);
}

// Objects are recorded in the form in which they draw: a wide dashed pen becomes solid, and null
// pens and brushes become stock objects that take no slot.
TEST(EmfObjects, PensAndBrushesAreCreatedOnceAndRecordedAsTheyDraw) {
  const Metafile m = Recorded([](DeviceContext &dc) {
    dc.SelectPen(LogPen{PS_DASH, 3, Rgb(9, 8, 7)}); // wide dashes draw solid
    dc.SelectBrush(LogBrush{BS_HATCHED, Rgb(1, 1, 1), HS_DIAGCROSS});
    dc.Rectangle(0, 0, 10, 10);
    dc.Ellipse(0, 0, 10, 10); // same objects: nothing new
    // The width and colour of a null pen have no effect, so it must map to the stock pen whatever
    // they are. That is why three selected pens give two create records.
    dc.SelectPen(LogPen{PS_NULL, 4, Rgb(5, 5, 5)});
    dc.SelectBrush(LogBrush{BS_NULL, Rgb(5, 5, 5), 3});
    dc.Rectangle(0, 0, 10, 10);
    dc.SelectPen(LogPen{PS_DOT, 1, Rgb(2, 2, 2)});
    dc.SelectBrush(LogBrush{BS_SOLID, Rgb(4, 4, 4), 3});
    dc.Rectangle(0, 0, 10, 10);
  });
  const auto pens = m.OfType(EMR_CREATEPEN);
  ASSERT_EQ(pens.size(), 2u);
  EXPECT_EQ(pens[0]->U32(12), PS_SOLID);
  EXPECT_EQ(pens[0]->I32(16), 3);
  EXPECT_EQ(pens[0]->U32(24), Rgb(9, 8, 7));
  EXPECT_EQ(pens[1]->U32(12), PS_DOT) << "a one-pixel pen keeps its dots";
  const auto brushes = m.OfType(EMR_CREATEBRUSHINDIRECT);
  ASSERT_EQ(brushes.size(), 2u);
  EXPECT_EQ(brushes[0]->U32(12), BS_HATCHED);
  EXPECT_EQ(brushes[0]->U32(16), Rgb(1, 1, 1));
  EXPECT_EQ(brushes[0]->U32(20), std::uint32_t(HS_DIAGCROSS));
  EXPECT_EQ(brushes[1]->U32(12), BS_SOLID);
  std::vector<std::uint32_t> selected;
  for (const emf::testing::Record *r : m.OfType(EMR_SELECTOBJECT))
    selected.push_back(r->U32(8));
  // Slots 1 and 2 stay taken while the stock objects are selected, because the first pen and brush
  // are kept for reuse. The dotted pen and the solid brush therefore get 3 and 4.
  EXPECT_EQ(selected, (std::vector<std::uint32_t>{1, 2, kStockObject | NULL_PEN,
                                                  kStockObject | NULL_BRUSH, 3, 4}));
}

// Replays the creations, selections and deletions on a table of live slots, as a player would.
// Going round 40 colours with 16 kept misses each time: when colour 0 comes back, the pens kept
// are 24 to 39.
TEST(EmfObjects, ManyStylesReuseAFewSlots) {
  const Metafile m = Recorded([](DeviceContext &dc) {
    for (int round = 0; round < 2; ++round)
      for (std::uint8_t i = 0; i < 40; ++i) {
        // The number of the colour makes 40 distinct pens, and the LineTo after it makes the
        // recorder create the pen, since selecting alone records nothing.
        dc.SelectPen(LogPen{PS_SOLID, 1, Rgb(i, 0, 0)});
        dc.LineTo(i, i);
      }
  });
  // Every pen deleted is one that is no longer selected, and the slots in
  // use never exceed what the header declares.
  std::vector<bool> live(m.Handles(), false);
  std::uint32_t selected = 0;
  for (const emf::testing::Record *r : Drawn(m)) {
    if (r->type == EMR_CREATEPEN) {
      ASSERT_LT(r->U32(8), m.Handles());
      EXPECT_FALSE(live[r->U32(8)]) << "slot taken twice";
      live[r->U32(8)] = true;
    } else if (r->type == EMR_SELECTOBJECT) {
      selected = r->U32(8);
      // at() also fails the test for an index beyond the declared handles. A stock object would be
      // such an index, so this drawing must keep to created pens.
      EXPECT_TRUE(live.at(selected));
    } else if (r->type == EMR_DELETEOBJECT) {
      // The pen still selected must not be deleted; a new one has to be selected first or another
      // pen chosen for removal.
      EXPECT_NE(r->U32(8), selected);
      live.at(r->U32(8)) = false;
    }
  }
  // 16 kept pens and the metafile's own slot 0. Staying at 17 requires freeing a slot before the
  // next pen is given one.
  EXPECT_LE(m.Handles(), 17u);
  EXPECT_EQ(m.OfType(EMR_CREATEPEN).size(), 80u) << "40 colours twice, 16 kept at a time";
}

// The setters record nothing themselves; the next primitive writes what differs from the recorded
// state. That is why the background colour precedes the removal of the clip in the list below,
// although it was set after it.
TEST(EmfState, ModesColoursAndClipAreRecordedWhenTheyChange) {
  const Metafile m = Recorded([](DeviceContext &dc) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Rgb(0, 0, 255));
    dc.SetClipRect(Rect{50, 60, 10, 20});
    // The pixel lies outside the clip, yet its record is still written; clipping is left to the
    // player. It just doesn't count towards the bounds.
    dc.SetPixel(1, 1, 0);
    dc.SetPixel(2, 2, 0); // nothing changed
    dc.SetClipRect(std::nullopt);
    dc.SetBkColor(Rgb(1, 2, 3));
    dc.SetPixel(3, 3, 0);
  });
  std::vector<std::uint32_t> types;
  for (const emf::testing::Record *r : Drawn(m))
    types.push_back(r->type);
  EXPECT_EQ(types,
            (std::vector<std::uint32_t>{EMR_SETBKMODE, EMR_SETTEXTCOLOR, EMR_EXTSELECTCLIPRGN,
                                        EMR_INTERSECTCLIPRECT, EMR_SETPIXELV, EMR_SETPIXELV,
                                        EMR_SETBKCOLOR, EMR_EXTSELECTCLIPRGN, EMR_SETPIXELV}));
  // A clip is recorded as a reset followed by an intersection, since intersecting alone could only
  // shrink the previous clip. The corners given as 50, 60, 10, 20 come out in order.
  EXPECT_EQ(m.OfType(EMR_INTERSECTCLIPRECT)[0]->Box(8), (Rect{10, 20, 50, 60}));
  const emf::testing::Record &reset = *m.OfType(EMR_EXTSELECTCLIPRGN)[1];
  EXPECT_EQ(reset.U32(8), 0u) << "no region data";
  EXPECT_EQ(reset.U32(12), RGN_COPY);
  EXPECT_EQ(m.Bounds(), (Rect{3, 3, 3, 3})) << "pixels outside the clip are not drawn";
}

TEST(EmfText, FontAndTextCarryTheFaceTheUnitsAndTheAdvances) {
  // 8 characters give 9 UTF-16 units, because the clef lies outside the basic plane and takes a
  // surrogate pair. Byte, character and unit counts all differ, so mixing them up shows.
  const std::string text = "Şev €1 \xF0\x9D\x84\x9E"; // a Turkish letter, the euro, a clef
  Size extent;
  const Metafile m = Recorded([&](DeviceContext &dc) {
    dc.SelectFont(Font::Create(Face("Arial", -20, 900)));
    dc.SetTextColor(Rgb(0, 128, 0));
    extent = dc.GetTextExtent(text);
    dc.TextOut(100, 200, text);
    dc.TextOut(100, 250, ""); // nothing to record
  });
  const auto fonts = m.OfType(EMR_EXTCREATEFONTINDIRECTW);
  ASSERT_EQ(fonts.size(), 1u);
  const emf::testing::Record &f = *fonts[0];
  EXPECT_EQ(f.bytes.size(), 104u);
  EXPECT_EQ(f.I32(12), -20);
  EXPECT_EQ(f.I32(20), 900);
  // Six units take in the NUL that ends the face name.
  EXPECT_EQ(f.Utf16(40, 6), std::u16string(u"Arial\0", 6));
  const auto texts = m.OfType(EMR_EXTTEXTOUTW);
  ASSERT_EQ(texts.size(), 1u);
  const emf::testing::Record &t = *texts[0];
  const std::u16string units = u"Şev €1 \U0001D11E";
  EXPECT_EQ(t.I32(36), 100);
  EXPECT_EQ(t.I32(40), 200);
  ASSERT_EQ(t.U32(44), units.size());
  EXPECT_EQ(t.Utf16(t.U32(48), units.size()), units);
  // Each UTF-16 unit has its own 32-bit advance, found through the offset at 72. A pair carries
  // its whole width on the first unit and 0 on the second, so the sum still equals the measured
  // width.
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < units.size(); ++i)
    sum += t.I32(t.U32(72) + 4 * i);
  EXPECT_EQ(sum, extent.cx) << "the advances add up to the line's width";
  EXPECT_EQ(t.I32(t.U32(72) + 4 * (units.size() - 1)), 0) << "second unit of the pair";
  // Turned a quarter counter-clockwise about (100, 200): the line runs up.
  const Rect b = t.Box(8);
  // After the turn the width of the text extends upwards from y = 200 and its height to the right
  // from x = 100. The sides that lie a full extent away are allowed 1 pixel for rounding and the
  // inclusive edges.
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.bottom, 200);
  EXPECT_NEAR(b.top, 200 - extent.cx, 1);
  EXPECT_NEAR(b.right, 100 + extent.cy, 1);
}

// Text sizes must agree with the painter's, or a layout measured on this context would not fit.
// The device capabilities, by contrast, are those of the reference given to the constructor.
TEST(EmfText, MeasuresWithTheSelectedFontAsThePainterDoes) {
  EmfDeviceContext dc(kScreen, Rect{0, 0, 1, 1}, u"");
  dc.SelectFont(Font::Create(Face("Arial", -32)));
  // The measuring context draws with the painter.
  const std::unique_ptr<DeviceContext> painter = CreateMeasureContext();
  painter->SelectFont(dc.GetFont());
  EXPECT_EQ(dc.GetTextExtent("Plotra"), painter->GetTextExtent("Plotra"));
  EXPECT_EQ(dc.GetTextMetrics().height, painter->GetTextMetrics().height);
  EXPECT_EQ(dc.GetDeviceCaps().horzSize, 400);
}

// The three cases copy the whole picture, cut the source to it, and mirror it. In the second, the
// source 1, 0, 3, 5 is cut to two columns and two rows, while the destination keeps its 30 by 10
// pixels.
TEST(EmfBitmap, ThePartOfThePictureIsRecordedBottomUpAndMirroredAsAsked) {
  const std::uint32_t colours[2][3] = {{Pixel(255, 0, 0), Pixel(0, 255, 0), Pixel(0, 0, 255)},
                                       {Pixel(1, 2, 3), Pixel(4, 5, 6), Pixel(7, 8, 9)}};
  Picture picture{3, {}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      picture.pixels.push_back(colours[y][x]);
  const PixelBitmap image = picture.Bitmap();
  struct Case {
    Rect destination;
    Rect source;
    Rect recorded;                                // x, y, width, height of the destination
    std::vector<std::vector<std::uint32_t>> rows; // top row first, as the player shows them
  };
  const std::vector<Case> cases = {
      {{10, 20, 13, 22},
       {0, 0, 3, 2},
       {10, 20, 3, 2},
       {{colours[0][0], colours[0][1], colours[0][2]},
        {colours[1][0], colours[1][1], colours[1][2]}}},
      {{10, 20, 40, 30},
       {1, 0, 3, 5},
       {10, 20, 30, 10}, // source cut to the picture
       {{colours[0][1], colours[0][2]}, {colours[1][1], colours[1][2]}}},
      {{13, 22, 10, 20},
       {0, 0, 3, 2},
       {10, 20, 3, 2}, // mirrored both ways
       {{colours[1][2], colours[1][1], colours[1][0]},
        {colours[0][2], colours[0][1], colours[0][0]}}},
  };
  for (const Case &c : cases) {
    const Metafile m = Recorded(
        [&](DeviceContext &dc) { EXPECT_TRUE(dc.StretchDib(c.destination, image, c.source)); });
    const auto found = m.OfType(EMR_STRETCHDIBITS);
    ASSERT_EQ(found.size(), 1u);
    const emf::testing::Record &r = *found[0];
    // The recorded size is positive even for a mirrored destination: 13, 22 to 10, 20 becomes
    // position 10, 20 with size 3 by 2. The mirroring is in the order of the pixels instead.
    EXPECT_EQ((Rect{r.I32(24), r.I32(28), r.I32(72), r.I32(76)}), c.recorded);
    const std::int32_t w = r.I32(40), h = r.I32(44);
    ASSERT_EQ(h, std::int32_t(c.rows.size()));
    ASSERT_EQ(w, std::int32_t(c.rows[0].size()));
    EXPECT_EQ(r.U32(64), DIB_RGB_COLORS);
    EXPECT_EQ(r.U32(68), SRCCOPY);
    // Both are offsets from the start of the record: `info` leads to the bitmap header, with its
    // width at 4, height at 8 and bits per pixel at 14, and `bits` to the pixel rows.
    const std::size_t info = r.U32(48), bits = r.U32(56);
    EXPECT_EQ(r.I32(info + 4), w);
    EXPECT_EQ(r.I32(info + 8), h) << "bottom-up";
    EXPECT_EQ(r.U16(info + 14), 24);
    // Rows of 3-byte pixels are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and fill
    // 12, 2 pixels take 6 and fill 8.
    const std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
    EXPECT_EQ(r.U32(60), stride * std::size_t(h));
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        // The bottom row is stored first, so shown row y is stored row h - 1 - y: with 2 rows of
        // 12 bytes, the top row starts at byte 12. Within a pixel the bytes run blue, green, red.
        const std::size_t at = bits + stride * std::size_t(h - 1 - y) + 3 * std::size_t(x);
        EXPECT_EQ(Pixel(r.bytes[at + 2], r.bytes[at + 1], r.bytes[at]), c.rows[y][x])
            << x << "," << y;
      }
  }
  // Nothing to show: nothing recorded, and no failure.
  const Metafile none = Recorded([&](DeviceContext &dc) {
    // The source starts at 5, 5, beyond the 3 by 2 picture, so nothing is left after cutting.
    EXPECT_TRUE(dc.StretchDib(Rect{0, 0, 5, 5}, image, Rect{5, 5, 9, 9}));
    EXPECT_TRUE(dc.StretchDib(Rect{0, 0, 5, 5}, PixelBitmap{}, Rect{0, 0, 1, 1}));
  });
  EXPECT_TRUE(none.OfType(EMR_STRETCHDIBITS).empty());
}

// ---- an independent player ----

class EmfPlayback : public ::testing::Test {
protected:
  void SetUp() override {
    if (!testsupport::isExecutable(kConverter)) HS_SKIP_MISSING("emf2svg is missing");
    // The process id keeps test processes running at the same time from sharing, and removing, one
    // another's files.
    dir_ = std::filesystem::temp_directory_path() / ("plotra-emf-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  // gtest calls this even when SetUp skipped the test; the directory name may then still be empty
  // and there is nothing to remove.
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // One line of the listing, with the box in the converter's coordinates. The fields are read as
  // words separated by white space, so a colour has to be a single word such as #0000FF or none.
  struct Shape {
    std::string kind;
    double left, top, right, bottom;
    std::string fill, stroke;
  };

  // Writes the metafile, has the converter turn it into an SVG and a script list the shapes of
  // that SVG. When a tool fails, the expectation reports it and the list comes back empty, so
  // callers must check for a shape before using it.
  std::vector<Shape> Convert(const std::vector<std::uint8_t> &emf) {
    const std::string in = (dir_ / "picture.emf").string(), out = (dir_ / "picture.svg").string();
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the converter opens it.
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char *>(emf.data()), std::streamsize(emf.size()));
    EXPECT_TRUE(testsupport::runTool(kConverter, {"-i", in, "-o", out}));
    const auto listed = testsupport::runTool(
        testsupport::kDebianPython, {std::string(HS_TEST_DATA_DIR) + "/svg_shapes.py", out});
    EXPECT_TRUE(listed);
    std::vector<Shape> shapes;
    std::istringstream lines(listed.value_or(""));
    Shape s;
    // A shape is added once all seven fields have been read; a line cut short or a value that
    // isn't a number ends the list.
    while (lines >> s.kind >> s.left >> s.top >> s.right >> s.bottom >> s.fill >> s.stroke)
      shapes.push_back(s);
    return shapes;
  }

  static constexpr const char *kConverter = "/usr/bin/emf2svg-conv";
  std::filesystem::path dir_;
};

// The styles are changed between the shapes so that a lost or wrong selection shows as a wrong
// colour. The null brush must give shapes without a fill, and the green pen stays selected for the
// shapes that follow it.
TEST_F(EmfPlayback, ConverterDrawsEveryShapeWhereItLies) {
  EmfDeviceContext dc(kScreen, Rect{0, 0, 20000, 15000}, kDescription);
  dc.SelectPen(LogPen{PS_SOLID, 1, Rgb(255, 0, 0)});
  dc.SelectBrush(LogBrush{BS_SOLID, Rgb(0, 0, 255), 0});
  dc.Rectangle(100, 100, 300, 200);
  dc.SelectBrush(LogBrush{BS_NULL, 0, 0});
  dc.SelectPen(LogPen{PS_SOLID, 1, Rgb(0, 128, 0)});
  dc.Ellipse(400, 120, 600, 320);
  const Point zigzag[] = {{50, 400}, {150, 450}, {250, 400}};
  dc.Polyline(zigzag);
  dc.SelectBrush(LogBrush{BS_SOLID, Rgb(255, 255, 0), 0});
  const Point triangle[] = {{700, 400}, {780, 560}, {620, 560}};
  dc.Polygon(triangle);
  dc.SelectFont(Font::Create(Face("Arial", -20)));
  dc.TextOut(300, 320, "Plotra");
  // 8 pixels in rows of 4 make a picture 4 wide and 2 high, stretched here to 80 by 40.
  const Picture red{4, std::vector<std::uint32_t>(8, Pixel(255, 0, 0))};
  dc.StretchDib(Rect{700, 10, 780, 50}, red.Bitmap(), Rect{0, 0, 4, 2});
  dc.MoveTo(20, 600);
  dc.LineTo(500, 650);
  const std::vector<Shape> shapes = Convert(dc.Finish());

  // The converter places the picture's bounds at its origin.
  const double ox = 20, oy = 10;
  struct Expected {
    const char *kind;
    double left, top, right, bottom;
    const char *fill, *stroke;
  };
  const Expected expected[] = {
      {"rect", 100, 100, 300, 200, "#0000FF", "#FF0000"},
      {"ellipse", 400, 120, 600, 320, "none", "#008000"},
      {"path", 50, 400, 250, 450, "none", "#008000"},
      {"path", 620, 400, 780, 560, "#FFFF00", "#008000"},
      {"image", 700, 10, 780, 50, "none", "none"},
      {"path", 20, 600, 500, 650, "none", "#008000"},
  };
  for (const Expected &e : expected) {
    // Shapes are found by kind and box, not by position in the list, so their order and additional
    // output don't matter; the boxes tell the three paths apart. Colours are compared afterwards,
    // so a wrong one is reported as such and not as a missing shape.
    const auto found = std::find_if(shapes.begin(), shapes.end(), [&](const Shape &s) {
      return s.kind == e.kind && std::abs(s.left - (e.left - ox)) < 0.5 &&
             std::abs(s.top - (e.top - oy)) < 0.5 && std::abs(s.right - (e.right - ox)) < 0.5 &&
             std::abs(s.bottom - (e.bottom - oy)) < 0.5;
    });
    ASSERT_NE(found, shapes.end()) << e.kind << " at " << e.left << "," << e.top;
    EXPECT_EQ(found->fill, e.fill) << e.kind;
    EXPECT_EQ(found->stroke, e.stroke) << e.kind;
  }
  // The text starts at its point, its baseline inside the cell below it.
  const auto text =
      std::find_if(shapes.begin(), shapes.end(), [](const Shape &s) { return s.kind == "text"; });
  ASSERT_NE(text, shapes.end());
  EXPECT_NEAR(text->left, 300 - ox, 0.5);
  EXPECT_GT(text->top, 320 - oy);
  // For text, `top` holds the baseline, which has to lie between y = 320 and 344 in the drawing,
  // or 310 and 334 after the shift. A baseline placed at the text's own point would fail the check
  // above.
  EXPECT_LT(text->top, 320 + 24 - oy);
}

} // namespace
} // namespace platform::gdi
