#include "plotra/view/view_ops_lines.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/view/view_ops_common.h"
#include "plotra/view/view_ops_create.h"
#include "plotra/view/view_ops_layers.h"
#include "plotra/view/view_ops_shapes.h"
#include "plotra/view/view_ops_styles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace plotra {

using namespace view_ops_detail;

namespace {

double Tol(double v) {
  return std::fabs(v) * Epsilon + Epsilon;
}

const CRectShape *AsLine(const CObjShape *shape) {
  return shape != nullptr && shape->GetType() == kTypeLine ? static_cast<const CRectShape *>(shape)
                                                           : nullptr;
}

// A line as an equation: vertical (x = x0), horizontal (y = y0, slope 0)
// or y = m x + c; the tolerance is taken from the second end.
struct LineEquation {
  CadPoint p0, p1;
  bool vertical = false;
  bool horizontal = false;
  double m = 0;
  double c = 0;
};

LineEquation EquationOf(const CRectShape &line) {
  LineEquation e{line.p0, line.p1};
  const double x0 = line.p0.x, y0 = line.p0.y, x1 = line.p1.x, y1 = line.p1.y;
  if (std::fabs(x0 - x1) <= Tol(x1)) {
    e.vertical = true;
  } else if (std::fabs(y0 - y1) <= Tol(y1)) {
    e.horizontal = true;
    e.c = y0;
  } else {
    e.m = (y0 - y1) / (x0 - x1);
    e.c = y0 - e.m * x0;
  }
  return e;
}

// Two equations of the same direction have no meeting point.
bool Parallel(const LineEquation &a, const LineEquation &b) {
  if (a.vertical || b.vertical) return a.vertical && b.vertical;
  return std::fabs(a.m - b.m) <= Tol(b.m);
}

bool Finite(const CadPoint &p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The meeting point of LineJoin; none for parallel lines.
std::optional<CadPoint> JoinPoint(const LineEquation &l1, const LineEquation &l2) {
  if (Parallel(l1, l2)) return std::nullopt;
  CadPoint p;
  if (l1.vertical)
    p.x = l1.p0.x;
  else if (l2.vertical)
    p.x = l2.p0.x;
  else
    p.x = (l2.c - l1.c) / (l1.m - l2.m);
  if (l1.horizontal)
    p.y = l1.p0.y;
  else if (l2.horizontal)
    p.y = l2.p0.y;
  else if (!l1.vertical)
    p.y = l1.m * p.x + l1.c;
  else
    p.y = l2.m * p.x + l2.c;
  if (!Finite(p)) return std::nullopt;
  return p;
}

// The meeting point of a snapped line with another line. Two vertical
// lines meet where the snapped line, moved sideways, lies on the other;
// other parallel lines do not meet.
std::optional<CadPoint> SnapMeetingPoint(const LineEquation &other, const LineEquation &snapped) {
  CadPoint p;
  if (other.vertical) {
    p.x = other.p0.x;
    p.y = snapped.vertical ? snapped.p0.y : snapped.m * p.x + snapped.c;
  } else if (snapped.vertical) {
    p.x = snapped.p0.x;
    p.y = other.m * p.x + other.c;
  } else if (Parallel(other, snapped)) {
    return std::nullopt;
  } else if (snapped.horizontal) {
    p.y = snapped.p0.y;
    p.x = (p.y - other.c) / other.m;
  } else {
    p.x = (other.c - snapped.c) / (snapped.m - other.m);
    p.y = snapped.m * p.x + snapped.c;
  }
  if (!Finite(p)) return std::nullopt;
  return p;
}

// Deletes a helper shape without renumbering or reporting.
void DeleteHelper(CCadView &view, std::int32_t number) {
  if (CObjShape *shape = FindShape(view, number)) view.DeleteShape(shape, false);
}

// The empty layer "tempLayer" a line tool draws its helper circles on, for
// as long as the tool runs: whichever way the tool ends, the helper layer
// goes again and the layer that was current is current again, so a fillet
// or a snap never leaves layers behind nor moves the host's drawing layer.
class HelperLayer {
public:
  explicit HelperLayer(CCadView &view)
      : view_(view), current_(view.drawing.CurrentLayer()),
        helper_(view.drawing.GetLayer(LayerOpen(view, "tempLayer"))) {}
  HelperLayer(const HelperLayer &) = delete;
  HelperLayer &operator=(const HelperLayer &) = delete;
  ~HelperLayer() {
    CadBuf &drawing = view_.drawing;
    // Found by identity: a handler of the host may have closed layers.
    if (const std::int32_t index = drawing.FindLayerIndex(helper_); index > 0) {
      if (helper_->Shapes().empty())
        drawing.DeleteLayer(index, view_); // nothing on it to repaint
      else
        LayerClose(view_, index);
    }
    if (const std::int32_t index = drawing.FindLayerIndex(current_); index >= 0)
      drawing.SetCurrentLayer(index);
  }
  // The helper's index now; -1 once it is gone.
  std::int32_t Index() const {
    const std::int32_t index = view_.drawing.FindLayerIndex(helper_);
    return index > 0 ? index : -1;
  }

private:
  CCadView &view_;
  CadLayer *current_;
  CadLayer *helper_;
};

} // namespace

// ---- LineJoin ----

bool LineJoin(CCadView &view, std::int32_t line1, std::int32_t line2) {
  const CRectShape *a = AsLine(FindShape(view, line1));
  const CRectShape *b = AsLine(FindShape(view, line2));
  if (a == nullptr || b == nullptr) return false;
  const std::optional<CadPoint> meet = JoinPoint(EquationOf(*a), EquationOf(*b));
  if (!meet) return false;
  for (const std::int32_t line : {line1, line2}) {
    const std::int32_t end = ShapePointGetNearest(view, line, meet->x, meet->y);
    if (end >= 0) ShapePointSet(view, line, end, meet->x, meet->y);
  }
  return true;
}

// ---- LineFillet ----

namespace {

// The direction from a cut end to the line's other end, as a code of the
// quarter it points into: 1 up-right, 2 up-left, 3 down-left, 4
// down-right (y upwards). Straight up counts as 3 and straight left as 2;
// straight right counts as 1 and straight down as 4, the codes whose angle
// correction gives those directions.
int DirectionCode(const CadPoint &cut, const CadPoint &other) {
  const double tx = Tol(cut.x), ty = Tol(cut.y);
  const bool right = other.x > cut.x + tx, left = other.x < cut.x - tx;
  const bool up = other.y > cut.y + ty, down = other.y < cut.y - ty;
  if (!left && !right && up) return 3;
  if (right && up) return 1;
  if (right && down) return 4;
  if (left && up) return 2;
  if (left && down) return 3;
  if (left) return 2;
  if (right) return 1;
  return 4; // straight down (or no direction at all)
}

// The signs of the fillet's middle point as seen from the corner: towards
// the midpoint of the cut ends. Where the bisector is level or the corner
// lies level with the midpoint, the signs of the offset decide.
std::pair<int, int> BisectorSigns(const CadPoint &corner, const CadPoint &mid) {
  const double t = std::fabs(corner.x - mid.x) <= Tol(mid.x)
                       ? -Pi / 2
                       : std::atan((corner.y - mid.y) / (corner.x - mid.x));
  const bool below = corner.y<mid.y - Tol(mid.y), above = corner.y> mid.y + Tol(mid.y);
  if (t < -Epsilon && below) return {-1, 1};
  if (t < -Epsilon && above) return {1, -1};
  if (t > Epsilon && below) return {1, 1};
  if (t > Epsilon && above) return {-1, -1};
  return {mid.x >= corner.x ? 1 : -1, mid.y >= corner.y ? 1 : -1};
}

void RestoreEnds(CCadView &view, std::int32_t number, const CadPoint &p0, const CadPoint &p1) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || shape->GetType() != kTypeLine) return;
  auto *line = static_cast<CRectShape *>(shape);
  view.ShapeBeforeChange(*line);
  line->p0 = p0;
  line->p1 = p1;
  Changed(view, *line);
}

