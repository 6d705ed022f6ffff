#include "platform/gdi/raster.h"

#include <cmath>

namespace platform::gdi::raster {

namespace {

void AppendDistinct(std::vector<Point> &chain, const std::vector<Point> &points,
                    Point shift = Point{}) {
  for (const Point &p : points) {
    const Point q{p.x + shift.x, p.y + shift.y};
    if (chain.empty() || chain.back() != q) chain.push_back(q);
  }
}

} // namespace

std::vector<int> DashPattern(std::uint32_t style) {
  switch (style) {
  case PS_DASH:
    return {18, 6};
  case PS_DOT:
    return {3, 3};
  case PS_DASHDOT:
    return {9, 6, 3, 6};
  case PS_DASHDOTDOT:
    return {9, 3, 3, 3, 3, 3};
  default:
    return {};
  }
}

std::array<std::vector<Point>, 4> EllipseQuarters(const Rect &box) {
  const int l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
  // Twice the centre and the radii keep everything in integers.
  const std::int64_t cx2 = std::int64_t(l) + r, cy2 = std::int64_t(t) + b;
  const std::int64_t rx2 = std::int64_t(r) - l, ry2 = std::int64_t(b) - t;
  const auto error = [&](int x, int y) {
    const std::int64_t dx = 2 * std::int64_t(x) - cx2, dy = 2 * std::int64_t(y) - cy2;
    const long double f = (long double)(dx * dx) * (ry2 * ry2) +
                          (long double)(dy * dy) * (rx2 * rx2) -
                          (long double)(rx2 * rx2) * (ry2 * ry2);
    return f < 0 ? -f : f;
  };
  // Halves rounded down (a shift, not a division, which would round
  // towards zero left of and above the origin and leave a gap there).
  const int xEnd = int((cx2 + 1) >> 1); // right one of two middle columns
  const int yStart = int(cy2 >> 1);     // upper one of two middle rows
  std::vector<Point> q1{Point{r, yStart}};
  Point p = q1.back();
  while (p != Point{xEnd, t}) {
    // Steps up or left only while they stay in the quarter's box (a box at
    // the edge of the 32-bit range has no pixel beyond it).
    const bool up = p.y > t, left = p.x > xEnd;
    Point candidates[3];
    int count = 0;
    if (up && left) candidates[count++] = Point{p.x - 1, p.y - 1};
    if (up) candidates[count++] = Point{p.x, p.y - 1};
    if (left) candidates[count++] = Point{p.x - 1, p.y};
    const Point *best = nullptr;
    long double bestError = 0;
    for (int i = 0; i < count; ++i) {
      const long double e = error(candidates[i].x, candidates[i].y);
      if (best == nullptr || e < bestError) best = &candidates[i], bestError = e;
    }
    if (best == nullptr) break;
    p = *best;
    q1.push_back(p);
  }
  // Mirrored through the centre in 64 bits: twice the centre may lie
  // outside the 32-bit range while every mirrored pixel lies in the box.
  const auto mirrorX = [&](int x) { return int(cx2 - x); };
  const auto mirrorY = [&](int y) { return int(cy2 - y); };
  std::array<std::vector<Point>, 4> quarters;
  quarters[0] = q1;
  for (auto it = q1.rbegin(); it != q1.rend(); ++it)
    quarters[1].push_back(Point{mirrorX(it->x), it->y});
  for (const Point &q : q1)
    quarters[2].push_back(Point{mirrorX(q.x), mirrorY(q.y)});
  for (auto it = q1.rbegin(); it != q1.rend(); ++it)
    quarters[3].push_back(Point{it->x, mirrorY(it->y)});
  return quarters;
}

std::vector<Point> EllipseChain(const Rect &box) {
  std::vector<Point> chain;
  for (const auto &quarter : EllipseQuarters(box))
    AppendDistinct(chain, quarter);
  if (chain.size() > 1 && chain.front() == chain.back()) chain.pop_back();
  return chain;
}

double RayParameter(double cx, double cy, double rx, double ry, double px, double py) {
  return std::atan2((cy - py) * rx, (px - cx) * ry);
}

ArcSpan SpanOf(double cx, double cy, double rx, double ry, double startX, double startY,
               double endX, double endY) {
  const double t0 = RayParameter(cx, cy, rx, ry, startX, startY);
  const double t1 = RayParameter(cx, cy, rx, ry, endX, endY);
  double sweep = t1 - t0;
  while (sweep <= 1e-12)
    sweep += kFullTurn;
  return {t0, std::min(sweep, kFullTurn)};
}

bool Figure::FullTurn() const {
  const double cx = (double(box.left) + box.right - 1) / 2.0;
  const double cy = (double(box.top) + box.bottom - 1) / 2.0;
  const double rx = (box.Width() - 1) / 2.0, ry = (box.Height() - 1) / 2.0;
  return SpanOf(cx, cy, rx, ry, start.x, start.y, end.x, end.y).sweep >= kFullTurn;
}

std::vector<Point> Figure::Chain() const {
  switch (kind) {
  case FigureKind::Rectangle:
    return {Point{box.left, box.top}, Point{box.right - 1, box.top},
            Point{box.right - 1, box.bottom - 1}, Point{box.left, box.bottom - 1}};
  case FigureKind::Ellipse:
    return EllipseChain(box);
  case FigureKind::RoundRect:
    return RoundRectChain();
  default:
    return ArcChain();
  }
}

std::vector<Point> Figure::RoundRectChain() const {
  const int cw = int(std::min<std::int64_t>(cornerWidth, box.Width()));
  const int ch = int(std::min<std::int64_t>(cornerHeight, box.Height()));
  if (cw < 2 || ch < 2) {
    Figure plain = *this;
    plain.kind = FigureKind::Rectangle;
    return plain.Chain();
  }
  // The quarters of the corner ellipse, moved out to the four corners.
  const auto q = EllipseQuarters(Rect{box.left, box.top, box.left + cw, box.top + ch});
  const int sx = int(box.Width() - cw), sy = int(box.Height() - ch);
  std::vector<Point> chain;
  AppendDistinct(chain, q[0], Point{sx, 0});
  AppendDistinct(chain, q[1]);
  AppendDistinct(chain, q[2], Point{0, sy});
  AppendDistinct(chain, q[3], Point{sx, sy});
  if (chain.size() > 1 && chain.front() == chain.back()) chain.pop_back();
  return chain;
}

// The part of the ellipse's outline from the start ray counter-clockwise to
// the end ray; a pie adds the centre.
std::vector<Point> Figure::ArcChain() const {
  const std::vector<Point> ellipse = EllipseChain(box);
  const double cx = (double(box.left) + box.right - 1) / 2.0;
  const double cy = (double(box.top) + box.bottom - 1) / 2.0;
  const double rx = (box.Width() - 1) / 2.0, ry = (box.Height() - 1) / 2.0;
  const ArcSpan span = SpanOf(cx, cy, rx, ry, start.x, start.y, end.x, end.y);
  if (span.sweep >= kFullTurn || ellipse.size() < 2) return ellipse;
  // Angle of each pixel past the start ray; the chain runs
  // counter-clockwise, so the arc is the stretch from the smallest angle on.
  std::vector<double> past(ellipse.size());
  std::size_t first = 0;
  for (std::size_t i = 0; i < ellipse.size(); ++i) {
    double a = RayParameter(cx, cy, rx, ry, ellipse[i].x, ellipse[i].y) - span.t0;
    a = std::fmod(a + 2 * kFullTurn, kFullTurn);
    past[i] = a > kFullTurn - 1e-9 ? 0 : a;
    if (past[i] < past[first]) first = i;
  }
  std::vector<Point> chain;
  for (std::size_t k = 0; k < ellipse.size(); ++k) {
    const std::size_t i = (first + k) % ellipse.size();
    if (past[i] > span.sweep + 1e-9) break;
    chain.push_back(ellipse[i]);
  }
  if (kind == FigureKind::Pie)
    chain.push_back(Point{int(std::floor(cx + 0.5)), int(std::floor(cy + 0.5))});
  return chain;
}

} // namespace platform::gdi::raster
