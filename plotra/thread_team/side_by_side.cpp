#include "plotra/thread_team/side_by_side.h"

#include "platform/allocator/program_allocator.h"
#include "platform/allocator/thread_memory.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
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

  void Start() {
    std::unique_lock<std::mutex> hold(lock_);
    StartThreads();
    met_.wait(hold, [&] {
      return std::none_of(members_.begin(), members_.end(),
                          [](const Member &m) { return m.state == Member::kStarting; });
    });
    JoinTheGone();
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

  void GiveFreedMemoryBack() {
    std::unique_lock<std::mutex> hold(lock_);
    const std::uint64_t round = ++giveBackRound_;
    hold.unlock();
    work_.notify_all();
    platform::allocator::GiveFreedMemoryBack();
    hold.lock();
    // A thread in a job (of another caller's work, or of the job that
    // called this) gives back as soon as it ends its job: waiting for it
    // could wait for this very thread.
    gaveBack_.wait(hold, [&] {
      return std::all_of(members_.begin(), members_.end(), [&](const Member &m) {
        return m.state == Member::kGone || m.inJob || m.gaveBack >= round;
      });
    });
    JoinTheGone();
  }

private:
  // A thread of the team, as the others see it (lock_ held).
  struct Member {
    enum State { kStarting, kWorking, kGone };
    State state = kStarting;
    std::uint64_t gaveBack = 0; // the last round of giving back it took part in
    bool inJob = false;
  };

  // lock_ held. Each thread meets its memory as it starts, before it takes
  // a job: one that could not be started, or could not meet its memory, is
  // not part of the team, and the callers run the jobs no thread takes.
  void StartThreads() {
    if (started_) return;
    started_ = true;
    // The caller's thread runs jobs too.
    platform::allocator::MeetThisThreadsMemory();
    const unsigned helpers = WorkThreads() - 1;
    try {
      members_.reserve(helpers);
      threads_.reserve(helpers);
      while (threads_.size() < helpers) {
        members_.push_back(Member{Member::kStarting, giveBackRound_, false});
        Member *const member = &members_.back();
        try {
          threads_.emplace_back([this, member] { Work(*member); });
        } catch (...) {
          members_.pop_back();
          throw;
        }
      }
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
  }

  // lock_ held: the threads that could not meet their memory have ended.
  void JoinTheGone() {
    for (std::size_t i = 0; i < threads_.size(); ++i)
      if (members_[i].state == Member::kGone && threads_[i].joinable()) threads_[i].join();
  }

  void Work(Member &me) {
    // The thread's heap of the general allocator and its blocks of the
    // libraries' thread-local data, met here, before any job: met in a job,
    // the whole team would set up its heaps at once in the first job that
    // allocates, waiting on one another for the process's memory map, and
    // a thread-local block the C library cannot allocate there (a load
    // having taken the memory) ends the process.
    const bool met = platform::allocator::MeetThisThreadsMemory();
    std::unique_lock<std::mutex> hold(lock_);
    me.state = met ? Member::kWorking : Member::kGone;
    met_.notify_all();
    gaveBack_.notify_all();
    if (!met) return;
    for (;;) {
      work_.wait(hold, [&] { return !open_.empty() || me.gaveBack < giveBackRound_; });
      if (me.gaveBack < giveBackRound_) {
        // What this thread allocated and another freed (the parts of a
        // closed drawing this thread read or indexed) waits in this
        // thread's heap until this thread asks for it.
        const std::uint64_t round = giveBackRound_;
        hold.unlock();
        platform::allocator::GiveThisThreadsFreedMemoryBack();
        hold.lock();
        me.gaveBack = round;
        gaveBack_.notify_all();
        continue;
      }
      me.inJob = true;
      RunNext(*open_.front(), hold);
      me.inJob = false;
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
  std::condition_variable work_;     // a batch was opened, or memory is to be given back
  std::condition_variable ended_;    // a batch's last job ended
  std::condition_variable gaveBack_; // a thread gave its freed memory back
  std::condition_variable met_;      // a starting thread met its memory, or could not
  std::deque<Batch *> open_;         // batches with jobs not yet begun, the oldest first
  std::vector<Member> members_;      // one per thread, never moved once a thread started
  std::vector<std::thread> threads_;
  std::uint64_t giveBackRound_ = 0; // rounds of giving back asked for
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

void StartWorkThreads() {
  Team::Shared().Start();
}

void GiveFreedMemoryBackOnEveryThread() {
  Team::Shared().GiveFreedMemoryBack();
}

unsigned BandsFor(std::size_t size, std::size_t perBand, unsigned maxBands) {
  return unsigned(
      std::clamp<std::size_t>(size / perBand, 1, std::min<std::size_t>(WorkThreads(), maxBands)));
}

} // namespace plotra
