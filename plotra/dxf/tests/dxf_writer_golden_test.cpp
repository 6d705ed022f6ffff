// The writer's bytes stay what they were: drawings built from a seed are
// written and compared byte for byte with files stored in data/ (written by
// the earlier writer). HS_UPDATE_GOLDEN=1 writes the files instead, after a
// deliberate change of the format.
#include "plotra/dxf/dxf_writer.h"

#include "plotra/document/cad_layer.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"

#include "dxf_test_support.h"
#include "testing/missing.h"

#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace plotra {
namespace {

using platform::gdi::Rgb;
using testing::TestDrawing;

// Numbers from the generator's raw output only (its distributions are not
// the same in every library), of the kinds that reach every path of the
// six-decimal writer.
class Numbers {
public:
  explicit Numbers(std::uint64_t seed) : rng_(seed) {}
  std::uint64_t Below(std::uint64_t n) { return rng_() % n; }
  double Coordinate() {
    switch (Below(8)) {
    case 0: // millimetres around the origin
      return (double(Below(2000001)) - 1000000) / 1000;
    case 1: // grid eastings with six decimals
      return 400000 + double(Below(100000000000)) / 1e6;
    case 2: // a half millionth: the rounding decides
      return (double(Below(2000000)) - 1000000) / 1e6 + 5e-7;
    case 3: // beyond a billion
      return (Below(2) != 0 ? -1 : 1) * double(Below(1000000000000000)) * 1e-3;
    case 4: // negative, rounds to zero
      return -double(1 + Below(400)) * 1e-9;
    case 5:
      return -0.0;
    case 6: // every bit of the fraction used
      return (double(rng_() >> 11) * 0x1p-53 - 0.5) * 2e5;
    default:
      return double(Below(20001)) - 10000;
    }
  }
  CadPoint Point() { return {Coordinate(), Coordinate()}; }
  platform::gdi::ColorRef Colour() {
    const auto byte = [this] { return std::uint8_t(Below(256)); };
    const std::uint8_t r = byte(), g = byte(), b = byte();
    return Rgb(r, g, b);
  }

private:
  std::mt19937_64 rng_;
};

CObjShape *AddShape(Numbers &n, TestDrawing &d, std::int32_t layer, int depth);

CObjShape *Poly(Numbers &n, int type, std::size_t points) {
  auto *s = new CPolyShape();
  s->SetType(type, false);
  for (std::size_t i = 0; i < points; ++i)
    s->AppendPoint(n.Point());
  return s;
}

CObjShape *MakeShape(Numbers &n, TestDrawing &d, std::int32_t layer, int depth) {
  switch (n.Below(depth < 2 ? 16 : 15)) {
  case 0:
  case 1: {
    auto *s = new CRectShape(n.Point());
    s->SetType(n.Below(2) != 0 ? kTypeRectangle : kTypeRoundRectangle, false);
    s->p1 = n.Point();
    s->p2 = {1, 1};
    return s;
  }
  case 2:
  case 3: {
    auto *s = new CRectShape(n.Point());
    s->SetType(kTypeLine, false);
    s->p1 = n.Point();
    return s;
  }
  case 4:
    return Poly(n, kTypePolyline, 2 + n.Below(5));
  case 5:
    return Poly(n, kTypePolygon, 3 + n.Below(4));
  case 6:
    return Poly(n, kTypeFreehand, 2 + n.Below(6));
  case 7: {
    // Splines near the view, so that their device points are real pixels.
    auto *s = new CPolyShape();
    s->SetType(n.Below(2) != 0 ? kTypeSpline : kTypeClosedSpline, false);
    for (int i = 0; i < 3; ++i)
      s->AppendPoint({double(n.Below(800000)) / 1000, double(n.Below(600000)) / 1000});
    return s;
  }
  case 8: {
    // A three-point arc through points of one circle.
    const CadPoint c = n.Point();
    const double r = 0.5 + double(n.Below(100000)) / 100;
    auto *s = new CPolyShape();
    s->SetType(kTypeThreePointArc, false);
    for (const double a : {0.3, 1.4, 2.9})
      s->AppendPoint({c.x + r * std::cos(a + double(n.Below(100)) / 100),
                      c.y + r * std::sin(a + double(n.Below(100)) / 100)});
    return s;
  }
  case 9:
  case 10: {
    auto *s = new CArcShape(n.Point());
    s->SetType(n.Below(3) != 0 ? kTypeArc : kTypeEllipse, false);
    s->radii = {double(n.Below(1000000)) / 1000, double(n.Below(1000000)) / 1000};
    s->start = double(n.Below(62832)) / 10000;
    s->end = double(n.Below(62832)) / 10000;
    return s;
  }
  case 11: {
    auto *s = new CEllipseShape(n.Point());
    s->SetType(n.Below(3) != 0 ? kTypeCircle : kTypeEllipse, false);
    const double r = double(n.Below(10000000)) / 1000;
    s->radii = {r, n.Below(3) != 0 ? r : r / 2};
    return s;
  }
  case 12: {
    auto *s = new CPointShape(n.Point());
    s->SetType(kTypePoint, false);
    return s;
  }
  case 13: {
    static const char *const kTexts[] = {"Derinlik 12,5 m", "\r\nİskele\r\nBaşı", "ÇĞÜŞÖı çğüşöİ",
                                         "A", "\r\n"};
    // One draw per line: the order in which a call's arguments are
    // evaluated is not fixed.
    const auto font = std::int16_t(n.Below(std::uint64_t(d.view.fonts.Count())));
    const CadPoint at = n.Point();
    auto *s = new CTextShape(font, at, kTexts[n.Below(5)]);
    if (n.Below(2) != 0) {
      const int alignment = int(n.Below(4)), justification = int(n.Below(3));
      const int orientation = int(n.Below(3600)), scale = int(n.Below(2));
      s->ownFormat.emplace();
      s->ownFormat->Set(alignment, justification, orientation, scale);
    }
    return s;
  }
  case 14: {
    auto *s = new CRectShape(n.Point());
    s->SetType(kTypeTwoPointEllipse, false);
    s->p1 = n.Point();
    return s;
  }
  default: {
    // A group of a few shapes, perhaps holding a group itself.
    auto *g = new CGroupShape();
    g->SetType(kTypeGroup, true);
    d.buf.AddShape(g, layer);
    for (std::size_t i = 0, count = 1 + n.Below(3); i < count; ++i)
      d.buf.MoveShapeIntoGroup(g, AddShape(n, d, layer, depth + 1));
    return nullptr;
  }
  }
}

// A shape on `layer`, sometimes with a style of its own.
CObjShape *AddShape(Numbers &n, TestDrawing &d, std::int32_t layer, int depth) {
  const std::size_t before = d.buf.GetLayer(layer)->Shapes().size();
  CObjShape *shape = MakeShape(n, d, layer, depth);
  if (shape != nullptr) d.buf.AddShape(shape, layer);
  shape = d.buf.GetLayer(layer)->Shapes().at(before);
  if (n.Below(4) == 0) {
    PackedStyle &own = shape->EnsureOwnStyle(d.view.defaultStyle);
    d.view.palette.SetPenColor(own, n.Colour());
    own.SetPenStyle(int(n.Below(8)));
  }
  return shape;
}

void BuildDrawing(std::uint64_t seed, TestDrawing &d) {
  Numbers n(seed);
  d.view.transform.worldCoordPrecision = std::int16_t(n.Below(9));
  const CadPoint corner = n.Point(), other = n.Point();
  d.view.transform.SetWorldWindow(corner.x, corner.y, other.x, other.y, 0);
  d.view.fonts.OpenFont(d.view.transform, "Liberation Serif,20,B");
  d.buf.AddLayer("İskele Hattı");
  d.buf.AddLayer("Soundings 2");
  for (std::int32_t i = 1; i < d.buf.LayerCount(); ++i) {
    if (n.Below(2) == 0) continue;
    PackedStyle &style = d.buf.GetLayer(i)->EnsureStyle(d.view.defaultStyle);
    d.view.palette.SetPenColor(style, n.Colour());
    style.SetPenStyle(int(n.Below(8)));
  }
  for (int i = 0; i < 30; ++i)
    AddShape(n, d, std::int32_t(1 + n.Below(3)), 0);
}

std::string Golden(std::uint64_t seed) {
  return std::string(HS_TEST_DATA_DIR) + "/writer_seed" + std::to_string(seed) + ".dxf";
}

TEST(DxfWriterGolden, WritesSeededDrawingsByteForByteAsStored) {
  // Text heights come from the font's metrics: the files hold those of the
  // Liberation fonts that stand for Arial.
  if (QFontInfo(QFont(QStringLiteral("Arial"))).family() != QStringLiteral("Liberation Sans"))
    HS_SKIP_MISSING("Liberation Sans is missing (fonts-liberation): text heights would differ");
  const bool update = std::getenv("HS_UPDATE_GOLDEN") != nullptr;
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    TestDrawing d;
    BuildDrawing(seed, d);
    const std::string written = EncodeDxf(d.Target());
    if (update) {
      std::ofstream(Golden(seed), std::ios::binary) << written;
      continue;
    }
    std::ifstream in(Golden(seed), std::ios::binary);
    ASSERT_TRUE(in) << "missing " << Golden(seed);
    std::stringstream stored;
    stored << in.rdbuf();
    ASSERT_EQ(written.size(), stored.str().size()) << "seed " << seed;
    // The first differing byte and the lines around it.
    const auto diff = std::mismatch(written.begin(), written.end(), stored.str().begin());
    if (diff.first != written.end()) {
      const std::size_t at = std::size_t(diff.first - written.begin());
      const std::size_t from = at < 80 ? 0 : at - 80;
      ADD_FAILURE() << "seed " << seed << " differs at byte " << at << ":\n"
                    << written.substr(from, 160) << "\n--- stored ---\n"
                    << stored.str().substr(from, 160);
    }
  }
}

} // namespace
} // namespace plotra
