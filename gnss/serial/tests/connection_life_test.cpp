// A connection's life where two things happen at once: the host closing in
// its connect event, a reader thread that cannot be made or that runs
// before the thread that opened, a silence running into a new Open, a lost
// port returning after the host closed, a host that destroys the receiver
// in its disconnect event, and synchronization turned off while blocks wait.
#include "receiver_test_support.h"
#include "thread_start_hook.h"

#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>

using namespace gnss;
using gnss::testing::From;
using gnss::testing::NextThread;
using gnss::testing::PortWithLines;
using gnss::testing::ReceiverTest;
using gnss::testing::Sentence;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kFix =
    Sentence("GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,");

// Destroys `receiver` in a thread of its own and answers whether that ended
// within `limit` (a destructor that waits for ever is left to it).
bool GoneWithin(std::unique_ptr<TVoskGPSReceiver> receiver, std::chrono::milliseconds limit) {
  std::packaged_task<void()> destroy([r = receiver.release()] { delete r; });
  auto gone = destroy.get_future();
  std::thread(std::move(destroy)).detach();
  return gone.wait_for(limit) == std::future_status::ready;
}

} // namespace

TEST_F(ReceiverTest, AConnectionIsToldOnlyOnceItCanBeReadAndARefusalEndsItAtOnce) {
  RecordEvents();
  gps->SetNeedSynchronization(true);

  // Closed by the host in its connect event: the port is closed at once, and
  // Open answers that it holds none.
  gps->OnConnect = [&](TVoskGPSReceiver &, TCommPort) {
    Record("Connect");
    gps->Close();
  };
  auto began = Clock::now();
  EXPECT_FALSE(gps->Open());
  EXPECT_LT(Clock::now() - began, 500ms) << "the close waited for a reader not yet started";
  EXPECT_FALSE(gps->IsConnected());
  ASSERT_TRUE(PumpUntilEvent("Disconnect", 2s));
  EXPECT_EQ(Events(), (std::vector<std::string>{"Connect", "Disconnect"}));

  // No reader thread can be made: nothing is told, nothing is held, and
  // neither Close nor the receiver's end waits for a thread that never ran.
  ClearEvents();
  RecordEvents();
  gnss::testing::SetNextThread(NextThread::IsRefused);
  std::string raised = "nothing";
  try {
    gps->Open();
  } catch (const EVoskGPSReceiverException &e) {
    raised = e.what();
  } catch (const std::exception &e) {
    raised = std::string("another error: ") + e.what();
  }
  gnss::testing::SetNextThread(NextThread::StartsAsUsual);
  EXPECT_EQ(raised, "Cannot connect to port " + pty.path() + ".");
  EXPECT_FALSE(gps->IsConnected());
  began = Clock::now();
  gps->Close();
  EXPECT_LT(Clock::now() - began, 500ms);
  invoker->processPendingEvents();
  EXPECT_TRUE(Events().empty());
  platform::serial::SerialPort other;
  EXPECT_TRUE(other.open(pty.path())) << "the port was left open";
  other.close();
  EXPECT_TRUE(GoneWithin(std::move(gps), 3s)) << "the receiver's end waits for ever";
}

TEST_F(ReceiverTest, AReaderThatFindsItsPortLostOnItsFirstPassFaultsAtOnceAndIsReopened) {
  // The lines drop as the host hears of the connection, so that the
  // reader's first pass finds the port lost; the reader runs that pass
  // before the thread that made it goes on, as a loaded machine may run it.
  // A port opened again keeps its lines up.
  for (bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "reopened" : "not reopened");
    std::atomic<int> firstLines{1 | 2}, laterLines{1 | 2};
    std::atomic<int> made{0};
    NewReceiver();
    gps->SetNeedSynchronization(true);
    gps->SetAutoReconnect(reopen);
    gps->SetAutoReconnectCheckInterval(50);
    gps->SetPortFactory(
        [&] { return std::make_shared<PortWithLines>(made++ == 0 ? firstLines : laterLines); });
    ClearEvents();
    RecordEvents();
    gps->OnConnect = [&](TVoskGPSReceiver &, TCommPort) {
      Record("Connect");
      firstLines = 0;
    };
    gnss::testing::SetNextThread(NextThread::RunsBeforeItsMaker);
    ASSERT_TRUE(gps->Open());
    gnss::testing::SetNextThread(NextThread::StartsAsUsual);
    const auto opened = Clock::now();
    ASSERT_TRUE(PumpUntilEvent("Disconnect", 3s));
    EXPECT_LT(Clock::now() - opened, 500ms) << "the reader waited for itself";
    if (!reopen) {
      EXPECT_TRUE(gps->IsFaulted());
      EXPECT_EQ(Events(), (std::vector<std::string>{"Connect", "Fault", "Disconnect"}));
      continue;
    }
    // The fault stands, so the port is opened again and read.
    ASSERT_TRUE(PumpUntil([&] { return CountEvent("Connect") == 2; }, 3s))
        << "the fault was forgotten and the port never opened again";
    EXPECT_FALSE(gps->IsFaulted());
    pty.send(kFix);
    ASSERT_TRUE(PumpUntilEvent("Receive", 3s));
    gps->Close();
  }
}

