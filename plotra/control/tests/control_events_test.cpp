// The control's events as a host's sinks receive them.
#include "control_test_support.h"
#include "event_recorder.h"

#include "plotra/automation/cad_events.h"
#include "plotra/view/view_ops_create.h"
#include "plotra/view/view_ops_layers.h"
#include "plotra/view/view_ops_shapes.h"

#include "platform/com/connection_point.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace plotra {
namespace {

using platform::com::ComPtr;
using platform::com::MakeCom;
using platform::com::Variant;
using testing::EventRecorder;

// The cookie is what UnadviseConnection later needs to remove this sink. A failed connection is
// recorded without ending the test, and the cookie then stays 0.
DWORD Connect(testing::ControlUnderTest &made, EventRecorder *sink) {
  DWORD cookie = 0;
  EXPECT_EQ(platform::com::AdviseConnection(made.plotra.Get(), DIID_CADEvents, sink, &cookie),
            S_OK);
  return cookie;
}

// The value a DISPPARAMS element carries, as text with its type.
std::string Describe(const VARIANT &v) {
  // std::to_string prints a double with six decimals, so 12.5 reads "R8 12.500000". A type outside
  // these three shows up as its number and fails the comparison, which keeps a wrongly typed
  // argument from passing on its value alone.
  switch (v.vt) {
  case VT_I2:
    return "I2 " + std::to_string(v.iVal);
  case VT_I4:
    return "I4 " + std::to_string(v.lVal);
  case VT_R8:
    return "R8 " + std::to_string(v.dblVal);
  default:
    return "vt " + std::to_string(v.vt);
  }
}

// Walks a table in which each case fires one event straight from the view and compares what the
// sink received: identifier, locale, call flags, absence of a result and the arguments with their
// types. A new event needs only a new row.
TEST(ControlEvents, EveryEventReachesTheSinkWithItsIdentifierTypesAndReversedArguments) {
  struct Case {
    const char *name;
    std::function<void(CCadView &)> fire;
    DISPID dispid;
    std::vector<std::string> declared; // the arguments in declared order
  };
  using V = CCadView;
  // Arguments are listed as declared, not as they arrive. Values such as 70000 and 100000 do not
  // fit in 16 bits, so they would come out changed if a long were passed as a short.
  const Case cases[] = {
      {"WorldMouseDown",
       [](V &v) { v.FireWorldMouseDown(1, 4, 1, 12.5, -3.25); },
       1,
       {"I2 1", "I2 4", "I2 1", "R8 12.500000", "R8 -3.250000"}},
      {"WorldMouseMove",
       [](V &v) { v.FireWorldMouseMove(8, 1.5, 2.5, 3.5, 45); },
       2,
       {"I2 8", "R8 1.500000", "R8 2.500000", "R8 3.500000", "R8 45.000000"}},
      {"WorldMouseUp",
       [](V &v) { v.FireWorldMouseUp(2, 0, -1, 7); },
       3,
       {"I2 2", "I2 0", "R8 -1.000000", "R8 7.000000"}},
      {"WorldMouseSnap",
       [](V &v) { v.FireWorldMouseSnap(2, 10, 20); },
       4,
       {"I2 2", "R8 10.000000", "R8 20.000000"}},
      {"WorldRectPos",
       [](V &v) { v.FireWorldRectPos(1, 2, 3, 4); },
       5,
       {"R8 1.000000", "R8 2.000000", "R8 3.000000", "R8 4.000000"}},
      {"PictureEntry", [](V &v) { v.FirePictureEntry(70000); }, 6, {"I4 70000"}},
      {"DrawBegin",
       [](V &v) { v.FireDrawBegin(18, 0.25, 0.5); },
       7,
       {"I2 18", "R8 0.250000", "R8 0.500000"}},
      {"DrawEnd", [](V &v) { v.FireDrawEnd(3, 5, 6); }, 8, {"I2 3", "R8 5.000000", "R8 6.000000"}},
      {"FontOpened", [](V &v) { v.FireFontOpened(2); }, 10, {"I2 2"}},
      {"ShapeNumberAdded",
       [](V &v) { v.FireShapeNumberAdded(5, 100000); },
       11,
       {"I2 5", "I4 100000"}},
      {"ShapeNumberSelected",
       [](V &v) { v.FireShapeNumberSelected(6, 42); },
       12,
       {"I2 6", "I4 42"}},
      {"DrawRadius", [](V &v) { v.FireDrawRadius(-8, 9); }, 13, {"R8 -8.000000", "R8 9.000000"}},
      {"ShapeNumberDeleted", [](V &v) { v.FireShapeNumberDeleted(77); }, 14, {"I4 77"}},
      {"Click", [](V &v) { v.FireClick(1, -1); }, 195, {"R8 1.000000", "R8 -1.000000"}},
      {"DblClick", [](V &v) { v.FireDblClick(2, -2); }, 196, {"R8 2.000000", "R8 -2.000000"}},
      {"FlowGlue",
       [](V &v) { v.FireFlowGlue(11, 1, 22, 2); },
       197,
       {"I4 11", "I2 1", "I4 22", "I2 2"}},
      {"FlowSnap",
       [](V &v) { v.FireFlowSnap(33, 3, 44, 4); },
       198,
       {"I4 33", "I2 3", "I4 44", "I2 4"}},
      {"FlowUnglue",
       [](V &v) { v.FireFlowUnglue(55, 5, 66, 6); },
       199,
       {"I4 55", "I2 5", "I4 66", "I2 6"}},
  };
  testing::ControlUnderTest made = testing::MakeControl();
  ComPtr<EventRecorder> sink = MakeCom<EventRecorder>("sink", nullptr);
  Connect(made, sink.Get());
  for (const Case &c : cases) {
    // Emptied for each case, so the count of one below speaks for this event alone.
    sink->events.clear();
    c.fire(made.View());
    ASSERT_EQ(sink->events.size(), 1u) << c.name;
    const testing::RecordedEvent &e = sink->events[0];
    EXPECT_EQ(e.dispid, c.dispid) << c.name;
    // 0x400 is LOCALE_USER_DEFAULT.
    EXPECT_EQ(e.lcid, 0x400u) << c.name;
    EXPECT_EQ(e.flags, DISPATCH_METHOD) << c.name;
    EXPECT_FALSE(e.withResult) << c.name;
    std::vector<std::string> raw;
    for (const Variant &v : e.raw)
      raw.push_back(Describe(v));
    // The first declared argument is the last element of the array.
    EXPECT_EQ(raw, std::vector<std::string>(c.declared.rbegin(), c.declared.rend())) << c.name;
  }
}

// Both recorders write their names into one shared list, which shows the order between sinks that
// separate lists could not. The first answers E_FAIL each time, yet the second still hears the
// event, and the first is called again for the next one, so a failure neither ends the walk nor
// disconnects the sink.
TEST(ControlEvents, TwoSinksHearEachEventInConnectionOrderAndAFailingOneStopsNothing) {
  testing::ControlUnderTest made = testing::MakeControl();
  std::vector<std::string> order;
  ComPtr<EventRecorder> failing = MakeCom<EventRecorder>("first", &order, E_FAIL);
  ComPtr<EventRecorder> second = MakeCom<EventRecorder>("second", &order);
  Connect(made, failing.Get());
  const DWORD cookie = Connect(made, second.Get());
  made.View().FireClick(1, 2);
  made.View().FireDblClick(3, 4);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "second"}));

  // Removes just the sink the cookie stands for; the failing one stays connected and hears the
  // next click.
  ASSERT_EQ(platform::com::UnadviseConnection(made.plotra.Get(), DIID_CADEvents, cookie), S_OK);
  order.clear();
  made.View().FireClick(1, 2);
  EXPECT_EQ(order, (std::vector<std::string>{"first"}));
}

