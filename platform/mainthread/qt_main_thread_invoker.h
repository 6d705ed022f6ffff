// The main-thread invoker of the Qt programs: work from a worker thread is
// queued to the application object and the worker blocks until the event
// loop (or a processEvents call) has run it; on the main thread it runs at
// once.
#pragma once

#include "platform/mainthread/main_thread_invoker.h"

namespace platform::mainthread {

class QtMainThreadInvoker : public MainThreadInvoker {
public:
  // Needs a QCoreApplication (or derived) object to exist.
  QtMainThreadInvoker();

  void runOnMainThread(const std::function<void()> &work) override;
  void processPendingEvents() override;
  bool isMainThread() const override;
};

} // namespace platform::mainthread
