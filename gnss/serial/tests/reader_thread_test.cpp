#include "receiver_test_support.h"
#include "thread_start_hook.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/resource.h>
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
using gnss::testing::Sentence;
using namespace std::chrono_literals;

TEST_F(ReceiverTest, SentencesArriveDecodedWithEventsOnTheMainThreadInOrder) {
  RecordEvents();
  gps->SetNeedSynchronization(true);
  ASSERT_TRUE(gps->Open());
  pty.send(kFixA);
  ASSERT_TRUE(PumpUntilEvent("Receive"));
  EXPECT_EQ(Events(), (std::vector<std::string>{"Connect", "NewCommand", "Position2D", "Position3D",
                                                "Latitude", "Longitude", "Altitude", "Receive"}));
  EXPECT_EQ(gps->GetLatitudeDegree(), 53);
  EXPECT_EQ(gps->GetLongitudeDirection(), cpWest);
  gps->Close();
  EXPECT_EQ(Events().back(), "Disconnect");
}

TEST_F(ReceiverTest, AReaderGoesOnReadingWhileTheMainThreadIsHeldAndStampsEachBlockOnArrival) {
  // The main thread takes nothing for the whole time three blocks arrive a
  // quarter of a second apart; each keeps the moment it was read, not the
  // moment the main thread got to it.
  using Clock = std::chrono::steady_clock;
  gps->SetNeedSynchronization(true);
  gps->SetDelay(2);
  std::vector<std::pair<std::string, Clock::time_point>> seen;
  gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view s) {
    seen.emplace_back(std::string(s.substr(0, 6)), gps->SentenceReadTime());
  };
  gps->OnHeadingChange = [&](TVoskCustomGPSReceiver &, long double) {
    seen.emplace_back("Heading", gps->SentenceReadTime());
  };
  ASSERT_TRUE(gps->Open());

  const std::string blocks[] = {kFixA + Sentence("GPHDT,123.4,T"), kFixB,
                                Sentence("GPZDA,092751.00,14,12,2026,00,00")};
  std::vector<Clock::time_point> sentAt;
  for (const std::string &block : blocks) {
    sentAt.push_back(Clock::now());
    pty.send(block);
    std::this_thread::sleep_for(250ms);
  }
  const Clock::time_point releasedAt = Clock::now();
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 5; }));

  const std::size_t blockOf[] = {0, 0, 0, 1, 2}; // GGA, HDT and its heading, GGA, ZDA
  EXPECT_EQ(seen[2].first, "Heading");
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].first + " of block " + std::to_string(blockOf[i]));
    const Clock::time_point at = seen[i].second;
    EXPECT_GE(at, sentAt[blockOf[i]]);
    EXPECT_LT(at, sentAt[blockOf[i]] + 200ms) << "read late: the reader waited";
  }
  EXPECT_LT(seen.back().second, releasedAt - 200ms);
  gps->Close();
}

