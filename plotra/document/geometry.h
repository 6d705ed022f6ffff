// Numeric and geometric helpers shared by the shapes, the spatial index,
// the view and the file readers: rounding, ranges, world rectangles that
// follow the view's axis signs, affine matrices, device point rotation,
// areas of the basic figures and a few text utilities.
#pragma once

#include "platform/gdi/types.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plotra {

using DevicePoint = platform::gdi::Point;
using DeviceRect = platform::gdi::Rect;

inline constexpr double Pi = 3.141592653589793;
inline constexpr double DegreesPerRadian = 57.29577951308232;
inline constexpr double RadiansPerDegree = 0.01745329252;
// Tolerance of the drawing's real comparisons.
inline constexpr double Epsilon = 1e-7;

// ---- rounding, ranges, distances ----

// RoundToInt for what lies beyond the 32-bit range, and NaN (0).
std::int32_t RoundToIntBeyondRange(double x);

// Nearest integer; an exact half goes to the lower one (2.5 -> 2, -2.5 -> -3).
// Beyond the 32-bit range the nearest end of it. Inline: every device
// coordinate of a paint passes here.
inline std::int32_t RoundToInt(double x) {
  // Within the range (NaN fails both tests) x - 0.5 is exact, and its
  // ceiling is the answer: no library call, and no branch on the fraction,
  // which is as good as random for device coordinates.
  if (x > -2147483648.5 && x < 2147483647.5) {
    const double y = x - 0.5;
    const auto t = std::int64_t(y);
    return std::int32_t(t + std::int64_t(double(t) < y));
  }
  return RoundToIntBeyondRange(x);
}
// x rounded to n decimals (0..8) by the (n+1)-th decimal alone, halves down.
// Magnitudes beyond the 32-bit range come back unchanged.
double RoundToDecimals(double x, int decimals);
double CeilReal(double x);
constexpr bool InRange(std::int64_t min, std::int64_t value, std::int64_t max) {
  return min <= value && value <= max;
}
constexpr bool InRangeReal(double min, double value, double max) {
  return min <= value && value <= max;
}
double PointDistance(double x1, double y1, double x2, double y2);
std::int32_t PixelDistance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Direction of (dx, dy) in tenths of a degree, 0..3599, in whole degrees.
std::int32_t AngleTenths(std::int32_t dx, std::int32_t dy);

enum class SlopeKind { Sloped = 0, Point = 7, Vertical = 8 };
// Slope of a segment; `slope` is set only for SlopeKind::Sloped (0 for a
// horizontal segment).
SlopeKind LineSlope(double x1, double y1, double x2, double y2, double &slope);
// Angle of a segment in degrees (-90..90); -90 for a vertical one.
double LineAngleDegrees(double x1, double y1, double x2, double y2);

// ---- world points and rectangles ----

struct CadPoint {
  double x = 0;
  double y = 0;

  void Clear() { x = y = 0; }
  void Set(double nx, double ny) { x = nx, y = ny; }
  void Add(const CadPoint &p) { x += p.x, y += p.y; }
  bool IsNearZero() const;
  friend CadPoint operator+(const CadPoint &a, const CadPoint &b) { return {a.x + b.x, a.y + b.y}; }
  friend CadPoint operator-(const CadPoint &a, const CadPoint &b) { return {a.x - b.x, a.y - b.y}; }
  friend bool operator==(const CadPoint &, const CadPoint &) = default;
};

// Axis signs of the view: +1 where the world axis runs with the device axis,
// -1 against it (the default y sign is -1: y grows upwards).
struct AxisSigns {
  std::int16_t x = 1;
  std::int16_t y = -1;
};

// A world rectangle. Its edges are not kept ordered; operations that need an
// order take it from the axis signs: with sign +1 an axis runs from its first
// edge (left, top) to its second (right, bottom) in increasing values, with
// -1 in decreasing values. All four edges exactly 0 is the empty rectangle.
struct CadRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  void Set(double l, double t, double r, double b) { left = l, top = t, right = r, bottom = b; }
  void Clear() { left = top = right = bottom = 0; }
  bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  void Normalize(AxisSigns signs);
  // The smallest rectangle holding a and b, ordered by the signs. Unless
  // keepEmpty is set an empty input is ignored (two empty inputs leave `out`
  // as it was); with keepEmpty an empty rectangle counts as the point (0, 0).
  static void Union(const CadRect &a, const CadRect &b, CadRect &out, AxisSigns signs,
                    bool keepEmpty = false);
  // Overlap on both axes, edges included; unless keepEmpty is set an empty
  // rectangle meets nothing.
  static bool Intersects(const CadRect &a, const CadRect &b, AxisSigns signs,
                         bool keepEmpty = false);
  bool Contains(const CadPoint &p, AxisSigns signs) const;
  void Inflate(double dx, double dy, AxisSigns signs);
  CadPoint Center(AxisSigns signs) const;
  friend bool operator==(const CadRect &, const CadRect &) = default;
};

