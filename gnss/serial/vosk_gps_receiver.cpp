#include "gnss/serial/vosk_gps_receiver.h"

#include "gnss/serial/com_threads.h"
#include "gnss/serial/nmea_upload.h"
#include "platform/log/log.h"
#include "platform/mainthread/plain_main_thread_invoker.h"
#include "platform/serial/present_ports.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace gnss {

namespace ps = platform::serial;

namespace {

std::string trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  return std::string(text);
}

std::string upperCase(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Sets the moment of the event being run for as long as it runs. Events
// nest (a handler that closes the port runs the disconnect): each gives back
// the moment of the one around it.
class EventMoment {
public:
  EventMoment(std::shared_ptr<std::atomic<std::int64_t>> now,
              std::chrono::steady_clock::time_point moment)
      : now_(std::move(now)),
        outer_(now_->exchange(
            std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch())
                .count())) {}
  ~EventMoment() { *now_ = outer_; }
  EventMoment(const EventMoment &) = delete;
  EventMoment &operator=(const EventMoment &) = delete;

private:
  const std::shared_ptr<std::atomic<std::int64_t>> now_;
  const std::int64_t outer_;
};

// The device a name leads to, symbolic links followed; empty when none.
std::string deviceBehind(const std::string &name) {
  std::error_code ec;
  auto path = std::filesystem::canonical(ps::devicePathForPortName(name), ec);
  return ec ? std::string() : path.string();
}

} // namespace

TVoskGPSReceiver::TVoskGPSReceiver(std::shared_ptr<platform::mainthread::MainThreadInvoker> invoker)
    : invoker_(invoker ? std::move(invoker)
                       : std::make_shared<platform::mainthread::PlainMainThreadInvoker>()),
      deliveries_(invoker_,
                  [this](const std::string &block, TimePoint readTime,
                         const MainThreadDeliveries::Loss &lossBefore) {
                    try {
                      feedBlock(block, readTime, lossBefore);
                    } catch (const TReceiverGone &) {
                      // Destroyed by a handler: nothing of it is touched.
                    }
                  }),
      portLister_([] { return ps::presentPortNames(); }),
      portFactory_([] { return std::make_shared<ps::SerialPort>(); }),
      clock_([] { return std::chrono::steady_clock::now(); }) {}

TVoskGPSReceiver::~TVoskGPSReceiver() {
  // No thread may touch the component once it goes: the reader is ended
  // (it never waits for the main thread; one a handler holds, or the one
  // this runs in, is let go), then its last blocks and its disconnect run,
  // as a close delivers them.
  std::shared_ptr<TComThread> reader;
  {
    std::lock_guard lock(threadMutex_);
    reader = std::move(ComThread);
  }
  if (reader) endReader(*reader);
  try {
    runDeliveries();
  } catch (const TReceiverGone &) {
  }
}

std::chrono::steady_clock::time_point TVoskGPSReceiver::EventTime() const {
  const std::int64_t ns = *eventTime_;
  return ns != 0 ? TimePoint(std::chrono::nanoseconds(ns)) : std::chrono::steady_clock::now();
}

std::shared_ptr<TComThread> TVoskGPSReceiver::reader() const {
  std::lock_guard lock(threadMutex_);
  return ComThread;
}

void TVoskGPSReceiver::endReader(TComThread &reader) {
  reader.End(std::chrono::milliseconds(FDelay / 2 + 199 * 5));
}

template <class T> T TVoskGPSReceiver::readerState(T (TComThread::*state)() const, T none) const {
  const auto r = reader();
  return r ? ((*r).*state)() : none;
}

TCommPort TVoskGPSReceiver::ConnectedTo() const {
  return readerState(&TComThread::ConnectedTo, spNone);
}
bool TVoskGPSReceiver::IsFaulted() const {
  return readerState(&TComThread::IsFaulted, false);
}
bool TVoskGPSReceiver::IsIdle() const {
  return readerState(&TComThread::IsIdle, false);
}
bool TVoskGPSReceiver::IsTimedOut() const {
  return readerState(&TComThread::IsTimedOut, false);
}
TLineStatusSet TVoskGPSReceiver::LineStatus() const {
  return readerState(&TComThread::LineStatus, TLineStatusSet{});
}
TLineStatusSet TVoskGPSReceiver::InitialLineStatus() const {
  return readerState(&TComThread::InitialLineStatus, TLineStatusSet{});
}

