// A receiver on a pseudo-terminal, with a main-thread invoker the test pumps
// and a log of the events it fires.
#pragma once

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/mainthread/plain_main_thread_invoker.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gnss::testing {

// A port whose modem lines the test sets: bit 0 CTS, 1 DSR, 2 RING, 3 DCD.
class PortWithLines : public platform::serial::SerialPort {
public:
  explicit PortWithLines(std::atomic<int> &lines) : lines_(lines) {}
  std::optional<platform::serial::ModemStatus> modemStatus() const override {
    const int l = lines_;
    return platform::serial::ModemStatus{(l & 1) != 0, (l & 2) != 0, (l & 4) != 0, (l & 8) != 0};
  }

private:
  std::atomic<int> &lines_;
};

// A port that counts the bytes read from it.
class CountingPort : public platform::serial::SerialPort {
public:
  explicit CountingPort(std::atomic<std::size_t> &read) : read_(read) {}
  long read(std::span<char> buffer) override {
    const long n = SerialPort::read(buffer);
    if (n > 0) read_ += static_cast<std::size_t>(n);
    return n;
  }

private:
  std::atomic<std::size_t> &read_;
};

// A clock the test moves by hand, in milliseconds, and counts the reads
// of; the receiver's copy (ClockOf) keeps it alive as long as its threads
// may read it.
struct HandClock {
  std::atomic<std::int64_t> ms{0};
  std::atomic<int> reads{0};
};
TVoskGPSReceiver::Clock ClockOf(std::shared_ptr<HandClock> clock);

// "$" + body + "*" + checksum + CR LF.
std::string Sentence(const std::string &body);
// Two fixes a second apart, the second moved in latitude, longitude and
// altitude.
extern const std::string kFixA;
extern const std::string kFixB;
// The events from the first `first` on.
std::vector<std::string> From(const std::vector<std::string> &events, const std::string &first);
// Number of threads of this process.
int ThreadCount();

class ReceiverTest : public ::testing::Test {
protected:
  ReceiverTest();
  ~ReceiverTest() override;

  // Replaces the receiver with a new one on the test's port, as the fixture
  // made the first.
  void NewReceiver();
  // From the next Open on, the receiver's reads are counted, so that
  // SendEachRead can wait for them.
  void CountReads();
  // Writes each piece on the device side once the reader has read the one
  // before (however late the machine runs it), so that each is a block of
  // its own. False when the reader did not read them within seconds.
  bool SendEachRead(const std::vector<std::string> &pieces);
  // Records every connection and decoder event as its name, with "@worker"
  // when it ran outside the main thread.
  void RecordEvents();
  void Record(const std::string &event);
  void ClearEvents();
  std::vector<std::string> Events();
  bool PumpUntil(const std::function<bool()> &done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool PumpUntilEvent(const std::string &event,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool HasEvent(const std::string &event) { return CountEvent(event) > 0; }
  int CountEvent(const std::string &event);

  std::shared_ptr<platform::mainthread::PlainMainThreadInvoker> invoker;
  platform::serial::testing::PtyPair pty;
  std::unique_ptr<TVoskGPSReceiver> gps;
  std::vector<std::string> listed; // the present ports the receiver sees

private:
  std::atomic<std::size_t> bytesRead_{0};
  std::size_t bytesSent_ = 0;
  std::mutex mutex_;
  std::vector<std::string> events_;
};

} // namespace gnss::testing
