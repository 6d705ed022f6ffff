#include "gnss/serial/com_threads.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/log/log.h"

#include <sys/resource.h>
#include <unistd.h>

namespace gnss {

namespace {

// Nice values for the priorities; raising above normal needs a privilege
// the programs usually lack, and is then silently left at normal.
void ApplyPriority(int tid, TThreadPriority priority) {
  static constexpr int kNice[] = {19, 10, 5, 0, -5, -10, -15};
  const int p = static_cast<int>(priority);
  if (tid != 0 && p >= 0 && p < 7) ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kNice[p]);
}

} // namespace

// The component's use, held for one step of the reader.
class TComThread::OwnerUse {
public:
  explicit OwnerUse(TComThread &reader) : reader_(reader), held_(reader.EnterOwner()) {}
  ~OwnerUse() {
    if (held_) reader_.LeaveOwner();
  }
  OwnerUse(const OwnerUse &) = delete;
  OwnerUse &operator=(const OwnerUse &) = delete;
  explicit operator bool() const { return held_; }

private:
  TComThread &reader_;
  const bool held_;
};

TComThread::TComThread(Private, ReaderOwner &owner, bool synchronized, TThreadPriority priority)
    : owner_(&owner), synchronized_(synchronized), priority_(priority) {}

std::shared_ptr<TComThread> TComThread::Start(ReaderOwner &owner, bool synchronized,
                                              TThreadPriority priority) {
  auto reader = std::make_shared<TComThread>(Private{}, owner, synchronized, priority);
  // The thread shares the reader: it runs on when the component lets go.
  reader->thread_ = std::thread([reader] { reader->Run(); });
  return reader;
}

TComThread::~TComThread() {
  // Joined or let go by End, or never started; the last holder may be the
  // thread itself.
  if (thread_.joinable()) thread_.detach();
}

std::uint64_t TComThread::Hold(std::shared_ptr<platform::serial::SerialPort> port, TCommPort name,
                               TLineStatusSet lines) {
  std::lock_guard lock(mutex_);
  if (terminated_) return 0;
  ComDevice = std::move(port);
  closedHere_ = false;
  connectedTo_ = name;
  initialLineStatus_ = lines.ToBits();
  // The reader compares with the lines it saw last: starting from the lines
  // at opening, a drop before its first pass is a change too.
  lineStatus_ = lines.ToBits();
  // Cleared before the reader can fault on its first pass.
  faulted_ = false;
  EndSilence();
  return ++connection_;
}

void TComThread::Go() {
  {
    std::lock_guard lock(mutex_);
    go_ = true;
  }
  wake_.notify_all();
}

bool TComThread::Holds(std::uint64_t connection) const {
  std::lock_guard lock(mutex_);
  return connection_ == connection && ComDevice != nullptr && !closedHere_ && !terminated_;
}

void TComThread::CloseFromHandler() {
  std::lock_guard lock(mutex_);
  closedHere_ = true;
}

void TComThread::End(std::chrono::milliseconds bound) {
  if (!thread_.joinable()) return; // joined or let go already
  if (IsCallingThread()) {
    LetGo();
    thread_.detach();
    return;
  }
  bool ended = false;
  {
    std::unique_lock lock(mutex_);
    terminated_ = true;
    wake_.notify_all();
    ended = wake_.wait_for(lock, bound, [this] { return finished_; });
  }
  if (ended) {
    thread_.join();
    return;
  }
  LetGo();
  thread_.detach();
  platform::log::Event("gnss/serial",
                       "the reader thread did not end within " + std::to_string(bound.count()) +
                           " ms of closing (a handler of the host holds it); it ends by itself");
}

void TComThread::LetGo() {
  std::unique_lock lock(mutex_);
  letGo_ = true;
  terminated_ = true;
  wake_.notify_all();
  if (!IsCallingThread()) wake_.wait(lock, [this] { return !inOwner_; });
  // The component sees the connection closed from here on.
  connectedTo_ = spNone;
  lineStatus_ = 0;
  EndSilence();
}

bool TComThread::EnterOwner() {
  std::lock_guard lock(mutex_);
  if (letGo_) return false;
  inOwner_ = true;
  return true;
}

void TComThread::LeaveOwner() {
  {
    std::lock_guard lock(mutex_);
    inOwner_ = false;
  }
  wake_.notify_all();
}

