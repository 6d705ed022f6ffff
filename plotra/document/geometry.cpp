/*
 * Shared arithmetic and text helpers for drawings: rounding, distances and angles, world
 * rectangles and matrices, device points, ellipse areas, and splitting of text and lines. World
 * rectangles take an AxisSigns that tells which way each axis grows, and Normalize must have run
 * with the same signs before Contains or Inflate give a meaningful answer. A CadMatrix gathers
 * steps through Compose, each acting after those already in it, and Apply then maps points. Device
 * rotation instead works in scaled integers and saturates at the device range.
 */
#include "plotra/document/geometry.h"

#include "platform/text/number_format.h"
#include "plotra/document/device_range.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace plotra {

namespace {

// NaN must be caught first: std::clamp would hand it through, and converting it to an integer is
// undefined. Both limits are exact in a double, so the clamped value always fits; a fraction is
// cut toward zero.
std::int32_t ClampToInt32(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return std::int32_t(std::clamp(v, lo, hi));
}

// RoundToDecimals reads one entry past its decimal count, so its limit of 8 decimals uses the last
// entry here.
constexpr std::array<double, 10> kPowersOfTen = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Orders the two values of an axis by its sign: +1 smaller first.
void OrderAxis(double &first, double &second, int sign) {
  if ((sign >= 0) == (first > second)) std::swap(first, second);
}

} // namespace

// An exact half goes down, for negatives too: 2.5 gives 2 and -2.5 gives -3. Infinities end at the
// 32-bit limits, NaN at 0.
std::int32_t RoundToIntBeyondRange(double x) {
  const double whole = std::floor(x);
  return ClampToInt32(x - whole > 0.5 ? whole + 1 : whole);
}

// Cuts the fraction one digit beyond those asked for, then rounds that digit away: 2.4375 to 2
// decimals gives 437, then 44, so 2.44. Working on the magnitude makes -2.4375 give -2.44. A
// fraction rounded up to a full unit carries into the whole part by the addition.
double RoundToDecimals(double x, int decimals) {
  const int n = std::clamp(decimals, 0, 8);
  const double magnitude = std::fabs(x);
  if (!(magnitude < 2147483648.0))
    return x; // beyond the whole part's 32-bit range (or not a number)
  const auto whole = std::int32_t(magnitude);
  const double fraction = magnitude - whole;
  const double digits = std::trunc(fraction * kPowersOfTen[std::size_t(n) + 1]);
  const std::int32_t rounded = RoundToInt(digits / 10);
  const double result = whole + rounded / kPowersOfTen[std::size_t(n)];
  return x < 0 ? -result : result;
}

double CeilReal(double x) {
  return std::ceil(x);
}

double PointDistance(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

std::int32_t PixelDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // Widened before subtracting, since the difference of two far coordinates can exceed 32 bits.
  const double dx = double(x1) - x2, dy = double(y1) - y2;
  return ClampToInt32(std::trunc(std::sqrt(dx * dx + dy * dy)));
}

// Measures the acute angle to the x axis, rounded to whole degrees, then places it in its
// quadrant: (1, 1) gives 450, (-1, 1) gives 1350, (-1, -1) gives 2250. The axes are answered
// first, which also keeps dx from being a zero divisor.
std::int32_t AngleTenths(std::int32_t dx, std::int32_t dy) {
  if (dx == 0 && dy == 0) return 0;
  if (dx == 0) return dy > 0 ? 900 : 2700;
  if (dy == 0) return dx > 0 ? 0 : 1800;
  const std::int32_t c =
      RoundToInt(std::atan(std::fabs(double(dy) / double(dx))) * DegreesPerRadian) * 10;
  if (dx > 0) return dy > 0 ? c : 3600 - c;
  return dy > 0 ? 1800 - c : 1800 + c;
}