TEST_F(ReceiverTest, BlocksPastTheDeliveryLimitAreDroppedCountedAndToldBeforeTheNextBlock) {
  RecordEvents();
  std::vector<std::string> commands;
  gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view c) {
    Record("NewCommand");
    commands.emplace_back(c);
  };
  gps->SetNeedSynchronization(true);
  gps->SetDelay(2);
  // Room for two of the sentences below, each read as a block of its own,
  // and the head of a third.
  const std::string first = Sentence("GPTXT,01,01,02,kept 0");
  gps->SetDeliveryLimit(2 * MainThreadDeliveries::BlockCost(first.size()) +
                        MainThreadDeliveries::BlockCost(9));
  CountReads();
  ASSERT_TRUE(gps->Open());
  std::vector<std::string> sent;
  for (int i = 0; i < 10; ++i)
    sent.push_back(Sentence("GPTXT,01,01,02,kept " + std::to_string(i)));
  // Two sentences fit; the third is cut by the gap: its head fits and waits
  // in the decoder, its tail is dropped with the blocks after it, and the
  // head must not be glued to the first sentence after the gap.
  std::vector<std::string> writes{sent[0], sent[1], sent[2].substr(0, 9), sent[2].substr(9)};
  for (int i = 3; i < 10; ++i)
    writes.push_back(sent[i]);
  ASSERT_TRUE(SendEachRead(writes));
  ASSERT_TRUE(PumpUntil([&] { return commands.size() == 2; }));
  std::this_thread::sleep_for(50ms);
  invoker->processPendingEvents();
  EXPECT_FALSE(HasEvent("Overrun 8")) << "told with the next block taken";
  sent.push_back(Sentence("GPTXT,01,01,02,after the gap"));
  pty.send(sent.back());
  ASSERT_TRUE(PumpUntil([&] { return commands.size() == 3; }));
  EXPECT_EQ(commands, (std::vector<std::string>{sent[0].substr(0, sent[0].size() - 2),
                                                sent[1].substr(0, sent[1].size() - 2),
                                                sent[10].substr(0, sent[10].size() - 2)}));
  const auto events = From(Events(), "Overrun 8");
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[1], "NewCommand");
  EXPECT_EQ(gps->OverrunLines(), 8u);
  gps->Close();
}

TEST_F(ReceiverTest, LinesDroppedWithNoBlockAfterThemAreToldBeforeTheDisconnect) {
  RecordEvents();
  std::size_t commands = 0;
  gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view) { ++commands; };
  gps->SetNeedSynchronization(true);
  gps->SetDelay(2);
  const std::string first = Sentence("GPTXT,01,01,02,kept 0");
  gps->SetDeliveryLimit(MainThreadDeliveries::BlockCost(first.size()) + 4);
  CountReads();
  ASSERT_TRUE(gps->Open());
  // The first fits; the main thread, not pumped, takes nothing, so the
  // three after it are dropped and no block follows them.
  std::vector<std::string> sentences;
  for (int i = 0; i < 4; ++i)
    sentences.push_back(Sentence("GPTXT,01,01,02,kept " + std::to_string(i)));
  ASSERT_TRUE(SendEachRead(sentences));
  for (int i = 0; i < 300 && gps->OverrunLines() < 3; ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(gps->OverrunLines(), 3u);
  gps->Close();
  EXPECT_EQ(commands, 1u);
  EXPECT_EQ(From(Events(), "Overrun 3"), (std::vector<std::string>{"Overrun 3", "Disconnect"}));

  // The next connection tells nothing of the last one's loss.
  ASSERT_TRUE(gps->Open());
  pty.send(first);
  ASSERT_TRUE(PumpUntil([&] { return commands == 2; }));
  gps->Close();
  EXPECT_EQ(CountEvent("Overrun 3"), 1);
}

TEST_F(ReceiverTest, WithoutSynchronizationTheReaderThreadFiresTheEvents) {
  RecordEvents();
  ASSERT_TRUE(gps->Open());
  pty.send(kFixA);
  ASSERT_TRUE(PumpUntilEvent("Receive@worker"));
  gps->Close();
  const auto events = Events();
  EXPECT_EQ(events.front(), "Connect"); // in the thread that calls Open
  EXPECT_EQ(events[1], "NewCommand@worker");
  EXPECT_EQ(events.back(), "Disconnect@worker");
}