double Length(const CRectShape &line) {
  return PointDistance(line.p0.x, line.p0.y, line.p1.x, line.p1.y);
}

// Moves the line's end nearer to the corner onto the corner, then back to
// where a circle of radius r about the corner crosses the line. The cut
// end, or none when the circle does not meet the line.
std::optional<CadPoint> CutLineAtCircle(CCadView &view, const HelperLayer &helper,
                                        std::int32_t line, const CadPoint &corner, double r) {
  const std::int32_t end = ShapePointGetNearest(view, line, corner.x, corner.y);
  if (end < 0) return std::nullopt;
  ShapePointSet(view, line, end, corner.x, corner.y);
  const std::int32_t layer = helper.Index();
  if (layer < 0) return std::nullopt;
  const std::int32_t circle = DrawCircle(view, corner.x, corner.y, r, layer);
  const std::vector<ShapeIntersection> hits = ShapeIntersectPoints(view, line, layer);
  DeleteHelper(view, circle);
  if (hits.empty() || FindShape(view, line) == nullptr) return std::nullopt;
  ShapePointSet(view, line, end, hits.front().x, hits.front().y);
  const CObjShape *shape = FindShape(view, line);
  if (shape == nullptr) return std::nullopt;
  return shape->GetPoint(end, &view);
}

} // namespace

