// The main-thread invoker of the Qt programs: work posted from any thread
// waits in a queue of its own, and one posted event at a time wakes the
// application's thread to run it; processPendingEvents runs the queue at
// once and then the application's other pending events.
#pragma once

#include "platform/mainthread/main_thread_invoker.h"

#include <memory>

class QObject;

namespace platform::mainthread {

class QtMainThreadInvoker : public MainThreadInvoker {
public:
  // Needs a QCoreApplication (or derived) object to exist. Work still queued
  // when the invoker goes is dropped.
  QtMainThreadInvoker();
  ~QtMainThreadInvoker() override;

  void postToMainThread(std::function<void()> work) override;
  void processPendingEvents() override;
  bool isMainThread() const override;

private:
  std::unique_ptr<QObject> relay_; // lives in the application's thread
};

} // namespace platform::mainthread