// `slope` is written only for Sloped; for Point and Vertical it keeps the caller's value, so test
// the kind first.
SlopeKind LineSlope(double x1, double y1, double x2, double y2, double &slope) {
  const double dx = x2 - x1, dy = y2 - y1;
  const bool flatX = std::fabs(dx) <= Epsilon, flatY = std::fabs(dy) <= Epsilon;
  if (flatX && flatY) return SlopeKind::Point;
  if (flatX) return SlopeKind::Vertical;
  slope = flatY ? 0.0 : dy / dx;
  return SlopeKind::Sloped;
}

// The tolerance grows with x2, so far from the origin a wider gap still counts as vertical. A
// vertical line is -90 whichever way it runs.
double LineAngleDegrees(double x1, double y1, double x2, double y2) {
  if (std::fabs(x1 - x2) <= std::fabs(x2) * Epsilon + Epsilon) return -90.0;
  return std::atan((y2 - y1) / (x2 - x1)) * DegreesPerRadian;
}

// ---- world points and rectangles ----

bool CadPoint::IsNearZero() const {
  return std::fabs(x) <= Epsilon && std::fabs(y) <= Epsilon;
}

void CadRect::Normalize(AxisSigns signs) {
  OrderAxis(left, right, signs.x);
  OrderAxis(top, bottom, signs.y);
}

// With keepEmpty false an empty rectangle adds nothing: the other is copied as it stands, not
// normalized, and two empty ones leave `out` untouched. The union is built in a local, so `out`
// may be `a` or `b`.
void CadRect::Union(const CadRect &a, const CadRect &b, CadRect &out, AxisSigns signs,
                    bool keepEmpty) {
  if (!keepEmpty) {
    if (a.IsEmpty() && b.IsEmpty()) return;
    if (a.IsEmpty()) {
      out = b;
      return;
    }
    if (b.IsEmpty()) {
      out = a;
      return;
    }
  }
  CadRect u;
  u.left = std::min({a.left, a.right, b.left, b.right});
  u.right = std::max({a.left, a.right, b.left, b.right});
  u.top = std::min({a.top, a.bottom, b.top, b.bottom});
  u.bottom = std::max({a.top, a.bottom, b.top, b.bottom});
  u.Normalize(signs);
  out = u;
}

// Edges that merely touch count as overlapping. The corners may come in either order, which is why
// the signs are not needed.
bool CadRect::Intersects(const CadRect &a, const CadRect &b, AxisSigns, bool keepEmpty) {
  if (!keepEmpty && (a.IsEmpty() || b.IsEmpty())) return false;
  const auto overlap = [](double a1, double a2, double b1, double b2) {
    return std::min(a1, a2) <= std::max(b1, b2) && std::min(b1, b2) <= std::max(a1, a2);
  };
  return overlap(a.left, a.right, b.left, b.right) && overlap(a.top, a.bottom, b.top, b.bottom);
}

bool CadRect::Contains(const CadPoint &p, AxisSigns signs) const {
  const bool inX = signs.x >= 0 ? InRangeReal(left, p.x, right) : InRangeReal(right, p.x, left);
  const bool inY = signs.y >= 0 ? InRangeReal(top, p.y, bottom) : InRangeReal(bottom, p.y, top);
  return inX && inY;
}

// Moves each edge outward by the full dx or dy, so the width grows by 2 * dx. Negative amounts
// shrink, and nothing reorders edges that cross.
void CadRect::Inflate(double dx, double dy, AxisSigns signs) {
  if (signs.x >= 0)
    left -= dx, right += dx;
  else
    left += dx, right -= dx;
  if (signs.y >= 0)
    top -= dy, bottom += dy;
  else
    top += dy, bottom -= dy;
}

CadPoint CadRect::Center(AxisSigns signs) const {
  const double fx = signs.x >= 0 ? left : right, sx = signs.x >= 0 ? right : left;
  const double fy = signs.y >= 0 ? top : bottom, sy = signs.y >= 0 ? bottom : top;
  return {fx + (sx - fx) / 2, fy + (sy - fy) / 2};
}

