// The native drawing file: layouts pinned by hand-made bytes, older layouts,
// round trips, load modes, and files that must be refused.
#include "plotra/document/cad_buf.h"
#include "plotra/document/drawing_archive.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/glue.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/sticky_point.h"
#include "plotra/picture/dib.h"
#include "plotra/picture/dib_palette.h"

#include "drawing_file_fixtures.h"
#include "shape_test_support.h"
#include "testing/child_process.h"
#include "testing/file_size_limit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace plotra {
namespace {

using fixtures::Bytes;

// Bundles one drawing with its encode and decode calls. Both go through Target(), so a test can
// save one object and load the bytes into another that shares nothing with it. The base gives the
// buffer, the view and the state that the file is made from.
struct Drawing : testing::FileDrawing {
  Drawing() : FileDrawing(400, 300) {
    // A font with fixed metrics, so that files do not depend on the fonts
    // installed.
    auto font = std::make_unique<CLogFont>();
    font->logfont.height = -12;
    font->averageWidth = 904;
    font->cellHeight = 2355;
    // The fixture's font takes handle 0 and is made current, so the first font a test appends gets
    // handle 1. The tests below that ask for GetFont(1) rely on this.
    view.fonts.Append(std::move(font));
    view.fonts.SetCurrent(0);
  }
  // With layer -1 the whole drawing is encoded, otherwise that layer alone as a layer file. A
  // failed encode is recorded but does not stop the test, and the caller gets an empty vector;
  // tests that expect a refusal call EncodeDrawingFile themselves.
  std::vector<std::uint8_t> Save(int layer = -1) {
    auto bytes = EncodeDrawingFile(Target(), layer);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::vector<std::uint8_t>{});
  }
  // With the defaults a drawing file replaces what is here, while a layer file is appended as a
  // new layer. Naming a layer of a drawing file reads only that one, dest picks the layer here
  // that takes a layer file, and type says whether the target layer keeps its own style or font.
  FileResult Load(const std::vector<std::uint8_t> &bytes, int layer = -1, int dest = -1,
                  int type = 0) {
    return ReadDrawingBytes(bytes, Target(), layer, dest, type);
  }
  // The buffer takes over the raw pointer, so callers pass new or release() and keep at most a
  // borrowed one. Layer -1 means the current layer. The shape is indexed with the extent it has
  // now, so one that grows afterwards, such as a group given members, must be indexed again.
  CObjShape *Add(CObjShape *s, int layer = -1) {
    buf.AddShape(s, layer);
    buf.IndexShape(s, view);
    return s;
  }
};

// Hands the shape over and returns it under its own type, so that a test can still set fields or
// glue it once the drawing owns it. The cast is sound because Drawing::Add returns the pointer it
// was given.
template <typename T> T *Add(Drawing &d, std::unique_ptr<T> s, int layer = -1) {
  return static_cast<T *>(d.Add(s.release(), layer));
}

// One shape of every type, a nested group, own styles, a second font, a
// text format, a picture and an extra colour.
void FillDrawing(Drawing &d) {
  d.state.cadNotes = "Notlar: Işık ve Çay"; // letters of the file's code page
  d.state.backColor = 0x00C0FFEE;
  d.buf.settings.viewSnapMode = 2;
  d.buf.settings.zoomRealtimePercentage = 0.05;
  d.view.cadLineHeadEndType = 2;
  // Text formats as drawing leaves them, with their pixel heights (a
  // reader computes a missing one).
  d.view.defaultTextFormat.Set(1, 2, 450, 1);
  d.view.defaultTextFormat.pixelHeight = -12;
  d.view.transform.SetGrid(true, 5, 7, 0x00112233);
  // The default palette holds 23 colours and this is not among them, so it gets index 23, the pen
  // colour that the text shape uses below.
  d.view.palette.FindOrAdd(0x00123456);
  // Copied from font 0 and then changed, it becomes handle 1, which layer 2 and the group refer to
  // by number. Appending another font before it would make both point at the wrong one.
  auto bold = std::make_unique<CLogFont>(*d.view.fonts.GetFont(0));
  bold->SetFaceName("Liberation Serif");
  bold->SetBold(true);
  bold->size = 3.5;
  d.view.fonts.Append(std::move(bold));
  auto closed = std::make_unique<CLogFont>();
  // A font marked as not open becomes handle 2. It checks that the flag itself is stored and that
  // a load does not drop or reopen such an entry.
  closed->open = 0;
  d.view.fonts.Append(std::move(closed));

  // One 24-bit pixel takes 3 bytes and each row is padded to 4, so the four rows make the 16 bytes
  // of sizeImage. A positive height stores the bottom row first and bytes run blue, green, red, so
  // the top pixel is 10, 11, 12, which reads as qRgb(12, 11, 10).
  const std::array<std::uint8_t, 16> pixels = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  BitmapInfoHeader header{};
  header.width = 1;
  header.height = 4;
  header.planes = 1;
  header.bitCount = 24;
  header.sizeImage = 16;
  d.buf.pictures.Append("logo.bmp", Dib::Make(header, {}, pixels));

  // A new drawing already has the buffer layer 0 and layer 1, so this becomes layer 2. It gets a
  // style, text format and font of its own so that each optional part of a layer record is
  // present.
  d.buf.AddLayer("Soundings");
  d.buf.GetLayer(2)->style = std::make_unique<PackedStyle>();
  d.buf.GetLayer(2)->style->SetPenWidth(3);
  d.buf.GetLayer(2)->secondText = "second";
  d.buf.GetLayer(2)->textFormat = std::make_unique<TextFormat>();
  d.buf.GetLayer(2)->textFormat->pixelHeight = -9;
  d.buf.GetLayer(2)->fontHandle = 1;
  // The shapes added below without a layer go to the current one. Layer 1 thereby gets 15
  // top-level shapes whose order the round trip tests index: four of the rectangle class, the text
  // at 4, three arcs, a point, a circle, an ellipse, the group at 11, the picture at 12, the box
  // at 13 and the connector at 14.
  d.buf.SetCurrentLayer(1);

  for (int type = kTypeRectangle; type <= kTypeTwoPointEllipse; ++type) {
    auto r = std::make_unique<CRectShape>(CadPoint{10.0 * type, 5});
    r->SetType(type, type == 1);
    r->p1 = {10.0 * type + 8, 9.25};
    r->p2 = {1.5, 2.5};
    // The remainder spreads the line head codes 0, 1 and 2 over the types, so a reader that
    // dropped the field would not get by on zeros.
    r->SetLineHeadStart(std::int16_t(type % 3));
    Add(d, std::move(r));
  }
  auto text = std::make_unique<CTextShape>(std::int16_t(1), CadPoint{50, 60}, "Şamandıra\r\n7");
  text->ownFormat.emplace();
  text->ownFormat->Set(3, 1, 900, 0);
  text->ownFormat->pixelHeight = -30;
  text->EnsureOwnStyle(PackedStyle{}).SetPenColor(23);
  Add(d, std::move(text));
  for (int type = kTypeArc; type <= kTypeChord; ++type) {
    auto a = std::make_unique<CArcShape>(CadPoint{100, 100});
    a->SetType(type, type != kTypeArc);
    a->radii = {20, 10};
    a->start = 0.25;
    a->end = 4.5;
    Add(d, std::move(a));
  }
  Add(d, std::make_unique<CPointShape>(CadPoint{-3, 4}));
  for (int type : {kTypeCircle, kTypeEllipse}) {
    auto e = std::make_unique<CEllipseShape>(CadPoint{200, 50});
    e->SetType(type, true);
    e->radii = {7, type == kTypeCircle ? 7.0 : 3.0};
    Add(d, std::move(e));
  }
  // The group is added while still empty, so at this point the buffer knows nothing of any
  // members. That is why they are numbered, and the group indexed again, once the nesting is
  // complete.
  auto group = Add(d, std::make_unique<CGroupShape>());
  auto inner = std::make_unique<CGroupShape>();
  inner->AddMember(new CPointShape(CadPoint{1, 2}));
  group->AddMember(new CRectShape(CadPoint{0, 0}));
  group->AddMember(inner.release());
  group->SetFontHandle(1);
  // Members get their numbers straight after the group's: the group is 12, its rectangle 13, the
  // inner group 14 and the inner point 15. Leaving this out would leave them unnumbered, and a
  // saved file would no longer match its reloaded copy.
  d.buf.NumberGroupMembers(group, nullptr);
  d.buf.IndexShape(group, d.view);
  // A picture shape and the background show the registered picture.
  const PictureList::Entry &logo = d.buf.pictures.Entries()[0];
  auto pict = std::make_unique<CPictShape>(CadPoint{300, 300});
  pict->p1 = {340, 380};
  pict->SetPicture(kPictureTile, logo.name, logo.dib, CreateDibPalette(*logo.dib));
  Add(d, std::move(pict));
  // The background belongs to the buffer and sits in no layer, so it is not among the shapes of
  // layer 1 and does not go into a layer file.
  d.buf.backgroundPicture = std::make_unique<CPictShape>(CadPoint{0, 0});
  d.buf.backgroundPicture->p1 = {400, 300};
  d.buf.backgroundPicture->SetPicture(kPictureStretch, logo.name, logo.dib, nullptr);

  // A connector line glued to a box: the line's first end on the box's
  // first female point.
  auto *box = Add(d, std::make_unique<CRectShape>(CadPoint{500, 500}));
  box->p1 = {520, 540};
  // StickyPoints() can be null for a shape that has none, so the points must be made on both
  // shapes before they are dereferenced for the glue below.
  box->CreateStickyPoints(&d.view);
  auto line = std::make_unique<CRectShape>(CadPoint{500, 500});
  line->SetType(kTypeLine, false);
  line->p1 = {600, 600};
  auto *connector = Add(d, std::move(line));
  connector->CreateStickyPoints(&d.view);
  StickyPoint &male = *connector->StickyPoints()->Male()[0];
  StickyPoint &female = *box->StickyPoints()->Female()[0];
  // The link is entered at both ends, since each point keeps its own list of the points glued to
  // it.
  male.AddGlued(&female);
  female.AddGlued(&male);

  // Numbered after layer 1's shapes, as a load numbers them.
  for (int type = kTypePolyline; type <= kTypeThreePointArc; ++type) {
    auto p = std::make_unique<CPolyShape>();
    p->SetType(type, false);
    for (int i = 0; i < 3; ++i)
      p->AppendPoint({type * 3.0 + i, i * i * 0.125});
    p->SetName("poly" + std::to_string(type));
    Add(d, std::move(p), 2);
  }
}

