#include "plotra/picture/side_by_side.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace plotra {

namespace {

// The jobs of one RunSideBySide.
struct Batch {
  SideBySideJob job;
  const unsigned count;
  unsigned next = 0;  // the first job not yet begun
  unsigned ended = 0; // jobs ended, or dropped after a failure
  std::exception_ptr failure;
};

class Team {
public:
  // Never destroyed: work may be split by the destructors of static
  // objects, and the threads wait for work until the process ends.
  static Team &Shared() {
    static Team *const team = new Team;
    return *team;
  }

  void Run(unsigned count, SideBySideJob job) {
    Batch batch{job, count, 0, 0, nullptr};
    std::unique_lock<std::mutex> hold(lock_);
    StartThreads();
    open_.push_back(&batch);
    hold.unlock();
    work_.notify_all();
    hold.lock();
    while (batch.next < batch.count)
      RunNext(batch, hold);
    ended_.wait(hold, [&] { return batch.ended == batch.count; });
    if (batch.failure) std::rethrow_exception(batch.failure);
  }

private:
  // lock_ held. Fewer threads when no more can be started: the callers
  // run the jobs no thread takes.
  void StartThreads() {
    if (started_) return;
    started_ = true;
    const unsigned helpers = WorkThreads() - 1;
    try {
      threads_.reserve(helpers);
      while (threads_.size() < helpers)
        threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
  }

  void Work() {
    // A thread's first allocation sets up its part of the general allocator
    // (a heap of its own, mapped from the system). Made here, as the thread
    // starts, it is not made by the whole team at once in the middle of the
    // first job that allocates (a first read of the library's thread-local
    // values allocates too), where the threads would wait on one another
    // for the process's memory map.
    ::operator delete(::operator new(1));
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      work_.wait(hold, [&] { return !open_.empty(); });
      RunNext(*open_.front(), hold);
    }
  }

  // Runs the next job of `batch`, which has one not yet begun, without
  // the lock; `hold` holds it before and after.
  void RunNext(Batch &batch, std::unique_lock<std::mutex> &hold) {
    const unsigned i = batch.next++;
    if (batch.next == batch.count) Close(batch);
    hold.unlock();
    std::exception_ptr failure;
    try {
      batch.job.run(batch.job.job, i);
    } catch (...) {
      failure = std::current_exception();
    }
    hold.lock();
    ++batch.ended;
    if (failure) {
      if (!batch.failure) batch.failure = failure;
      batch.ended += batch.count - batch.next;
      if (batch.next < batch.count) Close(batch);
      batch.next = batch.count;
    }
    if (batch.ended == batch.count) ended_.notify_all();
  }

  // lock_ held: no more jobs of `batch` are handed out.
  void Close(Batch &batch) { open_.erase(std::find(open_.begin(), open_.end(), &batch)); }

  std::mutex lock_;
  std::condition_variable work_;  // a batch was opened
  std::condition_variable ended_; // a batch's last job ended
  std::deque<Batch *> open_;      // batches with jobs not yet begun, the oldest first
  std::vector<std::thread> threads_;
  bool started_ = false;
};

} // namespace

unsigned WorkThreads() {
  return std::max(1u, std::thread::hardware_concurrency());
}

void RunSideBySide(unsigned count, SideBySideJob job) {
  if (count == 1) {
    job.run(job.job, 0);
  } else if (count > 1) {
    Team::Shared().Run(count, job);
  }
}

unsigned BandsFor(std::size_t size, std::size_t perBand, unsigned maxBands) {
  return unsigned(
      std::clamp<std::size_t>(size / perBand, 1, std::min<std::size_t>(WorkThreads(), maxBands)));
}

} // namespace plotra