bool LineFillet(CCadView &view, std::int32_t line1, std::int32_t line2, std::int32_t layer) {
  const CRectShape *a = AsLine(FindShape(view, line1));
  const CRectShape *b = AsLine(FindShape(view, line2));
  if (a == nullptr || b == nullptr || FindLayer(view, layer) == nullptr) return false;
  std::vector<CadPoint> crossing;
  a->IntersectPoints(*b, crossing);
  if (crossing.size() != 1) return false;
  const CadPoint corner = crossing.front();
  const double slope1 = LineAngleDegrees(a->p0.x, a->p0.y, a->p1.x, a->p1.y);
  const double slope2 = LineAngleDegrees(b->p0.x, b->p0.y, b->p1.x, b->p1.y);
  const double r = 0.2 * std::min(Length(*a), Length(*b));
  const CadPoint a0 = a->p0, a1 = a->p1, b0 = b->p0, b1 = b->p1;
  if (!(r > Epsilon)) return false;

  std::optional<CadPoint> cut1, cut2;
  {
    const HelperLayer helper(view);
    cut1 = CutLineAtCircle(view, helper, line1, corner, r);
    if (cut1) cut2 = CutLineAtCircle(view, helper, line2, corner, r);
  }
  if (!cut1 || !cut2) {
    // Nothing is left half done: the lines get their ends back.
    RestoreEnds(view, line1, a0, a1);
    RestoreEnds(view, line2, b0, b1);
    return false;
  }
  const CObjShape *l1 = FindShape(view, line1), *l2 = FindShape(view, line2);
  if (l1 == nullptr || l2 == nullptr) return false;
  // The other ends: the point that was not cut.
  const auto otherEnd = [&view](const CObjShape &line, const CadPoint &cut) {
    const CadPoint p0 = line.GetPoint(0, &view), p1 = line.GetPoint(1, &view);
    return p0 == cut ? p1 : p0;
  };
  const int code1 = DirectionCode(*cut1, otherEnd(*l1, *cut1));
  const int code2 = DirectionCode(*cut2, otherEnd(*l2, *cut2));
  const auto turn = [](int code) { return code == 2 || code == 3 ? 180.0 : 0.0; };
  const double dir1 = slope1 + turn(code1) + (code1 == 4 ? 360 : 0);
  const double dir2 = slope2 + turn(code2);
  const double mean = (dir1 + dir2 + (code2 == 4 ? 360 : 0)) / 2;
  const double h = std::fabs(mean - dir1) * RadiansPerDegree;
  const double d = std::fabs(std::fabs(r / std::cos(h)) - std::fabs(r * std::tan(h)));
  const CadPoint mid{(cut1->x + cut2->x) / 2, (cut1->y + cut2->y) / 2};
  const auto [sx, sy] = BisectorSigns(corner, mid);
  const double m = mean * RadiansPerDegree;
  const CadPoint middle{corner.x + sx * std::fabs(std::cos(m) * d),
                        corner.y + sy * std::fabs(std::sin(m) * d)};
  const std::int32_t arc =
      DrawThreePointArc(view, cut1->x, cut1->y, middle.x, middle.y, cut2->x, cut2->y, layer);
  const std::uint32_t width = std::max(GetShapeStyleField(view, line1, StyleField::PenWidth),
                                       GetShapeStyleField(view, line2, StyleField::PenWidth));
  SetShapeStyleField(view, arc, StyleField::PenWidth, width);
  return true;
}

// ---- LineSnap ----