// Names the first differing offset and shows the bytes around it, instead of printing two whole
// files. If one vector is a prefix of the other, mismatch stops where the shorter ends, and the
// failure gives that length as the offset. It never stops the calling test.
void ExpectSameBytes(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
  EXPECT_EQ(a.size(), b.size());
  const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (diff.first != a.end() || diff.second != b.end()) {
    const auto at = std::size_t(diff.first - a.begin());
    ADD_FAILURE() << "first difference at byte " << at << ": " << testing::Hex(a, at) << " vs "
                  << testing::Hex(b, at);
  }
}

std::size_t ShapeCount(const CadBuf &buf) {
  return buf.RegisteredCount();
}

// ---- signatures ----

TEST(DrawingFile, SignaturesNameTheirVersions) {
  struct Case {
    const char *stem;
    int version;
  };
  // Two stems give version 20: Plotra.3.01_ and Plotra.3C01_. Only the second has the old text
  // format, so the version number is not enough to choose a layout and oldTextFormat must be
  // passed along with it.
  const Case cases[] = {
      {"Dravlin.1.00", 1},  {"Plotra.2.00_", 5},  {"Plotra.2.01_", 6},  {"Plotra.2.02_", 7},
      {"Plotra.2.03_", 8},  {"Plotra.2.04_", 9},  {"Plotra.2.05_", 10}, {"Plotra.2.06_", 11},
      {"Plotra.2.50_", 12}, {"Plotra.2.51_", 13}, {"Plotra.2.52_", 14}, {"Plotra.3.B1_", 15},
      {"Plotra.3.B2_", 16}, {"Plotra.3.B2U", 17}, {"Plotra.3.00_", 18}, {"Plotra.3.00U", 19},
      {"Plotra.3.01_", 20}, {"Plotra.3.01U", 21}, {"Plotra.3.02_", 22}, {"Plotra.3.02U", 23},
      {"Plotra.3C01_", 20}, {"Plotra.3021_", 24}, {"Plotra.3021U", 25}, {"Plotra.3.03_", 26},
      {"Plotra.3.03U", 27}, {"Plotra.3.04_", 28}, {"Plotra.3.04U", 29}, {"Plotra.3041_", 30},
      {"Plotra.3041U", 31}, {"Plotra.3100_", 32}, {"Plotra.3100U", 33},
  };
  for (const Case &c : cases) {
    for (char kind : {'A', 'B'}) {
      Bytes sig;
      sig.signature(c.stem, kind);
      const auto found = LookUpSignature(sig.b);
      ASSERT_TRUE(found.has_value()) << c.stem << kind;
      EXPECT_EQ(found->version, c.version) << c.stem;
      EXPECT_EQ(found->layerFile, kind == 'B');
      EXPECT_EQ(found->oldTextFormat, std::string(c.stem) == "Plotra.3C01_");
      const bool unicode = c.stem[11] == 'U';
      EXPECT_EQ(IsUnicodeFileVersion(found->version), unicode) << c.stem;
      if (unicode) {
        // Whatever follows, a UTF-16 file is not read.
        Bytes file = fixtures::VersionedFile(32, "Plotra.3100_", false);
        std::copy(sig.b.begin(), sig.b.end(), file.b.begin());
        Drawing d;
        EXPECT_FALSE(d.Load(file.b)) << c.stem;
      }
    }
  }
  // Each string breaks one rule: a kind other than 'A' or 'B', a version not in the table, a lower
  // case first letter, and a 'U' where the kind belongs.
  for (const char *bad : {"Plotra.3100_C", "Plotra.9999_A", "plotra.3100_A", "Dravlin.1.00U"}) {
    Bytes sig;
    sig.raw(bad).u8(0);
    EXPECT_FALSE(LookUpSignature(sig.b).has_value()) << bad;
  }
}

