#include "platform/mainthread/plain_main_thread_invoker.h"

#include <exception>

namespace platform::mainthread {

struct PlainMainThreadInvoker::Job {
  std::function<void()> work;
  std::exception_ptr error;
  bool finished = false;
  std::condition_variable finishedSignal;
};

PlainMainThreadInvoker::PlainMainThreadInvoker() : mainThread_(std::this_thread::get_id()) {}

void PlainMainThreadInvoker::runOnMainThread(const std::function<void()> &work) {
  if (isMainThread()) {
    work();
    return;
  }
  auto job = std::make_shared<Job>();
  job->work = work;
  std::unique_lock lock(mutex_);
  pending_.push_back(job);
  jobArrived_.notify_all();
  job->finishedSignal.wait(lock, [&] { return job->finished; });
  if (job->error) std::rethrow_exception(job->error);
}

void PlainMainThreadInvoker::processPendingEvents() {
  if (!isMainThread()) return;
  std::unique_lock lock(mutex_);
  while (!pending_.empty()) {
    auto job = pending_.front();
    pending_.pop_front();
    lock.unlock();
    std::exception_ptr error;
    try {
      job->work();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    job->error = error;
    job->finished = true;
    job->finishedSignal.notify_all();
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
    jobArrived_.wait_for(lock, std::chrono::milliseconds(2), [&] { return !pending_.empty(); });
  }
}

} // namespace platform::mainthread
