// The search for a port and rate on which an NMEA device is talking.
#include "gnss/serial/detection_tally.h"
#include "gnss/serial/vosk_gps_receiver.h"

#include <chrono>
#include <thread>

namespace gnss {

namespace ps = platform::serial;

namespace {

void SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// Tries the rates from start to end on one port before going to the next; the first match wins,
// and only then are `found` and `pBaudRate` written. Callers clear `FCancelDetect` first, or an
// earlier cancel could end the search at once.
bool TVoskGPSReceiver::detect(const std::vector<DetectCandidate> &candidates,
                              TBaudRate startBaudRate, TBaudRate endBaudRate,
                              bool componentTimeouts, DetectCandidate &found,
                              TBaudRate &pBaudRate) {
  // A copy, so a handler that changes `DetectTiming` during the search does not alter the run
  // under way.
  const TDetectTiming timing = DetectTiming;
  for (const auto &candidate : candidates) {
    // The search uses a handle of its own; a port held by anyone (the
    // component included) does not open and is skipped.
    const std::shared_ptr<ps::SerialPort> handle = portFactory_();
    if (!handle) continue;
    ps::SerialPort &port = *handle;
    if (!port.open(ps::devicePathForPortName(candidate.name))) continue;
    for (int r = startBaudRate; r <= endBaudRate; ++r) {
      const auto rate = static_cast<TBaudRate>(r);
      if (OnDetect) {
        // The handler sees a cancel raised earlier and has the last word: what it leaves in
        // `cancel` replaces the flag.
        bool cancel = FCancelDetect;
        OnDetect(*this, candidate.port, rate, cancel);
        FCancelDetect = cancel;
      }
      if (FCancelDetect) return false; // `port` closes as it goes
      const bool timeouts = componentTimeouts ? SetTimeOuts(&port) : SetTimeOutsToDefault(&port);
      (void)timeouts;
      if (!port.applySettings(portSettings(BaudRateToInt(rate)))) continue;
      // Begun anew for each rate, so one hit at 4800 and one at 9600 never add up to the two
      // needed.
      TDetectionTally tally(NMEAPrefix(), NMEATerminator());
      for (int attempt = 0; attempt < timing.Attempts; ++attempt) {
        // Line errors (typical of a wrong rate) end the attempt at once.
        if (port.takeLineErrors().any()) continue;
        // No value ends the attempt without a pause; a count of 0 goes on to it, giving the device
        // time to send.
        const auto waiting = port.bytesWaiting();
        if (!waiting) continue;
        if (*waiting > 0) {
          std::string block(*waiting, '\0');
          const long got = port.read(block);
          // A read may return less than was waiting; the zero bytes left in `block` are not
          // judged.
          if (got > 0) tally.Take(std::string_view(block).substr(0, std::size_t(got)));
        }
        // `Take` adds at most one to each count, so a find needs at least two attempts that read
        // bytes: with `Attempts` at 1 nothing is found.
        if (tally.Found()) {
          found = candidate;
          pBaudRate = rate;
          port.close();
          SleepMs(timing.SettleMs);
          return true;
        }
        // Work posted to the invoker runs here; a cancel it raises is seen only at the next rate.
        invoker_->processPendingEvents();
        SleepMs(timing.AttemptPauseMs);
      }
    }
    SleepMs(timing.SettleMs);
    invoker_->processPendingEvents();
    port.purge(ps::PurgeInput | ps::PurgeOutput);
  }
  return false;
}

bool TVoskGPSReceiver::DetectGPS(TCommPort startPort, TBaudRate startBaudRate,
                                 TBaudRate endBaudRate, TCommPort &pPort, TBaudRate &pBaudRate) {
  FCancelDetect = false;
  pPort = spNone;
  const TCommPortSet listed = GetExistingCommPorts();
  if (startPort == spCustom) return false;
  std::vector<DetectCandidate> candidates;
  // A start below spCOM1 is raised to it; ports are tried in ascending order.
  for (int p = std::max<int>(startPort, spCOM1); p <= spCOM254; ++p)
    if (listed.test(static_cast<std::size_t>(p)))
      candidates.push_back({CommPortNumber(p), CommPortToString(CommPortNumber(p))});
  DetectCandidate found{};
  if (!detect(candidates, startBaudRate, endBaudRate, false, found, pBaudRate)) return false;
  pPort = found.port;
  return true;
}

bool TVoskGPSReceiver::DetectGPS(TBaudRate startBaudRate, TBaudRate endBaudRate, TCommPort &pPort,
                                 TBaudRate &pBaudRate) {
  return DetectGPS(spCOM1, startBaudRate, endBaudRate, pPort, pBaudRate);
}

bool TVoskGPSReceiver::DetectGPS(TCommPort &pPort, TBaudRate &pBaudRate) {
  return DetectGPS(spCOM1, br000075, br921600, pPort, pBaudRate);
}

bool TVoskGPSReceiver::DetectGPS(TCommPort startPort, TCommPort &pPort, TBaudRate &pBaudRate) {
  return DetectGPS(startPort, br000075, br921600, pPort, pBaudRate);
}

// Leaves out the rates below 4800, so a device talking slower is not found.
bool TVoskGPSReceiver::FastDetectGPS(TCommPort &pPort, TBaudRate &pBaudRate) {
  return DetectGPS(spCOM1, br004800, br921600, pPort, pBaudRate);
}

bool TVoskGPSReceiver::DetectGPS(TBaudRate startBaudRate, TBaudRate endBaudRate, std::string &pPort,
                                 TBaudRate &pBaudRate) {
  FCancelDetect = false;
  pPort.clear();
  std::vector<std::string> names;
  GetExistingCommPortNames(names);
  std::vector<DetectCandidate> candidates;
  // The name opens the port and is what the caller gets back; the number serves only `OnDetect`.
  for (const auto &name : names)
    candidates.push_back({StringToCommPort(name), name});
  DetectCandidate found{};
  if (!detect(candidates, startBaudRate, endBaudRate, true, found, pBaudRate)) return false;
  pPort = found.name;
  return true;
}

bool TVoskGPSReceiver::DetectGPS(std::string &pPort, TBaudRate &pBaudRate) {
  return DetectGPS(br000075, br921600, pPort, pBaudRate);
}

} // namespace gnss