// ---- matrices ----

void CadMatrix::Identity() {
  *this = CadMatrix{};
}

// Points are row vectors, so multiplying `step` on the right makes it act last. The product goes
// to a local because every entry of the old matrix is still being read.
void CadMatrix::Compose(const CadMatrix &step) {
  CadMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k)
        sum += m[i][k] * step.m[k][j];
      r.m[i][j] = sum;
    }
  *this = r;
}

void CadMatrix::Translate(double dx, double dy) {
  CadMatrix s;
  s.m[2][0] = dx;
  s.m[2][1] = dy;
  Compose(s);
}

// The last row keeps (cx, cy) in place. For 90 degrees about (1, 0) it is (1, -1), and Apply takes
// (2, 0) to (1, 1).
void CadMatrix::Rotate(double degrees, double cx, double cy) {
  const double theta = degrees * RadiansPerDegree;
  const double c = std::cos(theta), sn = std::sin(theta);
  CadMatrix s;
  s.m[0][0] = c;
  s.m[0][1] = sn;
  s.m[1][0] = -sn;
  s.m[1][1] = c;
  s.m[2][0] = cx + sn * cy - c * cx;
  s.m[2][1] = cy - sn * cx - c * cy;
  Compose(s);
}

void CadMatrix::Scale(double sx, double sy, double cx, double cy) {
  // Two zero factors would collapse the drawing to a point, so they count as no scaling; a single
  // zero factor is applied and flattens one axis.
  if (std::fabs(sx) <= Epsilon && std::fabs(sy) <= Epsilon) sx = sy = 1;
  CadMatrix s;
  s.m[0][0] = sx;
  s.m[1][1] = sy;
  s.m[2][0] = (1 - sx) * cx;
  s.m[2][1] = (1 - sy) * cy;
  Compose(s);
}

// Mirrors through the origin: 0 negates y, 1 negates x, 2 both, and any other kind changes
// nothing.
void CadMatrix::Reflect(int kind) {
  CadMatrix s;
  if (kind == 0 || kind == 2) s.m[1][1] = -1;
  if (kind == 1 || kind == 2) s.m[0][0] = -1;
  Compose(s);
}

// Kind 1 adds factor * x to y; every other kind adds factor * y to x.
void CadMatrix::Shear(int kind, double factor) {
  CadMatrix s;
  if (kind == 1)
    s.m[0][1] = factor;
  else
    s.m[1][0] = factor;
  Compose(s);
}

CadPoint CadMatrix::Apply(const CadPoint &p) const {
  return {p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]};
}

// ---- device points ----

void ExtendDeviceRect(DeviceRect &r, DevicePoint p) {
  // An empty rectangle is replaced, not stretched, so its old corners do not enter the box.
  if (IsDeviceRectEmpty(r)) {
    r = DeviceRect{p.x, p.y, p.x, p.y};
    return;
  }
  if (p.x < r.left)
    r.left = p.x;
  else if (p.x > r.right)
    r.right = p.x;
  if (p.y < r.top)
    r.top = p.y;
  else if (p.y > r.bottom)
    r.bottom = p.y;
}

// No points give (0, 0) twice, the same answer as a single point at the origin.
void DeviceBoundingBox(std::span<const DevicePoint> points, DevicePoint &min, DevicePoint &max) {
  if (points.empty()) {
    min = max = DevicePoint{};
    return;
  }
  min = max = points.front();
  for (const DevicePoint &p : points.subspan(1)) {
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
  }
}

namespace {

// The offset in 64 bits: rotating a point far off the view may carry it
// beyond the 32-bit range, where it is clamped with the centre added.
std::int64_t ScaledDivide(std::int64_t d) {
  // Integer division cuts toward zero, so half the divisor is added with the sign of d: 15000
  // gives 2 and -15000 gives -2.
  return d >= 0 ? (d + 5000) / 10000 : (d - 5000) / 10000;
}

} // namespace

