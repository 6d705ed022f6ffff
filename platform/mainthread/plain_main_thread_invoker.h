// A main-thread invoker without an event loop: the thread that creates it is
// the main thread, and queued work runs whenever that thread calls
// processPendingEvents (tests and console programs pump it themselves).
// Every worker that calls it must have ended before it goes.
#pragma once

#include "platform/mainthread/main_thread_invoker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::mainthread {

class PlainMainThreadInvoker : public MainThreadInvoker {
public:
  PlainMainThreadInvoker();

  void runOnMainThread(const std::function<void()> &work) override;
  void processPendingEvents() override;
  bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

  // Processes pending work until `done` answers true or `timeout` has passed,
  // sleeping until work arrives in between. Answers the last value of `done`.
  bool processUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);

private:
  struct Job;

  std::thread::id mainThread_;
  std::mutex mutex_;
  std::condition_variable jobArrived_;
  std::deque<std::shared_ptr<Job>> pending_;
};

} // namespace platform::mainthread
