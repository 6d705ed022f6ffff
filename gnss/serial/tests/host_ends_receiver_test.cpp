// A host that ends the receiver from inside one of its events: destroys it
// in an event of the reader thread, destroys it while Open runs a queued
// event, destroys it while pumping the receiver's own invoker, or holds the
// reader in a handler while another thread closes or destroys it. Nothing
// may crash, touch freed memory, hang, or fire after the end.
#include "receiver_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace gnss;
using gnss::testing::ClockOf;
using gnss::testing::From;
using gnss::testing::HandClock;
using gnss::testing::kFixA;
using gnss::testing::kFixB;
using gnss::testing::PortWithLines;
using gnss::testing::ReceiverTest;
using gnss::testing::ThreadCount;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Waits, without pumping, until `done` holds or `limit` has passed.
bool WaitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Whether another reader may open the port: the receiver let it go.
bool PortReleased(const std::string &path) {
  platform::serial::SerialPort other;
  if (!other.open(path)) return false;
  other.close();
  return true;
}

} // namespace

// Receivers the test lets go of: the host, not the fixture, ends them.
class HostEndsReceiver : public ReceiverTest {
protected:
  HostEndsReceiver() {
    // Counted once a first thread has come and gone: a sanitizer starts a
    // thread of its own with the program's first.
    std::thread([] {}).join();
    threadsBefore = ThreadCount();
  }
  // The receiver, no longer the fixture's.
  TVoskGPSReceiver *LetGo() { return gps.release(); }
  // Every thread the receiver made has ended and its port is free again.
  bool NothingLeft() {
    return WaitUntil([&] { return ThreadCount() == threadsBefore && PortReleased(pty.path()); },
                     5s);
  }

  // Moves the clock to `ms` once the reader has started the connection's
  // silence on it.
  void SilentFor(std::int64_t ms) {
    ASSERT_TRUE(WaitUntil([&] { return clock->reads > 0; }, 5s));
    clock->ms = ms;
  }

  std::shared_ptr<HandClock> clock = std::make_shared<HandClock>();
  int threadsBefore = 0;
};

