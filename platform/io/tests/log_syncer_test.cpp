#include "platform/io/log_syncer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace platform::io {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The syncs a syncer made, by the path of the descriptor it was given.
class SyncRecorder {
public:
  LogSyncer::Calls calls() {
    return {[this](int fd) { return record(fd, data_); },
            [this](int fd) { return record(fd, folders_); }};
  }
  std::map<std::string, int> data() const {
    std::lock_guard lock(mutex_);
    return data_;
  }
  std::map<std::string, int> folders() const {
    std::lock_guard lock(mutex_);
    return folders_;
  }
  // Data syncs of this path fail with EIO while set.
  void failData(const std::string &path, bool fail) {
    std::lock_guard lock(mutex_);
    failing_ = fail ? path : std::string();
  }

private:
  int record(int fd, std::map<std::string, int> &into) {
    char target[4096];
    const ssize_t n =
        ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    const std::string path = n > 0 ? std::string(target, std::size_t(n)) : "?";
    std::lock_guard lock(mutex_);
    ++into[path];
    if (&into == &data_ && path == failing_) {
      errno = EIO;
      return -1;
    }
    return 0;
  }
  mutable std::mutex mutex_;
  std::map<std::string, int> data_, folders_;
  std::string failing_;
};

// Runs `work` on a thread of its own and waits for it: a deadlock ends the
// test program with a message instead of hanging it.
void WithinAMinute(const std::function<void()> &work) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  if (done.wait_for(60s) != std::future_status::ready) {
    std::fprintf(stderr, "deadlocked: the work did not end within a minute\n");
    std::abort();
  }
  thread.join();
  done.get();
}

class LogSyncing : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("hs-sync-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    dir_ = fs::canonical(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string &name) const { return (dir_ / name).string(); }
  static std::string text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  fs::path dir_;
  SyncRecorder recorder_;
};

TEST_F(LogSyncing, EveryLogWrittenInOneWindowIsSyncedOnceAndNewEntriesHaveTheirFolderSynced) {
  // A window far longer than the test: only Flush and the end sync.
  auto syncer = std::make_unique<LogSyncer>(std::chrono::hours(1), recorder_.calls());
  ASSERT_TRUE(MakeFolder(path("LOG"), *syncer));
  ASSERT_TRUE(MakeFolder(path("LOG"), *syncer)); // there already: nothing made
  const std::string events = path("LOG/events.log"), soundings = path("LOG/soundings.csv");
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(AppendLogText(events, "line " + std::to_string(i) + "\r\n", *syncer));
  ASSERT_TRUE(AppendLogText(soundings, "record\r\n", *syncer));
  EXPECT_TRUE(recorder_.data().empty()); // nothing before its window ends
  syncer->Flush();
  EXPECT_EQ(recorder_.data(), (std::map<std::string, int>{{events, 1}, {soundings, 1}}));
  // The new folder's entry in the test folder, the new files' in the folder.
  EXPECT_EQ(recorder_.folders(),
            (std::map<std::string, int>{{dir_.string(), 1}, {path("LOG"), 1}}));
  EXPECT_EQ(syncer->SyncCount(), 4u);
  EXPECT_EQ(text(events).substr(0, 16), "line 0\r\nline 1\r\n");

  // A log that exists already needs no folder sync; the end syncs what waits.
  ASSERT_TRUE(AppendLogText(events, "last\r\n", *syncer));
  syncer.reset();
  EXPECT_EQ(recorder_.data().at(events), 2);
  EXPECT_EQ(recorder_.folders().at(path("LOG")), 1);
}

TEST_F(LogSyncing, AWrittenLogIsSyncedByItselfWithoutWaitingForMoreWrites) {
  LogSyncer syncer(LogSyncer::kDefaultWindow, recorder_.calls());
  const std::string log = path("gnss.log");
  const auto written = std::chrono::steady_clock::now();
  ASSERT_TRUE(AppendLogText(log, "$GPGGA,...\r\n", syncer));
  // Within the window and a generous allowance for a loaded machine.
  while (recorder_.data().count(log) == 0 && std::chrono::steady_clock::now() - written < 10s)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(recorder_.data().count(log), 1u);
  EXPECT_GE(std::chrono::steady_clock::now() - written, LogSyncer::kDefaultWindow);
}