TEST_F(ReceiverTest, IdleAfterSilenceResumeBeforeTheNextDataThenTimeout) {
  RecordEvents();
  gps->SetNeedSynchronization(true);
  gps->SetDelay(10);
  gps->SetIdleInterval(1); // a second of pauses: 100 silent passes
  ASSERT_TRUE(gps->Open());
  pty.send(kFixA);
  ASSERT_TRUE(PumpUntilEvent("Idle"));
  EXPECT_TRUE(gps->IsIdle());
  EXPECT_EQ(gps->GetLatitudeDegree(), 0) << "the position is reset when idle";
  pty.send(kFixB);
  ASSERT_TRUE(PumpUntil([&] { return CountEvent("Receive") == 2; }));
  auto events = From(Events(), "Idle");
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[1], "Resume");
  EXPECT_EQ(events[2], "NewCommand");
  EXPECT_FALSE(gps->IsIdle());

  gps->SetConnectionTimeout(2);
  ASSERT_TRUE(PumpUntil([&] { return HasEvent("Disconnect") && !gps->IsConnected(); }));
  events = From(Events(), "Timeout");
  ASSERT_EQ(events.size(), 2u) << "a time-out closes the port; nothing else follows";
  EXPECT_EQ(events[1], "Disconnect");
  EXPECT_FALSE(gps->IsConnected());
  EXPECT_FALSE(gps->IsFaulted());
  std::this_thread::sleep_for(100ms);
  invoker->processPendingEvents();
  EXPECT_EQ(Events().back(), "Disconnect") << "a time-out never reconnects";
}

// Receivers whose silence is measured on a hand-moved clock.
class SilenceTest : public ReceiverTest {
protected:
  SilenceTest() { gps->SetClock(ClockOf(clock)); }
  // Waits for the block's event, then for the reader to have read the clock
  // after handling it: from there on the block's silence runs on the clock.
  bool Handled(const std::string &event) {
    if (!PumpUntilEvent(event)) return false;
    const int reads = clock->reads;
    return PumpUntil([&] { return clock->reads > reads; });
  }
  std::shared_ptr<HandClock> clock = std::make_shared<HandClock>();
};

TEST_F(SilenceTest, IsTimeOnTheClockAndAnExactIntervalFiresItsEvent) {
  // The reader polls every 2 ms; the clock alone says how long the port has
  // been silent, however many passes that took.
  RecordEvents();
  gps->SetNeedSynchronization(true);
  gps->SetDelay(2);
  gps->SetIdleInterval(1);
  gps->SetConnectionTimeout(5);
  ASSERT_TRUE(gps->Open());
  pty.send(kFixA);
  ASSERT_TRUE(Handled("Receive"));
  auto passesAt = [&](std::int64_t ms) {
    clock->ms = ms;
    PumpUntil([] { return false; }, 100ms); // some 50 passes of the reader
  };
  passesAt(999);
  EXPECT_FALSE(HasEvent("Idle"));
  clock->ms = 1000;
  ASSERT_TRUE(PumpUntilEvent("Idle", 3s));
  passesAt(4999);
  EXPECT_FALSE(HasEvent("Timeout"));
  EXPECT_EQ(CountEvent("Idle"), 1);
  clock->ms = 5000; // counting 2 ms per pass would take 5 s of real time more
  ASSERT_TRUE(PumpUntil([&] { return HasEvent("Disconnect"); }, 3s));
  EXPECT_EQ(From(Events(), "Idle"), (std::vector<std::string>{"Idle", "Timeout", "Disconnect"}));
}

TEST_F(SilenceTest, IsIdleOnceUntilDataReturnsAndClosingNeverFiresIdleAgain) {
  RecordEvents();
  gps->SetNeedSynchronization(true);
  gps->SetDelay(40); // mostly in its pause, where a close finds it
  gps->SetIdleInterval(1);
  ASSERT_TRUE(gps->Open());
  pty.send(kFixA);
  ASSERT_TRUE(Handled("Receive"));
  clock->ms = 1000;
  ASSERT_TRUE(PumpUntilEvent("Idle"));
  clock->ms = 60000;
  PumpUntil([] { return false; }, 100ms);
  EXPECT_EQ(CountEvent("Idle"), 1) << "once for one silence, however long";

  pty.send(kFixB);
  ASSERT_TRUE(PumpUntil([&] { return CountEvent("Receive") == 2; }));
  ASSERT_TRUE(Handled("Receive"));
  clock->ms = 61000;
  ASSERT_TRUE(PumpUntil([&] { return CountEvent("Idle") == 2; }));
  PumpUntil([] { return false; }, 100ms); // back in its pauses
  // Closed while idle: the reader stops without a word but its disconnect.
  gps->Close();
  const auto events = Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
            (std::vector<std::string>{"Idle", "Disconnect"}));
  EXPECT_EQ(CountEvent("Idle"), 2);
  EXPECT_FALSE(gps->IsIdle());
}

