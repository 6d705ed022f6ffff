// The main-thread invoker of the Qt programs: each piece of work posted from
// any thread travels to the application's thread as a posted event of its
// own, so that Qt's loop runs it in order among its other events, and each
// pass of the loop runs only the work that was waiting when it began.
// processPendingEvents is such a pass. Callers that post in floods bound
// their own wakes (the receivers keep one on its way at a time).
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
