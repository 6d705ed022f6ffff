#include "gnss/serial/com_threads.h"

#include "platform/log/log.h"

#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace gnss {

// ---------------------------------------------------------------- worker --

TWorkerThread::~TWorkerThread() {
  if (thread_.joinable() && !IsCallingThread()) thread_.join();
}

void TWorkerThread::Start() {
  thread_ = std::thread([this] { Run(); });
}

void TWorkerThread::Run() {
  tid_ = static_cast<int>(::gettid());
  // Normal priority is the process's own: left as the thread inherits it.
  if (priority_ != tpNormal) SetPriority(priority_);
  try {
    Execute();
  } catch (...) {
    // A worker's body never ends the program.
    platform::log::CaughtException("gnss/serial", "worker thread");
  }
  finished_ = true;
  if (onEnded_) onEnded_();
}

void TWorkerThread::Terminate() {
  {
    std::lock_guard lock(pauseMutex_);
    terminated_ = true;
  }
  wake_.notify_all();
}

void TWorkerThread::Join() {
  if (thread_.joinable() && !IsCallingThread()) thread_.join();
}

bool TWorkerThread::Pause(std::int32_t ms) {
  std::unique_lock lock(pauseMutex_);
  if (ms > 0)
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return terminated_.load(); });
  return !terminated_;
}

void TWorkerThread::SetPriority(TThreadPriority priority) {
  priority_ = priority;
  const int tid = tid_;
  if (tid == 0) return; // applied when the thread starts
  // Nice values for the priorities; raising above normal needs a privilege
  // the programs usually lack, and is then silently left at normal.
  static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -15};
  const int p = static_cast<int>(priority);
  if (p >= 0 && p < 7) ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kNice[p]);
}

// ---------------------------------------------------------------- reader --

TComThread::TComThread(TVoskGPSReceiver &owner, std::shared_ptr<platform::serial::SerialPort> port)
    : TWorkerThread(owner.FPriority), Owner(owner), ComDevice(std::move(port)) {}

std::shared_ptr<platform::serial::SerialPort> TComThread::GetPortHandle() const {
  std::lock_guard lock(portMutex_);
  return ComDevice;
}

// Each event takes the connection as it stands when the reader fires it:
// with NeedSynchronization on it runs later, on the main thread, by when the
// reader may have ended.

void TComThread::DoDisconnect() {
  Owner.Deliver("disconnect event", [&owner = Owner, port = Owner.FConnectedTo.load()] {
    owner.tellUntoldLoss();
    if (owner.OnDisconnect && port != spNone) owner.OnDisconnect(owner, port);
  });
}

void TComThread::DoIdle() {
  // The position is cleared together with the event, in the event's thread,
  // after every block read before the silence.
  Owner.Deliver("idle event", [&owner = Owner, connected = Owner.IsConnected()] {
    owner.ResetPosition();
    if (owner.OnIdle && connected) owner.OnIdle(owner);
  });
}

void TComThread::DoResume() {
  Owner.Deliver("resume event", [&owner = Owner, connected = Owner.IsConnected()] {
    if (owner.OnResume && connected) owner.OnResume(owner);
  });
}

void TComThread::DoTimeout() {
  Owner.Deliver("time-out event", [&owner = Owner, connected = Owner.IsConnected()] {
    if (owner.OnTimeout && connected) owner.OnTimeout(owner);
  });
}

void TComThread::DoFault() {
  Owner.Deliver("fault event", [&owner = Owner, port = Owner.FConnectedTo.load()] {
    if (owner.OnFault) owner.OnFault(owner, port);
  });
  // The reconnection starts at once, whenever the host hears of the fault.
  Owner.startReconnection();
}

void TComThread::Execute() {
  // The port was opened and set up by Open; the loop reads it. Silence is
  // time on the clock since the last block was read, not a count of passes,
  // which would leave out reading and the scheduler's lateness.
  auto quietSince = Owner.clock_();
  while (!Terminated() && Owner.isCurrentReader(this) && GetPortHandle()) {
    try {
      CheckLineStatus();
    } catch (...) {
      platform::log::CaughtException("gnss/serial", "line status event");
    }
    try {
      ReadPass(quietSince);
    } catch (...) {
      platform::log::CaughtException("gnss/serial", "reading the port");
      try {
        PresenceCheck(false);
      } catch (...) {
        platform::log::CaughtException("gnss/serial", "checking the port after a failed read");
      }
    }
    if (Terminated()) continue;
    // A reader told to stop during its pause fires nothing more, and bytes
    // already waiting end the silence, however late this thread got to run.
    if (!Pause(Owner.FDelay) || DataWaiting()) continue;
    try {
      const auto silence = Owner.clock_() - quietSince;
      const std::int32_t idle = Owner.FIdleInterval;
      if (!Owner.FIdleWasFired && idle > 0 && silence >= std::chrono::seconds(idle)) {
        Owner.FIdleWasFired = true;
        DoIdle();
      }
      const std::int32_t timeout = Owner.FTimeout;
      if (!Owner.FTimedOut && timeout > 0 && silence >= std::chrono::seconds(timeout)) {
        if (Owner.FAutoReconnect) {
          // The host wants the connection kept: a device that is quiet for
          // a while (a loose cable) is read again as soon as it speaks.
          Owner.FTimedOut = true;
          DoTimeout();
        } else {
          struct CloseAfter {
            TVoskGPSReceiver &owner;
            ~CloseAfter() { owner.Close(); }
          } close{Owner};
          DoTimeout();
        }
      }
    } catch (...) {
      platform::log::CaughtException("gnss/serial", "idle or time-out event");
    }
  }
  Release();
}