TEST_F(SilenceTest, WithAutoReconnectATimeOutKeepsThePortAndTheDeviceIsReadWhenItSpeaksAgain) {
  RecordEvents();
  gps->SetNeedSynchronization(true);
  gps->SetDelay(2);
  gps->SetIdleInterval(1);
  gps->SetConnectionTimeout(5);
  gps->SetAutoReconnect(true);
  ASSERT_TRUE(gps->Open());
  pty.send(kFixA);
  ASSERT_TRUE(Handled("Receive"));
  clock->ms = 1000;
  ASSERT_TRUE(PumpUntilEvent("Idle"));
  clock->ms = 5000;
  ASSERT_TRUE(PumpUntilEvent("Timeout"));
  EXPECT_TRUE(gps->IsTimedOut());
  clock->ms = 60000; // a long silence: told once, the port kept
  PumpUntil([] { return false; }, 100ms);
  EXPECT_EQ(CountEvent("Timeout"), 1);
  EXPECT_TRUE(gps->IsConnected());
  EXPECT_FALSE(gps->IsFaulted());

  pty.send(kFixB);
  ASSERT_TRUE(PumpUntil([&] { return CountEvent("Receive") == 2; }));
  EXPECT_FALSE(gps->IsTimedOut());
  EXPECT_FALSE(gps->IsIdle());
  EXPECT_EQ(gps->GetLatitudeMinute(), 21);
  const auto events = From(Events(), "Idle");
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4),
            (std::vector<std::string>{"Idle", "Timeout", "Resume", "NewCommand"}));
  EXPECT_FALSE(HasEvent("Disconnect"));

  // The next silence is told again, once.
  ASSERT_TRUE(Handled("Receive"));
  clock->ms = 70000;
  ASSERT_TRUE(PumpUntil([&] { return CountEvent("Timeout") == 2; }));
  EXPECT_EQ(CountEvent("Idle"), 2);
  gps->Close();
  EXPECT_EQ(Events().back(), "Disconnect");
}

TEST_F(SilenceTest, IsNeverTakenFromAReaderThatRanLateWhileBytesWait) {
  RecordEvents();
  gps->SetNeedSynchronization(true);
  gps->SetDelay(500);
  gps->SetIdleInterval(1);
  ASSERT_TRUE(gps->Open());
  pty.send(kFixA);
  ASSERT_TRUE(Handled("Receive"));
  // The reader's pause outlasts the idle interval on the clock (a thread
  // the machine did not run in time) while the device goes on sending.
  clock->ms = 5000;
  pty.send(kFixB);
  ASSERT_TRUE(PumpUntil([&] { return CountEvent("Receive") == 2; }));
  EXPECT_FALSE(HasEvent("Idle"));
}

