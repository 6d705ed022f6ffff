#include "platform/mainthread/plain_main_thread_invoker.h"
#include "platform/mainthread/qt_main_thread_invoker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace platform::mainthread;
using namespace std::chrono_literals;

namespace {

// A worker that asks for one call on the main thread and records where it ran
// and what came back.
struct WorkerCall {
  std::atomic<bool> done{false};
  std::thread::id ranOn;
  std::string error;
  std::thread worker;

  WorkerCall(MainThreadInvoker &invoker, bool fail) {
    worker = std::thread([this, &invoker, fail] {
      try {
        invoker.runOnMainThread([this, fail] {
          ranOn = std::this_thread::get_id();
          if (fail) throw std::runtime_error("handler failed");
        });
      } catch (const std::exception &e) {
        error = e.what();
      }
      done = true;
    });
  }
  ~WorkerCall() { worker.join(); }
};

} // namespace

TEST(PlainMainThreadInvoker, RunsWorkOnlyWhenTheMainThreadPumps) {
  PlainMainThreadInvoker invoker;
  for (bool fail : {false, true}) {
    WorkerCall call(invoker, fail);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(call.done) << "the worker must wait for the main thread";
    EXPECT_TRUE(invoker.processUntil([&] { return call.done.load(); }, 5s));
    EXPECT_EQ(call.ranOn, std::this_thread::get_id());
    EXPECT_EQ(call.error, fail ? "handler failed" : "");
  }
}

TEST(PlainMainThreadInvoker, CallsDirectlyOnTheMainThreadAndPassesErrorsOn) {
  PlainMainThreadInvoker invoker;
  int runs = 0;
  invoker.runOnMainThread([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(invoker.runOnMainThread([] { throw std::logic_error("x"); }), std::logic_error);
  EXPECT_TRUE(invoker.isMainThread());
  std::thread([&] { EXPECT_FALSE(invoker.isMainThread()); }).join();
}

TEST(QtMainThreadInvoker, RunsQueuedWorkOnTheApplicationThread) {
  int argc = 1;
  char name[] = "test";
  char *argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QtMainThreadInvoker invoker;
  EXPECT_TRUE(invoker.isMainThread());
  for (bool fail : {false, true}) {
    WorkerCall call(invoker, fail);
    QElapsedTimer timer;
    timer.start();
    while (!call.done && timer.elapsed() < 5000) {
      invoker.processPendingEvents();
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(call.done);
    EXPECT_EQ(call.ranOn, std::this_thread::get_id());
    EXPECT_EQ(call.error, fail ? "handler failed" : "");
  }
  int runs = 0;
  invoker.runOnMainThread([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}