// ---- the newest layout, pinned byte for byte ----

TEST(DrawingFile, NewestLayoutMatchesTheHandMadeBytes) {
  Drawing d;
  d.view.transform.SetDeviceRect(401, 301); // one unit per pixel both ways
  d.view.transform.SetWorldWindow(0, 300, 400, 0, 0);
  d.view.defaultTextFormat.pixelHeight = -12; // as a drawn drawing has it
  fixtures::OneOfEachDrawing(d.buf, d.view);
  const std::vector<std::uint8_t> expected = fixtures::OneOfEachFileBytes();
  const std::vector<std::uint8_t> written = d.Save();
  // Must stop the test on a difference, because the loop below uses one index for both vectors.
  ASSERT_EQ(written.size(), expected.size());
  for (std::size_t i = 0; i < written.size(); ++i)
    ASSERT_EQ(written[i], expected[i])
        << "first difference at byte " << i << ": written " << testing::Hex(written, i)
        << ", expected " << testing::Hex(expected, i);

  // And the bytes read back into a fresh drawing give the same file.
  Drawing loaded;
  loaded.view.transform.SetDeviceRect(401, 301); // a square view keeps the window as it is
  ASSERT_TRUE(loaded.Load(expected));
  ExpectSameBytes(loaded.Save(), expected);
  EXPECT_EQ(ShapeCount(loaded.buf), 20u);
}

// Saving with a layer number writes the other kind of file, with one layer instead of the whole
// drawing, so it has hand-made bytes of its own.
TEST(DrawingFile, LayerFileMatchesTheHandMadeBytes) {
  Drawing d;
  fixtures::OneOfEachDrawing(d.buf, d.view);
  ExpectSameBytes(d.Save(1), fixtures::OneOfEachLayerFileBytes());
}

// ---- round trips ----

TEST(DrawingFile, WholeDrawingRoundTripGivesTheSameDrawing) {
  Drawing d;
  FillDrawing(d);
  const auto first = d.Save();
  Drawing loaded;
  ASSERT_TRUE(loaded.Load(first));
  // Shape numbers are part of the bytes. This holds only because FillDrawing adds its shapes in
  // the order in which a load numbers them.
  ExpectSameBytes(loaded.Save(), first); // every stored field came back

  ASSERT_EQ(loaded.buf.LayerCount(), 3);
  EXPECT_EQ(loaded.buf.GetLayer(0)->name, "Buffer Layer");
  EXPECT_EQ(loaded.buf.GetLayer(2)->name, "Soundings");
  EXPECT_EQ(loaded.buf.CurrentLayerIndex(), 1);
  EXPECT_EQ(loaded.state.cadNotes, d.state.cadNotes);
  EXPECT_EQ(loaded.state.backColor, 0x00C0FFEEu);
  EXPECT_EQ(loaded.view.palette.Colors(), d.view.palette.Colors());
  EXPECT_EQ(loaded.view.fonts.Count(), 3);
  EXPECT_EQ(loaded.view.fonts.GetFont(1)->GetFaceName(), "Liberation Serif");
  EXPECT_EQ(loaded.view.fonts.GetFont(2)->open, 0);
  ASSERT_EQ(loaded.buf.pictures.Entries().size(), 1u);
  EXPECT_EQ(loaded.buf.pictures.Entries()[0].dib->Packed(),
            d.buf.pictures.Entries()[0].dib->Packed());
  EXPECT_EQ(loaded.buf.pictures.Entries()[0].Image().pixel(0, 0), qRgb(12, 11, 10));
  EXPECT_EQ(loaded.view.transform.gridSpacingY, 7);

  // Shapes get new numbers 1, 2, ... in file order, members after their
  // group; texts keep their letters.
  const auto &shapes = loaded.buf.GetLayer(1)->Shapes();
  ASSERT_EQ(shapes.size(), 15u);
  // Number equals index plus one only as far as the group, number 12 at index 11. Its three
  // members take 13 to 15, so the picture at index 12 has number 16.
  for (std::size_t i = 0; i < 10; ++i)
    EXPECT_EQ(shapes[i]->Number(), std::int32_t(i + 1));
  const auto *text = static_cast<const CTextShape *>(shapes[4]);
  EXPECT_EQ(text->text, "Şamandıra\r\n7");
  EXPECT_EQ(text->ownFormat->orientation, 900);
  const auto *group = static_cast<const CGroupShape *>(shapes[11]);
  ASSERT_EQ(group->GetMemberCount(), 2);
  EXPECT_EQ(group->Members()[0]->ParentGroup(), group->Number());
  // The inner group's point.
  EXPECT_EQ(loaded.buf.FindShape(group->Number() + 3)->ParentGroup(), group->Number() + 2);
  EXPECT_EQ(group->GetFontHandle(), 1);
  EXPECT_EQ(ShapeCount(loaded.buf), ShapeCount(d.buf));

  // Pictures and glue.
  const auto *pict = static_cast<const CPictShape *>(shapes[12]);
  ASSERT_TRUE(pict->HasPicture());
  EXPECT_EQ(pict->Data(), loaded.buf.pictures.Entries()[0].dib); // shared, not copied
  EXPECT_EQ(pict->Mode(), kPictureTile);
  ASSERT_NE(loaded.buf.backgroundPicture, nullptr);
  EXPECT_TRUE(loaded.buf.backgroundPicture->HasPicture());
  const StickyPoint &male = *shapes[14]->StickyPoints()->Male()[0];
  ASSERT_EQ(male.Glued().size(), 1u);
  // The glue must lead to the box of the loaded drawing, index 13, and not merely be present.
  EXPECT_EQ(male.Glued()[0]->owner, shapes[13]);
}

TEST(DrawingFile, LayerFileRoundTripAppendsTheLayer) {
  Drawing d;
  FillDrawing(d);
  const auto layerFile = d.Save(2);
  // The length 14 is given because the signature ends in a NUL, which a plain string literal would
  // lose.
  ASSERT_EQ(std::string(layerFile.begin(), layerFile.begin() + 14),
            std::string("Plotra.3100_B\0", 14));

  Drawing other;
  // In the file this colour has index 23. Making it the only colour here gives the merged palette
  // another order than the file's, so the load has to match colours by value.
  other.view.palette.Clear();
  other.view.palette.FindOrAdd(0x00123456); // the drawing's own colour comes first here
  ASSERT_TRUE(other.Load(layerFile));
  ASSERT_EQ(other.buf.LayerCount(), 3);
  EXPECT_EQ(other.buf.CurrentLayerIndex(), 1);
  const CadLayer &layer = *other.buf.GetLayer(2);
  EXPECT_EQ(layer.name, "Soundings");
  EXPECT_EQ(layer.Count(), 6);
  EXPECT_EQ(layer.style->PenWidth(), 3);
  EXPECT_EQ(static_cast<const CPolyShape *>(layer.Shapes()[2])->Vertices()[2].y, 0.5);
  // Saved again from its new drawing, the layer reads the same.
  const auto again = other.Save(2);
  Drawing third;
  third.view.palette.Clear();
  third.view.palette.FindOrAdd(0x00123456);
  ASSERT_TRUE(third.Load(again));
  ExpectSameBytes(third.Save(2), again);
}