TEST_F(HostEndsReceiver, DestroyingItInAnyOfItsEventsEndsItAndNothingFiresAfter) {
  // The host destroys the receiver in one of its events: with
  // synchronisation off in the reader thread, with it on in the main
  // thread. Each case names the event and sets up the receiver so that it
  // comes.
  std::atomic<int> lines{1 | 2};
  const struct Case {
    const char *event;
    std::function<void(TVoskGPSReceiver &)> setUp;
    std::function<void()> trigger;
  } cases[] = {
      {"Idle", [](TVoskGPSReceiver &r) { r.SetIdleInterval(1); }, [&] { SilentFor(1000); }},
      {"Timeout", [](TVoskGPSReceiver &r) { r.SetConnectionTimeout(1); }, [&] { SilentFor(1000); }},
      {"Disconnect", [](TVoskGPSReceiver &r) { r.SetConnectionTimeout(1); },
       [&] { SilentFor(1000); }},
      {"NewCommand", [](TVoskGPSReceiver &) {}, [&] { pty.send(kFixA + kFixB); }},
      {"Receive", [](TVoskGPSReceiver &) {}, [&] { pty.send(kFixA + kFixB); }},
      {"Fault",
       [&](TVoskGPSReceiver &r) {
         r.SetPortFactory([&] { return std::make_shared<PortWithLines>(lines); });
       },
       [&] { lines = 0; }},
      // The reader's own reopening of a lost port tells its connection
      // (Open's own is the first).
      {"Connect",
       [&](TVoskGPSReceiver &r) {
         r.SetAutoReconnect(true);
         r.SetAutoReconnectCheckInterval(20);
         auto made = std::make_shared<int>(0);
         r.SetPortFactory([&lines, made] {
           // The first port's lines drop; the reopened port keeps them up.
           static std::atomic<int> up{1 | 2};
           return std::make_shared<PortWithLines>((*made)++ == 0 ? lines : up);
         });
       },
       [&] { lines = 0; }},
  };
  for (const bool synchronized : {false, true})
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.event) + (synchronized ? ", synchronized" : ", in the reader"));
      lines = 1 | 2;
      clock = std::make_shared<HandClock>();
      NewReceiver();
      gps->SetClock(ClockOf(clock));
      gps->SetNeedSynchronization(synchronized);
      gps->SetDelay(2);
      c.setUp(*gps);
      ClearEvents();
      RecordEvents();
      TVoskGPSReceiver *receiver = LetGo();
      std::atomic<bool> gone{false};
      // A test that fails before the event ends the receiver itself.
      struct DestroyUnlessGone {
        std::atomic<bool> &gone;
        TVoskGPSReceiver *receiver;
        ~DestroyUnlessGone() {
          if (!gone.exchange(true)) delete receiver;
        }
      } unlessGone{gone, receiver};
      const std::string event = c.event;
      auto destroy = [this, receiver, &gone, event] {
        Record(event);
        if (!gone.exchange(true)) delete receiver;
      };
      if (event == "Idle") receiver->OnIdle = [destroy](TVoskCustomGPSReceiver &) { destroy(); };
      if (event == "Timeout")
        receiver->OnTimeout = [destroy](TVoskCustomGPSReceiver &) { destroy(); };
      if (event == "Disconnect")
        receiver->OnDisconnect = [destroy](TVoskGPSReceiver &, TCommPort) { destroy(); };
      if (event == "NewCommand")
        receiver->OnNewCommand = [destroy](TVoskCustomGPSReceiver &, std::string_view) {
          destroy();
        };
      if (event == "Receive")
        receiver->OnReceive = [destroy](TVoskCustomGPSReceiver &, std::string_view) { destroy(); };
      if (event == "Fault")
        receiver->OnFault = [destroy](TVoskGPSReceiver &, TCommPort) { destroy(); };
      if (event == "Connect")
        receiver->OnConnect = [this, destroy,
                               connects = std::make_shared<int>(0)](TVoskGPSReceiver &, TCommPort) {
          if (++*connects == 1)
            Record("Connect");
          else
            destroy();
        };
      ASSERT_TRUE(receiver->Open());
      c.trigger();
      ASSERT_TRUE(PumpUntil([&] { return gone.load(); }, 5s)) << "the event never came";
      EXPECT_TRUE(NothingLeft()) << "a thread or the port outlived the receiver";
      invoker->processPendingEvents();
      const std::string told = event + (synchronized ? "" : "@worker");
      const auto events = Events();
      ASSERT_FALSE(events.empty());
      EXPECT_EQ(events.back(), told) << "an event fired after the receiver was destroyed";
    }
}

TEST_F(HostEndsReceiver, DestroyingItInAQueuedEventThatOpenRunsLeavesOpenTouchingNothing) {
  // Synchronisation on: a time-out's events wait for the main thread when
  // the host calls Open, which runs them first; the handler destroys the
  // receiver there.
  for (const std::string event : {"Timeout", "Disconnect"}) {
    SCOPED_TRACE(event);
    clock = std::make_shared<HandClock>();
    NewReceiver();
    gps->SetClock(ClockOf(clock));
    gps->SetNeedSynchronization(true);
    gps->SetDelay(2);
    gps->SetConnectionTimeout(1);
    TVoskGPSReceiver *receiver = LetGo();
    ASSERT_TRUE(receiver->Open());
    SilentFor(1000);
    ASSERT_TRUE(WaitUntil([&] { return !receiver->IsConnected(); }, 5s));
    bool gone = false;
    auto destroy = [receiver, &gone] {
      if (!std::exchange(gone, true)) delete receiver;
    };
    if (event == "Timeout")
      receiver->OnTimeout = [destroy](TVoskCustomGPSReceiver &) { destroy(); };
    else
      receiver->OnDisconnect = [destroy](TVoskGPSReceiver &, TCommPort) { destroy(); };
    EXPECT_FALSE(receiver->Open()); // not touched again: it is gone
    EXPECT_TRUE(gone);
    EXPECT_TRUE(NothingLeft());
    invoker->processPendingEvents();
  }
}

