// The outgoing events: each fired through the proxy reaches every connected
// sink as one Invoke with the event's dispatch identifier and its arguments
// reversed in DISPPARAMS, in the types of the type library.
#include "automation_test_support.h"

#include "plotra/automation/cad_events.h"

#include <functional>

namespace plotra::automation::testing {
namespace {

using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::ConnectionPoint;
using platform::com::ConnectionPointContainerImpl;
using platform::com::MakeCom;

// An event source with one connection point for the events.
class EventSource : public ComObject<ConnectionPointContainerImpl> {
public:
  // The body runs after the member initialisers, so `point` already carries this object's IUnknown
  // and the event interface's identifier when it is registered.
  EventSource() { RegisterConnectionPoint(point); }
  ConnectionPoint point{GetUnknown(), DIID_CADEvents};
};

// A sink that records each call exactly as it arrives.
class RecordingSink : public ComObject<IDispatch> {
public:
  struct Call {
    DISPID dispid;
    IID riid;
    LCID lcid;
    WORD flags;
    UINT namedCount;
    bool resultAsked;
    bool exceptionOrArgumentErrorAsked;
    std::vector<Variant> rgvarg; // as passed: reversed
  };
  std::vector<Call> calls;
  HRESULT answer = S_OK;
  // Not owned, and null unless a test needs it. Each sink's own `calls` cannot show the order
  // between sinks, so a test points several sinks at one vector.
  std::vector<RecordingSink *> *arrivals = nullptr; // shared by sinks: who was called when
  // Gets one entry per Invoke, in step with `calls`.
  std::vector<ULONG> referencesWhileCalled;

