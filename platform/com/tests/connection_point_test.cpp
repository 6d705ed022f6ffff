/*
 * Exercises connection points from both sides: an event source that owns two of them, and sinks
 * that record what reaches them. A sink is connected under a cookie, the source fires, and the
 * shared log then shows which sinks heard the event and in what order. Reference counts taken
 * between the steps show who keeps whom alive: a connection holds its sink but not its source. The
 * sinks can also act while they are being called, which tests a firing against a connection list,
 * or a source, that changes under it. The last test puts the same machinery to work for
 * property-change requests, where a sink answers yes or no.
 */
#include "com_test_util.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::com {
namespace {

using testing::SameVariant;

// The two IIDs differ only in their last digit, so a lookup that compared just part of the GUID
// would take one for the other.
constexpr IID kEventsIid = ParseGuid("{6A0F1C52-93D4-4B71-9E0A-3C5D7B2E8F14}");
constexpr IID kOtherIid = ParseGuid("{6A0F1C52-93D4-4B71-9E0A-3C5D7B2E8F15}");

// An object with an event dispinterface and property-change notifications.
class EventSource : public ComObject<ConnectionPointContainerImpl> {
public:
  // The 4 is the most sinks this point accepts at once; a fifth is turned away with
  // CONNECT_E_ADVISELIMIT.
  ConnectionPoint events{GetUnknown(), kEventsIid, 4};
  ConnectionPoint changes{GetUnknown(), IID_IPropertyNotifySink};
  EventSource() {
    // The order of registration is the order in which EnumConnectionPoints later lists the points.
    RegisterConnectionPoint(events);
    RegisterConnectionPoint(changes);
  }
};

using Log = std::vector<std::string>;

// The log is captured by reference and must outlive every call to the sink; the name, the answer
// and the callback are copied into it.
ComPtr<DispatchEventSink> MakeSink(Log &log, const std::string &name, HRESULT answer = S_OK,
                                   std::function<void()> during = {}) {
  return MakeCom<DispatchEventSink>(
      kEventsIid, [&log, name, answer, during](DISPID id, std::span<const VARIANT> args) {
        // Fire(14, 77) to sink "A" gives "A:14 vt 3 77". Arguments show up here in declared order,
        // although Invoke carries them reversed.
        std::string entry = name + ":" + std::to_string(id);
        for (const VARIANT &a : args)
          entry += " " + testing::Describe(a);
        log.push_back(entry);
        // Runs after the entry is logged, so the log shows the call even if the callback cuts the
        // connection. The answer is still read from the closure afterwards, so the firing side has
        // to keep the sink alive until the handler returns.
        if (during) during();
        return answer;
      });
}

// A failed connection is recorded as a test failure but does not stop the test. Cookies handed out
// start at 1, so 0 stands for no connection.
DWORD Advise(EventSource &source, IUnknown *sink) {
  DWORD cookie = 0;
  EXPECT_EQ(AdviseConnection(source.GetUnknown(), kEventsIid, sink, &cookie), S_OK);
  return cookie;
}

TEST(ConnectionPoint, FiresEveryEventToEverySinkInConnectionOrderPastAFailingOne) {
  ComPtr<EventSource> source = MakeCom<EventSource>();
  Log log;
  // The failing sink is connected first; only then does an entry from B prove that E_FAIL did not
  // end the firing.
  ComPtr<DispatchEventSink> failing = MakeSink(log, "A", E_FAIL);
  ComPtr<DispatchEventSink> second = MakeSink(log, "B");
  const DWORD a = Advise(*source, failing.Get());
  const DWORD b = Advise(*source, second.Get());
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(failing->RefCount(), 2u) << "the connection holds one reference";
  EXPECT_EQ(source->RefCount(), 1u) << "a connection does not hold its source";

  source->events.Fire(1, short(1), short(4), short(1), 12.5, -3.25);
  source->events.Fire(14, 77);
  // Event 1 reaches both sinks before event 14 starts. The vt numbers follow the C++ types passed
  // to Fire: short gives 2, int 3 and double 5.
  const Log expected = {"A:1 vt 2 1 vt 2 4 vt 2 1 vt 5 12.5 vt 5 -3.25",
                        "B:1 vt 2 1 vt 2 4 vt 2 1 vt 5 12.5 vt 5 -3.25", "A:14 vt 3 77",
                        "B:14 vt 3 77"};
  EXPECT_EQ(log, expected);

  EXPECT_EQ(UnadviseConnection(source->GetUnknown(), kEventsIid, a), S_OK);
  // A cookie is good for one disconnection; using it again finds nothing and leaves B's connection
  // alone.
  EXPECT_EQ(UnadviseConnection(source->GetUnknown(), kEventsIid, a), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(failing->RefCount(), 1u);
  log.clear();
  source->events.Fire(2);
  EXPECT_EQ(log, Log{"B:2"});
  EXPECT_EQ(UnadviseConnection(source->GetUnknown(), kEventsIid, b), S_OK);
  EXPECT_EQ(second->RefCount(), 1u);
}

TEST(ConnectionPoint, PassesTheFirstDeclaredArgumentLastInTheArray) {
  ComPtr<EventSource> source = MakeCom<EventSource>();
  std::vector<Variant> received;
  // A sink that looks at DISPPARAMS itself.
  class RawSink : public ComObject<IDispatch> {
  public:
    explicit RawSink(std::vector<Variant> &out) : out_(out) {}
    HRESULT GetTypeInfoCount(UINT *n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *p, VARIANT *result,
                   EXCEPINFO *, UINT *) override {
      // The fixed part of an event call: a null riid, the user's locale, a plain method call and
      // no result asked for.
      EXPECT_EQ(riid, IID_NULL);
      EXPECT_EQ(lcid, LOCALE_USER_DEFAULT);
      EXPECT_EQ(flags, DISPATCH_METHOD);
      EXPECT_EQ(result, nullptr);
      // Takes copies, because the array belongs to the caller and its first element is overwritten
      // on the next line.
      out_.assign(p->rgvarg, p->rgvarg + p->cArgs);
      // Element 0 holds the double 20.0 here, which owns no memory, so overwriting its type loses
      // nothing.
      p->rgvarg[0].vt = VT_EMPTY; // a sink that spoils its arguments
      return S_OK;
    }

  protected:
    // A connection asks its sink for the event interface by that interface's own IID, so a sink
    // that implements only IDispatch must answer to it as well. The pointer handed out carries its
    // own reference.
    HRESULT QueryExtraInterface(REFIID riid, void **ppv) override {
      if (riid != kEventsIid) return E_NOINTERFACE;
      *ppv = static_cast<IDispatch *>(this);
      AddRef();
      return S_OK;
    }

  private:
    std::vector<Variant> &out_;
  };
  ComPtr<RawSink> first = MakeCom<RawSink>(received);
  std::vector<Variant> secondReceived;
  ComPtr<RawSink> second = MakeCom<RawSink>(secondReceived);
  Advise(*source, first.Get());
  Advise(*source, second.Get());
  source->events.Fire(1, short(2), short(0), short(1), 10.0, 20.0); // Button = 2
  // Stops the test on a wrong count, since the checks below index up to element 4. Five arguments
  // put the first at index 4 and the last at index 0.
  ASSERT_EQ(received.size(), 5u);
  EXPECT_TRUE(SameVariant(received[4], Variant(short(2)))) << "Button";
  EXPECT_TRUE(SameVariant(received[0], Variant(20.0))) << "Y";
  ASSERT_EQ(secondReceived.size(), 5u);
  // The first sink has already set its element 0 to VT_EMPTY; the second one still sees 20.0.
  EXPECT_TRUE(SameVariant(secondReceived[0], Variant(20.0))) << "each sink gets fresh arguments";
  source->events.UnadviseAll();
  EXPECT_EQ(first->RefCount(), 1u);
  EXPECT_EQ(second->RefCount(), 1u);
}

TEST(ConnectionPoint, SurvivesSinksThatDisconnectOrReleaseThemselvesWhileCalled) {
  ComPtr<EventSource> source = MakeCom<EventSource>();
  Log log;
  // The callbacks capture these by reference and read them only when an event fires, by which time
  // Advise has filled them in.
  DWORD selfCookie = 0, victimCookie = 0;
  ComPtr<DispatchEventSink> first = MakeSink(log, "A");
  // B disconnects itself, and the connection held its last reference.
  ComPtr<DispatchEventSink> self =
      MakeSink(log, "B", S_OK, [&] { EXPECT_EQ(source->events.Unadvise(selfCookie), S_OK); });
  // C disconnects D, which therefore misses this event.
  ComPtr<DispatchEventSink> killer = MakeSink(log, "C", S_OK, [&] {
    // The cookie is zeroed as it is used, so event 3 disconnects D and event 4 finds 0 and does
    // nothing.
    if (victimCookie != 0) {
      EXPECT_EQ(source->events.Unadvise(std::exchange(victimCookie, 0)), S_OK);
    }
  });
  ComPtr<DispatchEventSink> victim = MakeSink(log, "D");
  Advise(*source, first.Get());
  selfCookie = Advise(*source, self.Get());
  Advise(*source, killer.Get());
  victimCookie = Advise(*source, victim.Get());
  // From here the connection alone keeps B alive, so its Unadvise during the call drops the last
  // reference held outside the firing.
  self.Reset();
  EXPECT_EQ(source->events.ConnectionCount(), 4u);

  source->events.Fire(3);
  // D was connected when the event began but is gone before its turn, so it is skipped. Of four
  // connections B and D are removed, which leaves two.
  EXPECT_EQ(log, (Log{"A:3", "B:3", "C:3"}));
  EXPECT_EQ(source->events.ConnectionCount(), 2u);
  EXPECT_EQ(victim->RefCount(), 1u);
  log.clear();
  source->events.Fire(4);
  EXPECT_EQ(log, (Log{"A:4", "C:4"}));

  // A sink connected during an event hears the next one only.
  ComPtr<DispatchEventSink> late = MakeSink(log, "E");
  // A, C and F take three of the four places, so connecting E during the event fills the last one.
  ComPtr<DispatchEventSink> adder = MakeSink(log, "F", S_OK, [&] { Advise(*source, late.Get()); });
  const DWORD adderCookie = Advise(*source, adder.Get());
  log.clear();
  source->events.Fire(5);
  EXPECT_EQ(log, (Log{"A:5", "C:5", "F:5"}));
  // F has to go before the next event: its callback would try to connect E again, and the point is
  // already full.
  source->events.Unadvise(adderCookie);
  log.clear();
  source->events.Fire(6);
  EXPECT_EQ(log, (Log{"A:6", "C:6", "E:6"}));
  source->events.UnadviseAll();
  EXPECT_EQ(first->RefCount(), 1u);
  EXPECT_EQ(late->RefCount(), 1u);
  EXPECT_EQ(adder->RefCount(), 1u);

  // A sink that lets go of the source's last reference: the event still
  // reaches every sink, and the source goes when the firing is over.
  EventSource *raw = source.Get();
  ComPtr<DispatchEventSink> releaser = MakeSink(log, "G", S_OK, [&] { source.Reset(); });
  Advise(*raw, releaser.Get());
  // Connected after the releasing sink, so its entry proves that the firing goes on once the last
  // outside reference is gone.
  Advise(*raw, first.Get());
  log.clear();
  // The firing itself has to keep the source alive here. Once it returns, raw points to a
  // destroyed object, so the checks below use only the log and the smart pointers.
  raw->events.Fire(7);
  EXPECT_EQ(log, (Log{"G:7", "A:7"}));
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(first->RefCount(), 1u) << "the destroyed source let its sinks go";
  EXPECT_EQ(releaser->RefCount(), 1u);
}

TEST(ConnectionPoint, RefusesWhatItCannotConnect) {
  ComPtr<EventSource> source = MakeCom<EventSource>();
  ComPtr<IConnectionPoint> point;
  ComPtr<IConnectionPointContainer> container = QueryAs<IConnectionPointContainer>(source.Get());
  EXPECT_EQ(container->FindConnectionPoint(kOtherIid, point.ReleaseAndGetAddressOf()),
            CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point, nullptr);
  ASSERT_EQ(container->FindConnectionPoint(kEventsIid, point.ReleaseAndGetAddressOf()), S_OK);
  // The three are source, container and point.
  EXPECT_EQ(source->RefCount(), 3u) << "the point keeps its object alive";

  Log log;
  ComPtr<DispatchEventSink> wrongKind = MakeCom<DispatchEventSink>(kOtherIid, nullptr);
  // Starts at 99 so that the zero written by a refused Advise can be seen.
  DWORD cookie = 99;
  EXPECT_EQ(point->Advise(wrongKind.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
  std::vector<ComPtr<DispatchEventSink>> sinks;
  for (int i = 0; i < 4; ++i) {
    sinks.push_back(MakeSink(log, "S"));
    EXPECT_EQ(point->Advise(sinks.back().Get(), &cookie), S_OK);
  }
  ComPtr<DispatchEventSink> fifth = MakeSink(log, "T");
  EXPECT_EQ(point->Advise(fifth.Get(), &cookie), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);

  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.ReleaseAndGetAddressOf()), S_OK);
  CONNECTDATA data[5] = {};
  ULONG fetched = 0;
  // Asking for one more than there are gives S_FALSE along with the four that exist.
  EXPECT_EQ(connections->Next(5, data, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 4u);
  for (ULONG i = 0; i < fetched; ++i) {
    // The cookies run from 1 to 4, so the two refused attempts before the loop used none up.
    EXPECT_EQ(data[i].dwCookie, i + 1);
    // Next hands over a reference with each sink; keeping it would leave the sink counts at 2 in
    // the final check.
    data[i].pUnk->Release();
  }
  IID iid{};
  ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, kEventsIid);
  ComPtr<IConnectionPointContainer> back;
  ASSERT_EQ(point->GetConnectionPointContainer(back.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(back.Get(), container.Get());

  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(container->EnumConnectionPoints(points.ReleaseAndGetAddressOf()), S_OK);
  IConnectionPoint *found[3] = {};
  EXPECT_EQ(points->Next(3, found, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(found[0], static_cast<IConnectionPoint *>(&source->events));
  EXPECT_EQ(found[1], static_cast<IConnectionPoint *>(&source->changes));
  found[0]->Release();
  found[1]->Release();
  // Every other interface pointer is let go first, so the count shows source alone and resetting
  // it really destroys the object.
  point.Reset();
  points.Reset();
  connections.Reset();
  back.Reset();
  container.Reset();
  EXPECT_EQ(source->RefCount(), 1u);
  source.Reset();
  for (const auto &sink : sinks)
    EXPECT_EQ(sink->RefCount(), 1u) << "a destroyed source lets its sinks go";
}

// Logs both notifications and answers each edit request with the verdict given at construction.
class ChangeSink : public ComObject<IPropertyNotifySink> {
public:
  explicit ChangeSink(bool allow) : allow_(allow) {}
  std::vector<std::string> calls;
  HRESULT OnChanged(DISPID id) override {
    calls.push_back("changed " + std::to_string(id));
    return S_OK;
  }
  HRESULT OnRequestEdit(DISPID id) override {
    calls.push_back("request " + std::to_string(id));
    // S_FALSE is a success code, so a refusal can be told only by comparing with S_OK, not with
    // FAILED().
    return allow_ ? S_OK : S_FALSE;
  }

private:
  bool allow_;
};

TEST(PropertyNotification, AnySinkMayRefuseAChange) {
  ComPtr<EventSource> source = MakeCom<EventSource>();
  ComPtr<ChangeSink> allowing = MakeCom<ChangeSink>(true);
  ComPtr<ChangeSink> refusing = MakeCom<ChangeSink>(false);
  DWORD c1 = 0, c2 = 0;
  ASSERT_EQ(source->changes.Advise(allowing->GetUnknown(), &c1), S_OK);
  EXPECT_TRUE(FireOnRequestEdit(source->changes, DISPID_BACKCOLOR));
  FireOnChanged(source->changes, DISPID_BACKCOLOR);
  EXPECT_EQ(allowing->calls, (std::vector<std::string>{"request -501", "changed -501"}));
  ASSERT_EQ(source->changes.Advise(refusing->GetUnknown(), &c2), S_OK);
  // One sink allows and the other refuses; a single refusal is enough to make the whole request
  // fail.
  EXPECT_FALSE(FireOnRequestEdit(source->changes, 122));
  EXPECT_EQ(refusing->calls, (std::vector<std::string>{"request 122"}));
  source->changes.UnadviseAll();
  EXPECT_EQ(refusing->RefCount(), 1u);
}

} // namespace
} // namespace platform::com