TEST(ControlEvents, WorldMouseMoveRoundsCoordinatesAndAngleEachToItsOwnPrecision) {
  testing::ControlUnderTest made = testing::MakeControl();
  ComPtr<EventRecorder> sink = MakeCom<EventRecorder>("sink", nullptr);
  Connect(made, sink.Get());
  // Coordinates and magnitude share the first precision, the angle has its own. With 2 and 3
  // decimals, 1.234567 becomes 1.23 and 33.3333333 becomes 33.333, while 2.0071 becomes 2.01,
  // where cutting off the digits would give 2.00.
  made.View().transform.worldCoordPrecision = 2;
  made.View().transform.worldAnglePrecision = 3;
  made.View().FireWorldMouseMove(0, 1.234567, -7.654321, 2.0071, 33.3333333);
  ASSERT_EQ(sink->events.size(), 1u);
  // Indices run backwards because the arguments arrive reversed: raw[3] is X and raw[0] the angle.
  const auto &raw = sink->events[0].raw; // Angle, Magnitude, Y, X, Shift
  ASSERT_EQ(raw.size(), 5u);
  EXPECT_DOUBLE_EQ(raw[3].dblVal, 1.23);
  EXPECT_DOUBLE_EQ(raw[2].dblVal, -7.65);
  EXPECT_DOUBLE_EQ(raw[1].dblVal, 2.01);
  EXPECT_DOUBLE_EQ(raw[0].dblVal, 33.333);
}