void TComThread::HandlerBegins() noexcept {
  if (handlerDepth_++ > 0) return;
  {
    std::lock_guard lock(mutex_);
    lent_ = inOwner_;
  }
  if (lent_) LeaveOwner();
}

bool TComThread::HandlerEnded() noexcept {
  if (--handlerDepth_ > 0 || !lent_) {
    std::lock_guard lock(mutex_);
    return !letGo_;
  }
  return EnterOwner();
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
  // Applied under the lock, so that the reader's own start never applies a
  // priority older than the host's last.
  std::lock_guard lock(priorityMutex_);
  priority_ = priority;
  ApplyPriority(tid_, priority_);
}

void TComThread::EndSilence() {
  idle_ = false;
  timedOut_ = false;
}

template <class Step> bool TComThread::Guarded(const char *context, Step &&step) {
  try {
    step();
    return true;
  } catch (const TReceiverGone &) {
    throw;
  } catch (...) {
    platform::log::CaughtException("gnss/serial", context);
    return false;
  }
}

void TComThread::Run() {
  threadId_ = std::this_thread::get_id();
  HandlerGate::SetForThisThread(this);
  {
    std::lock_guard lock(priorityMutex_);
    tid_ = static_cast<int>(::gettid());
    // Normal priority is the process's own: left as the thread inherits it.
    if (priority_ != tpNormal) ApplyPriority(tid_, priority_);
  }
  // The reader's body never ends the program; a component that let it go
  // unwinds it to here.
  try {
    Guarded("reader thread", [this] { Execute(); });
  } catch (const TReceiverGone &) {
  }
  try {
    const OwnerUse use(*this);
    Guarded("disconnect event", [this] { Release(); });
  } catch (const TReceiverGone &) {
  }
  HandlerGate::SetForThisThread(nullptr);
  {
    std::lock_guard lock(priorityMutex_);
    tid_ = 0; // the number may go to another thread
  }
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  wake_.notify_all();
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
  Clock::time_point quietSince{};
  for (;;) {
    std::uint64_t connection = 0;
    bool held = false, closedHere = false;
    {
      std::lock_guard lock(mutex_);
      if (terminated_) return;
      connection = connection_;
      held = ComDevice != nullptr;
      closedHere = closedHere_;
    }
    std::int32_t pause = -1; // no pause: the next pass follows at once
    bool silence = false;
    {
      const OwnerUse use(*this);
      if (!use) return;
      TVoskGPSReceiver &owner = owner_->Receiver();
      if (held && closedHere) {
        Release(); // closed by a handler in this thread, which has returned
      } else if (held) {
        if (connection != reading) {
          reading = connection;
          quietSince = owner_->SilenceClock();
          failedPasses_ = 0;
        }
        silence = ReadingPass(quietSince);
        if (silence) pause = owner.Delay();
      } else if (!closedHere && owner.AutoReconnect() && faulted_) {
        // The port was lost and is to be reopened; the first success ends
        // the search, and a failed attempt is made again after the interval.
        bool reopened = false;
        Guarded("reconnecting", [&] { reopened = Reconnect(); });
        if (!reopened) pause = static_cast<std::int32_t>(owner.AutoReconnectCheckInterval());
      } else {
        return;
      }
    }
    // A reader told to stop during its pause fires nothing more.
    if (pause >= 0 && !Pause(pause)) continue;
    if (!silence || !Reading()) continue;
    const OwnerUse use(*this);
    if (!use) return;
    CheckSilence(quietSince);
  }
}

bool TComThread::ReadingPass(Clock::time_point &quietSince) {
  Guarded("line status event", [this] { CheckLineStatus(); });
  if (!Reading()) return false;
  if (!Guarded("reading the port", [&] { ReadPass(quietSince); }))
    Guarded("checking the port after a failed read", [this] { PresenceCheck(false); });
  return Reading();
}