TEST_F(ReceiverTest, OpeningAnotherPortWhileIdleTellsTheSilenceOnce) {
  // The silence is on a clock the test moves; the reader's look at it right
  // after the idle is held until the receiver's idle state has ended (or a
  // moment has passed), as a reader preempted there would see it.
  auto ms = std::make_shared<std::atomic<std::int64_t>>(0);
  auto holdNextLook = std::make_shared<std::atomic<bool>>(false);
  TVoskGPSReceiver *receiver = gps.get();
  gps->SetClock([ms, holdNextLook, receiver] {
    if (holdNextLook->exchange(false))
      for (int i = 0; i < 300 && receiver->IsIdle(); ++i)
        std::this_thread::sleep_for(1ms);
    return Clock::time_point(std::chrono::milliseconds(ms->load()));
  });
  // The other port is listed but cannot be opened.
  listed = {pty.path(), "COM7"};
  std::atomic<int> made{0};
  gps->SetPortFactory([&made]() -> std::shared_ptr<platform::serial::SerialPort> {
    if (made++ > 0) return nullptr;
    return std::make_shared<platform::serial::SerialPort>();
  });
  RecordEvents();
  gps->SetNeedSynchronization(true);
  gps->SetDelay(2);
  gps->SetIdleInterval(1);
  ASSERT_TRUE(gps->Open());
  pty.send(kFix);
  ASSERT_TRUE(PumpUntilEvent("Receive"));
  *ms = 1000;
  ASSERT_TRUE(PumpUntilEvent("Idle"));
  holdNextLook->store(true);
  std::this_thread::sleep_for(20ms); // the reader is in that look
  gps->SetCommPort(CommPortNumber(7));
  EXPECT_THROW(gps->Open(), EVoskGPSReceiverException);
  invoker->processPendingEvents();
  EXPECT_EQ(From(Events(), "Idle"), (std::vector<std::string>{"Idle", "Disconnect"}));
  EXPECT_FALSE(gps->IsConnected());
}

TEST_F(ReceiverTest, ALostPortThatReturnsAfterTheHostClosedStaysClosed) {
  namespace fs = std::filesystem;
  const fs::path link = fs::temp_directory_path() / ("gnss_closed_" + std::to_string(::getpid()));
  fs::remove(link);
  fs::create_symlink(pty.path(), link);
  listed = {link.string()};
  gps->SetPortLister([&] {
    return fs::exists(link) ? std::vector<std::string>{link.string()} : std::vector<std::string>{};
  });
  RecordEvents();
  gps->SetNeedSynchronization(true);
  gps->SetCustomPortName(link.string());
  gps->SetDelay(10);
  gps->SetMinCheckDisconnectedInterval(10);
  gps->SetAutoReconnect(true);
  gps->SetAutoReconnectCheckInterval(50);
  ASSERT_TRUE(gps->Open());
  fs::remove(link);
  ASSERT_TRUE(PumpUntil([&] { return HasEvent("Disconnect") && gps->IsFaulted(); }));
  gps->Close();
  fs::create_symlink(pty.path(), link);
  PumpUntil([] { return false; }, 500ms); // ten times the reopening's interval
  EXPECT_FALSE(gps->IsConnected());
  EXPECT_EQ(CountEvent("Connect"), 1);
  fs::remove(link);
}

TEST_F(ReceiverTest, AHostThatDestroysTheReceiverInItsDisconnectEventEndsItCleanly) {
  // The disconnect comes from a time-out, through the main thread's wake,
  // or from the host's own Close, which runs it before it returns.
  for (bool hostCloses : {false, true}) {
    SCOPED_TRACE(hostCloses ? "closed by the host" : "timed out");
    NewReceiver();
    gps->SetNeedSynchronization(true);
    gps->SetConnectionTimeout(hostCloses ? 0 : 1);
    bool disconnected = false;
    gps->OnDisconnect = [this, &disconnected](TVoskGPSReceiver &, TCommPort) {
      disconnected = true;
      // Destroyed by work the handler lets run, as a window that closes does.
      invoker->postToMainThread([this] { gps.reset(); });
      invoker->processPendingEvents();
    };
    ASSERT_TRUE(gps->Open());
    pty.send(kFix);
    if (hostCloses) {
      TVoskGPSReceiver *receiver = gps.get();
      PumpUntil([] { return false; }, 50ms);
      receiver->Close(); // not touched again: it is gone
      EXPECT_TRUE(disconnected);
      EXPECT_FALSE(gps);
    } else {
      ASSERT_TRUE(PumpUntil([&] { return disconnected && !gps; }, 5s));
    }
    invoker->processPendingEvents();
  }
}

TEST_F(ReceiverTest, SynchronizationChangedWhileBlocksWaitHoldsFromTheNextOpen) {
  RecordEvents();
  gps->SetNeedSynchronization(true);
  ASSERT_TRUE(gps->Open());
  // Read while the main thread takes nothing, then synchronization is
  // turned off and more is read: all of this connection's decoding stays
  // on the main thread, never in the reader beside it.
  pty.send(kFix);
  std::this_thread::sleep_for(100ms);
  gps->SetNeedSynchronization(false);
  pty.send(kFix);
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(PumpUntil([&] { return CountEvent("Receive") == 2; }, 3s))
      << CountEvent("Receive@worker") << " blocks were decoded in the reader";
  EXPECT_EQ(CountEvent("Receive@worker"), 0);
  gps->Close();
  EXPECT_EQ(Events().back(), "Disconnect");

  // The next connection runs its events in the reader.
  ClearEvents();
  ASSERT_TRUE(gps->Open());
  pty.send(kFix);
  ASSERT_TRUE(PumpUntilEvent("Receive@worker", 3s));
  gps->Close();
}
