#include "gnss/serial/com_threads.h"

#include "platform/log/log.h"

#include <sys/resource.h>
#include <unistd.h>

namespace gnss {

TComThread::TComThread(TVoskGPSReceiver &owner, bool synchronized)
    : Owner(owner), synchronized_(synchronized), priority_(owner.FPriority.load()) {
  thread_ = std::thread([this] { Run(); });
}

TComThread::~TComThread() {
  if (!IsCallingThread()) Terminate();
  if (thread_.joinable() && !IsCallingThread()) thread_.join();
}

void TComThread::Hold(std::shared_ptr<platform::serial::SerialPort> port) {
  std::lock_guard lock(mutex_);
  ComDevice = std::move(port);
  closedHere_ = false;
  ++connection_;
}

void TComThread::Go() {
  {
    std::lock_guard lock(mutex_);
    go_ = true;
  }
  wake_.notify_all();
}

void TComThread::Terminate() {
  if (IsCallingThread()) {
    std::lock_guard lock(mutex_);
    closedHere_ = true;
    return;
  }
  {
    std::lock_guard lock(mutex_);
    terminated_ = true;
  }
  wake_.notify_all();
}

bool TComThread::Terminated() const {
  return terminated_;
}

bool TComThread::Reading() const {
  std::lock_guard lock(mutex_);
  return !terminated_ && !closedHere_ && ComDevice != nullptr;
}

bool TComThread::Pause(std::int32_t ms) {
  std::unique_lock lock(mutex_);
  if (ms > 0)
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return terminated_.load(); });
  return !terminated_;
}

std::shared_ptr<platform::serial::SerialPort> TComThread::GetPortHandle() const {
  std::lock_guard lock(mutex_);
  return ComDevice;
}

void TComThread::SetPriority(TThreadPriority priority) {
  priority_ = priority;
  const int tid = tid_;
  if (tid == 0) return; // applied when the thread starts
  // Nice values for the priorities; raising above normal needs a privilege
  // the programs usually lack, and is then silently left at normal.
  static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -15};
  const int p = static_cast<int>(priority);
  if (p >= 0 && p < 7) ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kNice[p]);
}

void TComThread::Run() {
  tid_ = static_cast<int>(::gettid());
  // Normal priority is the process's own: left as the thread inherits it.
  if (priority_ != tpNormal) SetPriority(priority_);
  try {
    Execute();
  } catch (...) {
    // The reader's body never ends the program.
    platform::log::CaughtException("gnss/serial", "reader thread");
  }
  try {
    Release();
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "disconnect event");
  }
}

// ------------------------------------------------------------------ events --

// Each event takes the connection as it stands when the reader fires it:
// with NeedSynchronization on it runs later, on the main thread, by when the
// reader may have ended.

void TComThread::Deliver(const char *context, Clock::time_point moment,
                         std::function<void()> work) {
  if (synchronized_)
    Owner.deliveries_.post([&owner = Owner, context, moment, work = std::move(work)] {
      owner.runEvent(context, moment, work);
    });
  else
    Owner.runEvent(context, moment, work);
}

void TComThread::DoDisconnect(Clock::time_point moment) {
  Deliver("disconnect event", moment, [&owner = Owner, port = Owner.FConnectedTo.load()] {
    owner.tellUntoldLoss();
    if (owner.OnDisconnect && port != spNone) owner.OnDisconnect(owner, port);
  });
}

void TComThread::DoIdle(Clock::time_point moment) {
  // The position is cleared together with the event, in the event's thread,
  // after every block read before the silence.
  Deliver("idle event", moment, [&owner = Owner, connected = Owner.IsConnected()] {
    owner.ResetPosition();
    if (owner.OnIdle && connected) owner.OnIdle(owner);
  });
}

void TComThread::DoResume(Clock::time_point moment) {
  Deliver("resume event", moment, [&owner = Owner, connected = Owner.IsConnected()] {
    if (owner.OnResume && connected) owner.OnResume(owner);
  });
}

void TComThread::DoTimeout(Clock::time_point moment) {
  Deliver("time-out event", moment, [&owner = Owner, connected = Owner.IsConnected()] {
    if (owner.OnTimeout && connected) owner.OnTimeout(owner);
  });
}

void TComThread::DoFault(Clock::time_point moment) {
  Deliver("fault event", moment, [&owner = Owner, port = Owner.FConnectedTo.load()] {
    if (owner.OnFault) owner.OnFault(owner, port);
  });
}

// ----------------------------------------------------------------- reading --

