/*
 * Manages the connection points of shapes and the glue between them. Calls from the host name a
 * shape and a point by number, and FindPoint resolves them afresh or answers null. Glue is a link
 * between two points of different sex, tested by CanGlue and entered on both sides by
 * GlueBothWays, after which MoveGluedShapes lets glued shapes follow. Connectors are drawn through
 * the creating operations and then glued at their ends, while the path queries only walk the
 * existing links. Handlers of the host may run during changes, so pointers held across such a step
 * are checked or looked up again.
 */
#include "plotra/view/view_ops_flow.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/glue.h"
#include "plotra/document/shape_group.h"
#include "plotra/view/view_ops_common.h"
#include "plotra/view/view_ops_create.h"

#include <algorithm>

namespace plotra {

using namespace view_ops_detail;

namespace {

// The point of that number in the shape's table; null when the shape, its
// table or the point is missing.
StickyPoint *FindPoint(const CCadView &view, std::int32_t number, int point) {
  const CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || shape->StickyPoints() == nullptr) return nullptr;
  // Tested before the narrowing to 16 bits: 65537 would otherwise wrap to 1 and find a point the
  // host never named.
  if (point < 0 || point >= kUnnumbered) return nullptr;
  return shape->StickyPoints()->Find(std::uint16_t(point));
}

// The sex is kept by the owner's table, not by the point. An owner without a table gives -1, which
// CanGlue treats as a refusal.
int SexOf(const StickyPoint &p) {
  return p.owner->StickyPoints() != nullptr ? p.owner->StickyPoints()->GetSex(&p) : -1;
}

// Two points may be glued when their sexes differ and the male one is not
// glued yet (a male point carries one glue, a female one any number).
bool CanGlue(const StickyPoint &a, const StickyPoint &b) {
  const int sa = SexOf(a), sb = SexOf(b);
  if (sa < 0 || sb < 0 || sa == sb) return false;
  // The sexes are known to differ here, so when `a` is not the male point, `b` is.
  const StickyPoint &male = sa == kSexMale ? a : b;
  return !male.IsGlued();
}

// Each point answers IsGlued and Glued from its own list. With only one side entered, a path could
// be followed in one direction but not back.
void GlueBothWays(StickyPoint &a, StickyPoint &b) {
  a.AddGlued(&b);
  b.AddGlued(&a);
}

// For a group the work goes to its members, at any depth, and the group gets no points of its own.
// The answer for a group is true whatever its members answered. A single shape that already has
// points keeps them untouched and answers false.
bool CreateIn(CCadView &view, CObjShape &shape) {
  if (shape.GetType() == kTypeGroup) {
    const ShapeList &members = static_cast<CGroupShape &>(shape).Members();
    for (CObjShape *m : std::vector<CObjShape *>(members.begin(), members.end()))
      CreateIn(view, *m);
    return true;
  }
  if (shape.HasStickyPoints()) return false;
  shape.CreateStickyPoints(&view);
  UpdateStickyPoints(shape, view, kGlueMoveAll);
  return true;
}

// Members are cleared before the group, and then the group's own table goes too, although CreateIn
// never makes one for a group.
void ClearIn(CObjShape &shape) {
  if (shape.GetType() == kTypeGroup)
    for (CObjShape *m : static_cast<CGroupShape &>(shape).Members())
      ClearIn(*m);
  shape.DeleteStickyPoints();
}

// Runs `op` on the shapes the layer held at the start, leaving out those that have left it
// meanwhile. The answers of `op` are dropped: true means only that the layer exists.
template <typename Op> bool ForLayerShapes(CCadView &view, std::int32_t layer, Op op) {
  CadLayer *l = FindLayer(view, layer);
  if (l == nullptr) return false;
  LayerCursor held(*l);
  for (CObjShape *shape : ShapesOf(*l))
    if (held.Holds(shape)) op(view, *shape);
  return true;
}

} // namespace