// ---- affine matrices ----

// A 2-D affine transformation in row-vector form: (x', y', 1) = (x, y, 1) M,
// so the translation stands in the third row. Every operation but Identity,
// Copy and Apply post-multiplies: the new step acts after what M holds.
struct CadMatrix {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  void Identity();
  void Copy(const CadMatrix &other) { *this = other; }
  void Compose(const CadMatrix &step);
  void Translate(double dx, double dy);
  // Counter-clockwise rotation by `degrees` about (cx, cy).
  void Rotate(double degrees, double cx, double cy);
  void Scale(double sx, double sy, double cx, double cy);
  // kind 0 mirrors y, 1 mirrors x, 2 both; any other kind is the identity.
  void Reflect(int kind);
  // kind 1: y' = y + s x; any other kind: x' = x + s y.
  void Shear(int kind, double s);
  CadPoint Apply(const CadPoint &p) const;
};

// ---- device points ----

inline bool IsDeviceRectEmpty(const DeviceRect &r) {
  return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}
void ExtendDeviceRect(DeviceRect &r, DevicePoint p);
// Corners (min x, min y) and (max x, max y) of the points; an empty span
// gives two zero points, one point gives that point twice.
void DeviceBoundingBox(std::span<const DevicePoint> points, DevicePoint &min, DevicePoint &max);
// Rotation of device points by an angle in tenths of a degree, with cosine
// and sine kept as integers scaled by 10000 and rounded like the original
// drawing code so that rotated texts land on the same pixels.
struct DeviceRotation {
  explicit DeviceRotation(std::int32_t tenths);
  // Turns p about the centre.
  void Apply(DevicePoint &p, DevicePoint centre) const;
  std::int64_t cos = 10000;
  std::int64_t sin = 0;
};
// Turns every point and gives the box of the turned points.
void RotateDevicePoints(std::int32_t tenths, std::span<DevicePoint> points, DevicePoint centre,
                        DevicePoint &min, DevicePoint &max);

// ---- areas ----

double RectangleArea(double w, double h);
double EllipseArea(double a, double b);
double RoundRectArea(double w, double h, double rx, double ry);
// Angles in radians; the end is taken one turn further when below the start.
double EllipseSectorArea(double a, double b, double start, double end);
double EllipseSegmentArea(double a, double b, double start, double end);
// The point of the ellipse (centre, semi-axes a and b) in the direction of a
// polar angle; none when a and b are both 0.
std::optional<CadPoint> EllipsePointAtAngle(double x0, double y0, double a, double b, double theta);

// ---- text and file utilities ----

// A real with n decimals ('.' as separator, whatever the locale).
std::string FormatReal(double value, int decimals);
// Removes every character that is not one of "1234567890-.+" and answers
// whether none was removed.
bool IsNumericText(std::string &text);
// Replaces every `from` by `to`; answers the text length.
std::size_t ReplaceChar(std::string &text, char from, char to);
// The part after the last '\' or '/', optionally cut before its first '.'.
std::string_view FileNameFromPath(std::string_view path, bool withoutExtension = false);

// Splits a text at delimiters, one field per call. Two delimiters in a row
// give an empty field (no token, not the end); a carriage return delimiter
// skips the character after it as well.
class Tokenizer {
public:
  Tokenizer(std::string_view text, std::string_view delimiters);
  // The next field, or none for an empty field or at the end (see AtEnd).
  std::optional<std::string> Next();
  bool AtEnd() const { return atEnd_; }

private:
  std::string_view text_;
  std::string delimiters_;
  std::size_t pos_ = 0;
  bool atEnd_ = false;
};

// Reads one line from `file` into `line`, at most `capacity` - 1 bytes: a
// line feed ends the line and is kept; a carriage return is kept together
// with the byte after it. False at end of file, on a read error, or when the
// line does not fit.
bool ReadTextLine(std::FILE *file, std::string &line, std::size_t capacity);

// Byte width of a stored real in a drawing file of the given version.
constexpr int RealWidthForVersion(int version) {
  return version < 8 ? 4 : 8;
}
// True for the drawing-file versions of the UTF-16 variant.
bool IsUnicodeFileVersion(int version);
// False for the arc family, circles and ellipses (types 13-15, 19, 20).
bool IsPointListShapeType(int type);

} // namespace plotra