void TVoskGPSReceiver::runEvent(const char *context, TimePoint moment,
                                const std::function<void()> &work) {
  const EventMoment at(eventTime_, moment);
  try {
    work();
  } catch (const TReceiverGone &) {
    throw;
  } catch (...) {
    platform::log::CaughtException("gnss/serial", context);
  }
}

void TVoskGPSReceiver::runDeliveries() {
  if (!invoker_->isMainThread()) return;
  const auto life = Life();
  deliveries_.run();
  if (!*life) throw TReceiverGone{};
}

void TVoskGPSReceiver::tellUntoldLoss() {
  const MainThreadDeliveries::Loss loss = deliveries_.takeUntoldLoss();
  if (loss.lines > 0)
    runEvent("overrun event", loss.since, [&] { Fire(OnOverrun, *this, loss.lines); });
}

bool TVoskGPSReceiver::queuedFromHere() const {
  if (invoker_->isMainThread()) return false;
  // A handler in the reader thread keeps the mode of its connection.
  const auto r = reader();
  if (r && r->IsCallingThread()) return r->Synchronized();
  return FNeedSynchronization;
}

void TVoskGPSReceiver::Deliver(const char *context, TimePoint moment, std::function<void()> work) {
  if (invoker_->isMainThread()) {
    runDeliveries();
    runEvent(context, moment, work);
  } else if (queuedFromHere()) {
    deliveries_.post([this, context, moment, work = std::move(work)] {
      try {
        runEvent(context, moment, work);
      } catch (const TReceiverGone &) {
        // Destroyed by a handler: nothing of it is touched.
      }
    });
  } else {
    runEvent(context, moment, work);
  }
}

void TVoskGPSReceiver::feedBlock(const std::string &block, TimePoint readTime,
                                 const MainThreadDeliveries::Loss &lossBefore) {
  try {
    if (lossBefore.lines > 0) {
      // What waited of a sentence cut by the gap belongs to no sentence.
      ResetDelayedData();
      runEvent("overrun event", lossBefore.since,
               [&] { Fire(OnOverrun, *this, lossBefore.lines); });
    }
    DecodeBlock(block, readTime);
  } catch (const TReceiverGone &) {
    throw;
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "decoding a block");
  }
}

std::function<void()> TVoskGPSReceiver::connectWork(TCommPort port) {
  return [this, port] {
    if (port == spNone) return;
    try {
      Fire(OnConnect, *this, port);
    } catch (const TReceiverGone &) {
      throw;
    } catch (...) {
      // A host that refuses the connection gets it closed again, in the
      // thread where it refused.
      platform::log::CaughtException("gnss/serial", "connect event");
      close();
    }
  };
}

void TVoskGPSReceiver::Tell(ReaderEvent event, TCommPort port, TimePoint moment) {
  // Each event takes the connection as it stands when the reader fires it:
  // with NeedSynchronization on it runs later, on the main thread, by when
  // the reader may have ended.
  const bool connected = port != spNone;
  switch (event) {
  case ReaderEvent::Reconnect:
    Deliver("connect event", moment, [this, connect = connectWork(port)] {
      resetRecords();
      connect();
    });
    break;
  case ReaderEvent::Disconnect:
    Deliver("disconnect event", moment, [this, port] {
      tellUntoldLoss();
      if (port != spNone) Fire(OnDisconnect, *this, port);
    });
    break;
  case ReaderEvent::Idle:
    // The position is cleared together with the event, in the event's
    // thread, after every block read before the silence.
    Deliver("idle event", moment, [this, connected] {
      ResetPosition();
      if (connected) Fire(OnIdle, *this);
    });
    break;
  case ReaderEvent::Resume:
    Deliver("resume event", moment, [this, connected] {
      if (connected) Fire(OnResume, *this);
    });
    break;
  case ReaderEvent::Timeout:
    Deliver("time-out event", moment, [this, connected] {
      if (connected) Fire(OnTimeout, *this);
    });
    break;
  case ReaderEvent::Fault:
    Deliver("fault event", moment, [this, port] { Fire(OnFault, *this, port); });
    break;
  }
}