// ---- creating and clearing ----

bool CreateShapeStickyPoints(CCadView &view, CObjShape &shape) {
  // The change bracket closes even when no points were created, so a call that answers false still
  // re-indexes and repaints the shape.
  view.ShapeBeforeChange(shape);
  const bool created = CreateIn(view, shape);
  Changed(view, shape);
  return created;
}

bool ShapeFlowCreateStickyPoints(CCadView &view, std::int32_t number) {
  CObjShape *shape = FindShape(view, number);
  return shape != nullptr && CreateShapeStickyPoints(view, *shape);
}

bool LayerFlowCreateStickyPoints(CCadView &view, std::int32_t layer) {
  return ForLayerShapes(view, layer, CreateShapeStickyPoints);
}

void CadFlowCreateStickyPoints(CCadView &view) {
  // Starts at layer 0, so shapes of the buffer layer get connection points as well.
  for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i)
    LayerFlowCreateStickyPoints(view, i);
}

// Answers true even for a shape that had no points to clear.
bool ClearShapeStickyPoints(CCadView &view, CObjShape &shape) {
  view.ShapeBeforeChange(shape);
  ClearIn(shape);
  Changed(view, shape);
  return true;
}

bool ShapeFlowClearStickyPoints(CCadView &view, std::int32_t number) {
  CObjShape *shape = FindShape(view, number);
  return shape != nullptr && ClearShapeStickyPoints(view, *shape);
}

bool LayerFlowClearStickyPoints(CCadView &view, std::int32_t layer) {
  return ForLayerShapes(view, layer, ClearShapeStickyPoints);
}

void CadFlowClearStickyPoints(CCadView &view) {
  for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i)
    LayerFlowClearStickyPoints(view, i);
}

// ---- glue ----

void ShapeFlowUnglue(CCadView &view, std::int32_t number, int unglueType) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || unglueType < 0 || unglueType > 2) return;
  shape->UnglueStickyPoints(unglueType, false, false, false, &view);
}

void ShapeFlowGlueWithinAperture(CCadView &view, std::int32_t number) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return;
  view.ShapeBeforeChange(*shape);
  GlueWithinAperture(*shape, view, false);
  // Gluing can move shapes and so reach handlers of the host. The change is closed only if the
  // number still leads to the same shape.
  if (StillRegistered(view, shape, number)) Changed(view, *shape);
}

bool ShapeFlowStickyPointSetSex(CCadView &view, std::int32_t number, int point, int sex) {
  CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || shape->StickyPoints() == nullptr || (sex != 0 && sex != 1)) return false;
  if (shape->GetType() != kTypePoint && shape->GetType() != kTypeText) return false;
  StickyPoint *p = FindPoint(view, number, point);
  if (p == nullptr) return false;
  // A point that already has the wanted sex counts as success, without a change bracket or a
  // repaint.
  if (SexOf(*p) == sex) return true;
  view.ShapeBeforeChange(*shape);
  const bool changed = shape->StickyPoints()->SetSex(p, sex);
  Changed(view, *shape);
  return changed;
}

bool ShapeFlowStickyPointDelete(CCadView &view, std::int32_t number, int point) {
  StickyPoint *p = FindPoint(view, number, point);
  if (p == nullptr) return false;
  // No null test is needed: FindPoint has just found the shape under this number.
  CObjShape &shape = *FindShape(view, number);
  view.ShapeBeforeChange(shape);
  // Partners hold pointers to this point, so the glue is undone first. Removing the point earlier
  // would leave those pointers in their lists.
  p->UnglueAll();
  const bool removed = shape.StickyPoints()->Remove(p) != nullptr;
  Changed(view, shape);
  return removed;
}