// Sizes a hostile file may state are cut to sane ones when read, so that
// measuring and drawing never negate or overflow them.
TEST(DrawingFile, AbsurdSizesAreCutWhenRead) {
  Drawing source;
  auto text = std::make_unique<CTextShape>(0, CadPoint{10, 10}, "Hg");
  text->ownFormat.emplace();
  text->ownFormat->Set(0, 0, 0, 0); // a pixel height, not a world height
  // An unusual value, so that its four bytes can be found again in the saved file and overwritten;
  // the font height below is marked in the same way.
  text->ownFormat->pixelHeight = -123457;
  Add(source, std::move(text), 1);
  source.view.fonts.GetFont(0)->logfont.height = -654321;
  std::vector<std::uint8_t> bytes = source.Save();
  // Overwrites the first place where the value occurs, in the machine's own byte order, which fits
  // the file's on a little-endian one. The assertion leaves only this lambda, not the test.
  const auto patch = [&](std::int32_t from, std::int32_t to) {
    std::uint8_t f[4], t[4];
    std::memcpy(f, &from, 4);
    std::memcpy(t, &to, 4);
    const auto at = std::search(bytes.begin(), bytes.end(), f, f + 4);
    ASSERT_NE(at, bytes.end()) << from;
    std::copy(t, t + 4, at);
  };
  // INT32_MIN is the hardest case: -2147483648 has no positive counterpart in 32 bits, so negating
  // it overflows.
  patch(-123457, INT32_MIN);
  patch(-654321, INT32_MIN);
  Drawing loaded;
  ASSERT_TRUE(loaded.Load(bytes));
  const auto *read = static_cast<const CTextShape *>(loaded.buf.GetLayer(1)->Shapes().front());
  ASSERT_TRUE(read->ownFormat.has_value());
  EXPECT_EQ(read->ownFormat->pixelHeight, -kMaxTextPixelHeight);
  EXPECT_EQ(loaded.view.fonts.GetFont(0)->logfont.height, -kMaxTextPixelHeight);
  // Measured and drawn without undefined arithmetic (the sanitizers watch).
  CadRect extent;
  const_cast<CTextShape *>(read)->GetExtent(extent, loaded.view, true, true, true);
  testing::Canvas canvas(64, 32);
  loaded.buf.Draw(*canvas.dc, canvas.All(), loaded.view);
}

TEST(DrawingFile, WhatTheCountsCannotHoldIsCutOrRefused) {
  Drawing d;
  // A text's count is one byte: 254 characters of the code page and the NUL.
  auto *text = new CTextShape(0, CadPoint{1, 1}, std::string(300, 'a') + "\xC5\x9E");
  d.Add(text);
  // Face names hold 31 bytes.
  auto font = std::make_unique<CLogFont>();
  font->SetFaceName(std::string(40, 'F'));
  d.view.fonts.Append(std::move(font));
  Drawing loaded;
  ASSERT_TRUE(loaded.Load(d.Save()));
  const auto *read = static_cast<const CTextShape *>(loaded.buf.GetLayer(1)->Shapes()[0]);
  EXPECT_EQ(read->text, std::string(254, 'a'));
  EXPECT_EQ(loaded.view.fonts.GetFont(1)->GetFaceName(), std::string(31, 'F'));
  // A polyline of more vertices than the 16-bit count holds is not saved.
  auto *poly = new CPolyShape();
  poly->SetType(kTypePolyline, false);
  // 65536 is one more than 16 bits can hold; a count written regardless would wrap to 0.
  for (int i = 0; i < 65536; ++i)
    poly->AppendPoint({double(i), 0});
  d.Add(poly);
  // The encoder must fail as a whole here. Cutting vertices, as it cuts the text above, would
  // change the geometry without a word.
  EXPECT_FALSE(EncodeDrawingFile(d.Target(), -1).has_value());
  // Nor is a table of more fonts than the 16-bit count holds; one of as
  // many as it holds is.
  Drawing fonts;
  // The count starts at 1 because of the fixture's font, so this fills the table to exactly 65535,
  // the largest count that is still accepted.
  while (fonts.view.fonts.Count() < 65535)
    fonts.view.fonts.Append(std::make_unique<CLogFont>());
  Drawing full;
  ASSERT_TRUE(full.Load(fonts.Save()));
  EXPECT_EQ(full.view.fonts.Count(), 65535);
  fonts.view.fonts.Append(std::make_unique<CLogFont>());
  EXPECT_FALSE(EncodeDrawingFile(fonts.Target(), -1).has_value());
  // A layer file carries the font table as well, so the same limit refuses it.
  EXPECT_FALSE(EncodeDrawingFile(fonts.Target(), 1).has_value());
}

// ---- load modes ----

TEST(DrawingFile, LoadingOneLayerOfADrawingKeepsEverythingElse) {
  Drawing source;
  FillDrawing(source);
  const auto file = source.Save();

  Drawing d;
  d.state.cadNotes = "mine";
  d.buf.AddLayer("A");
  d.buf.AddLayer("B");
  d.buf.SetCurrentLayer(1);
  d.Add(new CPointShape(CadPoint{1, 1}), 2);
  d.buf.GetLayer(2)->searchMethods.SetField(kTypeRectangle, 1);
  ASSERT_TRUE(d.Load(file, 2));
  const CadLayer &layer = *d.buf.GetLayer(2);
  EXPECT_EQ(layer.name, "Soundings");
  EXPECT_EQ(layer.Count(), 7); // its own point and the file's six shapes
  EXPECT_EQ(layer.searchMethods.GetField(kTypeRectangle), 1); // kept
  EXPECT_EQ(d.state.cadNotes, "mine");
  EXPECT_EQ(d.buf.CurrentLayerIndex(), 1);
  EXPECT_EQ(d.buf.LayerCount(), 4);
}

// The load type works as two bits: 1 keeps the target layer's style and 2 keeps its font, so 3
// keeps both. The target has pen width 1 and font -1, the file 3 and 1, so each result shows which
// side won.
TEST(DrawingFile, LoadTypesKeepStyleAndFont) {
  Drawing source;
  FillDrawing(source);
  const auto file = source.Save(2);
  struct Case {
    int loadType;
    int penWidth;
    int font;
  };
  for (Case c : {Case{0, 3, 1}, Case{1, 1, 1}, Case{2, 3, -1}, Case{3, 1, -1}}) {
    Drawing d;
    d.buf.AddLayer("Mine");
    d.buf.GetLayer(2)->style = std::make_unique<PackedStyle>();
    ASSERT_TRUE(d.Load(file, 0, 2, c.loadType));
    EXPECT_EQ(d.buf.GetLayer(2)->style->PenWidth(), c.penWidth) << c.loadType;
    // The file's font 1 is new to this drawing and appended as handle 1.
    EXPECT_EQ(d.buf.GetLayer(2)->fontHandle, c.font) << c.loadType;
  }
}