void TVoskGPSReceiver::TakeBlock(std::string block, TimePoint readTime) {
  if (queuedFromHere())
    deliveries_.postBlock(std::move(block), readTime);
  else
    feedBlock(block, readTime, {});
}

// ------------------------------------------------------- names and rates --

std::string TVoskGPSReceiver::CommPortToString(TCommPort port) const {
  if (port >= spCOM1 && port <= spCOM254) return "COM" + std::to_string(static_cast<int>(port));
  if (port == spCustom) {
    std::lock_guard lock(nameMutex_);
    return trimmed(FCustomPortName).empty() ? std::string("vcom1") : FCustomPortName;
  }
  return {};
}

std::int32_t TVoskGPSReceiver::BaudRateToInt(TBaudRate value) const {
  return value == brCustom ? FCustomBaudRate.load() : TableBaudRate(value);
}

TCommPort TVoskGPSReceiver::GetCommPort() const {
  return StringToCommPort(PortName());
}

std::string TVoskGPSReceiver::PortName() const {
  std::lock_guard lock(nameMutex_);
  return FPort;
}

std::string TVoskGPSReceiver::CustomPortName() const {
  std::lock_guard lock(nameMutex_);
  return FCustomPortName;
}

void TVoskGPSReceiver::SetCommPort(TCommPort value) {
  if (value == GetCommPort()) return;
  const std::string name = CommPortToString(value);
  std::lock_guard lock(nameMutex_);
  FPort = name;
}

void TVoskGPSReceiver::SetCustomPortName(const std::string &value) {
  const bool custom = GetCommPort() == spCustom;
  std::lock_guard lock(nameMutex_);
  FCustomPortName = trimmed(value);
  if (custom) FPort = FCustomPortName;
}

// -------------------------------------------------------------- settings --

ps::PortSettings TVoskGPSReceiver::portSettings(std::int32_t baud) const {
  ps::PortSettings s;
  s.baudRate = baud;
  s.dataBits = FDataWidth;
  static constexpr ps::Parity kParity[] = {ps::Parity::None, ps::Parity::Odd, ps::Parity::Even,
                                           ps::Parity::Mark, ps::Parity::Space};
  s.parity = kParity[FParity.load()];
  static constexpr ps::StopBits kStop[] = {ps::StopBits::One, ps::StopBits::OneAndHalf,
                                           ps::StopBits::Two};
  s.stopBits = kStop[FStopBits.load()];
  const THwFlowControl hw = FHwFlowControl;
  s.dtr = hw == hfDTRDSR            ? ps::LineControl::Handshake
          : FEnableDTROnOpen.load() ? ps::LineControl::Enabled
                                    : ps::LineControl::Disabled;
  s.rts = hw == hfRTSCTS            ? ps::LineControl::Handshake
          : FEnableRTSOnOpen.load() ? ps::LineControl::Enabled
                                    : ps::LineControl::Disabled;
  s.xonXoff = FSwFlowControl == sfXONXOFF;
  return s;
}

bool TVoskGPSReceiver::SetDCBState(ps::SerialPort *port) {
  return SetDCBState(port, GetBaudRate());
}

bool TVoskGPSReceiver::SetDCBState(ps::SerialPort *port, TBaudRate rate) {
  if (port == nullptr || !port->isOpen()) return false;
  try {
    ClearInputBuffer();
    return port->applySettings(portSettings(BaudRateToInt(rate)));
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "setting the port up");
    return false;
  }
}

bool TVoskGPSReceiver::SetTimeOuts(ps::SerialPort *port) {
  // The component's time-outs are fixed: reads return at once with what is
  // waiting, a write may take 100 ms per byte plus a second.
  return SetTimeOutsToDefault(port);
}

