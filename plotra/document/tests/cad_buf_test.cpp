#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_numbers.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"

#include "shape_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace plotra {
namespace {

using testing::SetUpView;

CRectShape *NewRect(double x, double y, double w = 10, double h = 10) {
  auto *r = new CRectShape(CadPoint{x, y});
  r->p1 = {x + w, y + h};
  return r;
}

struct Drawing {
  CadBuf buf;
  ShapeView view;
  Drawing() {
    view.buffer = &buf;
    SetUpView(view, 400, 300);
  }
  CObjShape *Add(CObjShape *s, int layer = -1) {
    buf.AddShape(s, layer);
    buf.IndexShape(s, view);
    return s;
  }
};

TEST(CadBuf, NewDrawingHasTheBufferLayerAndLayerOne) {
  CadBuf buf;
  ASSERT_EQ(buf.LayerCount(), 2);
  EXPECT_EQ(buf.GetLayer(0)->name, "Buffer Layer");
  EXPECT_EQ(buf.GetLayer(0)->action, 0);
  ASSERT_NE(buf.GetLayer(0)->style, nullptr);
  EXPECT_EQ(*buf.GetLayer(0)->style, PackedStyle{});
  EXPECT_EQ(buf.GetLayer(1)->name, "Layer 1");
  EXPECT_EQ(buf.GetLayer(1)->action, 15);
  EXPECT_EQ(buf.CurrentLayerIndex(), 1);
  EXPECT_EQ(buf.CurrentLayer(), buf.GetLayer(1));
  EXPECT_EQ(buf.FindLayerByName("Buffer Layer"), 0);
  EXPECT_EQ(buf.CurrentLayerIndex(), 0);
  EXPECT_EQ(buf.FindLayerByName("layer 1"), -1); // case-sensitive
  EXPECT_EQ(buf.GetLayer(2), nullptr);
  EXPECT_FALSE(buf.SetCurrentLayer(-1));
}

TEST(CadBuf, NumberingRunsOnOrReusesTheLowestFreeNumber) {
  for (int mode : {0, 1}) {
    Drawing d;
    d.buf.settings.shapeNumberingMode = std::int16_t(mode);
    std::vector<CObjShape *> shapes;
    for (int i = 0; i < 3; ++i)
      shapes.push_back(d.Add(NewRect(i * 20, 0)));
    EXPECT_EQ(shapes[2]->Number(), 3);
    d.buf.DeleteShape(shapes[1]);
    EXPECT_EQ(d.buf.FindShape(2), nullptr);
    EXPECT_EQ(d.buf.NextShapeNumber(), mode == 0 ? 4 : 2) << "mode " << mode;
  }
  Drawing d;
  CObjShape *a = d.Add(NewRect(0, 0));
  CObjShape *b = d.Add(NewRect(20, 0));
  EXPECT_FALSE(d.buf.RenumberShape(a->Number(), b->Number()));
  EXPECT_FALSE(d.buf.RenumberShape(99, 100));
  EXPECT_TRUE(d.buf.RenumberShape(a->Number(), 10));
  EXPECT_EQ(d.buf.FindShape(10), a);
  EXPECT_EQ(d.buf.NextShapeNumber(), 12);
  // A number already taken keeps its entry.
  CObjShape *c = NewRect(40, 0);
  d.buf.AddShape(c, -1, 10);
  EXPECT_EQ(d.buf.FindShape(10), a);
  EXPECT_EQ(c->Number(), 10);
}

// The lowest free number stays right through every change of the number
// map: shapes added with and without a number, deleted, renumbered, and the
// map cleared; each is checked against a search from 1.
TEST(CadBuf, TheLowestFreeNumberFollowsEveryChangeOfTheNumbers) {
  Drawing d;
  d.buf.settings.shapeNumberingMode = 1;
  std::mt19937 rng(11);
  std::vector<CObjShape *> shapes;
  const auto lowestFree = [&] {
    std::int32_t i = 1;
    while (i <= std::int32_t(d.buf.RegisteredCount()) && d.buf.FindShape(i) != nullptr)
      ++i;
    return i;
  };
  for (int step = 0; step < 3000; ++step) {
    const std::uint32_t what = rng() % 10;
    if (what < 5 || shapes.empty()) {
      // Now and then a number of the caller's, below, among or above the
      // free ones.
      const std::int32_t number = what == 0 ? std::int32_t(rng() % 60) - 5 : -1;
      if (number != -1 && d.buf.FindShape(number) != nullptr) continue;
      const std::int32_t expected = number == -1 ? lowestFree() : number;
      shapes.push_back(d.buf.AddShape(NewRect(0, 0), 1, number, false));
      ASSERT_EQ(shapes.back()->Number(), expected) << "step " << step;
    } else if (what < 8) {
      const std::size_t k = rng() % shapes.size();
      d.buf.DeleteShape(shapes[k]);
      shapes.erase(shapes.begin() + std::ptrdiff_t(k));
    } else if (what < 9) {
      const std::int32_t to = std::int32_t(rng() % 60) + 1;
      d.buf.RenumberShape(shapes[rng() % shapes.size()]->Number(), to);
    } else if (rng() % 20 == 0) {
      d.buf.DeleteLayerShapes(-1);
      shapes.clear();
    }
    ASSERT_EQ(d.buf.NextShapeNumber(), lowestFree()) << "step " << step;
  }
}

// The number map answers as an ordered map of the pairs would: numbers
// added in order and out of it, with gaps, far away, zero and negative,
// taken again (the first shape stays), erased in the middle and at the top
// (the array shrinks and numbers beyond it later join it), a little
// beyond the highest of the run from 1 (the array grows over the gap) and
// further, a run far beyond (where the array starts again once emptied),
// and cleared.
TEST(ShapeNumbers, AnswerAsAnOrderedMapOfThePairsWould) {
  ShapeNumbers numbers;
  std::map<std::int32_t, CObjShape *> model;
  std::vector<CRectShape> shapes(4);
  std::mt19937 rng(23);
  const auto pick = [&]() -> std::int32_t {
    switch (rng() % 10) {
    case 0:
      return std::int32_t(rng() % 8) - 4;
    case 4:
      return 500000 + std::int32_t(rng() % 40);
    case 1:
      return INT32_MAX - 1 - std::int32_t(rng() % 3);
    case 2:
      return std::int32_t(numbers.Size()) + 1 + std::int32_t(rng() % 3);
    case 3: {
      // Beyond the highest number of the small ones by up to 24.
      const auto small = model.lower_bound(1000);
      const std::int32_t top = small == model.begin() ? 0 : std::max(0, std::prev(small)->first);
      return top + 1 + std::int32_t(rng() % 24);
    }
    default:
      return std::int32_t(rng() % 80) + 1;
    }
  };
  for (int step = 0; step < 20000; ++step) {
    const std::int32_t n = pick();
    const std::uint32_t what = rng() % 100;
    if (what < 55) {
      CObjShape *shape = &shapes[rng() % shapes.size()];
      ASSERT_EQ(numbers.Add(n, shape), model.emplace(n, shape).second) << "step " << step;
    } else if (what < 99) {
      numbers.Erase(n);
      model.erase(n);
    } else {
      numbers.Clear();
      model.clear();
    }
    ASSERT_EQ(numbers.Size(), model.size()) << "step " << step;
    const std::optional<std::int32_t> highest =
        model.empty() ? std::nullopt : std::optional(model.rbegin()->first);
    ASSERT_EQ(numbers.Highest(), highest) << "step " << step;
    for (std::int32_t k :
         {n - 1, n, n + 1, std::int32_t(rng() % 90) - 5, 500000 + std::int32_t(rng() % 50) - 5}) {
      const auto it = model.find(k);
      ASSERT_EQ(numbers.Find(k), it == model.end() ? nullptr : it->second)
          << "step " << step << " number " << k;
    }
  }
}

// Numbers go to the map only where no run of numbers can hold them:
// numbers counted down, a far number and then numbers from 1, numbers
// given up and taken again far beyond (as a DXF import gives up a block
// template's numbers), a run from 1 kept beside a run far beyond it, and
// the only shape renumbered far away before numbers from 1 follow.
TEST(ShapeNumbers, RunsHoldNumbersCountedDownOrFarBeyondTheRunFrom1) {
  CRectShape shape;
  const auto addRange = [&](ShapeNumbers &numbers, std::int32_t from, std::int32_t to) {
    for (std::int32_t i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
      ASSERT_TRUE(numbers.Add(i, &shape)) << i;
  };
  {
    ShapeNumbers numbers;
    addRange(numbers, 200000, 1);
    EXPECT_EQ(numbers.Size(), 200000u);
    EXPECT_EQ(numbers.HeldApart(), 0u);
  }
  {
    ShapeNumbers numbers;
    ASSERT_TRUE(numbers.Add(INT32_MAX - 1, &shape));
    addRange(numbers, 1, 200000);
    EXPECT_EQ(numbers.HeldApart(), 0u);
    EXPECT_EQ(numbers.Find(INT32_MAX - 1), &shape);
    EXPECT_EQ(numbers.Highest(), INT32_MAX - 1);
  }
  for (const bool keepRunFrom1 : {false, true}) {
    ShapeNumbers numbers;
    addRange(numbers, 1, 1000);
    if (!keepRunFrom1)
      for (std::int32_t i = 1; i <= 1000; ++i)
        numbers.Erase(i);
    addRange(numbers, 400001, 600000);
    EXPECT_EQ(numbers.HeldApart(), 0u) << keepRunFrom1;
    EXPECT_EQ(numbers.Size(), keepRunFrom1 ? 201000u : 200000u);
    EXPECT_EQ(numbers.Find(500000), &shape);
    EXPECT_EQ(numbers.Find(1000), keepRunFrom1 ? &shape : nullptr);
  }
  {
    ShapeNumbers numbers;
    ASSERT_TRUE(numbers.Add(1, &shape));
    numbers.Erase(1);
    ASSERT_TRUE(numbers.Add(100000, &shape));
    addRange(numbers, 1, 99999);
    EXPECT_EQ(numbers.HeldApart(), 0u);
    EXPECT_EQ(numbers.Highest(), 100000);
  }
}

TEST(CadBuf, AddShapeRecordsLayerPositionAndFiresTheEvent) {
  Drawing d;
  std::vector<std::pair<int, int>> added;
  d.buf.onShapeNumberAdded = [&](int type, std::int32_t n) { added.emplace_back(type, n); };
  const int layer = d.buf.AddLayer("soundings");
  CObjShape *s = d.Add(NewRect(0, 0), layer);
  EXPECT_EQ(s->Layer(), d.buf.GetLayer(layer));
  EXPECT_EQ(s->Position(), 0);
  EXPECT_EQ(added, (std::vector<std::pair<int, int>>{{kTypeRectangle, 1}}));
  s->SetName("wreck");
  EXPECT_EQ(d.buf.FindShapeByName("wreck"), s);
  EXPECT_EQ(d.buf.FindShapeByName("Wreck"), nullptr);
}

// Room taken for a batch of shapes holds the whole batch; batches of one
// shape each (layer files loaded one after another into one layer) grow
// the list geometrically instead of copying it whole at every batch.
TEST(CadBuf, RoomForShapesHoldsTheBatchAndGrowsGeometricallyBatchByBatch) {
  Drawing d;
  const int layer = d.buf.AddLayer("soundings");
  d.buf.ReserveForShapes(layer, 500);
  const CObjShape *const *list = d.buf.GetLayer(layer)->Shapes().data();
  for (int i = 0; i < 500; ++i)
    d.buf.AddShape(NewRect(i, 0), layer);
  EXPECT_EQ(d.buf.GetLayer(layer)->Shapes().data(), list) << "the list moved within the batch";

  int moves = 0;
  for (int i = 0; i < 4000; ++i) {
    d.buf.ReserveForShapes(layer, 1);
    d.buf.AddShape(NewRect(i, 10), layer);
    if (d.buf.GetLayer(layer)->Shapes().data() != list) ++moves;
    list = d.buf.GetLayer(layer)->Shapes().data();
  }
  EXPECT_LE(moves, 8);
  EXPECT_EQ(d.buf.RegisteredCount(), 4500u);
  EXPECT_EQ(d.buf.FindShape(4500)->Position(), 4499);
}

// The shapes of a file filed at once: those measured from their own
// geometry side by side (pieces of 4,096 shapes, so 40,000 make several
// threads where there are cores), the others in order on this thread, texts
// of one line and font sharing their measure. Each ends with the extent it
// has measured alone, at which the index finds it; runs of one kind make
// pieces without any shape of the other kind.
TEST(CadBuf, ShapesFiledAtOnceHaveTheExtentsTheyHaveMeasuredAlone) {
  Drawing d;
  d.view.fonts.AddDefaultFont(d.view.transform);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> at(0, 280);
  std::vector<CObjShape *> shapes;
  const auto make = [&](int kind, int i) -> CObjShape * {
    const CadPoint p{at(random), at(random)};
    switch (kind) {
    case 0: {
      auto *s = new CPointShape();
      s->SetPoint(0, p.x, p.y, nullptr);
      return s;
    }
    case 1:
      return NewRect(p.x, p.y, 1 + i % 7, 2 + i % 5);
    case 2: {
      auto *s = new CEllipseShape(p);
      s->SetPoint(1, 3 + i % 4, 2, nullptr);
      return s;
    }
    case 3: {
      auto *s = new CArcShape(p);
      s->radii = {4, 3};
      s->start = 0.1 * (i % 60);
      s->end = s->start + 1.5;
      return s;
    }
    case 4: {
      auto *s = new CPolyShape();
      s->SetType(i % 3 == 0 ? kTypeSpline : kTypePolyline, false);
      for (const CadPoint &v : {p, CadPoint{p.x + 9, p.y + 4}, CadPoint{p.x + 3, p.y - 6}})
        s->AppendPoint(v);
      return s;
    }
    default:
      return new CTextShape(0, p, i % 5 == 0 ? "Quay 7" : i % 5 == 1 ? "" : "Pier");
    }
  };
  for (int i = 0; i < 40000; ++i) {
    // Mixed for the first half, then runs of 5,000 of one kind.
    const int kind = i < 20000 ? i % 6 : (i / 5000) % 2 == 0 ? 5 : i % 5;
    shapes.push_back(d.buf.AddShape(make(kind, i), -1, -1, false));
  }
  d.buf.IndexShapes(MappedList<CObjShape *>(shapes.begin(), shapes.end()), d.view);
  std::size_t differ = 0, unfound = 0;
  for (CObjShape *s : shapes) {
    CadRect alone;
    s->GetExtent(alone, d.view, true, true, true);
    if (!(s->Extent() == alone)) ++differ;
    if (!s->IsIndexed()) ++unfound;
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(unfound, 0u);
  EXPECT_EQ(d.buf.Index().CheckInvariants(), "");
  for (std::size_t i = 0; i < shapes.size(); i += 997) {
    const std::vector<SpatialItem *> found = d.buf.Index().Find(shapes[i]->Extent());
    EXPECT_NE(std::find(found.begin(), found.end(), shapes[i]), found.end()) << i;
  }
}

TEST(CadBuf, DeletingALayerKeepsAUserLayerCurrent) {
  Drawing d;
  CObjShape *s = d.Add(NewRect(0, 0));
  EXPECT_TRUE(s->IsIndexed());
  d.buf.AddLayer("second");
  d.buf.SetCurrentLayer(1);
  EXPECT_TRUE(d.buf.DeleteLayer(1, d.view));
  EXPECT_EQ(d.buf.LayerCount(), 2);
  EXPECT_EQ(d.buf.CurrentLayerIndex(), 1); // the last remaining layer
  EXPECT_EQ(d.buf.CurrentLayer()->name, "second");
  EXPECT_EQ(d.buf.FindShape(1), nullptr);
  EXPECT_EQ(d.buf.Index().Size(), 0u);
  // Deleting the last user layer leaves a fresh "Layer 1", never the
  // buffer layer, current; the buffer layer itself is not deleted.
  EXPECT_TRUE(d.buf.DeleteLayer(1, d.view));
  EXPECT_EQ(d.buf.LayerCount(), 2);
  EXPECT_EQ(d.buf.CurrentLayerIndex(), 1);
  EXPECT_EQ(d.buf.CurrentLayer()->name, "Layer 1");
  EXPECT_FALSE(d.buf.DeleteLayer(0, d.view));
  EXPECT_FALSE(d.buf.DeleteLayer(5, d.view));
}

TEST(CadBuf, DeletingShapesTakesGroupMembersOutOfTheNumberMap) {
  Drawing d;
  auto *group = new CGroupShape;
  d.buf.AddShape(group);
  CObjShape *a = d.Add(NewRect(0, 0));
  CObjShape *b = d.Add(NewRect(20, 0));
  d.buf.Select(a);
  d.buf.Select(b);
  ASSERT_TRUE(d.buf.GroupSelection(group, d.view));
  d.buf.IndexShape(group, d.view);
  EXPECT_EQ(group->GetMemberCount(), 2);
  EXPECT_EQ(d.buf.RegisteredCount(), 3u);
  EXPECT_EQ(d.buf.FindShape(a->Number()), a);
  d.buf.DeleteLayerShapes(1);
  EXPECT_EQ(d.buf.RegisteredCount(), 0u);
  EXPECT_EQ(d.buf.FindShape(2), nullptr);
  EXPECT_EQ(d.buf.Index().Size(), 0u);
  // Clearing every layer restarts the numbering.
  d.Add(NewRect(0, 0));
  d.buf.DeleteLayerShapes(-1);
  EXPECT_EQ(d.buf.HighestNumber(), 0);
  EXPECT_EQ(d.buf.GetLayer(1)->Count(), 0);
}

TEST(CadBuf, AGroupNeverJoinsItselfOrOneOfItsMembers) {
  Drawing d;
  auto *outer = new CGroupShape;
  auto *inner = new CGroupShape;
  d.buf.AddShape(outer);
  d.buf.AddShape(inner);
  CObjShape *r = d.Add(NewRect(0, 0));
  EXPECT_TRUE(d.buf.MoveShapeIntoGroup(inner, r));
  EXPECT_TRUE(d.buf.MoveShapeIntoGroup(outer, inner));
  EXPECT_FALSE(d.buf.MoveShapeIntoGroup(outer, outer));
  EXPECT_FALSE(d.buf.MoveShapeIntoGroup(inner, outer)); // outer holds inner
  EXPECT_EQ(r->ParentGroup(), inner->Number());
  EXPECT_EQ(inner->ParentGroup(), outer->Number());
  EXPECT_EQ(d.buf.GetTopGroup(r), outer);
  EXPECT_EQ(d.buf.GetTopGroup(outer), nullptr);
  // Grouping a selection that holds the group itself leaves the group out.
  auto *g = new CGroupShape;
  d.buf.AddShape(g);
  CObjShape *s = d.Add(NewRect(50, 50));
  d.buf.Select(g);
  d.buf.Select(s);
  EXPECT_TRUE(d.buf.GroupSelection(g, d.view));
  EXPECT_EQ(g->Members(), (ShapeList{s}));
  EXPECT_EQ(g->Layer(), d.buf.GetLayer(1));
}

TEST(CadBuf, SelectionAndActiveShape) {
  Drawing d;
  auto *group = new CGroupShape;
  d.buf.AddShape(group);
  CObjShape *m = NewRect(0, 0);
  d.buf.AddShape(m);
  d.buf.MoveShapeIntoGroup(group, m);
  d.buf.Select(m);
  EXPECT_TRUE(m->IsSelected());
  d.buf.Select(group); // takes its members out of the selection
  EXPECT_FALSE(m->IsSelected());
  EXPECT_EQ(d.buf.Selection(), (std::vector<CObjShape *>{group}));
  CObjShape *r = d.Add(NewRect(30, 30));
  d.buf.Select(r);
  d.buf.Select(group); // already selected: only becomes active
  EXPECT_EQ(d.buf.Selection().size(), 2u);
  EXPECT_EQ(d.buf.ActiveShape(), group);
  d.buf.SetActiveHandle(3);
  EXPECT_TRUE(d.buf.Deselect(group));
  EXPECT_EQ(d.buf.ActiveShape(), nullptr);
  EXPECT_EQ(d.buf.ActiveHandle(), -1);
  EXPECT_FALSE(d.buf.Deselect(group));
  EXPECT_TRUE(d.buf.Deselect(nullptr));
  EXPECT_FALSE(r->IsSelected());
  EXPECT_TRUE(d.buf.Selection().empty());
}

TEST(CadBuf, SelectInRectTakesFindableShapesThatMeetTheWindow) {
  Drawing d;
  CObjShape *a = d.Add(NewRect(0, 0));
  CObjShape *b = d.Add(NewRect(100, 100));
  CObjShape *hidden = d.Add(NewRect(5, 5));
  hidden->SetAction(kActionShow); // not findable
  std::vector<int> fired;
  d.buf.onShapeNumberSelected = [&](int, std::int32_t n) { fired.push_back(n); };
  d.buf.SelectInRect(CadRect{-5, 20, 10, -5}, false, d.view);
  EXPECT_EQ(d.buf.Selection(), (std::vector<CObjShape *>{a}));
  EXPECT_EQ(fired, (std::vector<int>{a->Number()}));
  d.buf.SelectInRect(CadRect{95, 120, 120, 95}, true, d.view);
  EXPECT_EQ(d.buf.Selection().size(), 2u);
  d.buf.SelectInRect(CadRect{95, 120, 120, 95}, false, d.view);
  EXPECT_EQ(d.buf.Selection(), (std::vector<CObjShape *>{b}));
  d.view.cadAction = kActionShow;
  d.buf.SelectInRect(CadRect{-5, 200, 200, -5}, false, d.view);
  EXPECT_TRUE(d.buf.Selection().empty());
}

TEST(CadBuf, DrawingOrderMovesAndRenumbersPositions) {
  Drawing d;
  std::vector<CObjShape *> s;
  for (int i = 0; i < 4; ++i)
    s.push_back(d.Add(NewRect(i, 0)));
  CadLayer &layer = *d.buf.GetLayer(1);
  auto order = [&] {
    std::vector<int> n;
    for (CObjShape *x : layer.Shapes()) {
      EXPECT_EQ(layer.Shapes()[std::size_t(x->Position())], x);
      n.push_back(x->Number());
    }
    return n;
  };
  d.buf.BringToFront(s[0]);
  EXPECT_EQ(order(), (std::vector<int>{2, 3, 4, 1}));
  d.buf.SendToBack(s[3]);
  EXPECT_EQ(order(), (std::vector<int>{4, 2, 3, 1}));
  layer.MoveShapeBy(s[1], 10);
  EXPECT_EQ(order(), (std::vector<int>{4, 3, 1, 2}));
  EXPECT_FALSE(layer.SetShapePosition(s[1], 4));
  EXPECT_FALSE(layer.SetShapePosition(s[1], -1));
  EXPECT_EQ(order(), (std::vector<int>{4, 3, 1, 2}));
  EXPECT_TRUE(layer.SetShapePosition(s[1], 0));
  EXPECT_EQ(order(), (std::vector<int>{2, 4, 3, 1}));
  // A shape is found by its recorded position, and where that is wrong by
  // a search: it is moved or taken out all the same.
  s[3]->SetPosition(3);
  EXPECT_TRUE(layer.MoveShapeBy(s[3], 1));
  EXPECT_EQ(order(), (std::vector<int>{2, 3, 4, 1}));
  s[2]->SetPosition(-1);
  EXPECT_TRUE(layer.Detach(s[2]));
  EXPECT_EQ(s[2]->Position(), -1);
  EXPECT_EQ(order(), (std::vector<int>{2, 4, 1}));
  EXPECT_FALSE(layer.Detach(s[2]));
  EXPECT_FALSE(layer.Detach(nullptr));
  EXPECT_FALSE(layer.MoveShapeBy(nullptr, 1));
  layer.Append(s[2]);
  EXPECT_TRUE(layer.Detach(s[0]));
  EXPECT_EQ(order(), (std::vector<int>{2, 4, 3}));
  layer.Append(s[0]); // the layer owns it again
  // Shapes another layer has taken while still listed here leave the list
  // in one pass, without being deleted; the others keep their order.
  CadLayer other("other");
  other.Append(s[1]);
  other.Append(s[2]);
  layer.ReleaseMoved();
  EXPECT_EQ(order(), (std::vector<int>{4, 1}));
  EXPECT_EQ(s[1]->Layer(), &other);
  EXPECT_EQ(s[2]->Position(), 1);
  other.ReleaseAll();
  layer.Append(s[1]);
  layer.Append(s[2]);
}

TEST(CadBuf, DuplicateSelectionCopiesWithNewNumbers) {
  Drawing d;
  auto *group = new CGroupShape;
  d.buf.AddShape(group);
  CObjShape *m = d.Add(NewRect(0, 0));
  d.buf.MoveShapeIntoGroup(group, m);
  CObjShape *r = d.Add(NewRect(50, 50));
  d.buf.Select(group);
  d.buf.Select(r);
  d.buf.DuplicateSelection(d.view);
  ASSERT_EQ(d.buf.Selection().size(), 2u);
  for (CObjShape *c : d.buf.Selection()) {
    EXPECT_NE(c, group);
    EXPECT_NE(c, r);
    EXPECT_EQ(d.buf.FindShape(c->Number()), c);
  }
  EXPECT_FALSE(group->IsSelected());
  // The group copy's member got a number of its own and the copy as parent.
  auto *copy = static_cast<CGroupShape *>(d.buf.Selection()[1]);
  ASSERT_EQ(copy->GetType(), kTypeGroup);
  ASSERT_EQ(copy->GetMemberCount(), 1);
  CObjShape *cm = copy->Members()[0];
  EXPECT_EQ(cm->ParentGroup(), copy->Number());
  EXPECT_EQ(d.buf.FindShape(cm->Number()), cm);
  EXPECT_EQ(d.buf.FindShapeByFirstNumber(r->Number())->GetType(), kTypeRectangle);
  EXPECT_EQ(d.buf.RegisteredCount(), 6u);
}

TEST(CadBuf, UngroupAndRemoveFromGroup) {
  Drawing d;
  auto *group = new CGroupShape;
  d.buf.AddShape(group);
  CObjShape *a = d.Add(NewRect(0, 0));
  CObjShape *b = d.Add(NewRect(20, 0));
  d.buf.MoveShapeIntoGroup(group, a);
  d.buf.MoveShapeIntoGroup(group, b);
  EXPECT_EQ(d.buf.GetLayer(1)->Count(), 1);
  EXPECT_TRUE(d.buf.RemoveShapeFromGroup(group, a));
  EXPECT_EQ(a->ParentGroup(), -1);
  EXPECT_EQ(a->Layer(), d.buf.CurrentLayer());
  EXPECT_FALSE(d.buf.RemoveShapeFromGroup(group, a));
  d.buf.Ungroup(group, d.view);
  EXPECT_EQ(group->GetMemberCount(), 0);
  EXPECT_EQ(b->ParentGroup(), -1);
  EXPECT_EQ(d.buf.GetLayer(1)->Count(), 3);
  EXPECT_TRUE(b->IsIndexed());
}

TEST(LayerSearchMethods, FieldsByTypeCode) {
  CadLayer layer;
  // A new layer finds text, pictures, groups (and code 16) by their interior.
  std::map<int, int> expected{{11, 1}, {12, 1}, {16, 1}, {18, 1}};
  for (int code = 0; code <= 22; ++code)
    EXPECT_EQ(layer.searchMethods.GetField(code), expected.count(code) ? expected[code] : 0)
        << code;
  LayerSearchMethods m = layer.searchMethods;
  for (int code : {3, 5, 7, 8, 17, 21}) {
    m.SetField(code, 1);
    EXPECT_EQ(m.GetField(code), 0) << code;
  }
  m.SetField(14, 7);
  EXPECT_EQ(m.GetField(14), 3);
  EXPECT_EQ(m.word[1] >> 8 & 3u, 3u);
  m.SetField(15, 1);
  EXPECT_EQ(m.word[1] >> 6 & 3u, 1u);
  LayerSearchMethods copy;
  copy.word[0] = 0xC00000C0u; // bits that hold nothing are kept
  copy.CopyFrom(m);
  EXPECT_EQ(copy.word[0] & 0xC00000C0u, 0xC00000C0u);
  EXPECT_EQ(copy.GetField(14), 3);
  EXPECT_EQ(copy.GetField(11), 1);
}

TEST(DocumentSettings, SettersCheckTheirRanges) {
  DocumentSettings s;
  s.SetViewSelectMode(5);
  EXPECT_EQ(s.viewSelectMode, 0);
  s.SetViewSelectMode(1);
  EXPECT_EQ(s.viewSelectMode, 1);
  s.SetViewCopyMode(-1);
  EXPECT_EQ(s.viewCopyMode, 0);
  EXPECT_FALSE(s.SetViewShapeMoveMode(3));
  EXPECT_EQ(s.viewShapeMoveMode, 0);
  EXPECT_TRUE(s.SetViewShapeMoveMode(2));
  EXPECT_EQ(s.viewShapeMoveMode, 2);
  EXPECT_FALSE(s.SetViewMouseBounds(2));
  EXPECT_TRUE(s.SetViewMouseBounds(1));
  EXPECT_EQ(s.flowAperture, 7);
  EXPECT_EQ(s.handleSecondaryFillColor, 0xFFFFFFu);
  EXPECT_DOUBLE_EQ(s.zoomRealtimePercentage, 0.02);
}

} // namespace
} // namespace plotra

namespace plotra {
namespace {

// Emptying leaves nothing of the drawing, of the view's fonts and palette
// or of a load's number pairs; with no view, the view's part stays.
TEST(CadBuf, ClearingEverythingAndResetGiveAFreshDrawing) {
  for (const bool withView : {true, false}) {
    SCOPED_TRACE(withView ? "with the view" : "without a view");
    Drawing d;
    d.view.fonts.AddDefaultFont(d.view.transform);
    d.view.palette.SetDefaultColors();
    d.buf.Select(d.Add(NewRect(0, 0)));
    d.buf.AddLayer("extra");
    d.Add(NewRect(5, 5));
    d.buf.pictures.Append("chart.bmp", testing::OnePixelPicture());
    d.buf.backgroundPicture = std::make_unique<CPictShape>(CadPoint{0, 0});
    d.buf.numberPairs = {{70, 1}, {71, 2}};
    d.buf.settings.snapMarkerShown = 1;
    const std::int32_t fonts = d.view.fonts.Count(), colours = d.view.palette.Count();
    ASSERT_GT(fonts, 0);
    ASSERT_GT(colours, 0);

    d.buf.Empty(withView ? &d.view : nullptr);
    EXPECT_EQ(d.buf.LayerCount(), 0);
    EXPECT_EQ(d.buf.CurrentLayer(), nullptr);
    EXPECT_EQ(d.buf.CurrentLayerIndex(), -1);
    EXPECT_EQ(d.buf.RegisteredCount(), 0u);
    EXPECT_EQ(d.buf.Index().Size(), 0u);
    EXPECT_TRUE(d.buf.Selection().empty());
    EXPECT_EQ(d.buf.ActiveShape(), nullptr);
    EXPECT_TRUE(d.buf.pictures.Entries().empty());
    EXPECT_EQ(d.buf.backgroundPicture, nullptr);
    EXPECT_TRUE(d.buf.numberPairs.empty());
    EXPECT_EQ(d.buf.settings.snapMarkerShown, 0);
    EXPECT_EQ(d.view.fonts.Count(), withView ? 0 : fonts);
    EXPECT_EQ(d.view.palette.Count(), withView ? 0 : colours);
    EXPECT_EQ(d.buf.AddShape(NewRect(0, 0)), nullptr); // no layer to take it
    d.buf.Reset();
    ASSERT_EQ(d.buf.LayerCount(), 2);
    EXPECT_EQ(d.buf.CurrentLayer()->name, "Layer 1");
    EXPECT_EQ(d.Add(NewRect(0, 0))->Number(), 1);
  }
}

TEST(CadBuf, CopyLayerTakesAttributesAndClonesShapes) {
  Drawing d;
  CadLayer &source = *d.buf.GetLayer(1);
  source.name = "depths";
  source.EnsureStyle(PackedStyle{}).SetPenWidth(4);
  source.lineHeadEnd = 2;
  source.textFormat = std::make_unique<TextFormat>();
  source.textFormat->alignment = 3;
  CObjShape *a = d.Add(NewRect(0, 0));
  auto *group = new CGroupShape;
  d.buf.AddShape(group);
  d.buf.MoveShapeIntoGroup(group, d.Add(NewRect(30, 30)));
  d.buf.IndexShape(group, d.view);
  const int destIndex = d.buf.AddLayer("copy");
  CadLayer &dest = *d.buf.GetLayer(destIndex);
  int added = 0;
  d.buf.onShapeNumberAdded = [&](int, std::int32_t) { ++added; };
  d.buf.CopyLayer(source, dest, d.view);
  EXPECT_EQ(dest.name, "depths");
  ASSERT_NE(dest.style, nullptr);
  EXPECT_EQ(dest.style->PenWidth(), 4);
  EXPECT_NE(dest.style.get(), source.style.get());
  EXPECT_EQ(dest.lineHeadEnd, 2);
  ASSERT_NE(dest.textFormat, nullptr);
  EXPECT_EQ(dest.textFormat->alignment, 3);
  ASSERT_EQ(dest.Count(), 2);
  EXPECT_EQ(added, 2);
  CObjShape *copy = dest.Shapes()[0];
  EXPECT_NE(copy, a);
  EXPECT_EQ(d.buf.FindShape(copy->Number()), copy);
  EXPECT_TRUE(copy->IsIndexed());
  auto *groupCopy = static_cast<CGroupShape *>(dest.Shapes()[1]);
  ASSERT_EQ(groupCopy->GetMemberCount(), 1);
  EXPECT_EQ(groupCopy->Members()[0]->ParentGroup(), groupCopy->Number());
  EXPECT_EQ(d.buf.FindShape(groupCopy->Members()[0]->Number()), groupCopy->Members()[0]);
  // Copying into the buffer layer brings the shapes but not the attributes.
  d.buf.CopyLayer(source, *d.buf.GetLayer(0), d.view);
  EXPECT_EQ(d.buf.GetLayer(0)->name, "Buffer Layer");
  EXPECT_EQ(d.buf.GetLayer(0)->action, 0);
}

TEST(CadBuf, DrawingShowsUserLayersAndTheSelectionInItsStyle) {
  Drawing d;
  SetUpView(d.view, 60, 40);
  auto pixelAt = [&](const CObjShape *) {
    testing::Canvas canvas(60, 40);
    d.buf.Draw(*canvas.dc, canvas.All(), d.view);
    canvas.dc.reset();
    return canvas.image.pixel(10, 29); // on the rectangle's left edge
  };
  CObjShape *r = d.Add(NewRect(10, 10, 20, 20));
  r->SetOwnStyle(PackedStyle());
  r->OwnStyle()->SetPenColor(16); // red
  EXPECT_EQ(pixelAt(r), qRgb(255, 0, 0));
  // Selected: drawn in the buffer layer's style (black) unless the select
  // mode keeps the shape's own.
  d.buf.settings.viewShowTracker = 0;
  d.buf.Select(r);
  EXPECT_EQ(pixelAt(r), qRgb(0, 0, 0));
  d.buf.settings.viewSelectMode = 1;
  EXPECT_EQ(pixelAt(r), qRgb(255, 0, 0));
  d.buf.Deselect(nullptr);
  // A hidden layer, a hidden shape or a drawing without show draw nothing.
  d.buf.GetLayer(1)->action = 14;
  EXPECT_EQ(pixelAt(r), qRgb(255, 255, 255));
  d.buf.GetLayer(1)->action = 15;
  r->SetAction(14);
  EXPECT_EQ(pixelAt(r), qRgb(255, 255, 255));
  r->SetAction(15);
  d.view.cadAction = 14;
  EXPECT_EQ(pixelAt(r), qRgb(255, 255, 255));
  d.view.cadAction = 15;
  // Shapes on the buffer layer are never drawn as a layer.
  d.buf.DeleteShape(r);
  CObjShape *onBuffer = d.Add(NewRect(10, 10, 20, 20), 0);
  EXPECT_EQ(pixelAt(onBuffer), qRgb(255, 255, 255));
}

TEST(CadBuf, SnapMarkerIsACrossOfSixteenPixels) {
  Drawing d;
  SetUpView(d.view, 40, 40);
  d.buf.settings.snapMarkerPoint = {20, 20};
  testing::Canvas off(40, 40), on(40, 40);
  d.buf.DrawMarker(*off.dc, d.view);
  EXPECT_EQ(off.InkCount(), 0);
  d.buf.settings.snapMarkerShown = 1;
  d.buf.DrawMarker(*on.dc, d.view);
  EXPECT_EQ(on.InkCount(), 31); // two diagonals of 16 pixels sharing the centre
}

} // namespace
} // namespace plotra
