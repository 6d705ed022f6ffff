/*
 * Sets up the fixture's receiver on the pseudo-terminal and gathers what its handlers report.
 * Handlers run in the reader thread, or on the main thread when work is delivered there, and
 * append to one log under a mutex. Tests read that log by event name and pump the invoker while
 * they wait. Handlers and the counting port factory belong to one receiver, so they have to be set
 * again after NewReceiver.
 */
#include "receiver_test_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace gnss::testing {

TVoskGPSReceiver::Clock ClockOf(std::shared_ptr<HandClock> clock) {
  return [clock] {
    ++clock->reads;
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clock->ms));
  };
}

std::string Sentence(const std::string &body) {
  // XOR of unsigned bytes stays within 0 to 255, so two hex digits and the NUL fill hex exactly.
  // The body "AB" gives 0x41 ^ 0x42 = 0x03, and its sentence ends in *03.
  unsigned sum = 0;
  for (unsigned char c : body)
    sum ^= c;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", sum);
  return "$" + body + "*" + hex + "\r\n";
}

std::vector<std::string> From(const std::vector<std::string> &events, const std::string &first) {
  auto it = std::find(events.begin(), events.end(), first);
  return {it, events.end()};
}

int ThreadCount() {
  int n = 0;
  for ([[maybe_unused]] auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

const std::string kFixA =
    Sentence("GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,");
const std::string kFixB =
    Sentence("GPGGA,092751.000,5321.7000,N,00630.3000,W,1,8,1.03,62.5,M,55.2,M,,");

ReceiverTest::ReceiverTest()
    : invoker(std::make_shared<platform::mainthread::PlainMainThreadInvoker>()), listed{
                                                                                     pty.path()} {
  NewReceiver();
}

void ReceiverTest::NewReceiver() {
  // The old receiver goes only after the new one is made; its destructor ends the reader and can
  // still run its last handlers, which add to the log.
  gps = std::make_unique<TVoskGPSReceiver>(invoker);
  gps->SetPortLister([this] { return listed; });
  gps->SetCustomPortName(pty.path());
  gps->SetDelay(5);
}

// bytesRead_, mutex_ and events_ are declared after gps and would be destroyed before it, while
// handlers and counting ports could still use them.
ReceiverTest::~ReceiverTest() {
  // The component must stop and join its threads while work it queued for
  // the main thread still waits.
  gps.reset();
}

void ReceiverTest::CountReads() {
  gps->SetPortFactory([this] { return std::make_shared<CountingPort>(bytesRead_); });
}

// The totals run over the fixture's life, not per call: pieces of 10 and 5 bytes wait for 10, then
// 15 read. Without CountReads before Open the count stays at 0 and the first non-empty piece fails
// after ten seconds. True means the bytes were read, not that they were decoded.
bool ReceiverTest::SendEachRead(const std::vector<std::string> &pieces) {
  for (const std::string &piece : pieces) {
    pty.send(piece);
    bytesSent_ += piece.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (bytesRead_ < bytesSent_)
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ReceiverTest::Record(const std::string &event) {
  std::lock_guard lock(mutex_);
  // A name matches only with its suffix: counting "Idle" does not find "Idle@worker".
  events_.push_back(invoker->isMainThread() ? event : event + "@worker");
}

void ReceiverTest::ClearEvents() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

std::vector<std::string> ReceiverTest::Events() {
  std::lock_guard lock(mutex_);
  return events_;
}

int ReceiverTest::CountEvent(const std::string &event) {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count(events_.begin(), events_.end(), event));
}

bool ReceiverTest::PumpUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout) {
  return invoker->processUntil(done, timeout);
}

bool ReceiverTest::PumpUntilEvent(const std::string &event, std::chrono::milliseconds timeout) {
  // An event already in the log satisfies this, so clear the log first to wait for a new one.
  return PumpUntil([&] { return HasEvent(event); }, timeout);
}

void ReceiverTest::RecordEvents() {
  auto &g = *gps;
  g.OnConnect = [this](TVoskGPSReceiver &, TCommPort) { Record("Connect"); };
  g.OnDisconnect = [this](TVoskGPSReceiver &, TCommPort) { Record("Disconnect"); };
  g.OnFault = [this](TVoskGPSReceiver &, TCommPort) { Record("Fault"); };
  g.OnIdle = [this](TVoskCustomGPSReceiver &) { Record("Idle"); };
  g.OnResume = [this](TVoskCustomGPSReceiver &) { Record("Resume"); };
  g.OnTimeout = [this](TVoskCustomGPSReceiver &) { Record("Timeout"); };
  g.OnOverrun = [this](TVoskGPSReceiver &, std::uint64_t lines) {
    Record("Overrun " + std::to_string(lines));
  };
  g.OnReceive = [this](TVoskCustomGPSReceiver &, std::string_view) { Record("Receive"); };
  g.OnNewCommand = [this](TVoskCustomGPSReceiver &, std::string_view) { Record("NewCommand"); };
  g.OnPosition2DChange = [this](TVoskCustomGPSReceiver &, long double, long double) {
    Record("Position2D");
  };
  g.OnPosition3DChange = [this](TVoskCustomGPSReceiver &, long double, long double, long double) {
    Record("Position3D");
  };
  g.OnLatitudeChange = [this](TVoskCustomGPSReceiver &, std::int32_t, std::int32_t, long double,
                              TCardinalPoint) { Record("Latitude"); };
  g.OnLongitudeChange = [this](TVoskCustomGPSReceiver &, std::int32_t, std::int32_t, long double,
                               TCardinalPoint) { Record("Longitude"); };
  g.OnAltitudeChange = [this](TVoskCustomGPSReceiver &, long double) { Record("Altitude"); };
}

} // namespace gnss::testing
