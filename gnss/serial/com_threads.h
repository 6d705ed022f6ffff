// The serial receiver's reader thread: one per connection, from the Open
// that makes it to the Close that ends it (or to a time-out, or a lost port
// that is not to be reopened). It owns the open port: it reads it and hands
// every block, stamped with the moment it was read, to the decoder; it
// watches for silence, for the modem lines dropping and for the port going
// away; and when a lost port is to be reopened (AutoReconnect) it looks for
// the port and reopens it itself, so that no other thread ever opens what it
// reads or closes what it reopens. It never waits for the main thread; the
// component stops it and joins it from one place.
#pragma once

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/serial/serial_port.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace gnss {

class TComThread {
public:
  using Clock = std::chrono::steady_clock;

  // Starts the thread, which waits until it is given a port to read (Hold,
  // then Go) or is told to end. Its events run on the main thread when
  // `synchronized`, else in the thread itself; that holds for the whole
  // life of the thread, reopened ports included. Raises std::system_error
  // when no thread can be made.
  TComThread(TVoskGPSReceiver &owner, bool synchronized);
  // Ends the thread and joins it. Never called from the thread itself.
  ~TComThread();
  TComThread(const TComThread &) = delete;
  TComThread &operator=(const TComThread &) = delete;

  // The port of a new connection, open and set up; it is read once Go is
  // called (so that the connection is told before any of its data).
  void Hold(std::shared_ptr<platform::serial::SerialPort> port);
  void Go();
  // Ends the connection and any reopening: the thread releases its port,
  // tells the disconnect and ends. From the thread itself (a handler that
  // runs there closes the port) the port is released once the handler has
  // returned, so that the disconnect follows the rest of what is being
  // decoded, and the thread then ends unless it was given a new port.
  void Terminate();
  // From the thread itself: releases the port now (a handler that runs
  // there opens a port, which may be the same device, in its place).
  void ReleaseNow() { Release(); }
  bool IsCallingThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  bool Synchronized() const { return synchronized_; }
  // The port, or none once the thread has released it.
  std::shared_ptr<platform::serial::SerialPort> GetPortHandle() const;
  void SetPriority(TThreadPriority priority);

private:
  void Run();
  void Execute();
  // Sleeps `ms` milliseconds or until Terminate; false when terminated.
  bool Pause(std::int32_t ms);
  bool Terminated() const;
  // Holding a port that is to be read on (not closed meanwhile).
  bool Reading() const;

  // One pass over the open port: line status, reading, the pause and the
  // silence. `quietSince` is when its last block was read.
  void ReadingPass(Clock::time_point &quietSince);
  // Reads what is waiting and hands it, stamped, to the decoder;
  // `quietSince` becomes the moment of the reading.
  void ReadPass(Clock::time_point &quietSince);
  bool DataWaiting() const;
  void CheckLineStatus();
  void PresenceCheck(bool deviceFailed);
  void PortLost();
  // Looks for the lost port and reopens it; true when it is open again.
  bool Reconnect();
  // Gives the port up and tells the disconnect (once per connection).
  void Release();

  // Runs an event of the connection, stamped `moment`: queued for the main
  // thread when synchronized, else here. An exception of `work` is logged
  // under `context`.
  void Deliver(const char *context, Clock::time_point moment, std::function<void()> work);
  void DoDisconnect(Clock::time_point moment);
  void DoIdle(Clock::time_point moment);
  void DoResume(Clock::time_point moment);
  void DoTimeout(Clock::time_point moment);
  void DoFault(Clock::time_point moment);

  // A device that fails on this many passes in a row is lost.
  static constexpr int FailedPassesOfALostPort = 3;

  TVoskGPSReceiver &Owner;
  const bool synchronized_;
  std::atomic<TThreadPriority> priority_;
  std::atomic<int> tid_{0};
  mutable std::mutex mutex_; // the fields below
  std::condition_variable wake_;
  std::shared_ptr<platform::serial::SerialPort> ComDevice;
  bool go_ = false;
  std::atomic<bool> terminated_{false}; // by another thread: for good
  bool closedHere_ = false;             // by a handler in this thread
  std::uint64_t connection_ = 0;        // counts the ports held
  int failedPasses_ = 0;                // passes in a row on which the device failed
  std::thread thread_;                  // last: started once the rest is made
};

} // namespace gnss
