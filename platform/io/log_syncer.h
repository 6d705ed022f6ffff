// Bringing appended logs to the disk.
//
// The suite's logs are appended line by line, the file opened and closed for
// every write, so each line reaches the operating system at once; the kernel
// may still keep it in memory for half a minute, and a power cut on a vessel
// then loses what the log reported as written. A LogSyncer brings every file
// it is told of to the disk within one batching window of the write (plus
// the time the disk takes): one worker thread syncs, at the end of each
// window, every file written during it, each with one fdatasync, so a log
// written many times a second costs one sync per window and the writer never
// waits for the disk. A file or folder newly made has its entry in its folder
// synced as well (fsync of the folder that holds it), so that the file itself
// survives the cut, not only its bytes.
//
// The window is half a second: a line is on the disk at most a second after
// it was written unless the disk itself is slower than that.
//
// Thread-safe. Flush syncs everything written before the call before it
// returns; the destructor does the same, then stops the worker. A sync that
// fails (the disk reports an error, or a log that is still there cannot be
// opened to be synced) is passed to the failure report, once for each file
// until a sync of it succeeds again. A log removed since it was written is
// passed over quietly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace platform::io {

class LogSyncer {
public:
  static constexpr std::chrono::milliseconds kDefaultWindow{500};

  // The system calls a sync makes, each on an open descriptor, answering 0
  // or -1 with errno set (tests count them).
  struct Calls {
    std::function<int(int fd)> syncData;   // a written file: fdatasync
    std::function<int(int fd)> syncFolder; // the folder of a new entry: fsync
  };
  static Calls SystemCalls();

  // What a failed sync reports: the path and the errno value. Called on the
  // worker or in Flush, one report at a time and never with the syncer's
  // lock held, so it may write a log through this syncer; it must not call
  // Flush. Flush returns after the reports of what it synced.
  using FailureReport = std::function<void(const std::string &path, int error)>;

  explicit LogSyncer(std::chrono::milliseconds window = kDefaultWindow,
                     Calls calls = SystemCalls());
  ~LogSyncer();
  LogSyncer(const LogSyncer &) = delete;
  LogSyncer &operator=(const LogSyncer &) = delete;

  // Bytes were appended to `file`.
  void Written(const std::string &file);
  // `path` (a file or a folder) was just made: its folder's entry is synced.
  void Created(const std::string &path);
  // Syncs everything written or made before the call, in the calling thread
  // together with the worker, and returns when it is done.
  void Flush();

  void SetFailureReport(FailureReport report);

  // The syncs made so far (files and folders), for measurements.
  std::size_t SyncCount() const;

private:
  struct Pending {
    std::set<std::string> files, folders;
    bool empty() const { return files.empty() && folders.empty(); }
  };
  void add(const std::string &path, std::set<std::string> Pending::*into);
  void run();
  // Takes what is pending (the lock held), syncs it and tells its new
  // failures with the lock released.
  void syncPending(std::unique_lock<std::mutex> &lock);

  const std::chrono::milliseconds window_;
  const Calls calls_;
  mutable std::mutex mutex_;
  std::mutex reportMutex_; // one failure report at a time
  std::condition_variable wake_;
  std::condition_variable settled_; // a sync in flight has ended
  Pending pending_;
  std::chrono::steady_clock::time_point due_{};
  int inFlight_ = 0;
  bool stopping_ = false;
  std::size_t syncs_ = 0;
  std::set<std::string> failing_; // files whose last sync failed (told already)
  FailureReport failureReport_;
  std::thread worker_;
};

// The process's own syncer, made at first use; every log of the suite goes
// through it. Its destructor (at exit) syncs what is still pending.
LogSyncer &SharedLogSyncer();

// Appends `text` to the log `path` (made when missing, with 0666 less the
// umask) and closes it, every byte written or an error; the syncer is told
// of the bytes and of a file it made. Safe from any thread.
struct AppendResult {
  int error = 0; // 0, or the errno value that stopped the append
  explicit operator bool() const { return error == 0; }
};
AppendResult AppendLogText(const std::string &path, std::string_view text,
                           LogSyncer &syncer = SharedLogSyncer());

// Makes the folder `path` when it is missing (its parent must exist) and has
// its entry synced. True when the folder exists afterwards.
bool MakeFolder(const std::string &path, LogSyncer &syncer = SharedLogSyncer());
// The same for `path` and every missing folder above it.
bool MakeFolders(const std::string &path, LogSyncer &syncer = SharedLogSyncer());

} // namespace platform::io
