// The serial receiver as the programs run it: events delivered on the Qt
// main thread through the Qt invoker while the event loop turns.
#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/mainthread/qt_main_thread_invoker.h"
#include "pty_pair.h"
#include "test_app.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace gnss;

namespace {

bool Spin(const std::function<bool()> &done, int ms = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return done();
}

// A receiver on `pty` whose events run on the GUI thread, polling every
// `delay` ms.
std::unique_ptr<TVoskGPSReceiver> GuiThreadReceiver(platform::serial::testing::PtyPair &pty,
                                                    int delay) {
  auto gps = std::make_unique<TVoskGPSReceiver>(
      std::make_shared<platform::mainthread::QtMainThreadInvoker>());
  gps->SetPortLister([path = pty.path()] { return std::vector<std::string>{path}; });
  gps->SetCustomPortName(pty.path());
  gps->SetDelay(delay);
  gps->SetNeedSynchronization(true);
  return gps;
}

} // namespace

TEST(QtReceiver, EventsRunOnTheGuiThreadAndCloseJoinsTheReader) {
  TestApp();
  platform::serial::testing::PtyPair pty;
  auto gps = GuiThreadReceiver(pty, 5);
  std::vector<std::string> events;
  bool allOnGuiThread = true;
  auto record = [&](const char *name) {
    events.emplace_back(name);
    allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
  };
  gps->OnConnect = [&](TVoskGPSReceiver &, TCommPort) { record("Connect"); };
  gps->OnDisconnect = [&](TVoskGPSReceiver &, TCommPort) { record("Disconnect"); };
  gps->OnNewCommand = [&](TVoskCustomGPSReceiver &, std::string_view) { record("NewCommand"); };
  gps->OnReceive = [&](TVoskCustomGPSReceiver &, std::string_view) { record("Receive"); };
  ASSERT_TRUE(gps->Open());
  pty.send("$GPZDA,092751.00,14,12,2026,00,00*6E\r\n");
  ASSERT_TRUE(Spin([&] { return !events.empty() && events.back() == "Receive"; }));
  gps->Close(); // runs the events the reader queued, its disconnect last
  EXPECT_FALSE(gps->IsConnected());
  EXPECT_EQ(events, (std::vector<std::string>{"Connect", "NewCommand", "Receive", "Disconnect"}));
  EXPECT_TRUE(allOnGuiThread);

  // Destroyed while what the reader queued waits for the GUI thread: the
  // destructor joins the reader and delivers what is pending.
  ASSERT_TRUE(gps->Open());
  pty.send("$GPZDA,092752.00,14,12,2026,00,00*6D\r\n");
  QThread::msleep(50);
  gps.reset();
  EXPECT_EQ(events.back(), "Disconnect");
}

TEST(QtReceiver, TheMainThreadsTimersTickWhileAPortFloodsItWithSentences) {
  TestApp();
  platform::serial::testing::PtyPair pty;
  auto gps = GuiThreadReceiver(pty, 2);
  gps->SetDeliveryLimit(8 * 1024);
  // Each sentence takes the main thread 300 us: the port delivers more than
  // it can take, and the queue keeps filling up to its limit.
  gps->OnNewCommand = [](TVoskCustomGPSReceiver &, std::string_view) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
    while (std::chrono::steady_clock::now() < until) {
    }
  };
  ASSERT_TRUE(gps->Open());
  // The device writes for two seconds, as fast as the line takes it.
  std::atomic<bool> flooding{true};
  std::thread device([&] {
    const std::string sentence = "$GPZDA,092751.00,14,12,2026,00,00*6E\r\n";
    std::string burst;
    for (int i = 0; i < 100; ++i)
      burst += sentence;
    ::fcntl(pty.masterFd(), F_SETFL, ::fcntl(pty.masterFd(), F_GETFL) | O_NONBLOCK);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::size_t at = 0;
    while (std::chrono::steady_clock::now() < end) {
      const ssize_t n = ::write(pty.masterFd(), burst.data() + at, burst.size() - at);
      if (n > 0)
        at = (at + static_cast<std::size_t>(n)) % burst.size();
      else
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    flooding = false;
  });
  int ticks = 0;
  QTimer timer;
  timer.callOnTimeout([&] {
    if (flooding) ++ticks;
  });
  timer.start(10);
  QElapsedTimer clock;
  clock.start();
  while (flooding && clock.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  device.join();
  timer.stop();
  gps->Close();
  // Two seconds hold 200 ticks; a wake runs what waited when it began, so
  // the timer gets its turn between wakes (some 50 of them on an idle
  // machine, none while one wake ran all the port sent).
  EXPECT_GE(ticks, 3) << "the timer was held off while the port flooded";
}
