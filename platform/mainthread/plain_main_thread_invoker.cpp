/*
 * Queues work under a mutex and runs it on the thread that built the invoker. processPendingEvents
 * fixes its pass first, then takes and runs one item at a time; processUntil repeats that until
 * its condition holds or time runs out.
 */
#include "platform/mainthread/plain_main_thread_invoker.h"

#include "platform/mainthread/posted_work.h"

namespace platform::mainthread {

PlainMainThreadInvoker::PlainMainThreadInvoker() : mainThread_(std::this_thread::get_id()) {}

void PlainMainThreadInvoker::postToMainThread(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    pending_.push(std::move(work));
  }
  workArrived_.notify_all();
}

void PlainMainThreadInvoker::processPendingEvents() {
  if (!isMainThread()) return;
  // Null if no shared_ptr owns the invoker; otherwise it keeps the mutex and queue alive while
  // work drops other holders.
  const std::shared_ptr<PlainMainThreadInvoker> self = weak_from_this().lock();
  WorkPasses<std::function<void()>>::Pass pass;
  {
    std::lock_guard lock(mutex_);
    pass = pending_.begin();
  }
  for (;;) {
    std::optional<std::function<void()>> work;
    {
      std::lock_guard lock(mutex_);
      work = pending_.take(pass);
    }
    if (!work) return;
    // Runs with the mutex released, so work can itself post without deadlock.
    RunPostedWork(*work);
    // The work let go of the invoker's last holder: what waits goes with it.
    if (self && self.use_count() == 1) return;
  }
}

bool PlainMainThreadInvoker::processUntil(const std::function<bool()> &done,
                                          std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    processPendingEvents();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Short waits: `done` may turn true without any work arriving.
    workArrived_.wait_for(lock, std::chrono::milliseconds(2), [&] { return !pending_.empty(); });
  }
}

} // namespace platform::mainthread