bool TVoskGPSReceiver::SetTimeOutsToDefault(ps::SerialPort *port) {
  if (port == nullptr) return false;
  try {
    return port->setTimeouts(ps::Timeouts{0xFFFFFFFF, 0, 0, 100, 1000});
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "setting the port's time-outs");
    return false;
  }
}

TLineStatusSet TVoskGPSReceiver::GetLineStatus(ps::SerialPort *port) const {
  if (port == nullptr) return {};
  try {
    const auto status = port->modemStatus();
    if (!status) return {};
    std::uint8_t bits = 0;
    if (status->cts) bits |= 1u << lsCTS;
    if (status->dsr) bits |= 1u << lsDSR;
    if (status->ring) bits |= 1u << lsRING;
    if (status->dcd) bits |= 1u << lsDCD;
    return TLineStatusSet::FromBits(bits);
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "reading the line status");
    return {};
  }
}

bool TVoskGPSReceiver::ClearInputBuffer() {
  auto port = openPort();
  return port && port->purge(ps::PurgeInput);
}

std::shared_ptr<ps::SerialPort> TVoskGPSReceiver::openPort() const {
  const auto r = reader();
  return r ? r->GetPortHandle() : nullptr;
}

void TVoskGPSReceiver::raiseCannotConnect() const {
  throw EVoskGPSReceiverException("Cannot connect to port " + PortName() + ".");
}

void TVoskGPSReceiver::reapply(const std::function<void()> &undo) {
  auto port = openPort();
  if (!port || SetDCBState(port.get())) return;
  // The port keeps its previous state (a refused state is never half
  // applied); the setting goes back to match it.
  undo();
  SetDCBState(port.get());
  raiseCannotConnect();
}

void TVoskGPSReceiver::SetBaudRate(TBaudRate value) {
  const std::int32_t old = FBaudRate.exchange(BaudRateToInt(value));
  reapply([&] { FBaudRate = old; });
}

void TVoskGPSReceiver::SetCustomBaudRate(std::int32_t value) {
  FCustomBaudRate = value;
  if (GetBaudRate() != brCustom) return;
  const std::int32_t old = FBaudRate.exchange(value);
  reapply([&] { FBaudRate = old; });
}

TDataWidth TVoskGPSReceiver::GetDataWidth() const {
  switch (FDataWidth.load()) {
  case 5:
    return dw5Bits;
  case 6:
    return dw6Bits;
  case 7:
    return dw7Bits;
  default:
    return dw8Bits;
  }
}

void TVoskGPSReceiver::SetDataWidth(TDataWidth value) {
  if (!DataWidthTakesStopBits(value, FStopBits))
    throw EVoskGPSReceiverException(InvalidDataWidthAndStopBitsMessage);
  if (value < dw5Bits || value > dw8Bits) return;
  const std::uint8_t old = FDataWidth.exchange(static_cast<std::uint8_t>(5 + value));
  reapply([&] { FDataWidth = old; });
}

void TVoskGPSReceiver::SetStopBits(TStopBits value) {
  if (value < sb1Bit || value > sb2Bits) return;
  const TStopBits old = FStopBits.exchange(value);
  reapply([&] { FStopBits = old; });
}

void TVoskGPSReceiver::SetParity(TParityBits value) {
  if (value < pbNone || value > pbSpace) return;
  const TParityBits old = FParity.exchange(value);
  reapply([&] { FParity = old; });
}

void TVoskGPSReceiver::SetEnableDTROnOpen(bool value) {
  if (FEnableDTROnOpen.exchange(value) != value) reapply([&] { FEnableDTROnOpen = !value; });
}

void TVoskGPSReceiver::SetEnableRTSOnOpen(bool value) {
  if (FEnableRTSOnOpen.exchange(value) != value) reapply([&] { FEnableRTSOnOpen = !value; });
}

void TVoskGPSReceiver::SetHwFlowControl(THwFlowControl value) {
  const THwFlowControl old = FHwFlowControl.exchange(value);
  if (old != value) reapply([&] { FHwFlowControl = old; });
}