TEST_F(ReceiverTest, AVanishedPortFaultsAndReconnectsWhenItReturns) {
  namespace fs = std::filesystem;
  const fs::path link =
      fs::temp_directory_path() / ("gnss_serial_link_" + std::to_string(::getpid()));
  // Synchronised, every event runs on the main thread; otherwise the reader
  // fires its events and the reconnection thread the new OnConnect.
  for (bool synchronized : {true, false}) {
    SCOPED_TRACE(synchronized ? "synchronized" : "in the worker threads");
    const std::string in = synchronized ? "" : "@worker";
    fs::remove(link);
    fs::create_symlink(pty.path(), link);
    gps = std::make_unique<TVoskGPSReceiver>(invoker);
    gps->SetPortLister([this] { return listed; });
    ClearEvents();
    RecordEvents();
    gps->SetNeedSynchronization(synchronized);
    gps->SetCustomPortName(link.string());
    gps->SetDelay(10);
    gps->SetMinCheckDisconnectedInterval(10);
    gps->SetAutoReconnect(true);
    gps->SetAutoReconnectCheckInterval(50);
    ASSERT_TRUE(gps->Open());

    fs::remove(link);
    ASSERT_TRUE(PumpUntil([&] { return HasEvent("Disconnect" + in) && !gps->IsConnected(); }));
    EXPECT_TRUE(gps->IsFaulted());
    std::this_thread::sleep_for(150ms); // a few failed attempts
    invoker->processPendingEvents();

    // The device talks as soon as it is back, before the reconnection has
    // found it: what it sends then is read all the same.
    fs::create_symlink(pty.path(), link);
    pty.send(kFixA);
    ASSERT_TRUE(PumpUntil([&] { return gps->IsConnected() && !gps->IsFaulted(); }));
    ASSERT_TRUE(PumpUntilEvent("Receive" + in));
    std::vector<std::string> expected = {"Connect",    "Fault",      "Disconnect", "Connect",
                                         "NewCommand", "Position2D", "Position3D", "Latitude",
                                         "Longitude",  "Altitude",   "Receive"};
    for (std::size_t i = 1; i < expected.size(); ++i)
      expected[i] += in; // all but the first OnConnect, which Open fires in its caller
    EXPECT_EQ(From(Events(), "Connect"), expected);
    gps->Close();
  }
  fs::remove(link);
}

namespace {

int OpenFileCount() {
  int n = 0;
  for ([[maybe_unused]] auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

} // namespace

TEST_F(ReceiverTest, ADeviceReplacedUnderTheSameNameWithinOnePauseIsLostAndReopened) {
  namespace fs = std::filesystem;
  const fs::path link = fs::temp_directory_path() / ("gnss_replaced_" + std::to_string(::getpid()));
  // The name stays in the port list all along: the new device takes it over
  // before the old one goes, as a quick re-plug or a receiver that resets
  // and enumerates again does between two passes of the reader.
  auto pointLinkTo = [&](const std::string &device) {
    const fs::path fresh = link.string() + ".new";
    fs::remove(fresh);
    fs::create_symlink(device, fresh);
    fs::rename(fresh, link);
  };
  for (std::int32_t delay : {2, 1000}) {
    SCOPED_TRACE("Delay " + std::to_string(delay));
    auto device = std::make_unique<platform::serial::testing::PtyPair>();
    pointLinkTo(device->path());
    listed = {link.string()};
    gps = std::make_unique<TVoskGPSReceiver>(invoker);
    gps->SetPortLister([this] { return listed; });
    gps->SetCustomPortName(link.string());
    gps->SetNeedSynchronization(true);
    gps->SetDelay(delay);
    gps->SetAutoReconnect(true);
    gps->SetAutoReconnectCheckInterval(50);
    std::vector<std::string> commands;
    ClearEvents();
    RecordEvents();
    gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view c) {
      Record("NewCommand");
      commands.emplace_back(c);
    };
    ASSERT_TRUE(gps->Open());
    device->send(Sentence("GPTXT,01,01,02,old device"));
    ASSERT_TRUE(PumpUntilEvent("Receive"));
    const int filesBefore = OpenFileCount();

    // Right after a block the reader is in its pause. The new device starts
    // sending at once, before the reader has noticed the change: every
    // sentence it sends from its return on is delivered.
    auto replacement = std::make_unique<platform::serial::testing::PtyPair>();
    pointLinkTo(replacement->path());
    device.reset();
    std::vector<std::string> sent;
    for (int i = 0; i < 20; ++i) {
      sent.push_back(Sentence("GPTXT,01,01,02,new device " + std::to_string(i)));
      replacement->send(sent.back());
    }
    ASSERT_TRUE(PumpUntil([&] { return CountEvent("Connect") == 2 && !gps->IsFaulted(); }));
    EXPECT_TRUE(gps->IsConnected());
    EXPECT_EQ(OpenFileCount(), filesBefore) << "the dead descriptor is closed";
    ASSERT_TRUE(PumpUntil([&] { return commands.size() == 1 + sent.size(); }))
        << commands.size() - 1 << " of " << sent.size() << " sentences of the new device";
    for (std::size_t i = 0; i < sent.size(); ++i)
      EXPECT_EQ(commands[1 + i] + "\r\n", sent[i]);
    const auto events = Events();
    EXPECT_EQ(CountEvent("Fault"), 1);
    auto fault = std::find(events.begin(), events.end(), "Fault");
    EXPECT_EQ(std::vector<std::string>(fault, std::min(fault + 3, events.end())),
              (std::vector<std::string>{"Fault", "Disconnect", "Connect"}));
    gps.reset();
  }
  fs::remove(link);
}

TEST_F(ReceiverTest, SentencesWrittenWhileThePortWasClosedAreNotDelivered) {
  std::vector<std::string> commands;
  gps->SetNeedSynchronization(true);
  gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view c) {
    commands.emplace_back(c);
  };
  pty.send(Sentence("GPTXT,01,01,02,before the first open"));
  ASSERT_TRUE(gps->Open());
  pty.send(kFixA);
  ASSERT_TRUE(PumpUntil([&] { return commands.size() == 1; }));
  gps->Close();
  pty.send(Sentence("GPTXT,01,01,02,while closed") + Sentence("GPTXT,01,01,02,still closed"));
  ASSERT_TRUE(gps->Open());
  pty.send(kFixB);
  ASSERT_TRUE(PumpUntil([&] { return commands.size() >= 2 && commands.back() + "\r\n" == kFixB; }));
  EXPECT_EQ(commands, (std::vector<std::string>{kFixA.substr(0, kFixA.size() - 2),
                                                kFixB.substr(0, kFixB.size() - 2)}));
}

