// A receiver on a pseudo-terminal, with a main-thread invoker the test pumps
// and a log of the events it fires.
#pragma once

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/mainthread/plain_main_thread_invoker.h"
#include "pty_pair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gnss::testing {

// "$" + body + "*" + checksum + CR LF.
std::string Sentence(const std::string &body);
// Number of threads of this process.
int ThreadCount();

class ReceiverTest : public ::testing::Test {
protected:
  ReceiverTest();
  ~ReceiverTest() override;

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
  std::mutex mutex_;
  std::vector<std::string> events_;
};

} // namespace gnss::testing