bool ShapeFlowStickyPointGlue(CCadView &view, std::int32_t number1, int point1,
                              std::int32_t number2, int point2) {
  const CObjShape *s1 = FindShape(view, number1);
  const CObjShape *s2 = FindShape(view, number2);
  if (s1 == nullptr || s2 == nullptr) return false;
  if (view.ShapeActionFlow(*s1) == 0 || view.ShapeActionFlow(*s2) == 0) return false;
  StickyPoint *p1 = FindPoint(view, number1, point1);
  StickyPoint *p2 = FindPoint(view, number2, point2);
  if (p1 == nullptr || p2 == nullptr || !CanGlue(*p1, *p2)) return false;
  GlueBothWays(*p1, *p2);
  // Whichever order the host named the two points in, the female one is passed on.
  MoveGluedShapes(SexOf(*p1) != kSexMale ? *p1 : *p2, view, kGlueMoveAll);
  return true;
}

bool ShapeFlowStickyPointUnglue(CCadView &view, std::int32_t number, int point) {
  StickyPoint *p = FindPoint(view, number, point);
  if (p == nullptr) return false;
  // Success means that the point exists, not that it was glued.
  p->UnglueAll();
  return true;
}

bool ShapeFlowIsGlued(const CCadView &view, std::int32_t number) {
  const CObjShape *shape = FindShape(view, number);
  return shape != nullptr && IsGlued(*shape);
}

// ---- reading points ----

double ShapeFlowStickyPointGetX(const CCadView &view, std::int32_t number, int point) {
  const StickyPoint *p = FindPoint(view, number, point);
  // A missing point reads as 0, the same as a point that lies at 0; ShapeFlowStickyPointIsValid
  // tells the two apart.
  return p == nullptr ? 0 : p->position.x;
}

double ShapeFlowStickyPointGetY(const CCadView &view, std::int32_t number, int point) {
  const StickyPoint *p = FindPoint(view, number, point);
  return p == nullptr ? 0 : p->position.y;
}

bool ShapeFlowStickyPointIsValid(const CCadView &view, std::int32_t number, int point) {
  return FindPoint(view, number, point) != nullptr;
}

int ShapeFlowStickyPointGetSex(const CCadView &view, std::int32_t number, int point) {
  const StickyPoint *p = FindPoint(view, number, point);
  return p == nullptr ? -1 : SexOf(*p);
}

bool ShapeFlowStickyPointIsGlued(const CCadView &view, std::int32_t number, int point) {
  const StickyPoint *p = FindPoint(view, number, point);
  return p != nullptr && p->IsGlued();
}

std::vector<std::int32_t> ShapeFlowStickyPointGetGlued(const CCadView &view, std::int32_t number,
                                                       int point) {
  // The result is a flat list of pairs, shape number then point number: partners at point 2 of
  // shape 7 and point 0 of shape 9 give 7, 2, 9, 0.
  std::vector<std::int32_t> out;
  if (const StickyPoint *p = FindPoint(view, number, point)) {
    for (const StickyPoint *partner : p->Glued()) {
      out.push_back(partner->owner->Number());
      out.push_back(partner->number);
    }
  }
  return out;
}

namespace {

// A point is taken only if both its sex and its glue state are asked for, so kNearestMale alone
// collects nothing. Only point numbers are stored, so with `intoGroups` they do not tell which
// member they belong to.
void CollectPoints(const CObjShape &shape, int criteria, bool intoGroups,
                   std::vector<std::int32_t> &points) {
  if (intoGroups && shape.GetType() == kTypeGroup)
    for (const CObjShape *m : static_cast<const CGroupShape &>(shape).Members())
      CollectPoints(*m, criteria, intoGroups, points);
  const StickyPointTable *t = shape.StickyPoints();
  if (t == nullptr) return;
  const auto take = [&](const StickyPointTable::List &list) {
    for (const auto &p : list) {
      const bool glued = p->IsGlued();
      if ((glued && (criteria & kNearestGlued) != 0) || (!glued && (criteria & kNearestFree) != 0))
        points.push_back(p->number);
    }
  };
  if ((criteria & kNearestMale) != 0) take(t->Male());
  if ((criteria & kNearestFemale) != 0) take(t->Female());
}

} // namespace