bool TComThread::DataWaiting() const {
  auto port = GetPortHandle();
  const auto waiting = port ? port->bytesWaiting() : std::nullopt;
  return waiting && *waiting > 0;
}

void TComThread::CheckLineStatus() {
  auto port = GetPortHandle();
  const TLineStatusSet status = Owner.GetLineStatus(port.get());
  if (status.ToBits() == Owner.FLineStatus) return;
  Owner.FLineStatus = status.ToBits();
  if (Owner.FCloseWhenLineStatusIsZero && status.Empty() && Owner.FInitialLineStatus != 0 &&
      Owner.IsConnected())
    PortLost();
}

void TComThread::ReadPass(std::chrono::steady_clock::time_point &quietSince) {
  auto port = GetPortHandle();
  const auto waiting = port ? port->bytesWaiting() : std::nullopt;
  if (Terminated() || !waiting || *waiting == 0) {
    PresenceCheck(!waiting.has_value());
    return;
  }
  std::string block(*waiting, '\0');
  const long got = port->read(block);
  // Taken here, in the reader thread: the block may be decoded on the main
  // thread much later, and its sentences must carry when they came in.
  const auto readTime = std::chrono::steady_clock::now();
  if (got <= 0) {
    PresenceCheck(got < 0);
    return;
  }
  block.resize(static_cast<std::size_t>(got));
  failedPasses_ = 0;
  quietSince = Owner.clock_();
  // Data after a silence: idle, timed out or both, it is over once.
  const bool wasIdle = Owner.FIdleWasFired.exchange(false);
  const bool wasTimedOut = Owner.FTimedOut.exchange(false);
  if (wasIdle || wasTimedOut) DoResume();
  if (!Terminated()) Owner.DeliverBlock(std::move(block), readTime);
}

void TComThread::PresenceCheck(bool deviceFailed) {
  // A descriptor that keeps failing (hung up, or an I/O error on every
  // pass) is dead whatever the port list says: a device re-plugged or
  // re-enumerated under the same name within one pause leaves the name
  // listed, and only reopening it reaches the new device.
  failedPasses_ = deviceFailed ? failedPasses_ + 1 : 0;
  if (failedPasses_ >= FailedPassesOfALostPort) {
    PortLost();
    return;
  }
  // The port list is read only when the pause is long enough for it, or when
  // the device itself has just failed (a lost USB adapter fails every read).
  if (!deviceFailed && Owner.FDelay < Owner.FMinCheckDisconnectedInterval) return;
  if (Owner.IsExistingCommPort(Owner.CommPortToString(Owner.GetCommPort()))) return;
  PortLost();
}

void TComThread::PortLost() {
  Owner.FIsFaulted = true;
  struct CloseAfter {
    TVoskGPSReceiver &owner;
    ~CloseAfter() { owner.Close(); }
  } close{Owner};
  DoFault();
}

void TComThread::Release() {
  try {
    DoDisconnect();
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "disconnect event");
  }
  std::shared_ptr<platform::serial::SerialPort> port;
  {
    std::lock_guard lock(portMutex_);
    port.swap(ComDevice);
  }
  // The port closes when the last holder lets go: a Send running in another
  // thread finishes its write first.
  if (port) port->purge(platform::serial::PurgeInput | platform::serial::PurgeOutput);
  port.reset();
  Owner.readerEnded(this);
}

// ---------------------------------------------------------- reconnection --

TReconnectThread::TReconnectThread(TVoskGPSReceiver &owner)
    : TWorkerThread(owner.FPriority), Owner(owner) {}

void TReconnectThread::Execute() {
  while (!Terminated() && Owner.FAutoReconnect && Owner.FIsFaulted) {
    try {
      if (Owner.IsExistingCommPort(Owner.CommPortToString(Owner.GetCommPort())) &&
          Owner.open(false))
        break;
    } catch (...) {
      platform::log::CaughtException("gnss/serial", "reconnecting");
    }
    Pause(static_cast<std::int32_t>(Owner.FAutoReconnectCheckInterval));
  }
}

} // namespace gnss