  HRESULT GetTypeInfoCount(UINT *n) override { return *n = 0, S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                 EXCEPINFO *exception, UINT *argumentError) override {
    // The array belongs to the caller and need not outlive the call, so its elements go into a
    // vector of our own, in the order they came. For FireWorldMouseDown(2, 0, 0, 0.0, 0.0) that
    // gives five elements with the button in rgvarg[4].
    calls.push_back({id, riid, lcid, flags, params->cNamedArgs, result != nullptr,
                     exception != nullptr || argumentError != nullptr,
                     std::vector<Variant>(params->rgvarg, params->rgvarg + params->cArgs)});
    if (arrivals != nullptr) arrivals->push_back(this);
    // Sampled inside the call because a reference held just for its duration is gone again once
    // Invoke has returned.
    referencesWhileCalled.push_back(RefCount());
    return answer;
  }

protected:
  // A dispinterface adds no slots to IDispatch, so the IDispatch pointer itself can be handed out
  // for DIID_CADEvents. The AddRef gives the caller the reference that QueryInterface owes it.
  HRESULT QueryExtraInterface(REFIID riid, void **ppv) override {
    if (riid != DIID_CADEvents) return E_NOINTERFACE;
    *ppv = static_cast<IDispatch *>(this);
    AddRef();
    return S_OK;
  }
};

// One event as both tests need it: the first runs `fire` and compares what arrives with
// `declared`, the second compares the same values with the generated tables without firing
// anything.
struct EventCase {
  const char *name;
  DISPID dispid;
  std::vector<Variant> declared; // the values fired, in declared order, as they must arrive
  std::function<void(CadEventsProxy &)> fire;
};

// The order must be that of kEvents, because the table test pairs the two by index. The casts to
// short matter as well: a bare literal is an int, and the Variant would then hold another type
// than a 16-bit argument arrives in.
std::vector<EventCase> EventCases() {
  using V = Variant;
  // The identifiers have gaps (8 is followed by 10, and 14 by 195), so each is spelled out and
  // cannot be derived from the index.
  return {
      {"WorldMouseDown",
       1,
       {V(short(1)), V(short(8)), V(short(1)), V(10.25), V(-20.5)},
       [](CadEventsProxy &p) { p.FireWorldMouseDown(1, 8, 1, 10.25, -20.5); }},
      {"WorldMouseMove",
       2,
       {V(short(4)), V(1.5), V(2.5), V(3.5), V(45.0)},
       [](CadEventsProxy &p) { p.FireWorldMouseMove(4, 1.5, 2.5, 3.5, 45.0); }},
      {"WorldMouseUp",
       3,
       {V(short(2)), V(short(0)), V(7.0), V(8.0)},
       [](CadEventsProxy &p) { p.FireWorldMouseUp(2, 0, 7.0, 8.0); }},
      {"WorldMouseSnap",
       4,
       {V(short(2)), V(100.0), V(200.0)},
       [](CadEventsProxy &p) { p.FireWorldMouseSnap(2, 100.0, 200.0); }},
      {"WorldRectPos",
       5,
       {V(1.0), V(2.0), V(3.0), V(4.0)},
       [](CadEventsProxy &p) { p.FireWorldRectPos(1.0, 2.0, 3.0, 4.0); }},
      {"PictureEntry", 6, {V(123456)}, [](CadEventsProxy &p) { p.FirePictureEntry(123456); }},
      {"DrawBegin",
       7,
       {V(short(3)), V(0.5), V(0.75)},
       [](CadEventsProxy &p) { p.FireDrawBegin(3, 0.5, 0.75); }},
      {"DrawEnd",
       8,
       {V(short(18)), V(-0.5), V(-0.75)},
       [](CadEventsProxy &p) { p.FireDrawEnd(18, -0.5, -0.75); }},
      {"FontOpened", 10, {V(short(2))}, [](CadEventsProxy &p) { p.FireFontOpened(2); }},
      {"ShapeNumberAdded",
       11,
       {V(short(11)), V(70001)},
       [](CadEventsProxy &p) { p.FireShapeNumberAdded(11, 70001); }},
      {"ShapeNumberSelected",
       12,
       {V(short(19)), V(42)},
       [](CadEventsProxy &p) { p.FireShapeNumberSelected(19, 42); }},
      {"DrawRadius", 13, {V(5.5), V(6.5)}, [](CadEventsProxy &p) { p.FireDrawRadius(5.5, 6.5); }},
      {"ShapeNumberDeleted", 14, {V(-7)}, [](CadEventsProxy &p) { p.FireShapeNumberDeleted(-7); }},
      {"Click", 195, {V(1.25), V(2.25)}, [](CadEventsProxy &p) { p.FireClick(1.25, 2.25); }},
      {"DblClick", 196, {V(3.25), V(4.25)}, [](CadEventsProxy &p) { p.FireDblClick(3.25, 4.25); }},
      {"FlowGlue",
       197,
       {V(1), V(short(2)), V(3), V(short(4))},
       [](CadEventsProxy &p) { p.FireFlowGlue(1, 2, 3, 4); }},
      {"FlowSnap",
       198,
       {V(5), V(short(6)), V(7), V(short(8))},
       [](CadEventsProxy &p) { p.FireFlowSnap(5, 6, 7, 8); }},
      {"FlowUnglue",
       199,
       {V(9), V(short(10)), V(11), V(short(12))},
       [](CadEventsProxy &p) { p.FireFlowUnglue(9, 10, 11, 12); }},
  };
}

TEST(Events, ReachTheSinkWithTheirIdentifierAndArgumentsReversedInTheirTypes) {
  ComPtr<EventSource> source = MakeCom<EventSource>();
  ComPtr<RecordingSink> sink = MakeCom<RecordingSink>();
  DWORD cookie = 0;
  ASSERT_EQ(platform::com::AdviseConnection(source.Get(), DIID_CADEvents, sink.Get(), &cookie),
            S_OK);
  CadEventsProxy proxy(source->point);
  for (const EventCase &c : EventCases()) {
    SCOPED_TRACE(c.name);
    // Clearing before each event makes the count of one below apply to this event alone, and
    // calls[0] the call it caused.
    sink->calls.clear();
    c.fire(proxy);
    ASSERT_EQ(sink->calls.size(), 1u);
    const RecordingSink::Call &call = sink->calls[0];
    EXPECT_EQ(call.dispid, c.dispid);
    EXPECT_EQ(call.riid, IID_NULL);
    EXPECT_EQ(call.lcid, LCID(0x400)); // the user's default locale
    EXPECT_EQ(call.flags, WORD(1));    // DISPATCH_METHOD
    EXPECT_EQ(call.namedCount, 0u);
    EXPECT_FALSE(call.resultAsked);
    EXPECT_FALSE(call.exceptionOrArgumentErrorAsked);
    ASSERT_EQ(call.rgvarg.size(), c.declared.size());
    const std::size_t n = c.declared.size();
    // Declared argument i sits at n - 1 - i. With n = 5, declared[0] is compared with rgvarg[4]
    // and declared[4] with rgvarg[0]. The size assertion above keeps both indexes in range.
    for (std::size_t i = 0; i < n; ++i)
      EXPECT_TRUE(SameVariant(call.rgvarg[n - 1 - i], c.declared[i])) << "argument " << i;
  }

  // The button of WorldMouseDown, its first argument, is the last element.
  sink->calls.clear();
  // The other arguments are all zero, so a 2 in the last element can come only from the button.
  proxy.FireWorldMouseDown(2, 0, 0, 0.0, 0.0);
  ASSERT_EQ(sink->calls.size(), 1u);
  ASSERT_EQ(sink->calls[0].rgvarg.size(), 5u);
  EXPECT_EQ(sink->calls[0].rgvarg[4].vt, VT_I2);
  EXPECT_EQ(sink->calls[0].rgvarg[4].iVal, 2);
  EXPECT_EQ(platform::com::UnadviseConnection(source.Get(), DIID_CADEvents, cookie), S_OK);
}

TEST(Events, TableDescribesWhatTheProxyFires) {
  const std::vector<EventCase> cases = EventCases();
  ASSERT_EQ(kEvents.size(), cases.size());
  for (std::size_t e = 0; e < cases.size(); ++e) {
    const EventInfo &info = kEvents[e];
    EXPECT_EQ(info.name, cases[e].name);
    EXPECT_EQ(info.dispid, cases[e].dispid);
    ASSERT_EQ(info.argumentCount, cases[e].declared.size()) << info.name;
    // The arguments of all events lie in one array, each event owning a contiguous run: with
    // firstArgument f and three arguments, the elements f, f + 1 and f + 2. The comparison is
    // between VARTYPEs, so types that travel alike, such as I4 and MouseTool, count as equal here.
    for (std::size_t i = 0; i < info.argumentCount; ++i)
      EXPECT_EQ(VarTypeOf(kEventArguments[info.firstArgument + i].type), cases[e].declared[i].vt)
          << info.name << " argument " << i;
  }
  EXPECT_EQ(kEventInterfaceName, "_CADEvents");
}

TEST(Events, ReachEverySinkInConnectionOrderAlthoughOneFails) {
  ComPtr<EventSource> source = MakeCom<EventSource>();
  ComPtr<RecordingSink> first = MakeCom<RecordingSink>(), second = MakeCom<RecordingSink>();
  // The failing sink is connected first on purpose: a loop that stopped at the first error would
  // never get to the second one.
  first->answer = E_FAIL;
  std::vector<RecordingSink *> arrivals;
  first->arrivals = second->arrivals = &arrivals;
  DWORD cookies[2] = {};
  ASSERT_EQ(platform::com::AdviseConnection(source.Get(), DIID_CADEvents, first.Get(), &cookies[0]),
            S_OK);
  ASSERT_EQ(
      platform::com::AdviseConnection(source.Get(), DIID_CADEvents, second.Get(), &cookies[1]),
      S_OK);
  CadEventsProxy proxy(source->point);
  proxy.FireShapeNumberSelected(3, 77);
  proxy.FireWorldMouseMove(0, 1.0, 2.0, 0.0, 0.0);
  EXPECT_EQ(arrivals,
            (std::vector<RecordingSink *>{first.Get(), second.Get(), first.Get(), second.Get()}));
  for (RecordingSink *sink : {first.Get(), second.Get()}) {
    ASSERT_EQ(sink->calls.size(), 2u);
    EXPECT_EQ(sink->calls[0].dispid, kEventShapeNumberSelected);
    EXPECT_EQ(sink->calls[1].dispid, kEventWorldMouseMove);
    // Ours and the connection's, and one held for the call itself.
    const ULONG outside = sink->RefCount();
    EXPECT_EQ(outside, 2u);
    // With two references outside the call, both samples must be 3. The extra one keeps a sink
    // alive while its handler runs, even if that handler ends its own connection and so drops the
    // connection's reference.
    EXPECT_EQ(sink->referencesWhileCalled, (std::vector<ULONG>{outside + 1, outside + 1}));
  }
  // Without a sink nothing happens.
  source->point.UnadviseAll();
  // The ComPtrs still hold the sinks after the disconnection, so `first` can be inspected: its
  // count has to stay at the two calls from before.
  proxy.FireClick(1.0, 1.0);
  EXPECT_EQ(first->calls.size(), 2u);
}

} // namespace
} // namespace plotra::automation::testing