void TVoskGPSReceiver::SetSwFlowControl(TSwFlowControl value) {
  const TSwFlowControl old = FSwFlowControl.exchange(value);
  if (old != value) reapply([&] { FSwFlowControl = old; });
}

void TVoskGPSReceiver::SetPriority(TThreadPriority value) {
  if (FPriority.exchange(value) == value) return;
  if (const auto r = reader()) r->SetPriority(value);
}

void TVoskGPSReceiver::SetAutoReconnect(bool value) {
  FAutoReconnect = value;
}

// -------------------------------------------------------- present ports --

void TVoskGPSReceiver::SetPortLister(PortLister lister) {
  portLister_ = std::move(lister);
}

void TVoskGPSReceiver::SetPortFactory(PortFactory factory) {
  portFactory_ = std::move(factory);
}

void TVoskGPSReceiver::SetClock(Clock clock) {
  clock_ = std::move(clock);
}

void TVoskGPSReceiver::GetExistingCommPortNames(std::vector<std::string> &names) const {
  names.clear();
  std::vector<std::string> listed;
  try {
    listed = portLister_ ? portLister_() : std::vector<std::string>{};
  } catch (...) {
    platform::log::CaughtException("gnss/serial", "listing the serial ports");
  }
  for (auto &name : listed) {
    // Device paths keep their letter case: the file system tells them apart.
    std::string clean = trimmed(name);
    if (!clean.empty()) names.push_back(std::move(clean));
  }
}

TCommPortSet TVoskGPSReceiver::GetExistingCommPorts() const {
  std::vector<std::string> names;
  GetExistingCommPortNames(names);
  TCommPortSet set;
  for (const auto &name : names)
    set.set(static_cast<std::size_t>(StringToCommPort(name)));
  return set;
}

bool TVoskGPSReceiver::IsExistingCommPort(const std::string &name) const {
  std::vector<std::string> names;
  GetExistingCommPortNames(names);
  const std::string wanted = upperCase(name);
  for (const auto &listed : names)
    if (upperCase(listed) == wanted) return true;
  // A link such as /dev/serial/by-id/... names the device of a listed port.
  const std::string device = deviceBehind(name);
  if (device.empty()) return false;
  for (const auto &listed : names)
    if (deviceBehind(listed) == device) return true;
  return false;
}

// ------------------------------------------------------ open and close --

bool TVoskGPSReceiver::Open() {
  try {
    return open();
  } catch (const TReceiverGone &) {
    return false; // destroyed by a handler that the opening ran
  }
}

bool TVoskGPSReceiver::open() {
  if (StringToCommPort(PortName()) == ConnectedTo()) return false; // open already
  // Whatever reads or reopens a port ends first, and its last events are
  // told before anything of the new connection.
  close();
  Deliver("resetting the records", std::chrono::steady_clock::now(), [this] { resetRecords(); });
  if (!FSkipSetupFailed && !IsExistingCommPort(CommPortToString(GetCommPort()))) return false;

  // The port is opened and set up, and its reader thread made and started,
  // before anyone hears of the connection: a port that cannot be opened or
  // set up, or read, is closed again and reported.
  std::shared_ptr<TComThread> reader = this->reader();
  // Opened from a handler in the reader thread: that thread reads on, and
  // gives up its port first.
  if (reader && reader->IsCallingThread())
    reader->ReleaseNow();
  else
    reader = nullptr;
  auto port = openAndSetUp(true);
  if (!reader) {
    try {
      reader = TComThread::Start(*this, FNeedSynchronization, FPriority);
    } catch (const std::system_error &) {
      platform::log::CaughtException("gnss/serial", "starting the reader thread");
      raiseCannotConnect(); // `port` closes as it goes
    }
    std::lock_guard lock(threadMutex_);
    ComThread = reader;
  }
  const TCommPort name = StringToCommPort(PortName());
  const TLineStatusSet lines = GetLineStatus(port.get());
  const std::uint64_t connection = reader->Hold(std::move(port), name, lines);
  Deliver("connect event", std::chrono::steady_clock::now(), connectWork(name));
  // The host's OnConnect may have closed the connection again.
  if (connection == 0 || !reader->Holds(connection)) return false;
  reader->Go();
  return true;
}

