// A main-thread invoker without an event loop: the thread that creates it is
// the main thread, and posted work runs whenever that thread calls
// processPendingEvents (tests and console programs pump it themselves).
#pragma once

#include "platform/mainthread/main_thread_invoker.h"
#include "platform/mainthread/work_passes.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::mainthread {

// Held by shared pointers, it keeps itself alive while it runs work that
// lets go of its last holder.
class PlainMainThreadInvoker : public MainThreadInvoker,
                               public std::enable_shared_from_this<PlainMainThreadInvoker> {
public:
  PlainMainThreadInvoker();

  void postToMainThread(std::function<void()> work) override;
  // Runs the work that was waiting when it began, as an event loop's pass
  // over its posted events does; work posted meanwhile waits for the next.
  void processPendingEvents() override;
  bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

  // Processes pending work until `done` answers true or `timeout` has passed,
  // sleeping until work arrives in between. Answers the last value of `done`.
  bool processUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout);

private:
  std::thread::id mainThread_;
  std::mutex mutex_;
  std::condition_variable workArrived_;
  WorkPasses<std::function<void()>> pending_;
};

} // namespace platform::mainthread
