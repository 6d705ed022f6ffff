// The main-thread invoker of the Qt programs: work from a worker thread is
// posted to the application's thread as an event and the worker blocks until
// the event loop (or a processEvents call) has run it; on the main thread it
// runs at once.
#pragma once

#include "platform/mainthread/main_thread_invoker.h"

#include <memory>

class QObject;

namespace platform::mainthread {

class QtMainThreadInvoker : public MainThreadInvoker {
public:
  // Needs a QCoreApplication (or derived) object to exist; every worker that
  // calls it must have ended before it goes.
  QtMainThreadInvoker();
  ~QtMainThreadInvoker() override;

  void runOnMainThread(const std::function<void()> &work) override;
  void processPendingEvents() override;
  bool isMainThread() const override;

private:
  std::unique_ptr<QObject> relay_; // lives in the application's thread
};

} // namespace platform::mainthread