TEST(DrawingFile, LayerFileIntoAMissingLayerAppendsOneAndIntoTheBufferLayerStripsItsFlags) {
  Drawing source;
  FillDrawing(source);
  const auto file = source.Save(2);
  Drawing d;
  d.buf.AddLayer("B");
  // There is no layer 9. The file's layer is appended at the end, as index 3, and no layers are
  // made to fill the gap.
  ASSERT_TRUE(d.Load(file, 0, 9));
  EXPECT_EQ(d.buf.LayerCount(), 4);
  EXPECT_EQ(d.buf.CurrentLayerIndex(), 1);
  ASSERT_TRUE(d.Load(file, 0, 0));
  // The buffer layer must not take over the action flags that a file's layer brings along, so they
  // are cleared after the load.
  EXPECT_EQ(d.buf.GetLayer(0)->action, 0);
  EXPECT_EQ(d.buf.GetLayer(0)->Count(), 6);
}

// The default palette has 23 colours with black first. The file's colour 0 is therefore found at
// 0, while its colour 1 is appended at 23, making 24. A shape style pointing at 1 has to follow to
// 23.
TEST(DrawingFile, MergedPaletteRemapsShapeStylesOnly) {
  Bytes file = fixtures::LayerFileWithPalette({0x000000, 0x123456}, /*penColor=*/1);
  Drawing d;
  ASSERT_TRUE(d.Load(file.b));
  EXPECT_EQ(d.view.palette.Count(), 24);
  EXPECT_EQ(d.view.palette.Colors()[23], 0x123456u);
  const CadLayer &layer = *d.buf.GetLayer(2);
  EXPECT_EQ(layer.Shapes()[0]->OwnStyle()->PenColor(), 23); // remapped
  EXPECT_EQ(layer.Shapes()[1]->OwnStyle()->PenColor(), 0);
  EXPECT_EQ(layer.style->PenColor(), 1); // layer styles are taken as stored
}

// ---- older layouts ----

TEST(DrawingFile, FirstLayoutLoads) {
  Drawing d;
  d.Add(new CPointShape(CadPoint{1, 1}));
  ASSERT_TRUE(d.Load(fixtures::Version1File().b));
  ASSERT_EQ(d.buf.LayerCount(), 2);
  EXPECT_EQ(d.buf.GetLayer(1)->name, "Depths");
  const auto &shapes = d.buf.GetLayer(1)->Shapes();
  ASSERT_EQ(shapes.size(), 2u);
  const auto *rect = static_cast<const CRectShape *>(shapes[0]);
  // 12.5 is exact as a 4-byte real and can be compared directly. 0.1 is not, which is why the next
  // check compares floats.
  EXPECT_EQ(rect->p1.x, 12.5f);
  EXPECT_FLOAT_EQ(float(rect->p1.y), 0.1f); // a 4-byte real
  EXPECT_EQ(rect->OwnStyle()->PenWidth(), 2);
  const auto *text = static_cast<const CTextShape *>(shapes[1]);
  EXPECT_EQ(text->text, "İskele");
  ASSERT_TRUE(text->ownFormat.has_value());
  EXPECT_EQ(text->ownFormat->orientation, 900);
  EXPECT_EQ(text->ownFormat->justification, 2);
  EXPECT_EQ(d.view.fonts.Count(), 4); // filled up to the stored handle 2, and the resized one
  EXPECT_EQ(d.view.fonts.GetFont(2)->GetFaceName(), "Courier New");
  // Its stored size 20 differs from the font's 10: a font of size 20.
  const CLogFont *font = d.view.fonts.GetFont(text->fontHandle);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->size, 20);
  EXPECT_EQ(font->GetFaceName(), "Courier New");
  EXPECT_EQ(d.view.transform.windowRight, 500);
  EXPECT_EQ(d.view.transform.gridOn, 1);
}

// A text's own size opens a font of its font's face at that size, whatever
// bytes the face holds.
TEST(DrawingFile, OldTextSizesKeepTheFaceOfTheirFont) {
  for (const std::string face : {"Courier New", "Depth, m", "A,5", "Sounding,20,B"}) {
    SCOPED_TRACE(face);
    Drawing d;
    ASSERT_TRUE(d.Load(fixtures::Version1File(face).b));
    const auto *text = static_cast<const CTextShape *>(d.buf.GetLayer(1)->Shapes()[1]);
    // Handle 2 is the stored font with its own size 10, so the text must have moved to another
    // handle to get size 20.
    ASSERT_NE(text->fontHandle, 2);
    const CLogFont *font = d.view.fonts.GetFont(text->fontHandle);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFaceName(), face);
    EXPECT_EQ(font->size, 20);
    EXPECT_FALSE(font->IsBold());
  }
}

// Loading into a named layer of the first layout also makes that layer current, here 2 after it
// was 1. Newer layer files leave the current layer alone, so the two paths cannot be treated as
// one.
TEST(DrawingFile, FirstLayoutLayerFilesGoIntoTheNamedLayerOrANewOne) {
  const auto file = fixtures::Version1LayerFile().b;
  Drawing d;
  d.buf.AddLayer("Two");
  d.buf.SetCurrentLayer(1);
  ASSERT_TRUE(d.Load(file, 2));
  EXPECT_EQ(d.buf.LayerCount(), 3);
  EXPECT_EQ(d.buf.CurrentLayerIndex(), 2);
  EXPECT_EQ(d.buf.GetLayer(2)->name, "Piles");
  ASSERT_EQ(d.buf.GetLayer(2)->Count(), 1);
  // The file's colour 0 is new here: the shape's pen follows it.
  EXPECT_EQ(d.view.palette.PenColor(*d.buf.GetLayer(2)->Shapes()[0]->OwnStyle()), 0x123456u);
  ASSERT_TRUE(d.Load(file, -1));
  EXPECT_EQ(d.buf.LayerCount(), 4);
  EXPECT_EQ(d.buf.GetLayer(3)->name, "Piles");
}