DeviceRotation::DeviceRotation(std::int32_t tenths) {
  if (tenths == 0) return; // exactly the identity
  // Subtracting from a full turn reverses the sense for a y axis that points down: 900 gives cos 0
  // and sin -10000, which carries a point 10 right of the centre to 10 above it. The factor is a
  // tenth of a degree in radians.
  const double t = (3600 - tenths) * 0.001745329;
  cos = RoundToInt(std::cos(t) * 10000);
  sin = RoundToInt(std::sin(t) * 10000);
}

void DeviceRotation::Apply(DevicePoint &p, DevicePoint centre) const {
  const std::int64_t dx = std::int64_t(p.x) - centre.x, dy = std::int64_t(p.y) - centre.y;
  // Saturating: a centre far off the view sits at the edge of the range.
  p.x = ClampToDevice(ScaledDivide(dx * cos - dy * sin) + centre.x);
  p.y = ClampToDevice(ScaledDivide(dy * cos + dx * sin) + centre.y);
}

void RotateDevicePoints(std::int32_t tenths, std::span<DevicePoint> points, DevicePoint centre,
                        DevicePoint &min, DevicePoint &max) {
  const DeviceRotation rotation(tenths);
  for (DevicePoint &p : points)
    rotation.Apply(p, centre);
  DeviceBoundingBox(points, min, max);
}

// ---- areas ----

double RectangleArea(double w, double h) {
  return std::fabs(w * h);
}

double EllipseArea(double a, double b) {
  return std::fabs(Pi * a * b);
}

// Swaps the four corner rectangles, together 2rx by 2ry, for the four quarter ellipses that round
// them. A 10 by 6 box with radii 1 gives 60 - 4 + 3.14 = 59.14.
double RoundRectArea(double w, double h, double rx, double ry) {
  return RectangleArea(w, h) - RectangleArea(2 * rx, 2 * ry) + EllipseArea(rx, ry);
}

double EllipseSectorArea(double a, double b, double start, double end) {
  // An arc running through angle 0 has its end below its start; one turn is added to make the
  // sweep positive. Equal angles give area 0.
  if (end < start) end += 2 * Pi;
  const double sweepDegrees = (end - start) * DegreesPerRadian;
  return std::fabs(Pi * a * b / 360 * sweepDegrees);
}

double EllipseSegmentArea(double a, double b, double start, double end) {
  const double e = end < start ? end + 2 * Pi : end;
  const double sector = EllipseSectorArea(a, b, start, end);
  const double r1 = std::hypot(b * std::cos(start), a * std::sin(start));
  const double r2 = std::hypot(b * std::cos(e), a * std::sin(e));
  const double sweep = e - start;
  // Past half a turn the triangle lies on the other side of the chord and is added below, not
  // subtracted. Taking off Pi leaves its area the same, as the sine only changes sign.
  const double inner = sweep > Pi ? sweep - Pi : sweep;
  const double w = std::sqrt(std::max(0.0, r1 * r1 + r2 * r2 - 2 * r1 * r2 * std::cos(inner)));
  // A chord of no length (or a point ellipse) cuts off no triangle.
  double triangle = 0;
  if (w > 0 && r2 > 0) {
    // Rounding can push the cosine slightly beyond 1, where acos would answer NaN.
    const double cosBeta = std::clamp((r1 * r1 - r2 * r2 - w * w) / (-2 * r2 * w), -1.0, 1.0);
    triangle = 0.5 * r2 * w * std::sin(std::acos(cosBeta));
  }
  return sweep > Pi ? std::fabs(sector + triangle) : std::fabs(sector - triangle);
}