bool ShapeFlowGetStickyPoints(const CCadView &view, std::int32_t number, int criteria,
                              bool intoGroups, std::vector<std::int32_t> &points) {
  points.clear();
  const CObjShape *shape = FindShape(view, number);
  if (shape == nullptr || criteria < 1 || criteria > 15) return false;
  CollectPoints(*shape, criteria, intoGroups, points);
  return true;
}

std::int32_t ShapeFlowStickyPointCount(const CCadView &view, std::int32_t number, int criteria) {
  std::vector<std::int32_t> points;
  // A count of 0 stands for a missing shape or criteria out of range as well as for no matching
  // points.
  if (!ShapeFlowGetStickyPoints(view, number, criteria, false, points)) return 0;
  return std::int32_t(points.size());
}

// ---- the nearest point ----

StickyPointFound FindStickyPointInShape(const CCadView &view, const CObjShape &shape, int criteria,
                                        double x, double y, double &bestDistance, bool intoGroups) {
  StickyPointFound found;
  // Callers recognise a hit by a shape number other than -1, so a shape numbered -1 could not be
  // reported.
  if (shape.Number() == -1) return found;
  if (intoGroups && shape.GetType() == kTypeGroup) {
    for (const CObjShape *m : static_cast<const CGroupShape &>(shape).Members()) {
      // `bestDistance` is both the limit on entry and the result on exit, and it changes only on a
      // hit. Starting from 9999, members at 12 and 7 bring it down to 7; a point of the group
      // itself at 9 is then too far and the member's point stays.
      double distance = 9999;
      const StickyPointFound r =
          FindStickyPointInShape(view, *m, criteria, x, y, distance, intoGroups);
      if (r.shape != -1 && distance <= bestDistance) {
        found = r;
        bestDistance = distance;
      }
    }
  }
  if (const StickyPointTable *t = shape.StickyPoints()) {
    double distance = 0;
    const StickyPoint *p = t->FindNearest(criteria, x, y, &distance);
    if (p != nullptr && distance <= bestDistance) {
      found = StickyPointFound{shape.Number(), p->number};
      bestDistance = distance;
    }
  }
  return found;
}

std::int32_t ShapeFlowStickyPointGetNearest(const CCadView &view, std::int32_t number, int criteria,
                                            double x, double y) {
  const CObjShape *shape = FindShape(view, number);
  if (shape == nullptr) return -1;
  // This is also the reach of the search: a point more than 9999 away is not found.
  double best = 9999;
  return FindStickyPointInShape(view, *shape, criteria, x, y, best, false).point;
}

StickyPointFound CadFlowStickyPointGetNearest(CCadView &view, int criteria, double x, double y) {
  StickyPointFound found;
  double best = 9999;
  // Layer 0 is left out because its shapes are never drawn; hidden layers and hidden shapes are
  // passed over below for the same reason.
  for (std::int32_t l = view.drawing.LayerCount() - 1; l >= 1; --l) {
    const CadLayer *layer = view.drawing.GetLayer(l);
    if ((layer->action & kActionShow) == 0) continue;
    const ShapeList &shapes = layer->Shapes();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
      if ((view.ShapeAction(**it) & kActionShow) == 0) continue;
      double distance = 9999;
      const StickyPointFound r = FindStickyPointInShape(view, **it, criteria, x, y, distance, true);
      if (r.shape != -1 && distance <= best) {
        found = r;
        best = distance;
      }
    }
  }
  return found;
}

// ---- connectors ----