// Loads the same small drawing in several old layouts and checks what each changed: 8-byte reals
// and pictures stored by name from version 8, connection points and a layer text format from 15,
// further placement values from 16, and the text format at 20.
TEST(DrawingFile, OlderLayoutsLoadAsTheyWereWritten) {
  struct Case {
    int version;
    const char *stem;
  };
  for (Case c : {Case{7, "Plotra.2.02_"}, Case{6, "Plotra.2.01_"}, Case{12, "Plotra.2.50_"},
                 Case{15, "Plotra.3.B1_"}, Case{20, "Plotra.3C01_"}, Case{20, "Plotra.3.01_"},
                 Case{32, "Plotra.3100_"}}) {
    SCOPED_TRACE(c.stem);
    const bool oldFormat = c.version < 20 || std::string(c.stem) == "Plotra.3C01_";
    Drawing d;
    ASSERT_TRUE(d.Load(fixtures::VersionedFile(c.version, c.stem, oldFormat).b));
    ASSERT_EQ(d.buf.LayerCount(), 2);
    const CadLayer &layer = *d.buf.GetLayer(1);
    EXPECT_EQ(layer.name, "Survey");
    EXPECT_EQ(layer.action, c.version > 6 ? 15 : 15); // 7 reads as 15 below version 11
    ASSERT_EQ(layer.Count(), 4);
    const auto *rect = static_cast<const CRectShape *>(layer.Shapes()[0]);
    EXPECT_FLOAT_EQ(float(rect->p1.x), 0.1f);
    if (c.version < 8)
      EXPECT_NE(rect->p1.x, 0.1); // a float, not a double
    else
      EXPECT_EQ(rect->p1.x, 0.1);
    if (c.version <= 15) {
      EXPECT_EQ(rect->LineHeadEnd(), 2); // old code 2
    }
    const auto *arc = static_cast<const CArcShape *>(layer.Shapes()[1]);
    // Files of versions 5 to 8 hold the two angles in the opposite order. The cases 6 and 7 here
    // must come out as start 2 and end 1, the others as 1 and 2.
    const bool swapped = c.version >= 5 && c.version <= 8;
    EXPECT_EQ(arc->start, swapped ? 2.0 : 1.0);
    EXPECT_EQ(arc->end, swapped ? 1.0 : 2.0);
    const auto *text = static_cast<const CTextShape *>(layer.Shapes()[2]);
    EXPECT_EQ(text->text, "Hat");
    ASSERT_TRUE(text->ownFormat.has_value());
    EXPECT_EQ(text->ownFormat->orientation, 450);
    EXPECT_EQ(text->ownFormat->alignment, 2);
    EXPECT_EQ(text->ownFormat->justification, 1);
    EXPECT_LT(text->ownFormat->pixelHeight, 0); // computed from the font
    if (c.version >= 15) {
      ASSERT_NE(layer.textFormat, nullptr);
      EXPECT_EQ(layer.textFormat->orientation, 300);
    }
    EXPECT_EQ(layer.lineHeadEnd, c.version < 16 ? 2 : 0);

    // Pictures: inside the shapes before version 8, registered under a name
    // made of the shape's new number; by name after.
    const auto *picture = static_cast<const CPictShape *>(layer.Shapes()[3]);
    ASSERT_EQ(picture->GetType(), kTypePicture);
    const std::string name = c.version < 8 ? "QX_OLD_PICT_" + std::to_string(picture->Number())
                                           : std::string("chart.bmp");
    EXPECT_EQ(picture->PictureName(), name);
    ASSERT_TRUE(picture->HasPicture());
    EXPECT_EQ(picture->Data()->Image().pixel(0, 0), qRgb(0x30, 0x20, 0x10));
    EXPECT_EQ(picture->Mode(), 2);
    EXPECT_NE(d.buf.pictures.Find(name), nullptr);
    ASSERT_NE(d.buf.backgroundPicture, nullptr);
    // The background has shape number 0, which gives the generated name its ending and keeps it
    // apart from the names made for layer shapes.
    EXPECT_EQ(d.buf.backgroundPicture->PictureName(),
              c.version < 8 ? std::string("QX_OLD_PICT_0") : name);
    EXPECT_TRUE(d.buf.backgroundPicture->HasPicture());

    // Connection points from version 15; the third placement values from 16.
    if (c.version >= 15) {
      ASSERT_NE(rect->StickyPoints(), nullptr);
      ASSERT_EQ(rect->StickyPoints()->Female().size(), 1u);
      const StickyPoint &p = *rect->StickyPoints()->Female()[0];
      EXPECT_EQ(p.place.a2, 50);
      EXPECT_EQ(p.place.a0, c.version >= 16 ? 7 : 0);
      EXPECT_EQ(p.place.b0, c.version >= 16 ? 7 : 0);
      EXPECT_EQ(p.position.y, 2.5);
    } else {
      EXPECT_EQ(rect->StickyPoints(), nullptr);
    }
  }
}

// Both files go into the same drawing on purpose. If the old format flag outlived the first load,
// the second file's text record would be read by the wrong layout and its values would change.
TEST(DrawingFile, TheOldTextFormatHoldsForOneReadOnly) {
  Drawing d;
  ASSERT_TRUE(d.Load(fixtures::VersionedFile(20, "Plotra.3C01_", true).b));
  ASSERT_TRUE(d.Load(fixtures::VersionedFile(32, "Plotra.3100_", false).b));
  const auto *text = static_cast<const CTextShape *>(d.buf.GetLayer(1)->Shapes()[2]);
  EXPECT_EQ(text->ownFormat->orientation, 450);
  EXPECT_EQ(text->ownFormat->alignment, 2);
}

TEST(DrawingFile, ALayerFileCarriesOnlyThePicturesItsShapesShow) {
  Drawing d;
  FillDrawing(d);
  // No shape shows this picture, so it must be missing from both layer files although it is in the
  // drawing's list.
  d.buf.pictures.Append("unused.bmp", testing::OnePixelPicture());
  Drawing layerOne, layerTwo;
  ASSERT_TRUE(layerOne.Load(d.Save(1)));
  ASSERT_TRUE(layerTwo.Load(d.Save(2)));
  ASSERT_EQ(layerOne.buf.pictures.Entries().size(), 1u);
  EXPECT_EQ(layerOne.buf.pictures.Entries()[0].name, "logo.bmp");
  EXPECT_TRUE(
      static_cast<const CPictShape *>(layerOne.buf.GetLayer(2)->Shapes()[12])->HasPicture());
  // Layer 2 holds only polylines and their kin. The background does show logo.bmp, but it is not
  // part of the layer and must not bring the picture along.
  EXPECT_TRUE(layerTwo.buf.pictures.Entries().empty());
}

// A picture read with the old core header is written under an info header
// with its own depth, colours and rows: no pixel is decoded, however large
// the picture (this one has more pixels than are ever decoded at once), and
// the file does not grow by the conversion.
TEST(DrawingFile, ACoreHeaderPictureIsWrittenWithItsOwnDepthAndRows) {
  constexpr std::uint16_t width = 4200, height = 4000;
  static_assert(std::uint64_t(width) * height > kMaxDecodedDibPixels);
  // A core header is 12 bytes: its own size in 4, then width, height, planes and bits per pixel in
  // 2 each, low byte first.
  std::vector<std::uint8_t> packed = {12, 0, 0, 0};
  for (const std::uint16_t v : {width, height, std::uint16_t(1), std::uint16_t(1)}) {
    packed.push_back(std::uint8_t(v));
    packed.push_back(std::uint8_t(v >> 8));
  }
  packed.insert(packed.end(), {0x10, 0x20, 0x30, 0xF0, 0xE0, 0xD0}); // two RGBTRIPLEs
  // 4200 pixels of one bit take 525 bytes, padded to the next multiple of four: 528. The 4000 rows
  // come to 2112000 bytes.
  const std::size_t stride = std::size_t(DibRowStride(width, 1));
  // Adding the row number makes each row differ from the one before by 49 modulo 256 rather than
  // 48, so rows repeat only after 256 instead of 16. Shifted or swapped rows are then far easier
  // to notice.
  for (std::size_t i = 0; i < stride * height; ++i)
    packed.push_back(std::uint8_t(i * 131 + i / stride));
  const DibPtr core = Dib::FromPacked(packed);
  ASSERT_TRUE(core);
  ASSERT_FALSE(core->HasInfoHeader());
  Drawing d;
  d.buf.pictures.Append("scan.bmp", core);
  Drawing loaded;
  ASSERT_TRUE(loaded.Load(d.Save()));
  ASSERT_EQ(loaded.buf.pictures.Entries().size(), 1u);
  const DibPtr &back = loaded.buf.pictures.Entries()[0].dib;
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->HasInfoHeader());
  EXPECT_EQ(DibWidth(*back), width);
  EXPECT_EQ(DibHeight(*back), height);
  EXPECT_EQ(DibBitCount(*back), 1);
  // Colours are compared by value, as the table itself changes: a core header has 3 bytes per
  // colour and an info header 4.
  EXPECT_EQ(back->Color(0), core->Color(0));
  EXPECT_EQ(back->Color(1), core->Color(1));
  EXPECT_TRUE(std::ranges::equal(DibBits(*back), DibBits(*core)));
}

