#include "platform/mainthread/plain_main_thread_invoker.h"

#include "platform/mainthread/posted_work.h"

namespace platform::mainthread {

PlainMainThreadInvoker::PlainMainThreadInvoker() : mainThread_(std::this_thread::get_id()) {}

void PlainMainThreadInvoker::postToMainThread(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    pending_.emplace_back(nextSerial_++, std::move(work));
  }
  workArrived_.notify_all();
}

void PlainMainThreadInvoker::processPendingEvents() {
  if (!isMainThread()) return;
  std::uint64_t end = 0;
  {
    std::lock_guard lock(mutex_);
    end = nextSerial_;
  }
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty() || pending_.front().first >= end) return;
      work = std::move(pending_.front().second);
      pending_.pop_front();
    }
    RunPostedWork(work);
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
