// A pseudo-terminal pair standing in for a serial device in tests: the port
// under test opens `path()`, the test plays the device on the master side.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::serial::testing {

class PtyPair {
public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair &) = delete;
  PtyPair &operator=(const PtyPair &) = delete;

  const std::string &path() const { return path_; }
  int masterFd() const { return master_; }

  // Writes everything to the device side (blocking until the line takes it).
  void send(std::string_view bytes);
  // Reads what the port wrote, waiting up to `wait` for the first byte.
  std::string receive(std::chrono::milliseconds wait = std::chrono::milliseconds(500));

private:
  int master_ = -1;
  int slave_ = -1; // held open so that the line stays up between opens
  std::string path_;
};

// The line settings of the pair as the kernel holds them, read from the
// device side.
struct KernelLineView {
  std::uint32_t baud = 0;
  int dataBits = 0;
  bool twoStopBits = false;
  bool parityOn = false;
  bool parityOdd = false;
  bool stickParity = false;
  bool rtsCts = false;
  bool xonXoff = false;
  bool raw = false; // no echo, no line editing, no translation
};
KernelLineView kernelLineView(int masterFd);

} // namespace platform::serial::testing