// ---- refused files ----

TEST(DrawingFile, RefusedFilesLeaveTheDrawingUntouched) {
  Drawing source;
  FillDrawing(source);
  const auto good = source.Save();
  struct Case {
    std::string what;
    std::vector<std::uint8_t> bytes;
    FileStatus reason;
  };
  std::vector<Case> cases;
  auto unicode = good;
  // Offset 11 is the last character of the stem and offset 12 the kind, so these cases damage a
  // good file in a single byte of its signature.
  unicode[11] = 'U';
  cases.push_back({"UTF-16 variant", unicode, FileStatus::kUnknownSignature});
  auto unknown = good;
  unknown[3] = 'x';
  cases.push_back({"unknown signature", unknown, FileStatus::kUnknownSignature});
  auto kind = good;
  kind[12] = 'C';
  cases.push_back({"unknown kind", kind, FileStatus::kUnknownSignature});
  cases.push_back({"empty", std::vector<std::uint8_t>{}, FileStatus::kTruncated});
  cases.push_back(
      {"unknown shape type", fixtures::LayerFileWithShapeCode(16).b, FileStatus::kBadRecord});
  cases.push_back({"type byte of another class", fixtures::LayerFileWithShapeCode(1, 19).b,
                   FileStatus::kBadRecord});
  // A count is held against the bytes that are left, so a false one is reported as a truncated
  // file and not as a bad record.
  cases.push_back({"shape count beyond the bytes", fixtures::LayerFileWithShapeCount(100000).b,
                   FileStatus::kTruncated});
  cases.push_back({"text count beyond the bytes", fixtures::LayerFileWithNameCount(0x7FFFFFFF).b,
                   FileStatus::kTruncated});
  cases.push_back(
      {"picture that lies", fixtures::LayerFileWithBadPicture().b, FileStatus::kBadRecord});
  cases.push_back({"groups nested too deep", fixtures::LayerFileWithNestedGroups(200).b,
                   FileStatus::kBadRecord});
  // The background's record: code 12, type byte 12, number 0; its type
  // byte made a polyline's (such a file loaded, and its copy saved did not).
  for (const auto &[version, stem] :
       {std::pair(15, "Plotra.3.B1_"), std::pair(32, "Plotra.3100_")}) {
    auto otherBackground = fixtures::VersionedFile(version, stem, version < 20).b;
    // Seven bytes: the code in two, the type in one and the number in four. Number 0 marks the
    // background, so the search passes over the layer's own picture, and offset 2 is the type
    // byte.
    const std::uint8_t record[] = {12, 0, 12, 0, 0, 0, 0};
    const auto at = std::search(otherBackground.begin(), otherBackground.end(), std::begin(record),
                                std::end(record));
    ASSERT_NE(at, otherBackground.end());
    at[2] = kTypePolyline;
    cases.push_back({std::string("background of another type, ") + stem, otherBackground,
                     FileStatus::kBadRecord});
  }

  for (const auto &[what, bytes, reason] : cases) {
    SCOPED_TRACE(what);
    Drawing d;
    FillDrawing(d);
    const auto before = d.Save();
    // The second Load sits in the failure message and runs only if the check fails.
    EXPECT_EQ(d.Load(bytes).status, reason) << FileStatusName(d.Load(bytes).status);
    EXPECT_EQ(d.Save(), before);
  }
  // Deep nesting below the limit is fine.
  Drawing d;
  EXPECT_TRUE(d.Load(fixtures::LayerFileWithNestedGroups(20).b));
}

// Cuts a good file at every length from 0 to one byte short, so each read in the loader meets the
// end of the data at least once. One drawing takes all the attempts and is compared at the end,
// when any damage would have added up.
TEST(DrawingFile, EveryTruncationIsRefused) {
  Drawing source;
  FillDrawing(source);
  const auto good = source.Save();
  Drawing d;
  FillDrawing(d);
  const auto before = d.Save();
  for (std::size_t n = 0; n < good.size(); ++n) {
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
    ASSERT_EQ(d.Load(cut).status, FileStatus::kTruncated) << n;
  }
  EXPECT_EQ(d.Save(), before);
  // The whole file must load, otherwise the refusals above would prove nothing about the cuts.
  ASSERT_TRUE(d.Load(good));
}

TEST(DrawingFile, AHandlerThatDeletesShapesWhileLoadingIsHarmless) {
  Drawing source;
  FillDrawing(source);
  const auto file = source.Save();
  Drawing d;
  int calls = 0;
  // Deletes each top-level shape as soon as its number is announced. When a group goes, its
  // members go with it, so their later calls find no shape; hence the null check. The loader may
  // therefore not rely on a shape still existing once the handler has run.
  d.buf.onShapeNumberAdded = [&](int, std::int32_t number) {
    ++calls;
    if (CObjShape *s = d.buf.FindShape(number); s != nullptr && s->ParentGroup() == -1)
      d.buf.DeleteShape(s);
  };
  ASSERT_TRUE(d.Load(file));
  // The handler is called for members as well, even after their group has been deleted, so the
  // calls add up to all shapes registered in the source.
  EXPECT_EQ(calls, std::int32_t(ShapeCount(source.buf)));
  EXPECT_EQ(d.buf.GetLayer(1)->Count(), 0);
  EXPECT_EQ(d.buf.RegisteredCount(), 0u);
}

TEST(DrawingFile, AfterALoadFontZeroTheBufferLayerAndACurrentLayerExist) {
  Drawing d;
  // A whole drawing with no fonts, only the buffer layer and a current
  // layer index that does not exist.
  ASSERT_TRUE(d.Load(fixtures::BareDrawingFile(/*layers=*/1, /*current=*/7).b));
  EXPECT_GE(d.view.fonts.Count(), 1);
  EXPECT_EQ(d.view.fonts.GetFont(0)->open, 1);
  EXPECT_EQ(d.buf.GetLayer(0)->name, "Buffer Layer");
  ASSERT_NE(d.buf.CurrentLayer(), nullptr);
  EXPECT_EQ(d.buf.CurrentLayer(), d.buf.GetLayer(d.buf.CurrentLayerIndex()));
  // Index 7 is replaced by 1. The file has only the buffer layer, so the load must also have made
  // a layer 1 for the index to point at.
  EXPECT_EQ(d.buf.CurrentLayerIndex(), 1);
  EXPECT_GT(d.view.palette.Count(), 0);
}