TEST_F(HostEndsReceiver, DestroyingItWhilePumpingItsOwnInvokerLeavesThePumpSound) {
  // A receiver made without an invoker takes the thread that makes it for
  // the main thread and pumps nothing by itself: the host pumps Invoker(),
  // and destroys the receiver, with the invoker it made, in its disconnect.
  gps.reset();
  auto *receiver = new TVoskGPSReceiver();
  receiver->SetPortLister([this] { return listed; });
  receiver->SetCustomPortName(pty.path());
  receiver->SetClock(ClockOf(clock));
  receiver->SetNeedSynchronization(true);
  receiver->SetDelay(2);
  receiver->SetConnectionTimeout(1);
  bool gone = false;
  receiver->OnDisconnect = [receiver, &gone](TVoskGPSReceiver &, TCommPort) {
    if (!std::exchange(gone, true)) delete receiver;
  };
  ASSERT_TRUE(receiver->Open());
  SilentFor(1000);
  const auto deadline = Clock::now() + 5s;
  while (!gone && Clock::now() < deadline) {
    receiver->Invoker().processPendingEvents();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(gone);
  EXPECT_TRUE(NothingLeft());
}

TEST_F(HostEndsReceiver, AReaderAHandlerHoldsIsLetGoAfterABoundedWaitAndFiresNothingMore) {
  // Synchronisation off: the first sentence's handler, in the reader
  // thread, waits for the thread that closes or destroys the receiver. That
  // thread waits a bounded time (Delay / 2 + 995 ms), lets the reader go
  // and says so in the failure log; the reader then ends by itself,
  // releasing its port, and fires nothing more: not the rest of the block,
  // not the disconnect.
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / ("gnss_let_go_" + std::to_string(::getpid()));
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    std::filesystem::remove(log);
    ASSERT_EQ(::setenv("HS_LOG_FILE", log.c_str(), 1), 0); // before any reader runs
    NewReceiver();
    gps->SetDelay(5);
    ClearEvents();
    RecordEvents();
    std::atomic<bool> held{false}, ended{false};
    gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view) {
      Record("NewCommand");
      held = true;
      // Ten seconds at most, so that a Close that waits for ever fails the
      // test instead of hanging it.
      WaitUntil([&] { return ended.load(); }, 10s);
    };
    ASSERT_TRUE(gps->Open());
    pty.send(kFixA + kFixB);
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }, 5s));
    const auto began = Clock::now();
    if (destroy)
      gps.reset();
    else
      gps->Close();
    const auto took = Clock::now() - began;
    if (!destroy) {
      EXPECT_FALSE(gps->IsConnected());
    }
    ended = true;
    EXPECT_LT(took, 3s) << "the wait for the reader has no bound";
    EXPECT_GT(took, 900ms) << "the reader was let go without the wait";
    EXPECT_TRUE(NothingLeft());
    ::unsetenv("HS_LOG_FILE");
    EXPECT_EQ(From(Events(), "NewCommand@worker"), std::vector<std::string>{"NewCommand@worker"})
        << "the reader fired after it was let go";
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("the reader thread did not end"), std::string::npos) << text.str();
    if (!destroy) {
      // The receiver opens again with a reader of its own.
      ClearEvents();
      RecordEvents();
      ASSERT_TRUE(gps->Open());
      pty.send(kFixA);
      ASSERT_TRUE(PumpUntilEvent("Receive@worker", 5s));
      gps->Close();
      EXPECT_EQ(Events().back(), "Disconnect@worker");
    }
  }
  std::filesystem::remove(log);
}