void TComThread::CheckSilence(Clock::time_point quietSince) {
  // Nothing arrived before this moment, which the silence's events carry;
  // bytes already waiting end the silence, however late this thread got to
  // run.
  const auto checkedAt = Clock::now();
  if (DataWaiting()) return;
  Guarded("idle or time-out event", [&] {
    TVoskGPSReceiver &owner = owner_->Receiver();
    const auto silence = owner_->SilenceClock() - quietSince;
    const std::int32_t idle = owner.IdleInterval();
    if (!idle_ && idle > 0 && silence >= std::chrono::seconds(idle)) {
      idle_ = true;
      owner_->Tell(ReaderOwner::ReaderEvent::Idle, connectedTo_, checkedAt);
    }
    const std::int32_t timeout = owner.ConnectionTimeout();
    if (!timedOut_ && timeout > 0 && silence >= std::chrono::seconds(timeout)) {
      // With AutoReconnect the host wants the connection kept: a device that
      // is quiet for a while (a loose cable) is read again as soon as it
      // speaks. Otherwise the time-out ends the connection.
      const bool keep = owner.AutoReconnect();
      if (keep) timedOut_ = true;
      owner_->Tell(ReaderOwner::ReaderEvent::Timeout, connectedTo_, checkedAt);
      if (!keep) Release();
    }
  });
}

bool TComThread::DataWaiting() const {
  auto port = GetPortHandle();
  const auto waiting = port ? port->bytesWaiting() : std::nullopt;
  return waiting && *waiting > 0;
}

void TComThread::CheckLineStatus() {
  auto port = GetPortHandle();
  TVoskGPSReceiver &owner = owner_->Receiver();
  const TLineStatusSet status = owner.GetLineStatus(port.get());
  if (status.ToBits() == lineStatus_) return;
  lineStatus_ = status.ToBits();
  if (owner.CloseWhenLineStatusIsZero() && status.Empty() && initialLineStatus_ != 0 &&
      connectedTo_ != spNone)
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
  quietSince = owner_->SilenceClock();
  // Data after a silence: idle, timed out or both, it is over once.
  const bool wasIdle = idle_.exchange(false);
  const bool wasTimedOut = timedOut_.exchange(false);
  if (wasIdle || wasTimedOut)
    owner_->Tell(ReaderOwner::ReaderEvent::Resume, connectedTo_, readTime);
  if (!Reading()) return;
  owner_->TakeBlock(std::move(block), readTime);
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
  TVoskGPSReceiver &owner = owner_->Receiver();
  if (!deviceFailed && owner.Delay() < owner.MinCheckDisconnectedInterval()) return;
  if (owner.IsExistingCommPort(owner.CommPortToString(owner.GetCommPort()))) return;
  PortLost();
}

void TComThread::PortLost() {
  faulted_ = true;
  owner_->Tell(ReaderOwner::ReaderEvent::Fault, connectedTo_, Clock::now());
  Release();
}

// ---------------------------------------------------------- reconnection --

bool TComThread::Reconnect() {
  TVoskGPSReceiver &owner = owner_->Receiver();
  if (!owner.IsExistingCommPort(owner.CommPortToString(owner.GetCommPort()))) return false;
  auto port = owner_->Reopen();
  const TLineStatusSet lines = owner.GetLineStatus(port.get());
  // Ended meanwhile: `port` closes as it goes.
  if (Hold(std::move(port), StringToCommPort(owner.PortName()), lines) == 0) return false;
  // A host that refuses the connection in this thread has it closed again;
  // the port is no longer lost, so nothing reopens it.
  owner_->Tell(ReaderOwner::ReaderEvent::Reconnect, connectedTo_, Clock::now());
  return true;
}

void TComThread::Release() {
  std::shared_ptr<platform::serial::SerialPort> port;
  {
    std::lock_guard lock(mutex_);
    port.swap(ComDevice);
  }
  if (!port) return;
  const TCommPort name = connectedTo_;
  struct Closing {
    TComThread &reader;
    std::shared_ptr<platform::serial::SerialPort> &port;
    // The port closes when the last holder lets go: a Send running in
    // another thread finishes its write first. A component that let the
    // reader go in the disconnect event leaves it here too.
    ~Closing() {
      port->purge(platform::serial::PurgeInput | platform::serial::PurgeOutput);
      port.reset();
      reader.connectedTo_ = spNone;
      reader.lineStatus_ = 0;
      reader.EndSilence();
    }
  } closing{*this, port};
  bool told = false;
  {
    std::lock_guard lock(mutex_);
    told = !letGo_; // a reader let go tells nothing
  }
  if (told)
    Guarded("disconnect event",
            [&] { owner_->Tell(ReaderOwner::ReaderEvent::Disconnect, name, Clock::now()); });
}

} // namespace gnss