std::int32_t ConnectPoints(CCadView &view, StickyPoint &a, StickyPoint &b, int type,
                           std::int32_t layer) {
  // Stricter than the drawing operations, which accept layer 0: a connector there would never be
  // seen.
  if (layer <= 0 || FindLayer(view, layer) == nullptr) return -1;
  if (type != kTypeLine && type != kTypeThreePointArc) return -1;
  // The points are found again after the connector exists: handlers of the
  // host run while it is added.
  const std::int32_t shapeA = a.owner->Number(), shapeB = b.owner->Number();
  const std::uint16_t pointA = a.number, pointB = b.number;
  const CadPoint pa = a.position, pb = b.position;
  std::int32_t connector = -1;
  if (type == kTypeLine) {
    connector = DrawLine(view, pa.x, pa.y, pb.x, pb.y, layer);
  } else {
    // The arc needs a point between its ends, and the centre of the rectangle they span serves as
    // one.
    const CadPoint middle = CadRect{pa.x, pa.y, pb.x, pb.y}.Center(view.transform.Signs());
    connector = DrawThreePointArc(view, pa.x, pa.y, middle.x, middle.y, pb.x, pb.y, layer);
  }
  const CObjShape *shape = FindShape(view, connector);
  // CompleteApiShape creates connection points only when FlowInitMode is 1. A connector without
  // them stays in the drawing unglued and its number is still returned.
  if (shape == nullptr || shape->StickyPoints() == nullptr) return connector;
  // Both ends are looked up again on each call, since gluing the first one already moves shapes.
  const auto glueTo = [&](std::int32_t number, std::uint16_t point, const CadPoint &at) {
    StickyPoint *target = FindPoint(view, number, point);
    const CObjShape *c = FindShape(view, connector);
    if (target == nullptr || c == nullptr || c->StickyPoints() == nullptr) return false;
    // Nearness to the place where the end was drawn picks the right end of the connector. Asking
    // for free points keeps the second call from choosing the end glued by the first.
    StickyPoint *own =
        c->StickyPoints()->FindNearest(kNearestMale | kNearestFree, at.x, at.y, nullptr);
    if (own == nullptr || !CanGlue(*own, *target)) return false;
    GlueBothWays(*own, *target);
    MoveGluedShapes(*own, view, kGlueMoveAll);
    return true;
  };
  // The second end is tried only if the first was glued. The connector is kept and its number
  // returned in either case.
  if (glueTo(shapeA, pointA, pa)) glueTo(shapeB, pointB, pb);
  return connector;
}

namespace {

CadPoint ExtentCentre(CCadView &view, CObjShape &shape) {
  CadRect e;
  shape.GetExtent(e, view, false, false, false);
  return e.Center(view.transform.Signs());
}

// The connector offers male points, so only a female partner can be glued to it. Without a glue
// state no point could match at all.
bool IsConnectCriteria(int criteria) {
  return (criteria & kNearestFemale) != 0 && (criteria & (kNearestGlued | kNearestFree)) != 0;
}

} // namespace

std::int32_t FlowConnectShapes(CCadView &view, std::int32_t number1, int criteria1,
                               std::int32_t number2, int criteria2, int type, std::int32_t layer) {
  CObjShape *s1 = FindShape(view, number1);
  CObjShape *s2 = FindShape(view, number2);
  if (s1 == nullptr || s2 == nullptr || s1->StickyPoints() == nullptr ||
      s2->StickyPoints() == nullptr || !IsConnectCriteria(criteria1) ||
      !IsConnectCriteria(criteria2))
    return -1;
  // Each shape is searched from the centre of the other, which picks the points that face each
  // other. With centres at (0, 0) and (100, 0), the first shape gives its point nearest to (100,
  // 0), on its right side.
  const CadPoint c1 = ExtentCentre(view, *s1), c2 = ExtentCentre(view, *s2);
  StickyPoint *p1 = s1->StickyPoints()->FindNearest(criteria1, c2.x, c2.y, nullptr);
  StickyPoint *p2 = s2->StickyPoints()->FindNearest(criteria2, c1.x, c1.y, nullptr);
  if (p1 == nullptr || p2 == nullptr) return -1;
  return ConnectPoints(view, *p1, *p2, type, layer);
}

