#include "platform/io/log_syncer.h"

#include "platform/io/file_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

namespace platform::io {

LogSyncer::Calls LogSyncer::SystemCalls() {
  return Calls{[](int fd) { return ::fdatasync(fd); }, [](int fd) { return ::fsync(fd); }};
}

LogSyncer::LogSyncer(std::chrono::milliseconds window, Calls calls)
    : window_(window), calls_(std::move(calls)) {
  worker_ = std::thread([this] { run(); });
}

LogSyncer::~LogSyncer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join(); // the worker syncs what is pending before it ends
}

void LogSyncer::Written(const std::string &file) {
  add(file, &Pending::files);
}

void LogSyncer::Created(const std::string &path) {
  add(FolderOf(path), &Pending::folders);
}

void LogSyncer::add(const std::string &path, std::set<std::string> Pending::*into) {
  bool first;
  {
    std::lock_guard lock(mutex_);
    first = pending_.empty();
    if (first) due_ = std::chrono::steady_clock::now() + window_;
    (pending_.*into).insert(path);
  }
  // The worker sleeps until something is pending, then until the window
  // ends: only the first entry of a window has to wake it.
  if (first) wake_.notify_one();
}

void LogSyncer::Flush() {
  std::unique_lock lock(mutex_);
  syncPending(lock);
  // A batch the worker took before this call may still be on its way.
  settled_.wait(lock, [this] { return inFlight_ == 0; });
}

void LogSyncer::SetFailureReport(FailureReport report) {
  std::lock_guard lock(mutex_);
  failureReport_ = std::move(report);
}

std::size_t LogSyncer::SyncCount() const {
  std::lock_guard lock(mutex_);
  return syncs_;
}

void LogSyncer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) {
      // A failure report may itself write a log line: that is synced too,
      // in one more round. No more than that: a thread still logging while
      // the program ends must not keep the end waiting.
      for (int round = 0; round < 2 && !pending_.empty(); ++round)
        syncPending(lock);
      return;
    }
    if (pending_.empty()) {
      wake_.wait(lock);
      continue;
    }
    if (wake_.wait_until(lock, due_, [this] { return stopping_; })) continue;
    syncPending(lock);
  }
}

void LogSyncer::syncPending(std::unique_lock<std::mutex> &lock) {
  if (pending_.empty()) return;
  Pending batch = std::exchange(pending_, Pending{});
  ++inFlight_;
  lock.unlock();
  std::size_t syncs = 0;
  std::vector<std::pair<std::string, int>> results;
  for (const std::string &file : batch.files) {
    // Any open descriptor syncs the file. Read first, so a log made
    // read-only since it was written is still brought down; as it was
    // written when it can only be written.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
      // A log removed since it was written has nothing left to bring down;
      // any other failure leaves its bytes off the disk, as a failed sync.
      if (errno != ENOENT) results.emplace_back(file, errno);
      continue;
    }
    const int error = calls_.syncData(fd) == 0 ? 0 : errno;
    ::close(fd);
    ++syncs;
    results.emplace_back(file, error);
  }
  // The folders after the files: a new file's entry then names bytes that
  // are already down.
  for (const std::string &folder : batch.folders) {
    const int error = SyncFolder(folder, calls_.syncFolder);
    if (error == ENOENT) continue;
    ++syncs;
    results.emplace_back(folder, error);
  }
  lock.lock();
  syncs_ += syncs;
  // Which failures are new is decided under the lock; they are told with
  // it released, so that a report that writes a log line (and so comes
  // back to this syncer) finds it free. The batch stays in flight until
  // they are told: Flush returns after the reports of what it synced.
  std::vector<std::pair<std::string, int>> news;
  for (auto &[path, error] : results) {
    if (error == 0)
      failing_.erase(path);
    else if (failing_.insert(path).second)
      news.emplace_back(std::move(path), error);
  }
  if (!news.empty() && failureReport_) {
    const FailureReport report = failureReport_;
    lock.unlock();
    {
      std::lock_guard telling(reportMutex_);
      for (const auto &[path, error] : news)
        report(path, error);
    }
    lock.lock();
  }
  --inFlight_;
  settled_.notify_all();
}

LogSyncer &SharedLogSyncer() {
  static LogSyncer syncer;
  return syncer;
}

AppendResult AppendLogText(const std::string &path, std::string_view text, LogSyncer &syncer) {
  if (path.empty()) return {ENOENT};
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  bool made = false;
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    made = fd >= 0;
  }
  if (fd < 0) return {errno};
  int error =
      WriteAll(fd, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
  if (::close(fd) != 0 && error == 0) error = errno;
  if (made) syncer.Created(path);
  if (!text.empty()) syncer.Written(path);
  return {error};
}

bool MakeFolders(const std::string &path, LogSyncer &syncer) {
  std::filesystem::path made;
  for (const auto &part : std::filesystem::path(path)) {
    made /= part;
    if (part == "/" || part.empty()) continue;
    if (!MakeFolder(made.string(), syncer)) return false;
  }
  return !made.empty();
}

bool MakeFolder(const std::string &path, LogSyncer &syncer) {
  if (::mkdir(path.c_str(), 0777) == 0) {
    syncer.Created(path);
    return true;
  }
  struct stat info {};
  return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace platform::io
