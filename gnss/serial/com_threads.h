// The serial receiver's reader thread: one per connection, from the Open
// that makes it to the Close that ends it (or to a time-out, or a lost port
// that is not to be reopened). It owns the open port and the state of the
// connection: it reads the port and hands every block, stamped with the
// moment it was read, to the decoder; it watches for silence, for the modem
// lines dropping and for the port going away; and when a lost port is to be
// reopened (AutoReconnect) it looks for the port and reopens it itself, so
// that no other thread ever opens what it reads or closes what it reopens.
// It never waits for the main thread.
//
// Its life: made and started by the component before anyone hears of the
// connection, and ended by the component from one place (End). The thread
// shares the reader with the component, so that it runs on whatever the
// component does. It holds the component's use while it runs the
// component's code, and lends it out while a host's handler runs in it
// (HandlerGate): a handler may destroy the component, or hold the thread
// past the wait of a Close; the component then lets the reader go, and the
// reader, once the handler returns, touches the component no more, fires
// nothing, releases its port and ends by itself.
#pragma once

#include "gnss/handler_gate.h"
#include "gnss/serial/reader_owner.h"
#include "gnss/serial/serial_types.h"
#include "platform/serial/serial_port.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace gnss {

class TComThread final : public HandlerGate, public std::enable_shared_from_this<TComThread> {
public:
  using Clock = std::chrono::steady_clock;

  // Makes and starts a reader for `owner`, which waits until it is given a
  // port to read (Hold, then Go) or is ended. Its events run on the main
  // thread when `synchronized`, else in the thread itself, for the whole
  // life of the thread, reopened ports included. Raises std::system_error
  // when no thread can be made.
  static std::shared_ptr<TComThread> Start(ReaderOwner &owner, bool synchronized,
                                           TThreadPriority priority);
  ~TComThread();
  TComThread(const TComThread &) = delete;
  TComThread &operator=(const TComThread &) = delete;

  // A new connection on `port`, open and set up, named `name`, with the
  // modem lines `lines` at opening; it is read once Go is called (so that
  // the connection is told before any of its data). Answers the
  // connection's number, 0 when the reader was ended meanwhile (the port
  // then closes as it goes).
  std::uint64_t Hold(std::shared_ptr<platform::serial::SerialPort> port, TCommPort name,
                     TLineStatusSet lines);
  void Go();
  // Whether connection `connection` is still held and to be read.
  bool Holds(std::uint64_t connection) const;

  // From a host's handler in this thread: the port is released once the
  // handler has returned, so that the disconnect follows the rest of what
  // is being decoded, and the thread then ends unless it was given a new
  // port meanwhile.
  void CloseFromHandler();
  // From a host's handler in this thread: releases the port now (the
  // handler opens a port, which may be the same device, in its place).
  void ReleaseNow() { Release(); }

  // Ends the thread, from the component's one place that does. From another
  // thread it waits for the thread to end, at most `bound`, and joins it;
  // a reader still running then (a host's handler holds it) is let go, and
  // the case is written to the failure log. From the thread itself (the
  // component is destroyed by a handler that runs here) the reader is let
  // go at once. A reader joined or let go already is left as it is.
  void End(std::chrono::milliseconds bound);

  bool IsCallingThread() const { return std::this_thread::get_id() == threadId_.load(); }
  bool Synchronized() const { return synchronized_; }
  // The port, or none once the reader has released it.
  std::shared_ptr<platform::serial::SerialPort> GetPortHandle() const;
  void SetPriority(TThreadPriority priority);

  // The state of the connection, as the reader keeps it.
  TCommPort ConnectedTo() const { return connectedTo_; }
  bool IsFaulted() const { return faulted_; }
  bool IsIdle() const { return idle_; }
  bool IsTimedOut() const { return timedOut_; }
  TLineStatusSet LineStatus() const { return TLineStatusSet::FromBits(lineStatus_); }
  TLineStatusSet InitialLineStatus() const { return TLineStatusSet::FromBits(initialLineStatus_); }

  // HandlerGate: the component's use is lent out while a handler runs.
  void HandlerBegins() noexcept override;
  bool HandlerEnded() noexcept override;

private:
  struct Private {};

public:
  TComThread(Private, ReaderOwner &owner, bool synchronized, TThreadPriority priority);

private:
  class OwnerUse;

  void Run();
  void Execute();
  // Takes the component's use; false once the reader was let go.
  bool EnterOwner();
  void LeaveOwner();
  // Lets the reader go: it touches the component no more. Waits until the
  // reader is out of the component's code, unless called by the reader.
  void LetGo();
  // Sleeps `ms` milliseconds or until the reader is ended; false when ended.
  bool Pause(std::int32_t ms);
  bool Terminated() const { return terminated_; }
  // Holding a port that is to be read on (not closed meanwhile).
  bool Reading() const;
  // Runs `step` of the reading; an exception other than the component's end
  // is logged under `context` and answers false.
  template <class Step> bool Guarded(const char *context, Step &&step);

  // One pass over the open port up to its pause: line status and reading.
  // `quietSince` is when its last block was read. Answers whether the
  // pause and the silence follow.
  bool ReadingPass(Clock::time_point &quietSince);
  // After the pause: idle and time-out, unless bytes wait.
  void CheckSilence(Clock::time_point quietSince);
  // Reads what is waiting and hands it, stamped, to the decoder;
  // `quietSince` becomes the moment of the reading.
  void ReadPass(Clock::time_point &quietSince);
  bool DataWaiting() const;
  void CheckLineStatus();
  void PresenceCheck(bool deviceFailed);
  void PortLost();
  // Looks for the lost port and reopens it; true when it is open again.
  bool Reconnect();
  // Gives the port up and tells the disconnect (once per connection, and
  // only while the component has not let the reader go).
  void Release();
  void EndSilence();

  // A device that fails on this many passes in a row is lost.
  static constexpr int FailedPassesOfALostPort = 3;

  ReaderOwner *const owner_; // used only while the reader holds its use
  const bool synchronized_;
  std::atomic<std::thread::id> threadId_{};

  std::mutex priorityMutex_; // the two below, and applying them
  TThreadPriority priority_;
  int tid_ = 0; // 0 while the thread is not running

  mutable std::mutex mutex_; // the fields below
  std::condition_variable wake_;
  std::shared_ptr<platform::serial::SerialPort> ComDevice;
  bool go_ = false;
  std::atomic<bool> terminated_{false}; // by the component: the thread ends
  bool closedHere_ = false;             // by a handler in this thread
  std::uint64_t connection_ = 0;        // counts the ports held
  bool inOwner_ = false;                // running the component's code
  bool letGo_ = false;                  // the component no longer waits for it
  bool finished_ = false;               // the thread's body has ended

  // Touched by the reader thread only.
  int failedPasses_ = 0; // passes in a row on which the device failed
  int handlerDepth_ = 0; // host handlers running in this thread, nested
  bool lent_ = false;    // the outermost handler took the use lent

  // The connection's state, written by the reader.
  std::atomic<TCommPort> connectedTo_{spNone};
  std::atomic<bool> faulted_{false};
  std::atomic<bool> idle_{false};
  std::atomic<bool> timedOut_{false};
  std::atomic<std::uint8_t> lineStatus_{0};
  std::atomic<std::uint8_t> initialLineStatus_{0};

  std::thread thread_; // joined or let go by End
};

} // namespace gnss
