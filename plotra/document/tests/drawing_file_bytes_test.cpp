// The writer's bytes pinned on seeded drawings: every shape type with
// names, own styles, flags, line heads and connection points, nested
// groups, glue, layers with styles and text formats, fonts, pictures of
// every depth and a merged palette. The stored files were written by the
// writer before it was reworked for speed; any change of a byte is a change
// of the format. HS_UPDATE_GOLDEN=1 writes them anew after a deliberate
// change.
#include "plotra/document/cad_buf.h"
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

#include "drawing_file_fixtures.h"
#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace plotra {
namespace {

struct Drawing : testing::FileDrawing {
  Drawing() : FileDrawing(640, 480) {}
};

// Values drawn from the generator's integers only, so that a seed gives the
// same drawing with every standard library.
class Dice {
public:
  explicit Dice(std::uint32_t seed) : rng_(seed) {}
  std::uint32_t Below(std::uint32_t n) { return rng_() % n; }
  bool Chance(std::uint32_t percent) { return Below(100) < percent; }
  // Multiples of 1/64 (exact in binary) with a few digits of fraction.
  double Coordinate() { return (double(Below(2000000)) - 1000000) / 64.0; }
  double Small() { return double(Below(4096)) / 128.0; }
  std::uint32_t Word() { return std::uint32_t(rng_()); }

private:
  std::mt19937 rng_;
};

// Names as a surveyor gives them: empty, plain, with the code page's own
// letters, one longer than a short text can hold, and a letter the code
// page lacks.
std::string ShapeName(Dice &dice) {
  static const char *const kNames[] = {"",         "",        "",           "buoy",    "Şamandıra",
                                       "İskele Ğ", "pile 12", "depth-ölçü", "€ price", "ꙮ"};
  std::string name = kNames[dice.Below(std::size(kNames))];
  if (dice.Chance(5)) name = std::string(300, 'x') + "ç";
  return name;
}

PackedStyle RandomStyle(Dice &dice) {
  PackedStyle style;
  // Palette indices stay inside the drawing's palette so that a load keeps
  // them as they are.
  style.word0 = dice.Word() & 0xF0F0F00F;
  style.word1 = dice.Word() & 0x0000000F;
  return style;
}

void Decorate(CObjShape &shape, Dice &dice) {
  shape.SetName(ShapeName(dice));
  if (dice.Chance(30)) shape.SetOwnStyle(PackedStyle(RandomStyle(dice)));
  if (dice.Chance(20)) shape.SetAction(std::uint8_t(1 | dice.Below(16)));
  if (dice.Chance(20)) shape.SetFlowAction(std::uint8_t(dice.Below(4)));
  if (dice.Chance(25)) {
    shape.SetLineHeadStart(std::int16_t(int(dice.Below(5)) - 1));
    shape.SetLineHeadEnd(std::int16_t(int(dice.Below(5)) - 1));
  }
  if (dice.Chance(20)) {
    StickyPointTable &table = shape.EnsureStickyPoints();
    const int points = 1 + int(dice.Below(4));
    for (int i = 0; i < points; ++i) {
      const StickyPlacement place{std::int16_t(dice.Below(3)),   std::int16_t(dice.Below(100)),
                                  std::int16_t(dice.Below(9)),   std::int16_t(dice.Below(3)),
                                  std::int16_t(dice.Below(100)), std::int16_t(dice.Below(9))};
      table.Append(i % 2 == 0 ? kSexMale : kSexFemale, place,
                   CadPoint{dice.Coordinate(), dice.Coordinate()}, std::uint16_t(i + 1));
    }
  }
}

// The handles of the seeded drawing's open fonts (2 is a closed slot).
std::int16_t OpenFontHandle(Dice &dice) {
  static const std::int16_t kOpen[] = {0, 1, 3};
  return kOpen[dice.Below(3)];
}

DibPtr RandomPicture(Dice &dice, std::uint16_t bits) {
  BitmapInfoHeader header;
  header.width = 1 + std::int32_t(dice.Below(9));
  header.height = 1 + std::int32_t(dice.Below(7));
  header.bitCount = bits;
  std::vector<RgbQuad> colors;
  if (bits <= 8)
    for (std::uint32_t i = 0; i < (1u << bits) && i < 7; ++i)
      colors.push_back(RgbQuad{std::uint8_t(dice.Below(256)), std::uint8_t(dice.Below(256)),
                               std::uint8_t(dice.Below(256)), 0});
  std::vector<std::uint8_t> pixels(DibRowStride(std::uint64_t(header.width), bits) *
                                   std::uint64_t(header.height));
  for (std::uint8_t &p : pixels)
    p = std::uint8_t(bits <= 8 ? dice.Below(2) : dice.Below(256));
  return Dib::Make(header, colors, pixels);
}

CObjShape *RandomShape(Drawing &d, Dice &dice, int depth) {
  const CadPoint at{dice.Coordinate(), dice.Coordinate()};
  CObjShape *shape = nullptr;
  switch (dice.Below(depth < 2 ? 9 : 8)) {
  case 0: {
    auto *r = new CRectShape(at);
    r->SetType(kTypeRectangle + int(dice.Below(4)), dice.Chance(50));
    r->p1 = {at.x + dice.Small(), at.y - dice.Small()};
    r->p2 = {dice.Small(), dice.Small()};
    shape = r;
    break;
  }
  case 1: {
    auto *p = new CPolyShape();
    p->SetType(kTypePolyline + int(dice.Below(6)), dice.Chance(50));
    // A three-point arc has its three points.
    const int n = p->GetType() == kTypeThreePointArc ? 3 : 1 + int(dice.Below(12));
    for (int i = 0; i < n; ++i)
      p->AppendPoint({at.x + dice.Small(), at.y + dice.Small()});
    shape = p;
    break;
  }
  case 2: {
    static const char *const kTexts[] = {"", "12.4", "Derinlik ölçüsü", "line\r\nbreak"};
    auto *t = new CTextShape(OpenFontHandle(dice), at, kTexts[dice.Below(4)]);
    t->SetSecond({dice.Small(), dice.Small()});
    if (dice.Chance(50)) {
      t->ownFormat.emplace();
      t->ownFormat->Set(int(dice.Below(4)), int(dice.Below(3)), int(dice.Below(3600)),
                        int(dice.Below(2)));
      t->ownFormat->pixelHeight = -1 - std::int32_t(dice.Below(40));
    }
    if (dice.Chance(5)) t->text = std::string(260, 'y');
    shape = t;
    break;
  }
  case 3: {
    auto *p = new CPictShape(at);
    p->p1 = {at.x + dice.Small(), at.y + dice.Small()};
    const auto &entries = d.buf.pictures.Entries();
    if (dice.Chance(80)) {
      const PictureList::Entry &e = entries[dice.Below(std::uint32_t(entries.size()))];
      p->SetPicture(std::uint16_t(dice.Below(3)), e.name, e.dib, nullptr);
    } else {
      // A picture the list does not hold travels with the drawing too.
      p->SetPicture(std::uint16_t(dice.Below(3)), "own" + std::to_string(dice.Below(3)) + ".bmp",
                    RandomPicture(dice, 24), nullptr);
    }
    shape = p;
    break;
  }
  case 4: {
    auto *a = new CArcShape(at);
    a->SetType(kTypeArc + int(dice.Below(3)), dice.Chance(50));
    a->radii = {dice.Small(), dice.Small()};
    a->start = dice.Small();
    a->end = dice.Small();
    shape = a;
    break;
  }
  case 5:
    shape = new CPointShape(at);
    break;
  case 6:
  case 7: {
    auto *e = new CEllipseShape(at);
    e->SetType(dice.Chance(50) ? kTypeCircle : kTypeEllipse, dice.Chance(50));
    e->radii = {dice.Small(), dice.Small()};
    shape = e;
    break;
  }
  default: {
    auto *g = new CGroupShape();
    const int members = int(dice.Below(4));
    for (int i = 0; i < members; ++i)
      g->AddMember(RandomShape(d, dice, depth + 1));
    if (dice.Chance(50)) g->SetFontHandle(OpenFontHandle(dice));
    shape = g;
    break;
  }
  }
  Decorate(*shape, dice);
  return shape;
}

// Glues pairs of male and female points of different shapes.
void GlueSome(CadBuf &buf, Dice &dice) {
  std::vector<StickyPoint *> males, females;
  for (std::int32_t i = 0; i < buf.LayerCount(); ++i)
    for (CObjShape *s : buf.GetLayer(i)->Shapes())
      if (s->StickyPoints() != nullptr) {
        for (const auto &p : s->StickyPoints()->Male())
          males.push_back(p.get());
        for (const auto &p : s->StickyPoints()->Female())
          females.push_back(p.get());
      }
  for (StickyPoint *f : females) {
    if (males.empty() || !dice.Chance(60)) continue;
    StickyPoint *m = males[dice.Below(std::uint32_t(males.size()))];
    if (m->owner == f->owner) continue;
    m->AddGlued(f);
    f->AddGlued(m);
  }
}

void SeededDrawing(Drawing &d, std::uint32_t seed) {
  Dice dice(seed);
  d.state.cadNotes = seed % 2 == 0 ? "Notlar: Işık" : "";
  d.state.backColor = dice.Word() & 0xFFFFFF;
  d.state.flowInitMode = std::int16_t(dice.Below(3));
  d.buf.settings.viewSnapMode = std::int16_t(dice.Below(3));
  d.buf.settings.zoomRealtimePercentage = double(1 + dice.Below(50)) / 64;
  d.buf.settings.flowMaleStickyMarkerSize = std::int16_t(2 + dice.Below(6));
  d.buf.settings.handleSecondaryFillColor = dice.Word() & 0xFFFFFF;
  d.view.cadLineHeadEndType = std::int16_t(dice.Below(3));
  d.view.defaultTextFormat.Set(1, 2, int(dice.Below(3600)), 1);
  d.view.defaultTextFormat.pixelHeight = -12;
  d.view.transform.SetGrid(dice.Chance(50), 5, 7, dice.Word() & 0xFFFFFF);
  for (int i = 0; i < 4; ++i)
    d.view.palette.FindOrAdd(0x01000000u + (dice.Word() & 0xFFFFFF));

  // Fonts with fixed metrics (the file must not depend on the fonts
  // installed), one closed slot between them.
  static const char *const kFaces[] = {"Arial", "Liberation Serif", "Çizgi Yazı"};
  for (int i = 0; i < 3; ++i) {
    auto font = std::make_unique<CLogFont>();
    font->SetFaceName(kFaces[i]);
    font->logfont.height = -10 - i;
    font->SetBold(i == 1);
    font->SetItalic(i == 2);
    font->size = 2.5 * (i + 1);
    font->averageCharWidth = 0.75 * i;
    font->averageWidth = 900 + i;
    font->cellHeight = 2300 + i;
    d.view.fonts.Append(std::move(font));
    if (i == 1) {
      auto closed = std::make_unique<CLogFont>();
      closed->open = 0;
      d.view.fonts.Append(std::move(closed));
    }
  }
  d.view.fonts.SetCurrent(0);

  const std::uint16_t depths[] = {1, 4, 8, 24};
  for (std::uint16_t bits : depths)
    d.buf.pictures.Append("chart" + std::to_string(bits) + ".bmp", RandomPicture(dice, bits));
  if (dice.Chance(50)) {
    d.buf.backgroundPicture = std::make_unique<CPictShape>(CadPoint{0, 0});
    d.buf.backgroundPicture->p1 = {400, 300};
    const PictureList::Entry &e = d.buf.pictures.Entries()[1];
    d.buf.backgroundPicture->SetPicture(kPictureStretch, e.name, e.dib, nullptr);
  }

  const int layers = 2 + int(dice.Below(3));
  for (int l = 0; l < layers; ++l) {
    const std::int32_t index = l == 0 ? 1 : d.buf.AddLayer("Katman " + std::to_string(l));
    CadLayer &layer = *d.buf.GetLayer(index);
    layer.secondText = dice.Chance(50) ? "ikinci" : "";
    layer.action = std::uint8_t(1 | dice.Below(16));
    layer.flowAction = std::uint8_t(dice.Below(4));
    layer.lineHeadStart = std::int16_t(int(dice.Below(4)) - 1);
    for (int code = 0; code <= 20; ++code)
      layer.searchMethods.SetField(code, int(dice.Below(2)));
    if (dice.Chance(50)) layer.style = std::make_unique<PackedStyle>(RandomStyle(dice));
    if (dice.Chance(50)) layer.fontHandle = OpenFontHandle(dice);
    if (dice.Chance(50)) {
      layer.textFormat = std::make_unique<TextFormat>();
      layer.textFormat->Set(0, 1, int(dice.Below(3600)), 0);
      layer.textFormat->pixelHeight = -7;
    }
    const int shapes = 10 + int(dice.Below(30));
    for (int i = 0; i < shapes; ++i) {
      CObjShape *shape = RandomShape(d, dice, 0);
      d.buf.AddShape(shape, index);
      // Members are numbered right after their group, as a load numbers
      // them.
      if (shape->GetType() == kTypeGroup)
        d.buf.NumberGroupMembers(static_cast<CGroupShape *>(shape), nullptr);
    }
  }
  d.buf.SetCurrentLayer(1 + std::int32_t(dice.Below(std::uint32_t(layers))));
  GlueSome(d.buf, dice);
}

std::string GoldenPath(const std::string &name) {
  return std::string(HS_TEST_DATA_DIR) + "/drawing_files/" + name;
}

std::vector<std::uint8_t> ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Compares with the stored file; `writer` marks the bytes the stored file
// is rewritten from under HS_UPDATE_GOLDEN.
void ExpectBytes(const std::vector<std::uint8_t> &got, const std::string &name, bool writer) {
  const std::string path = GoldenPath(name);
  if (writer && std::getenv("HS_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(got.data()), std::streamsize(got.size()));
  }
  const std::vector<std::uint8_t> want = ReadBytes(path);
  ASSERT_FALSE(want.empty()) << "no stored file " << path;
  EXPECT_EQ(got.size(), want.size()) << name;
  const auto diff = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  if (diff.first != got.end() || diff.second != want.end()) {
    const auto at = std::size_t(diff.first - got.begin());
    ADD_FAILURE() << name << ": first difference at byte " << at << ": " << testing::Hex(got, at)
                  << " written, " << testing::Hex(want, at) << " stored";
  }
}

class SeededDrawingFile : public ::testing::TestWithParam<std::uint32_t> {};

// What the seeded drawings hold together: every type code, nested
// groups and glue, so that no record goes unpinned.
TEST(SeededDrawingFiles, HoldEveryKindOfRecord) {
  std::set<int> types;
  std::size_t links = 0;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    Drawing d;
    SeededDrawing(d, seed);
    for (std::int32_t i = 0; i < d.buf.LayerCount(); ++i)
      for (const CObjShape *s : d.buf.GetLayer(i)->Shapes()) {
        types.insert(s->GetType());
        if (s->GetType() == kTypeGroup)
          for (const CObjShape *m : static_cast<const CGroupShape *>(s)->Members())
            types.insert(m->GetType() + 100); // a member of that type
      }
    std::vector<GlueLink> glue;
    CollectDrawingGlueLinks(d.buf, glue);
    links += glue.size();
  }
  for (int type = kTypeRectangle; type <= kTypeEllipse; ++type) {
    if (type == 16) continue; // no shape has this code
    EXPECT_TRUE(types.count(type)) << "type " << type;
  }
  EXPECT_TRUE(types.count(100 + kTypeGroup)) << "a group inside a group";
  EXPECT_GT(links, 0u);
}

TEST_P(SeededDrawingFile, WritesTheStoredBytes) {
  Drawing d;
  SeededDrawing(d, GetParam());
  const std::string stem = "seed" + std::to_string(GetParam());
  const auto whole = EncodeDrawingFile(d.Target(), -1);
  ASSERT_TRUE(whole.has_value());
  ExpectBytes(*whole, stem + "_drawing.plt", true);
  const auto layer = EncodeDrawingFile(d.Target(), 2);
  ASSERT_TRUE(layer.has_value());
  ExpectBytes(*layer, stem + "_layer2.plt", true);
}

// Reading the stored drawing and writing it again gives it back byte for
// byte: the reader keeps everything the writer puts into the file.
TEST_P(SeededDrawingFile, ReadsBackToTheSameBytes) {
  const std::string name = "seed" + std::to_string(GetParam()) + "_drawing.plt";
  const std::vector<std::uint8_t> stored = ReadBytes(GoldenPath(name));
  ASSERT_FALSE(stored.empty()) << name;
  Drawing d;
  ASSERT_TRUE(ReadDrawingBytes(stored, d.Target(), -1, -1, 0));
  const auto again = EncodeDrawingFile(d.Target(), -1);
  ASSERT_TRUE(again.has_value());
  ExpectBytes(*again, name, false);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededDrawingFile, ::testing::Values(1u, 2u, 3u));

} // namespace
} // namespace plotra