TEST(DrawingFile, AbsurdFontSizesSaturateTheComputedTextHeight) {
  // Found by fuzzing: the height of a format without one is computed from
  // the font's size, which a file may set to anything.
  Drawing d;
  d.view.fonts.GetFont(0)->size = -1e300;
  // A height of 0 means that none is stored, which makes the reader compute one. Ordinary sizes
  // give negative heights, so this negative size ends up at the positive limit.
  d.view.defaultTextFormat.pixelHeight = 0;
  Drawing loaded;
  ASSERT_TRUE(loaded.Load(d.Save()));
  // Saturated at the largest height the drawing keeps.
  EXPECT_EQ(loaded.view.defaultTextFormat.pixelHeight, kMaxTextPixelHeight);
}

TEST(DrawingFile, ShapesWithoutAFiniteExtentStayOutOfTheIndex) {
  // Found by fuzzing: an arc through points far out has no finite circle,
  // and such an extent spoiled the spatial index, which then kept a
  // deleted shape.
  Bytes file = fixtures::LayerFile(2, [](Bytes &f) {
    fixtures::Head(f, kTypeThreePointArc, kTypeThreePointArc, 1);
    // Three vertices: (0, 0), (1e300, 1) and (2e300, 0). Squaring 1e300 exceeds the range of a
    // double, about 1.8e308, so a circle through them cannot be computed in finite numbers.
    f.u16(3).f64(0).f64(0).f64(1e300).f64(1).f64(2e300).f64(0);
    fixtures::Head(f, kTypePoint, kTypePoint, 2);
    f.f64(7).f64(8);
  });
  Drawing d;
  ASSERT_TRUE(d.Load(file.b));
  // A copy of the list, so deleting a shape below does not change what is being indexed here.
  const auto shapes = d.buf.GetLayer(2)->Shapes();
  ASSERT_EQ(shapes.size(), 2u);
  CadRect extent = shapes[0]->Extent();
  // One sum covers all four sides: an infinite or undefined side makes the total infinite or
  // undefined, and two opposite infinities give a NaN.
  ASSERT_FALSE(std::isfinite(extent.left + extent.top + extent.right + extent.bottom));
  EXPECT_FALSE(shapes[0]->IsIndexed());
  EXPECT_TRUE(shapes[1]->IsIndexed());
  EXPECT_EQ(d.buf.Index().CheckInvariants(), "");
  d.buf.DeleteShape(shapes[1]);
  // The rectangle surrounds the deleted point at (7, 8). An index that still held it would put a
  // freed shape into the selection.
  d.buf.SelectInRect(CadRect{-100, 100, 100, -100}, false, d.view);
  EXPECT_TRUE(d.buf.Selection().empty());
}

// ---- files on disk ----

class DrawingFileOnDisk : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("plotra_file_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // A test may stop while the folder is read-only, and nothing could then be removed from it, so
    // the owner's rights come back first.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir_);
  }
  std::size_t FileCount() const {
    return std::size_t(std::distance(std::filesystem::directory_iterator(dir_),
                                     std::filesystem::directory_iterator()));
  }
  std::filesystem::path dir_;
};

TEST_F(DrawingFileOnDisk, SaveReplacesTheOldFileOnlyWhenComplete) {
  Drawing d;
  FillDrawing(d);
  const std::string path = (dir_ / "survey.plt").string();
  ASSERT_TRUE(WriteDrawingFile(path, d.Target(), -1));
  Drawing loaded;
  ASSERT_TRUE(ReadDrawingFile(path, loaded.Target(), -1, -1, 0));
  ExpectSameBytes(loaded.Save(), d.Save());

  // An invalid layer fails before anything is written.
  EXPECT_FALSE(WriteDrawingFile(path, d.Target(), 9));
  // A folder that takes no new files: the save fails, the old file stays.
  if (::geteuid() != 0) {
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
    // The drawing changes before the failing save. If the file were overwritten after all, its
    // contents would no longer equal the first save.
    d.Add(new CPointShape(CadPoint{9, 9}));
    EXPECT_FALSE(WriteDrawingFile(path, d.Target(), -1));
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
  }
  Drawing again;
  ASSERT_TRUE(ReadDrawingFile(path, again.Target(), -1, -1, 0));
  EXPECT_EQ(again.Save(), loaded.Save());
  EXPECT_EQ(FileCount(), 1u); // no temporary file left behind
  EXPECT_FALSE(ReadDrawingFile((dir_ / "missing.plt").string(), again.Target(), -1, -1, 0));
}

TEST_F(DrawingFileOnDisk, AFullDiskKeepsTheOldFileAndSaysWhy) {
  Drawing d;
  FillDrawing(d);
  const std::string path = (dir_ / "survey.plt").string();
  ASSERT_TRUE(WriteDrawingFile(path, d.Target(), -1));
  const auto before = d.Save();
  d.Add(new CPointShape(CadPoint{9, 9}));
  FileResult result;
  {
    // Half the size lets the write begin and fail partway, which stands in for a full disk. The
    // limit ends with this block, so the checks and the reading below run without it.
    const testsupport::FileSizeLimit full(before.size() / 2);
    result = WriteDrawingFile(path, d.Target(), -1);
  }
  EXPECT_EQ(result.status, FileStatus::kWriteFailure);
  // EFBIG is what the system reports for a write beyond the file size limit. It must arrive
  // unchanged, not be replaced by an error from the clean-up.
  EXPECT_EQ(result.systemError, EFBIG);
  Drawing again;
  ASSERT_TRUE(ReadDrawingFile(path, again.Target(), -1, -1, 0));
  ExpectSameBytes(again.Save(), before);
  EXPECT_EQ(FileCount(), 1u);
}

// The same system error, ENOENT, gives two results: reading a missing file is kNotFound, while
// writing into a missing folder is kWriteFailure. Callers need the status as well as the error
// number to tell them apart.
TEST_F(DrawingFileOnDisk, FileSystemRefusalsNameTheirReason) {
  Drawing d;
  FillDrawing(d);
  Drawing target;
  const FileResult missing =
      ReadDrawingFile((dir_ / "missing.plt").string(), target.Target(), -1, -1, 0);
  EXPECT_EQ(missing.status, FileStatus::kNotFound);
  EXPECT_EQ(missing.systemError, ENOENT);
  const FileResult noFolder =
      WriteDrawingFile((dir_ / "no" / "survey.plt").string(), d.Target(), -1);
  EXPECT_EQ(noFolder.status, FileStatus::kWriteFailure);
  EXPECT_EQ(noFolder.systemError, ENOENT);
  EXPECT_STREQ(FileStatusName(FileStatus::kBadRecord), "bad record");
}

} // namespace
} // namespace plotra