TEST_F(ReceiverTest, AnExceptionOfAHostHandlerReachesTheReaderAndReadingGoesOn) {
  gps->SetNeedSynchronization(true);
  std::atomic<int> blocks{0};
  std::vector<std::string> commands;
  gps->OnReceive = [&](TVoskCustomGPSReceiver &, std::string_view) {
    if (++blocks == 1) throw std::runtime_error("host refuses the block");
  };
  gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view c) {
    commands.emplace_back(c.substr(0, 6));
  };
  ASSERT_TRUE(gps->Open());
  pty.send(kFixA);
  ASSERT_TRUE(PumpUntil([&] { return blocks == 1; }));
  pty.send(Sentence("GPZDA,092751.00,14,12,2026,00,00"));
  ASSERT_TRUE(PumpUntil([&] { return blocks == 2; }));
  EXPECT_EQ(commands, (std::vector<std::string>{"$GPGGA", "$GPZDA"}));
  EXPECT_TRUE(gps->IsConnected());
}

TEST_F(ReceiverTest, CloseFromInsideASynchronizedHandlerEndsTheConnectionAtOnce) {
  RecordEvents();
  gps->SetNeedSynchronization(true);
  gps->SetDelay(10);
  std::chrono::steady_clock::duration took{};
  gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view) {
    Record("NewCommand");
    const auto start = std::chrono::steady_clock::now();
    gps->Close();
    took = std::chrono::steady_clock::now() - start;
  };
  ASSERT_TRUE(gps->Open());
  pty.send(kFixA + kFixB);
  ASSERT_TRUE(PumpUntil([&] { return HasEvent("Disconnect") && !gps->IsConnected(); }));
  // The reader does not wait for the handler, so the close takes a pass;
  // the disconnect comes after the rest of the block, never inside it.
  EXPECT_LT(took, 1s);
  const auto events = Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "NewCommand"), 2);
  EXPECT_EQ(events.back(), "Disconnect");
}

