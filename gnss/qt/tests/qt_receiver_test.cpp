// The serial receiver as the programs run it: events delivered on the Qt
// main thread through the Qt invoker while the event loop turns.
#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/mainthread/qt_main_thread_invoker.h"
#include "pty_pair.h"
#include "test_app.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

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

} // namespace

TEST(QtReceiver, EventsRunOnTheGuiThreadAndCloseJoinsTheReader) {
  TestApp();
  platform::serial::testing::PtyPair pty;
  auto invoker = std::make_shared<platform::mainthread::QtMainThreadInvoker>();
  auto gps = std::make_unique<TVoskGPSReceiver>(invoker);
  gps->SetPortLister([&] { return std::vector<std::string>{pty.path()}; });
  gps->SetCustomPortName(pty.path());
  gps->SetDelay(5);
  gps->SetNeedSynchronization(true);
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
