#include "platform/mainthread/plain_main_thread_invoker.h"
#include "platform/mainthread/qt_main_thread_invoker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace platform::mainthread;
using namespace std::chrono_literals;

namespace {

// A worker that posts `count` pieces of work numbered from `first`, then
// ends without waiting for any of them; each records where it ran.
struct Poster {
  std::vector<int> ran;
  std::vector<std::thread::id> ranOn;
  std::atomic<bool> posted{false};
  std::thread worker;

  Poster(MainThreadInvoker &invoker, int count) {
    worker = std::thread([this, &invoker, count] {
      for (int i = 0; i < count; ++i)
        invoker.postToMainThread([this, i] {
          ran.push_back(i);
          ranOn.push_back(std::this_thread::get_id());
          if (i == 1) throw std::runtime_error("a handler that fails");
        });
      posted = true;
    });
  }
  ~Poster() {
    if (worker.joinable()) worker.join();
  }
};

// Pumps `invoker` until `done` holds or five seconds have passed.
bool PumpUntil(MainThreadInvoker &invoker, const std::function<bool()> &done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) {
    invoker.processPendingEvents();
    std::this_thread::sleep_for(1ms);
  }
  return done();
}

// Both invokers: a worker posts and goes on at once; the work runs only when
// the main thread pumps, there, in the order posted, and one that throws
// stops neither the others nor the pump.
void ExpectPostedWorkRunsInOrderOnTheMainThreadWithoutHoldingTheWorker(MainThreadInvoker &invoker) {
  Poster poster(invoker, 100);
  poster.worker.join(); // the worker ended without the main thread running anything
  EXPECT_TRUE(poster.posted);
  EXPECT_TRUE(poster.ran.empty()) << "posted work runs only when the main thread pumps";
  ASSERT_TRUE(PumpUntil(invoker, [&] { return poster.ran.size() == 100; }));
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(poster.ran[i], i);
  for (const auto &id : poster.ranOn)
    EXPECT_EQ(id, std::this_thread::get_id());
}

// Work posted from the main thread waits for the next pump, and a pump from
// inside posted work runs what is queued behind it.
void ExpectWorkPostedOnTheMainThreadWaitsAndNestedPumpsRunTheRest(MainThreadInvoker &invoker) {
  std::vector<std::string> ran;
  invoker.postToMainThread([&] {
    ran.push_back("outer begins");
    invoker.processPendingEvents();
    ran.push_back("outer ends");
  });
  invoker.postToMainThread([&] { ran.push_back("behind"); });
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(PumpUntil(invoker, [&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"outer begins", "behind", "outer ends"}));
}

// A pass runs the work that waited when it began: work posted meanwhile,
// here by the work itself, waits for the next pass, so that a worker that
// keeps posting never holds the loop in one pass.
void ExpectWorkPostedDuringAPassWaitsForTheNext(MainThreadInvoker &invoker) {
  std::vector<std::string> ran;
  invoker.postToMainThread([&] {
    ran.push_back("waiting");
    invoker.postToMainThread([&] { ran.push_back("posted meanwhile"); });
  });
  invoker.processPendingEvents();
  EXPECT_EQ(ran, (std::vector<std::string>{"waiting"}));
  invoker.processPendingEvents();
  EXPECT_EQ(ran, (std::vector<std::string>{"waiting", "posted meanwhile"}));
}

} // namespace

TEST(PlainMainThreadInvoker, RunsPostedWorkInOrderOnlyWhenTheMainThreadPumps) {
  PlainMainThreadInvoker invoker;
  ExpectPostedWorkRunsInOrderOnTheMainThreadWithoutHoldingTheWorker(invoker);
  ExpectWorkPostedOnTheMainThreadWaitsAndNestedPumpsRunTheRest(invoker);
  ExpectWorkPostedDuringAPassWaitsForTheNext(invoker);
  EXPECT_TRUE(invoker.isMainThread());
  std::thread([&] {
    EXPECT_FALSE(invoker.isMainThread());
    invoker.processPendingEvents(); // does nothing off the main thread
  }).join();
}

TEST(QtMainThreadInvoker, RunsPostedWorkInOrderOnTheApplicationThread) {
  int argc = 1;
  char name[] = "test";
  char *argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QtMainThreadInvoker invoker;
  EXPECT_TRUE(invoker.isMainThread());
  ExpectPostedWorkRunsInOrderOnTheMainThreadWithoutHoldingTheWorker(invoker);
  ExpectWorkPostedOnTheMainThreadWaitsAndNestedPumpsRunTheRest(invoker);
  ExpectWorkPostedDuringAPassWaitsForTheNext(invoker);

  // The event loop alone runs posted work too, without anyone pumping.
  Poster poster(invoker, 3);
  QElapsedTimer timer;
  timer.start();
  while (poster.ran.size() < 3 && timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  EXPECT_EQ(poster.ran, (std::vector<int>{0, 1, 2}));
}

TEST(MainThreadInvokers, WorkThatDestroysItsInvokerEndsTheRunSoundAndDropsWhatWaits) {
  // The invoker's last holder goes in work it runs, as a receiver destroyed
  // in one of its events takes the invoker it made with it.
  int argc = 1;
  char name[] = "test";
  char *argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  for (const bool qt : {false, true}) {
    SCOPED_TRACE(qt ? "Qt" : "plain");
    std::shared_ptr<MainThreadInvoker> invoker;
    if (qt)
      invoker = std::make_shared<QtMainThreadInvoker>();
    else
      invoker = std::make_shared<PlainMainThreadInvoker>();
    MainThreadInvoker &pumped = *invoker;
    std::vector<std::string> ran;
    invoker->postToMainThread([&] {
      ran.push_back("destroys");
      invoker.reset();
    });
    invoker->postToMainThread([&] { ran.push_back("behind"); });
    pumped.processPendingEvents();
    EXPECT_FALSE(invoker);
    // What waited behind went with the invoker, however long the loop runs.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ran, std::vector<std::string>{"destroys"});
  }
}