TEST_F(ReceiverTest, CloseDuringHeavyTrafficReturnsInTimeAndLeavesNoThread) {
  // Counted once a first thread has come and gone: a sanitizer starts a
  // thread of its own with the program's first.
  std::thread([] {}).join();
  const int threadsBefore = gnss::testing::ThreadCount();
  gps->SetNeedSynchronization(true);
  gps->SetDelay(10);
  std::atomic<long> commands{0};
  gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view) { ++commands; };
  ASSERT_TRUE(gps->Open());
  std::atomic<bool> stop{false};
  std::thread device([&] {
    std::string burst;
    for (int i = 0; i < 50; ++i)
      burst += i % 2 ? kFixA : kFixB;
    // Non-blocking, so that the device stops when told even on a full line.
    ::fcntl(pty.masterFd(), F_SETFL, ::fcntl(pty.masterFd(), F_GETFL) | O_NONBLOCK);
    std::size_t at = 0;
    while (!stop) {
      const ssize_t n = ::write(pty.masterFd(), burst.data() + at, burst.size() - at);
      if (n > 0)
        at = (at + static_cast<std::size_t>(n)) % burst.size();
      else
        std::this_thread::sleep_for(1ms);
    }
  });
  struct StopDevice {
    std::atomic<bool> &stop;
    std::thread &device;
    ~StopDevice() {
      stop = true;
      if (device.joinable()) device.join();
    }
  } stopDevice{stop, device};
  ASSERT_TRUE(PumpUntil([&] { return commands > 1000; }));
  const auto start = std::chrono::steady_clock::now();
  gps->Close();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(gps->IsConnected());
  stop = true;
  device.join();
  EXPECT_LT(took, 3s);
  EXPECT_EQ(gnss::testing::ThreadCount(), threadsBefore) << "no thread outlives the close";
}

TEST_F(ReceiverTest, EverySentenceArrivesExactlyOnceInOrder) {
  constexpr int kSentences = 100000;
  gps->SetDelay(1);
  std::vector<std::string> received;
  received.reserve(kSentences);
  std::atomic<int> count{0};
  gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view c) {
    received.emplace_back(c);
    ++count;
  };
  std::vector<std::string> sentences;
  std::string stream;
  for (int i = 0; i < kSentences; ++i) {
    sentences.push_back(Sentence("GPTXT,01,01,02,seq " + std::to_string(i)));
    stream += sentences.back();
  }
  ASSERT_TRUE(gps->Open());
  // Written as fast as the line takes it, in blocks of random size, so that
  // sentence boundaries fall anywhere; a reader that stops taking bytes
  // fails the test instead of blocking it.
  ::fcntl(pty.masterFd(), F_SETFL, ::fcntl(pty.masterFd(), F_GETFL) | O_NONBLOCK);
  std::mt19937 random(4);
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  std::size_t at = 0;
  while (at < stream.size() && std::chrono::steady_clock::now() < deadline) {
    const std::size_t n = std::min<std::size_t>(1 + random() % 3000, stream.size() - at);
    const ssize_t written = ::write(pty.masterFd(), stream.data() + at, n);
    if (written > 0)
      at += static_cast<std::size_t>(written);
    else
      std::this_thread::sleep_for(100us);
  }
  ASSERT_EQ(at, stream.size()) << "the reader stopped taking bytes";
  ASSERT_TRUE(PumpUntil([&] { return count == kSentences; }, 60s)) << count;
  gps->Close();
  ASSERT_EQ(received.size(), sentences.size());
  for (int i = 0; i < kSentences; ++i) {
    // The event passes the sentence without its line end.
    ASSERT_EQ(received[i] + "\r\n", sentences[i]) << i;
  }
}