// `theta` is the direction of the ray from the centre, not the ellipse's parameter: a = 2, b = 1
// at 45 degrees gives n = 2.5, r = 1.265 and the offset (0.894, 0.894).
std::optional<CadPoint> EllipsePointAtAngle(double x0, double y0, double a, double b,
                                            double theta) {
  const double s = std::sin(theta), c = std::cos(theta);
  const double n = a * a * s * s + b * b * c * c;
  if (n == 0) return std::nullopt;
  const double r = std::sqrt(a * a * b * b / n);
  return CadPoint{r * c + x0, r * s + y0};
}

// ---- text and file utilities ----

std::string FormatReal(double value, int decimals) {
  return platform::text::formatFixed(value, decimals);
}

// Also strips the other characters from the caller's text; true means there were none. Only
// characters are checked, so "1-2." and the empty text pass.
bool IsNumericText(std::string &text) {
  constexpr std::string_view allowed = "1234567890-.+";
  const std::size_t before = text.size();
  std::erase_if(text, [&](char c) { return allowed.find(c) == std::string_view::npos; });
  return text.size() == before;
}

// Answers the length of the text, not the number of replacements.
std::size_t ReplaceChar(std::string &text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text.size();
}

std::string_view FileNameFromPath(std::string_view path, bool withoutExtension) {
  const std::size_t slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Cuts at the first dot, so "a/b.tar.gz" gives "b". The result points into `path`, which must
  // outlive it.
  if (withoutExtension) name = name.substr(0, name.find('.'));
  return name;
}

Tokenizer::Tokenizer(std::string_view text, std::string_view delimiters)
    : text_(text), delimiters_(delimiters) {}

// An empty field and the end both answer nullopt; only the end sets atEnd_. "a,,b" gives "a",
// nullopt, "b", then the end. A delimiter closing the text adds no empty field.
std::optional<std::string> Tokenizer::Next() {
  if (atEnd_ || pos_ >= text_.size()) {
    atEnd_ = true;
    return std::nullopt;
  }
  const auto skipDelimiter = [&](std::size_t at) {
    // A carriage return takes the next character with it, as in a CR LF pair; the bound below
    // matters when the return is the last character.
    pos_ = at + (text_[at] == '\r' ? 2 : 1);
    pos_ = std::min(pos_, text_.size());
  };
  std::size_t end = text_.find_first_of(delimiters_, pos_);
  if (end == pos_) {
    skipDelimiter(end); // two delimiters in a row: an empty field
    return std::nullopt;
  }
  if (end == std::string_view::npos) end = text_.size();
  std::string token(text_.substr(pos_, end - pos_));
  if (end < text_.size())
    skipDelimiter(end);
  else
    pos_ = end;
  return token;
}

// Keeps the line ending in `line`, which holds at most capacity - 1 bytes. False covers the end, a
// read error and a line too long; the last leaves the part read in `line`.
bool ReadTextLine(std::FILE *file, std::string &line, std::size_t capacity) {
  line.clear();
  if (file == nullptr || capacity < 2) return false;
  for (;;) {
    const int c = std::fgetc(file);
    if (c == EOF) return !line.empty() && !std::ferror(file); // a last line without a line feed
    if (line.size() + 1 >= capacity) return false;
    line.push_back(char(c));
    if (c == '\n') return true;
    if (c == '\r') {
      // The byte after a carriage return is kept whatever it is, and a lone return does not end
      // the line.
      const int next = std::fgetc(file);
      if (next == EOF) return !std::ferror(file);
      if (line.size() + 1 >= capacity) return false;
      line.push_back(char(next));
      if (next == '\n') return true;
    }
  }
}

bool IsUnicodeFileVersion(int version) {
  // Odd versions from 17 to 33 only: 17 and 19 qualify, 18 does not.
  return version >= 17 && version <= 33 && version % 2 == 1;
}

bool IsPointListShapeType(int type) {
  switch (type) {
  case 13:
  case 14:
  case 15:
  case 19:
  case 20:
    return false;
  // Any number not listed above, an unknown type included, counts as a point list.
  default:
    return true;
  }
}

} // namespace plotra