std::int32_t LineSnap(CCadView &view, std::int32_t line, double aperture) {
  const CRectShape *snapped = AsLine(FindShape(view, line));
  if (snapped == nullptr) return 0;
  const CadPoint ends[] = {snapped->p0, snapped->p1};
  const HelperLayer helper(view);

  struct Candidate {
    std::int32_t line = -1;
    double distance = 0;
    CadPoint shift;
    CadPoint meeting;
  };
  std::optional<Candidate> kept;
  for (const CadPoint &end : ends) {
    const std::int32_t layer = helper.Index();
    if (layer < 0) break; // a handler of the host closed it
    const std::int32_t circle = DrawCircle(view, end.x, end.y, aperture, layer);
    for (const ShapeIntersection &hit : ShapeIntersectPoints(view, circle, -1)) {
      const CRectShape *other = AsLine(FindShape(view, hit.shape));
      const CRectShape *self = AsLine(FindShape(view, line));
      if (other == nullptr || self == nullptr || hit.shape == line) continue;
      const std::optional<CadPoint> meeting =
          SnapMeetingPoint(EquationOf(*other), EquationOf(*self));
      if (!meeting) continue;
      const std::int32_t near = ShapePointGetNearest(view, line, meeting->x, meeting->y);
      const CadPoint from = self->GetPoint(near < 0 ? 0 : near, &view);
      const double distance = PointDistance(from.x, from.y, meeting->x, meeting->y);
      if (!kept || distance < kept->distance - Tol(kept->distance))
        kept = Candidate{hit.shape, distance, *meeting - from, *meeting};
    }
    DeleteHelper(view, circle);
  }
  if (kept && FindShape(view, line) != nullptr) {
    ShapeTranslate(view, line, kept->shift.x, kept->shift.y);
    // A meeting point beyond the other line's end: the snapped line goes
    // to that end instead (once, whichever axis shows it).
    if (CObjShape *other = FindShape(view, kept->line)) {
      CadRect e;
      other->GetExtent(e, view, false, false, false);
      const double yLow = std::min(e.top, e.bottom), yHigh = std::max(e.top, e.bottom);
      const double xLow = std::min(e.left, e.right), xHigh = std::max(e.left, e.right);
      const CadPoint &p = kept->meeting;
      const bool outside = p.y > yHigh + Tol(yHigh) || p.y < yLow - Tol(yLow) ||
                           p.x > xHigh + Tol(xHigh) || p.x < xLow - Tol(xLow);
      if (outside) {
        const std::int32_t end = ShapePointGetNearest(view, kept->line, p.x, p.y);
        const CadPoint target = other->GetPoint(end < 0 ? 0 : end, &view);
        ShapeTranslate(view, line, target.x - p.x, target.y - p.y);
      }
    }
  }
  return kept ? kept->line : -1;
}

// ---- ShapeIntersectPoints ----

namespace {

bool IsIntersectType(int type) {
  switch (type) {
  case kTypeRectangle:
  case kTypeLine:
  case kTypePolyline:
  case kTypePolygon:
  case kTypeFreehand:
  case kTypeSpline:
  case kTypeClosedSpline:
  case kTypeCircle:
    return true;
  default:
    return false;
  }
}

// Rectangles as polygons and splines as polylines or polygons through
// their curve: the forms the intersection rules take. Null when the shape
// is used as it is (or cannot be converted).
std::unique_ptr<CObjShape> IntersectionForm(CObjShape &shape, CCadView &view) {
  int type = 0, mode = -1;
  double value = -1.0;
  switch (shape.GetType()) {
  case kTypeRectangle:
    type = kTypePolygon;
    break;
  case kTypeSpline:
    type = kTypePolyline, mode = 1, value = 21.0;
    break;
  case kTypeClosedSpline:
    type = kTypePolygon, mode = 1, value = 21.0;
    break;
  default:
    return nullptr;
  }
  auto form = std::make_unique<CPolyShape>();
  if (!shape.ConvertTo(type, form.get(), mode, value, view)) return nullptr;
  return form;
}

} // namespace

std::vector<ShapeIntersection> ShapeIntersectPoints(CCadView &view, std::int32_t number,
                                                    std::int32_t layer) {
  std::vector<ShapeIntersection> out;
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || (view.ShapeAction(*shape) & kActionShow) == 0 ||
      !IsIntersectType(shape->GetType()))
    return out;
  const std::unique_ptr<CObjShape> ownForm = IntersectionForm(*shape, view);
  const CObjShape &self = ownForm ? *ownForm : *shape;
  const AxisSigns signs = view.transform.Signs();
  CadRect ownExtent;
  shape->GetExtent(ownExtent, view, true, true, true);
  for (std::int32_t l = view.drawing.LayerCount() - 1; l >= 1; --l) {
    if (layer != -1 && l != layer) continue;
    const CadLayer *current = view.drawing.GetLayer(l);
    if ((current->action & kActionShow) == 0) continue;
    const ShapeList &shapes = current->Shapes();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
      CObjShape *candidate = *it;
      if (candidate == shape || !IsIntersectType(candidate->GetType())) continue;
      // A hidden shape is crossed by nothing; the shapes behind it still are.
      if ((view.ShapeAction(*candidate) & kActionShow) == 0) continue;
      CadRect extent;
      candidate->GetExtent(extent, view, true, true, true);
      if (!CadRect::Intersects(ownExtent, extent, signs)) continue;
      const std::unique_ptr<CObjShape> form = IntersectionForm(*candidate, view);
      std::vector<CadPoint> points;
      self.IntersectPoints(form ? *form : *candidate, points);
      for (const CadPoint &p : points)
        out.push_back(ShapeIntersection{candidate->Number(), p.x, p.y});
    }
  }
  return out;
}

} // namespace plotra
