/*
 * Pins down the numeric helpers under a drawing: rounding, angles, rectangles on axes of either
 * direction, matrices, device points and areas, with small text, file and version rules beside
 * them. Many tests run a table of inputs through one function and print the input that fails. The
 * tables lean on edges such as exact halves, NaN, the ends of the 32-bit range and empty
 * rectangles. The tests share only two constant axis settings, so they may run in any order.
 */
#include "plotra/document/geometry.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>

namespace plotra {
namespace {

// An exact half goes down, not away from zero: 2.5 gives 2 and -2.5 gives -3. Other values go to
// the nearest integer, those outside 32 bits stop at the nearer limit, and NaN becomes 0. The case
// 0.49999999999999994 is there because adding 0.5 to it in double arithmetic gives exactly 1, so a
// plain floor(x + 0.5) would answer 1.
TEST(Rounding, RoundToIntTakesTheLowerIntegerAtAnExactHalf) {
  const struct {
    double x;
    std::int32_t expected;
  } cases[] = {
      {2.5, 2},
      {-2.5, -3},
      {2.51, 3},
      {-2.51, -3},
      {0.5, 0},
      {-0.5, -1},
      {1.49, 1},
      {-1.49, -1},
      {7, 7},
      {1e12, std::numeric_limits<std::int32_t>::max()},
      {-1e12, std::numeric_limits<std::int32_t>::min()},
      {std::nan(""), 0},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::max()},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::min()},
      {-0.0, 0},
      {0.49999999999999994, 0},
      {-0.50000000000000011, -1},
      // The ends of the 32-bit range.
      {2147483647.4, 2147483647},
      {2147483647.5, 2147483647},
      {2147483647.6, 2147483647},
      {-2147483648.4, -2147483648},
      {-2147483648.5, -2147483648},
      {-2147483647.5, -2147483648},
      {-2147483646.5, -2147483647},
      {4503599627370497.0, 2147483647},
  };
  for (const auto &c : cases)
    EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

TEST(Rounding, RoundToDecimalsLetsTheNextDigitAloneDecide) {
  const struct {
    double x;
    int n;
    double expected;
  } cases[] = {
      {2.3451, 2, 2.34},  {2.346, 2, 2.35},
      {-2.346, 2, -2.35}, {7, 0, 7},
      {2.5, 0, 2},        {2.6, 0, 3},
      {-2.6, 0, -3},      {0.125, 2, 0.12},
      {0.126, 2, 0.13},   {1.23456789, 8, 1.23456789},
      {3e9, 2, 3e9},      {12.3456, 9, 12.3456}, // decimals above 8 count as 8
  };
  for (const auto &c : cases)
    EXPECT_NEAR(RoundToDecimals(c.x, c.n), c.expected, 1e-12) << c.x << " " << c.n;
}

TEST(Angles, AngleTenthsInWholeDegrees) {
  const struct {
    std::int32_t dx, dy, expected;
  } cases[] = {
      {1, 1, 450},   {-1, -1, 2250}, {0, -5, 2700}, {0, 0, 0},     {5, 0, 0},
      {-5, 0, 1800}, {0, 5, 900},    {1, -1, 3150}, {-1, 1, 1350}, {2, 1, 270},
  };
  for (const auto &c : cases)
    EXPECT_EQ(AngleTenths(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
}

TEST(Angles, LineSlopeAndAngle) {
  double slope = 42;
  EXPECT_EQ(LineSlope(1, 1, 1 + 5e-8, 1 - 5e-8, slope), SlopeKind::Point);
  EXPECT_EQ(LineSlope(1, 1, 1, 5, slope), SlopeKind::Vertical);
  EXPECT_EQ(slope, 42); // untouched
  EXPECT_EQ(LineSlope(0, 0, 4, 2, slope), SlopeKind::Sloped);
  EXPECT_DOUBLE_EQ(slope, 0.5);
  EXPECT_EQ(LineSlope(0, 3, 4, 3, slope), SlopeKind::Sloped);
  EXPECT_EQ(slope, 0);

  // The angle follows the slope, not the direction: the line to (-1, 1) has slope -1 and gives
  // -45, not 135. A vertical line drawn upwards gives -90.
  EXPECT_EQ(LineAngleDegrees(2, 0, 2, 7), -90);
  EXPECT_NEAR(LineAngleDegrees(0, 0, 1, 1), 45, 1e-12);
  EXPECT_NEAR(LineAngleDegrees(0, 0, -1, 1), -45, 1e-12);
}

TEST(Distances, PointAndPixelDistance) {
  EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3, 4), 5);
  EXPECT_EQ(PixelDistance(0, 0, 2, 2), 2); // 2.83 truncated
  EXPECT_TRUE(InRange(1, 1, 3));
  EXPECT_TRUE(InRange(1, 3, 3));
  EXPECT_FALSE(InRange(1, 4, 3));
  EXPECT_FALSE(InRangeReal(0.5, 0.4, 1));
}

// A sign tells which way a coordinate runs from left to right or from top to bottom. With y up the
// top has the larger y, hence -1.
constexpr AxisSigns kYUp{1, -1};
constexpr AxisSigns kYDown{1, 1};

// The two edges of an axis are swapped when they run against its sign. With y up, {10, 0, 0, 5}
// has both axes swapped; the next call turns only y round, the last only x.
TEST(CadRects, NormalizeOrdersEachAxisByItsSign) {
  CadRect r{10, 0, 0, 5};
  r.Normalize(kYUp);
  EXPECT_EQ(r, (CadRect{0, 5, 10, 0}));
  r.Normalize(kYDown);
  EXPECT_EQ(r, (CadRect{0, 0, 10, 5}));
  r.Normalize(AxisSigns{-1, 1});
  EXPECT_EQ(r, (CadRect{10, 0, 0, 5}));
}

// A default rectangle, all zeros, counts as empty and adds nothing. Two empty ones leave the
// output as it was, which is why it starts with ones rather than zeros.
TEST(CadRects, UnionIgnoresEmptyRectanglesUnlessTold) {
  const CadRect empty;
  const CadRect a{2, 8, 6, 4};
  CadRect out{1, 1, 1, 1};
  CadRect::Union(empty, empty, out, kYUp);
  EXPECT_EQ(out, (CadRect{1, 1, 1, 1}));
  CadRect::Union(empty, a, out, kYUp);
  EXPECT_EQ(out, a);
  CadRect::Union(a, empty, out, kYUp);
  EXPECT_EQ(out, a);
  CadRect::Union(a, empty, out, kYUp, true); // the empty one is the point (0, 0)
  EXPECT_EQ(out, (CadRect{0, 8, 6, 0}));
  CadRect::Union(a, CadRect{-3, 1, 1, -2}, out, kYUp);
  EXPECT_EQ(out, (CadRect{-3, 8, 6, -2}));
}

TEST(CadRects, IntersectsContainsInflateCenter) {
  const CadRect a{0, 10, 10, 0};
  EXPECT_TRUE(CadRect::Intersects(a, CadRect{10, 5, 20, 0}, kYUp)); // shared edge
  EXPECT_FALSE(CadRect::Intersects(a, CadRect{10.5, 5, 20, 0}, kYUp));
  EXPECT_FALSE(CadRect::Intersects(a, CadRect{}, kYUp));
  EXPECT_TRUE(CadRect::Intersects(a, CadRect{}, kYUp, true));

  EXPECT_TRUE(a.Contains({10, 0}, kYUp));
  EXPECT_TRUE(a.Contains({5, 5}, kYUp));
  EXPECT_FALSE(a.Contains({5, 10.1}, kYUp));
  EXPECT_FALSE(a.Contains({5, 5}, kYDown)); // top 10 to bottom 0 runs the wrong way

  CadRect b = a;
  b.Inflate(1, 2, kYUp);
  EXPECT_EQ(b, (CadRect{-1, 12, 11, -2}));
  b = CadRect{0, 0, 10, 10};
  b.Inflate(1, 2, kYDown);
  EXPECT_EQ(b, (CadRect{-1, -2, 11, 12}));

  EXPECT_EQ(a.Center(kYUp), (CadPoint{5, 5}));
}

// Steps accumulate and act on a point in the order of the calls, so each later case starts again
// from Identity; a leftover step would show in its result.
TEST(CadMatrices, StepsActAfterWhatTheMatrixHolds) {
  const auto expectPoint = [](const CadMatrix &m, CadPoint in, CadPoint out) {
    const CadPoint p = m.Apply(in);
    EXPECT_NEAR(p.x, out.x, 1e-9);
    EXPECT_NEAR(p.y, out.y, 1e-9);
  };
  CadMatrix m;
  m.Rotate(90, 0, 0);
  expectPoint(m, {1, 0}, {0, 1}); // counter-clockwise

  m.Identity();
  m.Rotate(90, 5, 5);
  expectPoint(m, {6, 5}, {5, 6});

  m.Identity();
  m.Scale(2, 3, 1, 1);
  expectPoint(m, {2, 2}, {3, 4});
  m.Identity();
  m.Scale(0, 1e-8, 1, 1); // both near zero: no scaling
  expectPoint(m, {2, 2}, {2, 2});

  const struct {
    int kind;
    CadPoint out;
  } reflections[] = {{0, {2, -3}}, {1, {-2, 3}}, {2, {-2, -3}}, {7, {2, 3}}};
  for (const auto &r : reflections) {
    m.Identity();
    m.Reflect(r.kind);
    expectPoint(m, {2, 3}, r.out);
  }

  m.Identity();
  m.Shear(1, 0.5); // y' = y + 0.5 x
  expectPoint(m, {2, 3}, {2, 4});
  m.Identity();
  m.Shear(0, 0.5); // x' = x + 0.5 y
  expectPoint(m, {2, 3}, {3.5, 3});

  // Translate then rotate differs from rotate then translate.
  m.Identity();
  m.Translate(1, 0);
  m.Rotate(90, 0, 0);
  expectPoint(m, {0, 0}, {0, 1});
  m.Identity();
  m.Rotate(90, 0, 0);
  m.Translate(1, 0);
  expectPoint(m, {0, 0}, {1, 0});
}

TEST(DevicePoints, ExtendBoundRotate) {
  DeviceRect r{};
  // An all-zero rectangle holds no point yet, so the first point becomes both corners. Taking the
  // zeros as a real corner would give {0, 0, 5, 7}.
  ExtendDeviceRect(r, {5, 7});
  EXPECT_EQ(r, (DeviceRect{5, 7, 5, 7}));
  ExtendDeviceRect(r, {2, 9});
  ExtendDeviceRect(r, {8, 1});
  EXPECT_EQ(r, (DeviceRect{2, 1, 8, 9}));

  DevicePoint lo, hi;
  const DevicePoint pts[] = {{3, -1}, {-2, 4}, {0, 0}};
  DeviceBoundingBox(pts, lo, hi);
  EXPECT_EQ(lo, (DevicePoint{-2, -1}));
  EXPECT_EQ(hi, (DevicePoint{3, 4}));
  DeviceBoundingBox(std::span<const DevicePoint>(pts, 1), lo, hi);
  EXPECT_EQ(lo, hi);

  // Counter-clockwise on the screen (y down): right turns into up.
  const struct {
    std::int32_t tenths;
    DevicePoint in, out;
  } rotations[] = {
      {900, {10, 0}, {0, -10}}, {1800, {10, 0}, {-10, 0}}, {2700, {10, 0}, {0, 10}},
      {0, {10, 3}, {10, 3}},    {450, {10, 0}, {7, -7}},   {900, {13, 5}, {6, -8}},
      {3600, {10, 0}, {10, 0}},
  };
  for (const auto &c : rotations) {
    DevicePoint p[] = {c.in};
    // The row with (13, 5) turns about (3, 2): the offset (10, 3) becomes (3, -10), which lands on
    // (6, -8). A new row with that input would get the same centre.
    const DevicePoint centre = c.in == DevicePoint{13, 5} ? DevicePoint{3, 2} : DevicePoint{0, 0};
    RotateDevicePoints(c.tenths, p, centre, lo, hi);
    EXPECT_EQ(p[0], c.out) << c.tenths;
  }
}

// A point far from the centre may be carried beyond the device range: it
// stops at the edge of the range instead of wrapping round.
TEST(DevicePoints, ARotationBeyondTheDeviceRangeStopsAtItsEdge) {
  constexpr DevicePoint kFar{INT32_MAX, INT32_MAX}, kNear{INT32_MIN, INT32_MIN};
  const struct {
    std::int32_t tenths;
    DevicePoint in, centre, out;
  } cases[] = {
      // Half a turn: 2^32 - 1 past the centre on each axis.
      {1800, kFar, kNear, kNear},
      // An eighth of a turn: 1.41 times that to the right, none up or down.
      {450, kFar, kNear, {INT32_MAX, INT32_MIN}},
      {450, kNear, kFar, {INT32_MIN, INT32_MAX}},
      // A quarter turn of a point 2^31 to the right of a centre just above
      // the range's middle: 2^31 up from it, past the top.
      {900, {INT32_MAX, 5}, {-1, -5}, {9, INT32_MIN}},
  };
  // In the last case the offset (2147483648, 10) turns into (10, -2147483648), and adding the
  // centre puts y five below the lowest value. The offset alone already exceeds 32 bits, so the
  // arithmetic must be wider.
  for (const auto &c : cases) {
    DevicePoint p[] = {c.in};
    DevicePoint lo, hi;
    RotateDevicePoints(c.tenths, p, c.centre, lo, hi);
    EXPECT_EQ(p[0], c.out) << c.tenths << " " << c.in.x;
  }
}

TEST(Areas, BasicFigures) {
  EXPECT_DOUBLE_EQ(RectangleArea(-3, 4), 12);
  EXPECT_DOUBLE_EQ(EllipseArea(2, -3), 6 * Pi);
  EXPECT_DOUBLE_EQ(RoundRectArea(10, 4, 1, 1), 40 - 4 + Pi);
  EXPECT_NEAR(EllipseSectorArea(2, 1, 0, Pi / 2), Pi / 2, 1e-9);
  EXPECT_NEAR(EllipseSectorArea(1, 1, 3 * Pi / 2, 0), Pi / 4, 1e-9); // end wraps
  // Circular segments against r^2 / 2 (t - sin t).
  for (double t : {Pi / 6, Pi / 2, 2.0, 3 * Pi / 2, 5.5}) {
    const double r = 3;
    // The segment is the sector less the triangle under its chord. Past half a turn sin t is
    // negative, so the triangle is added and the larger segment comes out.
    EXPECT_NEAR(EllipseSegmentArea(r, r, 0.3, 0.3 + t), r * r / 2 * (t - std::sin(t)), 1e-7) << t;
  }
  EXPECT_DOUBLE_EQ(EllipseSegmentArea(1, 1, 0.5, 0.5), 0); // no chord, no NaN

  const std::optional<CadPoint> right = EllipsePointAtAngle(1, 1, 2, 1, 0);
  ASSERT_TRUE(right);
  EXPECT_NEAR(right->x, 3, 1e-12);
  EXPECT_NEAR(right->y, 1, 1e-12);
  const std::optional<CadPoint> up = EllipsePointAtAngle(0, 0, 2, 1, Pi / 2);
  ASSERT_TRUE(up);
  EXPECT_NEAR(up->y, 1, 1e-12);
  EXPECT_FALSE(EllipsePointAtAngle(0, 0, 0, 0, 1));
}

// The check strips unwanted characters from its argument and returns false if it removed any: "1a2
// b" comes back as "12". It looks at characters, not at syntax, so an empty text and "-+." pass.
TEST(TextUtilities, NumericTextReplaceAndFileNames) {
  const struct {
    const char *in, *out;
    bool numeric;
  } numeric[] = {
      {"12.5", "12.5", true}, {"", "", true}, {"1a2 b", "12", false}, {"-+.", "-+.", true}};
  for (const auto &c : numeric) {
    std::string s = c.in;
    EXPECT_EQ(IsNumericText(s), c.numeric) << c.in;
    EXPECT_EQ(s, c.out);
  }
  std::string s = "a.b.c";
  EXPECT_EQ(ReplaceChar(s, '.', '/'), 5u);
  EXPECT_EQ(s, "a/b/c");

  // Either kind of slash ends a folder name, and cutting drops all from the first dot, so
  // map.v2.plt becomes map. A path ending in a slash has an empty file name.
  const struct {
    const char *path;
    bool cut;
    const char *name;
  } names[] = {
      {"c:\\dir\\map.plt", false, "map.plt"},
      {"/home/a/map.v2.plt", true, "map"},
      {"map", true, "map"},
      {"dir/", false, ""},
      {"a\\b/c.d", false, "c.d"},
  };
  for (const auto &c : names)
    EXPECT_EQ(FileNameFromPath(c.path, c.cut), c.name) << c.path;
}

TEST(TextUtilities, TokenizerReportsEmptyFieldsApartFromTheEnd) {
  // An empty field and the end both give nullopt and only AtEnd tells them apart, so a loop that
  // stops at the first nullopt would lose "b".
  Tokenizer t("a,,b", ",");
  EXPECT_EQ(t.Next(), "a");
  EXPECT_EQ(t.Next(), std::nullopt);
  EXPECT_FALSE(t.AtEnd());
  EXPECT_EQ(t.Next(), "b");
  EXPECT_EQ(t.Next(), std::nullopt);
  EXPECT_TRUE(t.AtEnd());

  // A carriage return delimiter takes its line feed along.
  Tokenizer lines("one\r\ntwo", "\r");
  EXPECT_EQ(lines.Next(), "one");
  EXPECT_EQ(lines.Next(), "two");
  EXPECT_EQ(lines.Next(), std::nullopt);
  EXPECT_TRUE(lines.AtEnd());
}

TEST(TextUtilities, ReadTextLineKeepsLineEndsAndTheLastLine) {
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const char content[] = "ab\ncd\r\nef\rXgh\n0123456789\nlast";
  std::fwrite(content, 1, sizeof content - 1, file);
  std::rewind(file);
  std::string line;
  ASSERT_TRUE(ReadTextLine(file, line, 64));
  EXPECT_EQ(line, "ab\n");
  ASSERT_TRUE(ReadTextLine(file, line, 64));
  EXPECT_EQ(line, "cd\r\n");
  ASSERT_TRUE(ReadTextLine(file, line, 64));
  EXPECT_EQ(line, "ef\rXgh\n");
  EXPECT_FALSE(ReadTextLine(file, line, 8)); // does not fit
  std::fseek(file, -4, SEEK_END);
  ASSERT_TRUE(ReadTextLine(file, line, 64)); // no line feed at the end
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(ReadTextLine(file, line, 64));
  std::fclose(file);
}

TEST(FileAndTypeRules, VersionsAndShapeTypes) {
  EXPECT_EQ(RealWidthForVersion(7), 4);
  EXPECT_EQ(RealWidthForVersion(8), 8);
  for (int v = 0; v <= 40; ++v) {
    // Only the odd versions from 17 to 33 are Unicode; the loop up to 40 also checks the even ones
    // between and those above.
    const bool unicode = v == 17 || v == 19 || v == 21 || v == 23 || v == 25 || v == 27 ||
                         v == 29 || v == 31 || v == 33;
    EXPECT_EQ(IsUnicodeFileVersion(v), unicode) << v;
  }
  for (int type = 1; type <= 20; ++type) {
    const bool curve = type == 13 || type == 14 || type == 15 || type == 19 || type == 20;
    EXPECT_EQ(IsPointListShapeType(type), !curve) << type;
  }
}

} // namespace
} // namespace plotra
