// The two worker threads of the serial receiver: the reader thread that
// polls the open port and feeds the decoder, and the reconnection thread
// that reopens a lost port. Both are owned by the component, which joins
// them; neither ever joins itself.
#pragma once

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/serial/serial_port.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace gnss {

// A thread with a terminate request, an interruptible pause and a finished
// flag; the owner starts it, asks it to stop and joins it.
class TWorkerThread {
public:
  virtual ~TWorkerThread();

  void Start();
  // Asks the body to end; wakes it from its pause.
  void Terminate();
  bool Terminated() const { return terminated_; }
  bool Finished() const { return finished_; }
  bool IsCallingThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  // Waits for the body to end. Never called from the thread itself.
  void Join();
  void SetPriority(TThreadPriority priority);
  // Called in the thread, after its body has ended and Finished is true.
  void SetOnEnded(std::function<void()> onEnded) { onEnded_ = std::move(onEnded); }

protected:
  explicit TWorkerThread(TThreadPriority priority) : priority_(priority) {}
  virtual void Execute() = 0;
  // Sleeps `ms` milliseconds or until Terminate; false when terminated.
  bool Pause(std::int32_t ms);

private:
  void Run();

  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> tid_{0};
  std::atomic<TThreadPriority> priority_;
  std::mutex pauseMutex_;
  std::condition_variable wake_;
  std::function<void()> onEnded_;
  std::thread thread_;
};

class TComThread : public TWorkerThread {
public:
  // Takes over a port that is open and set up.
  TComThread(TVoskGPSReceiver &owner, std::shared_ptr<platform::serial::SerialPort> port);

  // The port, or none once the thread has released it.
  std::shared_ptr<platform::serial::SerialPort> GetPortHandle() const;

  void DoDisconnect();
  void DoIdle();
  void DoResume();
  void DoTimeout();
  void DoFault();

protected:
  void Execute() override;

private:
  // Reads what is waiting and hands it, stamped, to the decoder;
  // `quietSince` becomes the moment of the reading.
  void ReadPass(std::chrono::steady_clock::time_point &quietSince);
  bool DataWaiting() const;
  void CheckLineStatus();
  void PresenceCheck(bool deviceFailed);
  void PortLost();
  void Release();

  // A device that fails on this many passes in a row is lost.
  static constexpr int FailedPassesOfALostPort = 3;

  TVoskGPSReceiver &Owner;
  mutable std::mutex portMutex_;
  std::shared_ptr<platform::serial::SerialPort> ComDevice;
  int failedPasses_ = 0; // passes in a row on which the device failed
};

class TReconnectThread : public TWorkerThread {
public:
  explicit TReconnectThread(TVoskGPSReceiver &owner);

protected:
  void Execute() override;

private:
  TVoskGPSReceiver &Owner;
};

} // namespace gnss