std::int32_t FlowConnectStickyPoints(CCadView &view, std::int32_t number1, int point1,
                                     std::int32_t number2, int point2, int type,
                                     std::int32_t layer) {
  StickyPoint *p1 = FindPoint(view, number1, point1);
  StickyPoint *p2 = FindPoint(view, number2, point2);
  // A point cannot be connected to itself, but two different points of one shape are accepted.
  if (p1 == nullptr || p2 == nullptr || p1 == p2) return -1;
  return ConnectPoints(view, *p1, *p2, type, layer);
}

// ---- following glue ----

std::vector<std::int32_t> ShapeFlowGetGluedShapes(const CCadView &view, std::int32_t number,
                                                  int pathType, int typeFilter) {
  std::vector<std::int32_t> list;
  const CObjShape *start = FindShape(view, number);
  if ((pathType != 0 && pathType != 1) || start == nullptr || start->StickyPoints() == nullptr)
    return list;
  // With path type 1 the start is listed first and the whole connected path follows; type 0 lists
  // only the direct partners.
  if (pathType == 1) list.push_back(number);
  // The result doubles as the record of visited shapes, which ends the walk on a ring. For shapes
  // glued 1-2-3-1 and a start at 1, the list grows to 1, 2, 3, and the way back from 3 to 1 is
  // skipped.
  const auto listed = [&list](std::int32_t n) {
    return std::find(list.begin(), list.end(), n) != list.end();
  };
  // The points of a shape in walking order: male points, then female ones.
  const auto pointsOf = [](const CObjShape &shape) {
    std::vector<const StickyPoint *> points;
    if (const StickyPointTable *t = shape.StickyPoints()) {
      for (const auto &p : t->Male())
        points.push_back(p.get());
      for (const auto &p : t->Female())
        points.push_back(p.get());
    }
    return points;
  };
  // Depth first without recursion: a long chain of glued shapes must not
  // exhaust the stack.
  struct Frame {
    std::vector<const StickyPoint *> points;
    std::size_t point = 0;
    std::size_t partner = 0;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{pointsOf(*start)});
  while (!stack.empty()) {
    Frame &f = stack.back();
    if (f.point >= f.points.size()) {
      stack.pop_back();
      continue;
    }
    const std::vector<StickyPoint *> &partners = f.points[f.point]->Glued();
    if (f.partner >= partners.size()) {
      ++f.point;
      f.partner = 0;
      continue;
    }
    // The partner index advances before a new frame is pushed, so the walk resumes at the next
    // partner. Pushing may move the frames in memory, so `f` must not be used after it.
    const CObjShape &other = *partners[f.partner++]->owner;
    if (listed(other.Number())) continue;
    list.push_back(other.Number());
    if (pathType == 1) stack.push_back(Frame{pointsOf(other)});
  }
  // Filtering waits until the walk is over, because shapes of other types still carry the path:
  // two rectangles joined by a line are found through the line. The start is dropped too if its
  // type differs.
  if (typeFilter != -1) {
    std::erase_if(list, [&](std::int32_t n) {
      const CObjShape *s = FindShape(view, n);
      return s == nullptr || s->GetType() != typeFilter;
    });
  }
  return list;
}

bool FlowAreShapesOnSamePath(const CCadView &view, std::int32_t number1, std::int32_t number2) {
  const CObjShape *s1 = FindShape(view, number1);
  const CObjShape *s2 = FindShape(view, number2);
  if (s1 == nullptr || s2 == nullptr || s1->StickyPoints() == nullptr ||
      s2->StickyPoints() == nullptr)
    return false;
  // The path begins with `number1` itself, so a shape with connection points is on the same path
  // as itself.
  const std::vector<std::int32_t> path = ShapeFlowGetGluedShapes(view, number1, 1, -1);
  return std::find(path.begin(), path.end(), number2) != path.end();
}

} // namespace plotra
