// A serial port that plays a script: it opens a pseudo-terminal of its own,
// so that opening and setting it up work as on a device, but what it
// receives are the blocks the script holds, one block per read, in order.
// The fuzz targets cut what a device sends into the blocks they choose.
//
// With `stepped` on, a block is only offered once the harness releases it,
// and the harness can wait until the reader has taken it and come back for
// more (which a reader does only once it has handed the block on).
#pragma once

#include "platform/serial/serial_port.h"

#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace gnss::fuzzing {

struct Script {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> blocks; // offered, in order
  std::size_t taken = 0;          // blocks read
  bool askedAfterLastTake = false;

  void release(std::string block) {
    std::lock_guard lock(mutex);
    blocks.push_back(std::move(block));
    askedAfterLastTake = false;
  }
  // Waits until every block released has been read and the reader has asked
  // for more since.
  void waitTaken(std::size_t released) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return taken == released && askedAfterLastTake; });
  }
};

// A pseudo-terminal pair whose slave side the port under test opens.
class Pty {
public:
  Pty() {
    char name[128] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) path_ = name;
  }
  ~Pty() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  Pty(const Pty &) = delete;
  Pty &operator=(const Pty &) = delete;
  const std::string &path() const { return path_; }

private:
  int master_ = -1, slave_ = -1;
  std::string path_;
};

class ScriptedPort : public platform::serial::SerialPort {
public:
  explicit ScriptedPort(std::shared_ptr<Script> script) : script_(std::move(script)) {}

  // An empty block is a pass on which nothing was waiting: the question
  // that finds it takes it.
  std::optional<std::size_t> bytesWaiting() const override {
    std::lock_guard lock(script_->mutex);
    if (!script_->blocks.empty() && script_->blocks.front().empty()) {
      script_->blocks.pop_front();
      ++script_->taken;
      return 0;
    }
    if (script_->blocks.empty()) {
      script_->askedAfterLastTake = true;
      script_->changed.notify_all();
      return 0;
    }
    return script_->blocks.front().size();
  }

  long read(std::span<char> buffer) override {
    std::lock_guard lock(script_->mutex);
    if (script_->blocks.empty()) return 0;
    std::string &block = script_->blocks.front();
    const std::size_t n = std::min(buffer.size(), block.size());
    std::memcpy(buffer.data(), block.data(), n);
    block.erase(0, n);
    if (block.empty()) {
      script_->blocks.pop_front();
      ++script_->taken;
      script_->askedAfterLastTake = false;
    }
    return static_cast<long>(n);
  }

private:
  std::shared_ptr<Script> script_;
};

} // namespace gnss::fuzzing
