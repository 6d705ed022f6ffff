// Hosts that call back into the view from an event handler: at every event
// of a set of gestures, a handler destroys the view, changes the tool, or
// deletes every shape (without ending the tool's action first). Nothing may
// touch freed memory (the sanitizer build checks), no event may come from a
// destroyed view, and a surviving view keeps a consistent selection.
#include "plotra/document/cad_layer.h"
#include "plotra/document/glue.h"
#include "tools_test_support.h"

#include <gtest/gtest.h>

namespace plotra {
namespace {

using testing::ToolView;

// One user action as a script, replayed many times with the host interfering at a different event
// each time.
struct Gesture {
  const char *name;
  std::int16_t tool;
  const char *script;
  bool withShapes; // a filled box with a line glued to it, the line selected
};

// The scripts with shapes aim at the layout made by SetUp: (80,35) is the middle of the line,
// (100,35) its free end, (40,35) lies inside the box and (150,100) hits nothing. Here k clicks
// with Ctrl, D presses the delete key and r right-clicks.
const Gesture kGestures[] = {
    {"rectangle", plrRectangle, "c 20 20; m 40 40; c 60 50", false},
    {"polyline", plrPolyline, "c 10 10; m 50 10; c 50 10; m 50 60; d 50 60", false},
    {"three-point arc", plr3PointArc, "c 10 10; m 40 40; c 40 40; m 70 10; c 70 10", false},
    {"freehand", plrFreehand, "h 10 10; M 12 11; M 15 14; u 15 14", false},
    {"arc", plrArc, "c 50 50; m 80 70; c 80 70; m 100 50; c 100 50; m 50 90; c 50 90", false},
    {"ellipse", plrEllipse, "c 50 50; m 80 50; c 80 50; m 80 70; c 80 70", false},
    {"picture", plrPicture, "c 20 20; m 60 50; c 60 50", false},
    {"text", plrText, "c 30 30", false},
    {"point", plrPoint, "c 30 30", false},
    {"group", plrGroup, "c 30 30", false},
    {"select and move", plrSelect, "c 80 35; h 80 35; M 85 35; M 90 45; u 90 45", true},
    {"select copy", plrSelect, "k 80 35; M 90 45; u 90 45", true},
    {"select handle", plrSelect, "h 100 35; M 110 50; u 110 50", true},
    {"select box", plrSelect, "c 40 35; c 150 100; d 40 35", true},
    {"net select", plrNetSelect, "h 5 5; M 90 90; u 90 90", true},
    {"net zoom", plrNetZoom, "h 5 5; M 90 90; u 90 90", true},
    {"pan", plrPan, "h 5 5; M 20 20; u 20 20", true},
    {"delete key", plrSelect, "D 0 0", true},
    {"right click snap", plrSelect, "r 20 20", true},
};

// Builds the starting picture and leaves the gesture's tool chosen. Callers clear the events
// afterwards, so what is fired here does not shift the event numbers.
void SetUp(ToolView &v, const Gesture &g) {
  if (g.withShapes) {
    CRectShape *box = v.AddRect(20, 20, 60, 50, true);
    CRectShape *line = v.AddRect(60, 35, 100, 35);
    line->SetType(kTypeLine, false);
    box->CreateStickyPoints(&v.view);
    line->CreateStickyPoints(&v.view);
    // The connection points get their positions here. This has to come before the loop below,
    // which compares positions: the line's start and the middle of the box's right side meet at
    // (60,35) and are glued.
    UpdateStickyPoints(*box, v.view, kGlueMoveNone);
    UpdateStickyPoints(*line, v.view, kGlueMoveNone);
    for (const auto &m : line->StickyPoints()->Male())
      for (const auto &f : box->StickyPoints()->Female())
        if (m->position == f->position && !m->IsGlued()) Glue(*f, *m, v.view);
    // Glueing queues reports; dropping them keeps them from being fired during the gesture.
    v.view.glueQueue.clear();
    v.view.drawing.IndexShape(box, v.view);
    v.view.drawing.IndexShape(line, v.view);
    v.view.drawing.Select(line);
    v.view.drawing.settings.viewSnapToShape = 1;
  }
  v.view.SetViewMouseTool(g.tool);
}

// Every shape of every layer, deleted as the host's ShapeDelete would do
// it without ending the action in progress.
void DeleteEverything(CCadView &view) {
  // The numbers are gathered first because deleting changes the lists being walked. Each is looked
  // up again before its deletion, since removing one shape may let a handler remove others, and a
  // stored pointer could then be stale.
  std::vector<std::int32_t> numbers;
  for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i)
    for (const CObjShape *s : view.drawing.GetLayer(i)->Shapes())
      numbers.push_back(s->Number());
  for (std::int32_t n : numbers)
    if (CObjShape *s = view.drawing.FindShape(n)) view.DeleteShape(s, true);
}

void ExpectConsistent(const CCadView &view, const std::string &trace) {
  for (const CObjShape *s : view.drawing.Selection()) {
    // Shapes numbered -1 are not registered and cannot be looked up. For the others the number
    // must lead back to the very same object, so a stale selection entry shows up.
    if (s->Number() != -1) {
      EXPECT_EQ(view.drawing.FindShape(s->Number()), s) << trace;
    }
  }
}

// Plays the gesture once with no host interfering. The count is the upper bound for atEvent, which
// works because the same script fires the same events up to the one where the host steps in.
std::size_t CountEvents(const Gesture &g) {
  ToolView v;
  SetUp(v, g);
  v.sink.events.clear();
  v.Play(g.script);
  return v.sink.events.size();
}

enum class HostAction { Destroy, ChangeTool, DeleteAll };

// Plays the gesture and lets the host act once, at event number atEvent counted from 1. Afterwards
// a destroyed view must have stayed silent, and a surviving one must be consistent and still able
// to draw.
void PlayWithHost(const Gesture &g, std::size_t atEvent, HostAction action) {
  ToolView v;
  SetUp(v, g);
  v.sink.events.clear();
  std::size_t seen = 0;
  std::size_t eventsWhenDestroyed = 0;
  bool busy = false;
  v.sink.onEvent = [&](const std::string &) {
    // The host's own action can fire events and enter this handler again. While busy is set those
    // are neither counted nor acted upon, so the action cannot nest.
    if (busy || ++seen != atEvent) return;
    busy = true;
    switch (action) {
    case HostAction::Destroy:
      v.owned.reset();
      // Counted after the reset, so events fired by the destruction itself are accepted and only
      // later ones fail.
      eventsWhenDestroyed = v.sink.events.size();
      break;
    case HostAction::ChangeTool:
      v.view.SetViewMouseTool(plrSelect);
      break;
    case HostAction::DeleteAll:
      DeleteEverything(v.view);
      break;
    }
    busy = false;
  };
  v.Play(g.script);
  const std::string trace = std::string(g.name) + " at event " + std::to_string(atEvent);
  if (action == HostAction::Destroy) {
    EXPECT_FALSE(v.owned) << trace;
    EXPECT_EQ(v.sink.events.size(), eventsWhenDestroyed) << trace << ": fired after the end";
  } else {
    ASSERT_TRUE(v.owned) << trace;
    ExpectConsistent(v.view, trace);
    // The view still takes input afterwards.
    v.view.SetViewMouseTool(plrRectangle);
    // The rectangle is drawn well away from the gesture's shapes, whatever tool or state the
    // interruption left behind.
    v.Play("c 120 100; m 150 120; c 150 120");
    ExpectConsistent(v.view, trace + " then a rectangle");
  }
}

TEST(Reentrancy, AHandlerMayDestroyTheViewAtAnyEvent) {
  for (const Gesture &g : kGestures) {
    const std::size_t events = CountEvents(g);
    // Without at least one event the loop below would be empty and the gesture would pass
    // untested.
    ASSERT_GT(events, 0u) << g.name;
    for (std::size_t i = 1; i <= events; ++i)
      PlayWithHost(g, i, HostAction::Destroy);
  }
}

TEST(Reentrancy, AHandlerMayChangeTheToolAtAnyEvent) {
  for (const Gesture &g : kGestures)
    for (std::size_t i = 1, n = CountEvents(g); i <= n; ++i)
      PlayWithHost(g, i, HostAction::ChangeTool);
}

TEST(Reentrancy, AHandlerMayDeleteEveryShapeAtAnyEvent) {
  for (const Gesture &g : kGestures)
    for (std::size_t i = 1, n = CountEvents(g); i <= n; ++i)
      PlayWithHost(g, i, HostAction::DeleteAll);
}

// At DrawBegin the shape has not been reported as added yet, and at ShapeNumberAdded it has; in
// both cases nothing of it may remain. The tool chosen by the handler must also stay, rather than
// being put back to select by the interrupted drawing.
TEST(Reentrancy, ChangingTheToolWhileAShapeStartsRemovesIt) {
  for (const char *at : {"DrawBegin", "ShapeNumberAdded"}) {
    ToolView v;
    v.view.SetViewMouseTool(plrRectangle);
    v.sink.onEvent = [&](const std::string &name) {
      // The handler receives the bare event name, while the recorded events also carry their
      // numbers, hence the prefix test further down.
      if (name == at) v.view.SetViewMouseTool(plrPan);
    };
    v.Play("c 20 20; m 60 50");
    EXPECT_EQ(v.view.drawing.RegisteredCount(), 0u) << at;
    EXPECT_TRUE(v.view.drawing.CurrentLayer()->Shapes().empty()) << at;
    EXPECT_EQ(v.view.viewMouseTool, plrPan) << at;
    for (const std::string &e : v.sink.events)
      EXPECT_NE(e.rfind("DrawEnd", 0), 0u) << at;
  }
}

// The shared tools outlive the first view, which is destroyed in the middle of a polyline. The
// next polyline must hold just its own two vertices and must not reach back into the dead view.
TEST(Reentrancy, APolylineLeftInADestroyedViewIsForgotten) {
  MouseTools &shared = ProcessMouseTools();
  ToolView first;
  first.view.tools = &shared;
  first.view.SetViewMouseTool(plrPolyline);
  first.Play("c 10 10; m 50 10; c 50 10; m 50 60");
  first.owned.reset();
  ToolView second;
  second.view.tools = &shared;
  second.view.SetViewMouseTool(plrPolyline);
  second.Play("c 10 10; m 30 10; d 30 10");
  ASSERT_EQ(second.view.drawing.RegisteredCount(), 1u);
  EXPECT_EQ(testing::Describe(*second.view.drawing.FindShape(1)), "5: (10,10) (30,10)");
}

// Here the first view is still alive when the second one starts drawing with the same tool. The
// unfinished polyline has to be taken out of its own view, and that view's drawingInProgress must
// fall back to 0.
TEST(Reentrancy, APolylineLeftInAnotherLiveViewEndsThere) {
  // Declared before the views so that it is destroyed after them; both hold a pointer to it.
  MouseTools tools;
  ToolView first, second;
  first.view.tools = second.view.tools = &tools;
  first.view.SetViewMouseTool(plrPolyline);
  first.Play("c 10 10; m 50 10; c 50 10");
  second.view.SetViewMouseTool(plrPolyline);
  second.Play("c 10 10; m 30 10; d 30 10");
  EXPECT_EQ(first.view.drawing.RegisteredCount(), 0u);
  EXPECT_EQ(first.view.drawingInProgress, 0);
  EXPECT_EQ(second.view.drawing.RegisteredCount(), 1u);
}

} // namespace
} // namespace plotra