TEST(ControlEvents, NothingIsFiredBeforeASinkConnectsOrAfterTheViewIsDetached) {
  testing::ControlUnderTest made = testing::MakeControl();
  EXPECT_TRUE(made.View().FireClick(1, 2)); // no sink: nothing to do
  ComPtr<EventRecorder> sink = MakeCom<EventRecorder>("sink", nullptr);
  Connect(made, sink.Get());
  // Kept so that the control is wired again at the end as its constructor left it.
  ViewEventSink *control = made.View().control;
  made.View().control = nullptr;
  made.View().FireClick(1, 2);
  EXPECT_TRUE(sink->events.empty());
  made.View().control = control;
}

TEST(ControlEvents, AHandlerMayDeleteTheReportedShapeChangeTheToolOrDropTheControl) {
  // Taken before the control exists, so the count at the end shows whether letting it go inside a
  // handler really destroyed it.
  const long before = platform::com::ModuleObjectCount();
  testing::ControlUnderTest made = testing::MakeControl();
  ComPtr<EventRecorder> sink = MakeCom<EventRecorder>("sink", nullptr);
  Connect(made, sink.Get());
  CCadView &view = made.View();

  // Deleting the shape being reported.
  sink->during = [&view](const testing::RecordedEvent &e) {
    // ShapeNumberAdded declares the layer first and the shape number second, so reversed the
    // number is raw[0]. The deletion fires its own event while this handler is still running; that
    // nested call matches neither test and does nothing more.
    if (e.dispid == automation::kEventShapeNumberAdded) ShapeDelete(view, e.raw[0].lVal);
    if (e.dispid == automation::kEventClick) view.SetViewMouseTool(5);
  };
  const std::int32_t layer = LayerOpen(view, "lines");
  ASSERT_GE(layer, 0);
  // The drawing notices and answers that no shape was made.
  EXPECT_EQ(DrawLine(view, 0, 0, 10, 10, layer), -1);
  ASSERT_FALSE(sink->events.empty());
  // The added event comes first although the deletion happened inside its handler.
  ASSERT_EQ(sink->events[0].dispid, automation::kEventShapeNumberAdded);
  const LONG number = sink->events[0].raw[0].lVal;
  // A second deletion of the same number answers false, which proves the shape was gone by the
  // time DrawLine returned.
  EXPECT_FALSE(ShapeDelete(view, number)) << "the handler deleted it already";
  bool deletedReported = false;
  for (const auto &e : sink->events)
    deletedReported |= e.dispid == automation::kEventShapeNumberDeleted && e.raw[0].lVal == number;
  EXPECT_TRUE(deletedReported);

  // Changing the tool.
  EXPECT_TRUE(view.FireClick(1, 1));
  // FireClick answered true because the view outlived the handler, and the tool set inside it is
  // still in place afterwards.
  EXPECT_EQ(view.viewMouseTool, 5);

  // Letting the control go: the walk ends safely and the view reports it.
  sink->during = [&made](const testing::RecordedEvent &) {
    // Both references have to go, or the control would survive the handler and the case would not
    // be tested.
    made.plotra = nullptr;
    made.control = nullptr;
  };
  // The control and its view are destroyed during this call, and false tells the caller so. `view`
  // refers to a dead object from here on and must not be used again.
  EXPECT_FALSE(view.FireClick(2, 2));
  // The one extra object is the sink, which the test's own ComPtr still holds.
  EXPECT_EQ(platform::com::ModuleObjectCount(), before + 1) << "only the sink is left";
}

} // namespace
} // namespace plotra