TEST_F(ReceiverTest, ModemLinesDroppingToNoneAreALostPort) {
  const struct {
    int atOpen, later;
    bool closeWhenZero, fault;
  } cases[] = {
      {1 | 2, 0, true, true},   // all lines dropped
      {1 | 2, 0, false, false}, // not asked to treat that as a fault
      {1 | 2, 8, true, false},  // lines changed, some still up
      {0, 0, true, false},      // none at opening: never a fault by line status
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.atOpen) + "->" + std::to_string(c.later));
    std::atomic<int> lines{c.atOpen};
    NewReceiver();
    gps->SetPortFactory([&] { return std::make_shared<PortWithLines>(lines); });
    gps->SetCloseWhenLineStatusIsZero(c.closeWhenZero);
    RecordEvents();
    ASSERT_TRUE(gps->Open());
    EXPECT_EQ(gps->InitialLineStatus().ToBits(), c.atOpen);
    lines = c.later;
    ASSERT_TRUE(
        PumpUntil([&] { return gps->LineStatus().ToBits() == c.later || !gps->IsConnected(); }));
    if (c.fault) {
      ASSERT_TRUE(PumpUntil([&] { return !gps->IsConnected(); }));
      EXPECT_TRUE(gps->IsFaulted());
      EXPECT_TRUE(HasEvent("Fault@worker"));
    } else {
      std::this_thread::sleep_for(50ms);
      EXPECT_TRUE(gps->IsConnected());
      EXPECT_FALSE(gps->IsFaulted());
    }
    gps.reset();
  }
}

namespace {

// Number of this process's threads running at the given nice value.
int ThreadsWithNice(int nice) {
  int n = 0;
  for (auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto paren = line.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream fields(line.substr(paren + 2));
    std::string field;
    for (int i = 0; i < 17 && fields >> field; ++i) {
    }
    if (field == std::to_string(nice)) ++n;
  }
  return n;
}

} // namespace

TEST_F(ReceiverTest, ThePriorityReachesTheReaderThread) {
  errno = 0;
  if (::getpriority(PRIO_PROCESS, 0) != 0 || errno != 0)
    GTEST_SKIP() << "the tests run at a nice value of their own";
  gps->SetPriority(tpLowest);
  ASSERT_TRUE(gps->Open());
  EXPECT_TRUE(PumpUntil([] { return ThreadsWithNice(10) == 1; }, 2s));
  gps->SetPriority(tpIdle);
  EXPECT_TRUE(PumpUntil([] { return ThreadsWithNice(19) == 1; }, 2s));
  EXPECT_EQ(ThreadsWithNice(10), 0);
  gps->Close();
  EXPECT_EQ(ThreadsWithNice(19), 0);
}

TEST_F(ReceiverTest, APriorityChangedWhileTheReaderStartsIsTheOneItRunsAt) {
  errno = 0;
  if (::getpriority(PRIO_PROCESS, 0) != 0 || errno != 0)
    GTEST_SKIP() << "the tests run at a nice value of their own";
  // The reader's start takes the priority it was made with and sets it on
  // itself; the host changes the priority meanwhile, which the reader must
  // not undo. The host's lower nice value needs the right to raise a
  // thread's priority again.
  bool mayRaise = false;
  std::thread([&] {
    mayRaise = ::setpriority(PRIO_PROCESS, 0, 19) == 0 && ::setpriority(PRIO_PROCESS, 0, 10) == 0;
  }).join();
  if (!mayRaise) GTEST_SKIP() << "no right to raise a thread's priority";
  gps->SetPriority(tpIdle);
  gnss::testing::HoldNextOwnPriority(200ms);
  ASSERT_TRUE(gps->Open());
  ASSERT_TRUE(PumpUntil([] { return gnss::testing::OwnPriorityHeld(); }, 2s));
  gps->SetPriority(tpLowest);
  std::this_thread::sleep_for(400ms); // past the reader's own setting
  EXPECT_EQ(ThreadsWithNice(10), 1);
  EXPECT_EQ(ThreadsWithNice(19), 0) << "the reader set the priority it started with last";
  gps->Close();
}
