#include "plotra/thread_team/side_by_side.h"

#include "platform/allocator/program_allocator.h"

#include <gtest/gtest.h>
#include <mimalloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// A team started when the allocator has nothing left to give (a program
// under a limit of address space whose memory a load has taken): no thread
// can be started or meet its memory, and the caller runs every job itself.
[[noreturn]] void RunJobsWithNoMemoryLeft() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  const rlimit bounded{rlim_t(pages * std::size_t(::sysconf(_SC_PAGESIZE)) +
                              platform::allocator::RoomForTheRestOfTheProcess() +
                              (std::size_t(256) << 20)),
                       RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &bounded) != 0) std::_Exit(2);
  platform::allocator::UseLargePages();
  GiveFreedMemoryBackOnEveryThread(); // the team made, not started
  std::vector<void *> taken;
  taken.reserve(4096);
  while (taken.size() < taken.capacity()) {
    void *block = std::malloc(std::size_t(1) << 20);
    if (block == nullptr) break;
    taken.push_back(block);
  }
  StartWorkThreads();
  std::atomic<unsigned> ran = 0;
  std::atomic<pid_t> elsewhere = 0;
  RunSideBySide(64, [&](unsigned) {
    ++ran;
    if (::gettid() != ::getpid()) elsewhere = ::gettid();
  });
  for (void *block : taken)
    std::free(block);
  GiveFreedMemoryBackOnEveryThread();
  if (ran != 64 || elsewhere != 0) {
    std::fprintf(stderr, "%u jobs ran, %s\n", ran.load(),
                 elsewhere != 0 ? "some on a thread of the team" : "all on the caller");
    std::_Exit(1);
  }
  std::_Exit(0);
}

TEST(SideBySide, ATeamStartedWithNoMemoryLeftRunsEveryJobOnTheCaller) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator takes every allocation of this build";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunJobsWithNoMemoryLeft(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(SideBySide, BandsAreOnePerUnitsAtLeastOneAndAtMostTheThreads) {
  EXPECT_EQ(BandsFor(0, 100, 8), 1u);
  EXPECT_EQ(BandsFor(250, 100, 8), std::min(2u, WorkThreads()));
  EXPECT_EQ(BandsFor(1u << 30, 100, 3), std::min(3u, WorkThreads()));
  EXPECT_EQ(BandsFor(1u << 30, 100, 1000), WorkThreads());
}

} // namespace
} // namespace plotra