TEST_F(LogSyncing, AFailedSyncIsReportedOnceUntilTheFileSyncsAgain) {
  LogSyncer syncer(std::chrono::hours(1), recorder_.calls());
  std::vector<std::pair<std::string, int>> reports;
  syncer.SetFailureReport([&](const std::string &p, int error) { reports.emplace_back(p, error); });
  const std::string log = path("soundings.csv");
  recorder_.failData(log, true);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(AppendLogText(log, "record\r\n", syncer));
    syncer.Flush();
  }
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, int>>{{log, EIO}}));
  recorder_.failData(log, false);
  ASSERT_TRUE(AppendLogText(log, "record\r\n", syncer));
  syncer.Flush();
  recorder_.failData(log, true);
  ASSERT_TRUE(AppendLogText(log, "record\r\n", syncer));
  syncer.Flush();
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(recorder_.data().at(log), 4);
}

TEST_F(LogSyncing, AnAppendThatCannotBeMadeTellsWhyAndSyncsNothing) {
  LogSyncer syncer(std::chrono::hours(1), recorder_.calls());
  EXPECT_EQ(AppendLogText(path("missing-folder/log.txt"), "x", syncer).error, ENOENT);
  EXPECT_EQ(AppendLogText(dir_.string(), "x", syncer).error, EISDIR);
  EXPECT_EQ(AppendLogText("", "x", syncer).error, ENOENT);
  EXPECT_FALSE(MakeFolder(path("a/b"), syncer)); // its parent is missing
  syncer.Flush();
  EXPECT_TRUE(recorder_.data().empty());
  EXPECT_TRUE(recorder_.folders().empty());
}

TEST_F(LogSyncing, ALogThatCannotBeOpenedToBeSyncedIsAFailedSyncUnlessItIsGone) {
  LogSyncer syncer(std::chrono::hours(1), recorder_.calls());
  std::vector<std::pair<std::string, int>> reports;
  syncer.SetFailureReport([&](const std::string &p, int error) { reports.emplace_back(p, error); });
  const std::string removed = path("removed.log"), kept = path("kept.log");
  for (const std::string &log : {removed, kept})
    ASSERT_TRUE(AppendLogText(log, "line\r\n", syncer));
  syncer.Flush();
  ASSERT_EQ(recorder_.data().size(), 2u);

  // A log removed since it was written has nothing to bring down.
  ASSERT_TRUE(AppendLogText(removed, "line\r\n", syncer));
  fs::remove(removed);
  syncer.Flush();
  EXPECT_TRUE(reports.empty());

  // No descriptor left for the process: the written bytes stay off the disk.
  ASSERT_TRUE(AppendLogText(kept, "line\r\n", syncer));
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit none = limit;
  none.rlim_cur = rlim_t(lowestFree);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  syncer.Flush();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, int>>{{kept, EMFILE}}));
  EXPECT_EQ(recorder_.data().at(kept), 1);

  // Once it can be synced again, a later failure is told again.
  ASSERT_TRUE(AppendLogText(kept, "line\r\n", syncer));
  syncer.Flush();
  EXPECT_EQ(recorder_.data().at(kept), 2);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(LogSyncing, AFailureReportMayWriteItsOwnLogLineThroughTheSyncer) {
  const std::string log = path("soundings.csv"), failures = path("failures.log");
  recorder_.failData(log, true);
  WithinAMinute([&] {
    // Told in Flush's own thread, then in the worker's.
    for (const std::chrono::milliseconds window :
         {std::chrono::milliseconds(std::chrono::hours(1)), std::chrono::milliseconds(1)}) {
      LogSyncer syncer(window, recorder_.calls());
      std::atomic<int> told{0};
      syncer.SetFailureReport([&](const std::string &p, int) {
        EXPECT_TRUE(AppendLogText(failures, "cannot sync " + p + "\n", syncer));
        ++told;
      });
      ASSERT_TRUE(AppendLogText(log, "record\r\n", syncer));
      if (window > 1s) syncer.Flush();
      while (told == 0)
        std::this_thread::sleep_for(1ms);
    }
  });
  EXPECT_EQ(text(failures), "cannot sync " + log + "\ncannot sync " + log + "\n");
  // The report's own line is synced as any other.
  EXPECT_EQ(recorder_.data().at(failures), 2);
}

} // namespace
} // namespace platform::io
