#include "plotra/thread_team/side_by_side.h"

#include <gtest/gtest.h>
#include <mimalloc.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace plotra {
namespace {

// The threads that ran jobs, by the kernel's thread id (which a new thread
// does not take from one just ended, as it may take a std::thread::id).
struct ThreadsSeen {
  std::mutex lock;
  std::set<pid_t> ids;
  void Note() {
    const std::lock_guard<std::mutex> hold(lock);
    ids.insert(::gettid());
  }
};

// Work split again and again, as a load splits the index's packing, its
// readers' pieces and its measuring, runs on the same threads each time:
// never on more than the machine runs at once, the caller's among them.
TEST(SideBySide, WorkSplitManyTimesRunsOnNoMoreThreadsThanTheMachineHasCores) {
  ThreadsSeen seen;
  for (int split = 0; split < 20; ++split) {
    std::vector<std::atomic<int>> runs(64);
    RunSideBySide(64, [&](unsigned i) {
      seen.Note();
      ++runs[i];
    });
    for (std::size_t i = 0; i < runs.size(); ++i)
      ASSERT_EQ(runs[i], 1) << "split " << split << ", job " << i;
  }
  EXPECT_LE(seen.ids.size(), WorkThreads());
  EXPECT_TRUE(seen.ids.count(::gettid()) == 1) << "the caller works too";
}

// A job may split its own work: the inner jobs run on the same threads,
// and every job of both levels runs once.
TEST(SideBySide, AJobThatSplitsItsOwnWorkEndsWithEveryInnerJobDone) {
  ThreadsSeen seen;
  std::vector<std::atomic<int>> runs(8 * 16);
  RunSideBySide(8, [&](unsigned outer) {
    RunSideBySide(16, [&](unsigned inner) {
      seen.Note();
      ++runs[outer * 16 + inner];
    });
  });
  for (std::size_t i = 0; i < runs.size(); ++i)
    EXPECT_EQ(runs[i], 1) << i;
  EXPECT_LE(seen.ids.size(), WorkThreads());
}

// The first exception reaches the caller once the jobs begun have ended;
// the team runs the next work as before.
TEST(SideBySide, AJobsExceptionReachesTheCallerAndTheTeamGoesOn) {
  std::atomic<int> ended = 0;
  EXPECT_THROW(RunSideBySide(32,
                             [&](unsigned i) {
                               if (i == 3) throw std::runtime_error("job 3");
                               ++ended;
                             }),
               std::runtime_error);
  EXPECT_LT(ended, 32);
  std::atomic<int> next = 0;
  RunSideBySide(32, [&](unsigned) { ++next; });
  EXPECT_EQ(next, 32);
}

// What the team's jobs allocated and the caller freed (the parts of a
// closed drawing the team read) goes back to the system from every heap
// that holds it. Asked of mimalloc itself, which AddressSanitizer does not
// stand in for, so that every build checks it.
TEST(SideBySide, MemoryTheTeamAllocatedAndTheCallerFreedIsGivenBackFromEveryThread) {
  if (WorkThreads() < 2) GTEST_SKIP() << "one core: no thread works beside the caller";
  const auto committed = [] {
    std::size_t elapsed, user, system, rss, peakRss, commit, peakCommit, faults;
    mi_process_info(&elapsed, &user, &system, &rss, &peakRss, &commit, &peakCommit, &faults);
    return commit;
  };
  GiveFreedMemoryBackOnEveryThread();
  const std::size_t before = committed();
  constexpr std::size_t kBlocksPerJob = 20000, kBlockBytes = 512; // 10 MB a job
  const unsigned jobs = 2 * WorkThreads();
  // The lists are the caller's: a job allocates nothing but its blocks
  // (the allocator keeps a heap's memory while any block of it lives).
  std::vector<std::vector<void *>> blocks(jobs, std::vector<void *>(kBlocksPerJob));
  std::vector<pid_t> ranOn(jobs);
  RunSideBySide(jobs, [&](unsigned job) {
    ranOn[job] = ::gettid();
    for (void *&block : blocks[job]) {
      block = mi_malloc(kBlockBytes);
      static_cast<char *>(block)[0] = 1;
    }
  });
  const std::set<pid_t> threads(ranOn.begin(), ranOn.end());
  ASSERT_GT(threads.size(), 1u) << "no job ran beside the caller";
  for (const std::vector<void *> &job : blocks)
    for (void *block : job)
      mi_free(block);
  const std::size_t freed = committed();
  GiveFreedMemoryBackOnEveryThread();
  const std::size_t givenBack = committed();
  const std::size_t allocated = jobs * kBlocksPerJob * kBlockBytes;
  EXPECT_LT(givenBack, before + allocated / 4)
      << before / 1000000 << " MB committed before, " << allocated / 1000000 << " MB allocated by "
      << threads.size() << " threads and freed by the caller, " << freed / 1000000
      << " MB committed once freed, " << givenBack / 1000000 << " MB once given back";
}

TEST(SideBySide, BandsAreOnePerUnitsAtLeastOneAndAtMostTheThreads) {
  EXPECT_EQ(BandsFor(0, 100, 8), 1u);
  EXPECT_EQ(BandsFor(250, 100, 8), std::min(2u, WorkThreads()));
  EXPECT_EQ(BandsFor(1u << 30, 100, 3), std::min(3u, WorkThreads()));
  EXPECT_EQ(BandsFor(1u << 30, 100, 1000), WorkThreads());
}

} // namespace
} // namespace plotra