void TComThread::Execute() {
  {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return go_ || terminated_; });
  }
  // Silence is time on the clock since the last block of the connection was
  // read, not a count of passes, which would leave out reading and the
  // scheduler's lateness.
  std::uint64_t reading = 0; // the connection whose port is read
  auto quietSince = Owner.clock_();
  for (;;) {
    std::uint64_t connection = 0;
    bool held = false, closedHere = false;
    {
      std::lock_guard lock(mutex_);
      if (terminated_) break;
      connection = connection_;
      held = ComDevice != nullptr;
      closedHere = closedHere_;
    }
    if (held && closedHere) {
      Release(); // closed by a handler in this thread, which has returned
    } else if (held) {
      if (connection != reading) {
        reading = connection;
        quietSince = Owner.clock_();
        failedPasses_ = 0;
      }
      ReadingPass(quietSince);
    } else if (!closedHere && Owner.FAutoReconnect && Owner.FIsFaulted) {
      // The port was lost and is to be reopened; the first success ends the
      // search, and a failed attempt is made again after the interval.
      if (!Reconnect()) Pause(static_cast<std::int32_t>(Owner.FAutoReconnectCheckInterval));
    } else {
      break;
    }
  }
}

void TComThread::ReadingPass(Clock::time_point &quietSince) {
  try {
    CheckLineStatus();
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "line status event");
  }
  if (!Reading()) return;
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
  // A reader told to stop during its pause fires nothing more, and bytes
  // already waiting end the silence, however late this thread got to run.
  if (!Reading() || !Pause(Owner.FDelay)) return;
  // Nothing arrived before this moment, which the silence's events carry.
  const auto checkedAt = Clock::now();
  if (DataWaiting()) return;
  try {
    const auto silence = Owner.clock_() - quietSince;
    const std::int32_t idle = Owner.FIdleInterval;
    if (!Owner.FIdleWasFired && idle > 0 && silence >= std::chrono::seconds(idle)) {
      Owner.FIdleWasFired = true;
      DoIdle(checkedAt);
    }
    const std::int32_t timeout = Owner.FTimeout;
    if (!Owner.FTimedOut && timeout > 0 && silence >= std::chrono::seconds(timeout)) {
      // With AutoReconnect the host wants the connection kept: a device that
      // is quiet for a while (a loose cable) is read again as soon as it
      // speaks. Otherwise the time-out ends the connection.
      if (Owner.FAutoReconnect) Owner.FTimedOut = true;
      DoTimeout(checkedAt);
      if (!Owner.FAutoReconnect) Release();
    }
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "idle or time-out event");
  }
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

void TComThread::ReadPass(Clock::time_point &quietSince) {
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
  const auto readTime = Clock::now();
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
  if (wasIdle || wasTimedOut) DoResume(readTime);
  if (!Reading()) return;
  if (synchronized_)
    Owner.deliveries_.postBlock(std::move(block), readTime);
  else
    Owner.feedBlock(block, readTime, {});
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
  DoFault(Clock::now());
  Release();
}

// ---------------------------------------------------------- reconnection --

bool TComThread::Reconnect() {
  try {
    if (!Owner.IsExistingCommPort(Owner.CommPortToString(Owner.GetCommPort()))) return false;
    auto port = Owner.openAndSetUp(false);
    Clock::time_point moment;
    {
      std::lock_guard lock(Owner.threadMutex_);
      if (Terminated()) return false; // `port` closes as it goes
      moment = Owner.beginConnection(*this, std::move(port));
    }
    Owner.Deliver("resetting the records", moment, [&owner = Owner] { owner.resetRecords(); });
    try {
      Owner.deliverConnect(Owner.FConnectedTo, moment);
    } catch (...) {
      // A host that refuses the connection, in this thread, gets it closed
      // again; the port is no longer lost, so nothing reopens it.
      platform::log::CaughtException("gnss/serial", "connect event");
      Release();
    }
    return true;
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "reconnecting");
    return false;
  }
}

void TComThread::Release() {
  std::shared_ptr<platform::serial::SerialPort> port;
  {
    std::lock_guard lock(mutex_);
    port.swap(ComDevice);
  }
  if (!port) return;
  try {
    DoDisconnect(Clock::now());
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "disconnect event");
  }
  // The port closes when the last holder lets go: a Send running in another
  // thread finishes its write first.
  port->purge(platform::serial::PurgeInput | platform::serial::PurgeOutput);
  port.reset();
  Owner.FConnectedTo = spNone;
}

} // namespace gnss