std::shared_ptr<ps::SerialPort> TVoskGPSReceiver::openAndSetUp(bool discardWaiting) {
  auto port = portFactory_();
  if (!port || !port->open(ps::devicePathForPortName(PortName()))) raiseCannotConnect();
  const bool setUp = port->applySettings(portSettings(FBaudRate)) && SetTimeOuts(port.get());
  if (!setUp && !FSkipSetupFailed) raiseCannotConnect(); // `port` closes as it goes
  // What the device sent while the user had the port closed is old: a UART
  // drops it, but a pseudo-terminal or a virtual port keeps it for the next
  // reader. A device the reader finds again has only just started sending:
  // all of it is new.
  if (discardWaiting) port->purge(ps::PurgeInput);
  return port;
}

void TVoskGPSReceiver::resetRecords() {
  ResetPosition();
  ResetActiveRoute();
  ClearWayPoints();
  ResetNavigationInfo();
  ResetReceiverStatus();
  ResetTrack();
  ResetDelayedData();
}

void TVoskGPSReceiver::Close() {
  try {
    close();
  } catch (const TReceiverGone &) {
    // destroyed by a handler that the closing ran
  }
}

void TVoskGPSReceiver::close() {
  std::shared_ptr<TComThread> reader = this->reader();
  if (reader && reader->IsCallingThread()) {
    // A handler in the reader thread: the port is released when the handler
    // returns, and the thread, which ends then, is ended later.
    reader->CloseFromHandler();
    return;
  }
  if (reader) endReader(*reader);
  runDeliveries();
}

// --------------------------------------------------------------- writing --

std::int32_t TVoskGPSReceiver::Send(std::string_view text) {
  const std::string notOpen = "Port " + PortName() + " is not open.";
  auto port = openPort();
  if (!port || !port->isOpen()) throw EVoskGPSReceiverException(notOpen);
  // The text goes out as a C string: up to its first NUL.
  const std::string_view bytes = text.substr(0, std::min(text.find('\0'), text.size()));
  try {
    const long written = port->write(std::span<const char>(bytes.data(), bytes.size()));
    if (written < 0) throw EVoskGPSReceiverException(notOpen);
    try {
      if (written > 0) Fire(OnSend, *this, bytes.substr(0, static_cast<std::size_t>(written)));
    } catch (const TReceiverGone &) {
    }
    return static_cast<std::int32_t>(written);
  } catch (...) {
    throw EVoskGPSReceiverException(notOpen);
  }
}

std::int32_t TVoskGPSReceiver::SendData(const void *data, std::size_t size) {
  const std::string notOpen = PortName() + " is not open. Serial port is not connected.";
  auto port = openPort();
  if (!port || !port->isOpen() || size == 0 || data == nullptr)
    throw EVoskGPSReceiverException(notOpen);
  try {
    const char *bytes = static_cast<const char *>(data);
    const long written = port->write(std::span<const char>(bytes, size));
    if (written < 0) throw EVoskGPSReceiverException(notOpen);
    try {
      if (written > 0)
        Fire(OnSend, *this, std::string_view(bytes, static_cast<std::size_t>(written)));
    } catch (const TReceiverGone &) {
    }
    return static_cast<std::int32_t>(written);
  } catch (...) {
    throw EVoskGPSReceiverException(notOpen);
  }
}

std::int32_t TVoskGPSReceiver::SendChar(char c) {
  return SendData(&c, 1);
}

std::int32_t TVoskGPSReceiver::SendChars(std::string_view text) {
  return text.empty() ? 0 : SendData(text.data(), text.size());
}

std::int32_t TVoskGPSReceiver::UploadWaypoint(const TWayPoint &wayPoint) {
  return Send(WayPointToNMEA(*this, wayPoint));
}

std::int32_t TVoskGPSReceiver::UploadRoute(const TRoute &route) {
  return Send(RouteToNMEA(*this, route));
}

} // namespace gnss
