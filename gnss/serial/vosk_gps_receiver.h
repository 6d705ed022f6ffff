// The serial-port form of the receiver component.
//
// Adds to the decoder a serial port with its settings, opening and closing
// it, writing to it, the list of ports present on the machine, the reader
// thread that reads every block the port gives (watching for silence, for a
// lost port or a device that keeps failing, and for dropped modem lines)
// and reopens a lost port, the search for a port and rate on which a device
// talks, and the upload of waypoints and routes.
//
// Threads: each connection has one reader thread (TComThread), made and
// started before anyone hears of the connection, and ended by Close (or by
// the next Open, or the destructor), from one place; no other thread opens
// or closes its port. With NeedSynchronization on, every event of the
// reader, and the whole decoding of each block, runs on the main thread:
// the reader queues them (MainThreadDeliveries) and never waits for the
// main thread, so a held main thread costs no reading and every block keeps
// the moment it was read. Open and Close on the main thread run what the
// reader queued before them, so the host sees every event and block of a
// connection before the next one's. Where each event runs is decided in
// one place, Deliver.
//
// A host may end the component from any of its events, in any thread, with
// synchronisation on or off: close it, open it again, or destroy it. The
// code that fired the event then touches nothing of a destroyed component,
// and a reader whose handler holds it past Close's wait is let go (see
// com_threads.h).
#pragma once

#include "gnss/gps_receiver.h"
#include "gnss/serial/main_thread_deliveries.h"
#include "gnss/serial/reader_owner.h"
#include "gnss/serial/serial_types.h"
#include "platform/mainthread/main_thread_invoker.h"
#include "platform/serial/serial_port.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gnss {

class TVoskGPSReceiver;
class TComThread;

using TConnectEvent = std::function<void(TVoskGPSReceiver &Sender, TCommPort Port)>;
// Lines lost because the main thread did not take the blocks in time.
using TOverrunEvent = std::function<void(TVoskGPSReceiver &Sender, std::uint64_t LinesLost)>;
using TDetectEvent =
    std::function<void(TVoskGPSReceiver &Sender, TCommPort Port, TBaudRate BaudRate, bool &Cancel)>;

// Pauses of the port search: the number of read attempts per port and rate,
// the pause after an attempt that found too little, and the settling pause
// around opening and closing a candidate port.
struct TDetectTiming {
  int Attempts = 14;
  int AttemptPauseMs = 500;
  int SettleMs = 50;
};

class TVoskGPSReceiver : public TVoskCustomGPSReceiver, private ReaderOwner {
public:
  using PortLister = std::function<std::vector<std::string>()>;
  using PortFactory = std::function<std::shared_ptr<platform::serial::SerialPort>()>;

  // `invoker` runs the events on the main thread when NeedSynchronization is
  // on; without one, the thread that constructs the component is taken as
  // the main thread and its pending work runs while Close waits.
  explicit TVoskGPSReceiver(
      std::shared_ptr<platform::mainthread::MainThreadInvoker> invoker = nullptr);
  ~TVoskGPSReceiver() override;

  // Events of the port and its threads.
  TConnectEvent OnConnect;
  TConnectEvent OnDisconnect;
  TConnectEvent OnFault;
  TDetectEvent OnDetect;
  TNotifyEvent OnTimeout;
  TNotifyEvent OnIdle;
  TNotifyEvent OnResume;
  // Fires on the main thread before the first block taken after blocks were
  // dropped (see DeliveryLimit); the decoder then starts afresh, so that the
  // pieces on either side of the gap are never read as one sentence.
  TOverrunEvent OnOverrun;

  // Port names and rates.
  std::string CommPortToString(TCommPort port) const;
  std::int32_t BaudRateToInt(TBaudRate value) const;

  // Settings. A setter called while the port is open applies the whole port
  // state again; when the port refuses it, the previous value and state are
  // kept and "Cannot connect to port <name>." is raised.
  TCommPort GetCommPort() const;
  void SetCommPort(TCommPort value);
  std::string PortName() const; // the name Open uses
  std::string CustomPortName() const;
  void SetCustomPortName(const std::string &value);
  TBaudRate GetBaudRate() const { return IntToBaudRate(FBaudRate); }
  void SetBaudRate(TBaudRate value);
  std::int32_t CustomBaudRate() const { return FCustomBaudRate; }
  void SetCustomBaudRate(std::int32_t value);
  TDataWidth GetDataWidth() const;
  void SetDataWidth(TDataWidth value);
  TStopBits GetStopBits() const { return FStopBits; }
  void SetStopBits(TStopBits value);
  TParityBits GetParity() const { return FParity; }
  void SetParity(TParityBits value);
  bool EnableDTROnOpen() const { return FEnableDTROnOpen; }
  void SetEnableDTROnOpen(bool value);
  bool EnableRTSOnOpen() const { return FEnableRTSOnOpen; }
  void SetEnableRTSOnOpen(bool value);
  THwFlowControl HwFlowControl() const { return FHwFlowControl; }
  void SetHwFlowControl(THwFlowControl value);
  TSwFlowControl SwFlowControl() const { return FSwFlowControl; }
  void SetSwFlowControl(TSwFlowControl value);
  TThreadPriority Priority() const { return FPriority; }
  void SetPriority(TThreadPriority value);

  // Reader loop settings, read by the threads while they run.
  std::int32_t Delay() const { return FDelay; }
  void SetDelay(std::int32_t ms) { FDelay = ms; }
  std::int32_t Interval() const { return FDelay; }
  void SetInterval(std::int32_t ms) { FDelay = ms; }
  // Idle and time-out are seconds of silence on the receiver's monotonic
  // clock, counted from the reading of the last block. Idle fires once per
  // silence. A time-out closes the port, unless AutoReconnect is on: then
  // the receiver keeps its port and goes on reading, and the time-out too
  // fires once per silence; the next data fires OnResume (after an idle, a
  // time-out or both), before its block is decoded.
  std::int32_t ConnectionTimeout() const { return FTimeout; }
  void SetConnectionTimeout(std::int32_t seconds) { FTimeout = seconds; }
  std::int32_t IdleInterval() const { return FIdleInterval; }
  void SetIdleInterval(std::int32_t seconds) { FIdleInterval = seconds; }
  bool SkipSetupFailed() const { return FSkipSetupFailed; }
  void SetSkipSetupFailed(bool value) { FSkipSetupFailed = value; }
  bool CloseWhenLineStatusIsZero() const { return FCloseWhenLineStatusIsZero; }
  void SetCloseWhenLineStatusIsZero(bool value) { FCloseWhenLineStatusIsZero = value; }
  bool AutoReconnect() const { return FAutoReconnect; }
  void SetAutoReconnect(bool value);
  std::uint32_t AutoReconnectCheckInterval() const { return FAutoReconnectCheckInterval; }
  void SetAutoReconnectCheckInterval(std::uint32_t ms) { FAutoReconnectCheckInterval = ms; }
  // Taken by Open for the whole connection, the reader's own reopenings
  // included: a change while the port is open holds from the next Open, so
  // that blocks still queued for the main thread are never decoded there
  // while the reader decodes newer ones.
  bool NeedSynchronization() const { return FNeedSynchronization; }
  void SetNeedSynchronization(bool value) { FNeedSynchronization = value; }
  std::int32_t MinCheckDisconnectedInterval() const { return FMinCheckDisconnectedInterval; }
  void SetMinCheckDisconnectedInterval(std::int32_t ms) { FMinCheckDisconnectedInterval = ms; }
  // The state of the connection, as its reader keeps it; the last
  // connection's after it ended.
  bool IsFaulted() const;
  bool IsIdle() const;
  // A time-out fired in this silence and the port was kept (AutoReconnect).
  bool IsTimedOut() const;
  // The memory that received blocks waiting for the main thread may take
  // (NeedSynchronization on): each block costs its bytes and its
  // bookkeeping (MainThreadDeliveries::BlockCost), so tiny blocks take no
  // more than large ones. A block that would pass it is dropped and its
  // lines are told through OnOverrun. Four MiB by default: minutes of a
  // fast port.
  std::size_t DeliveryLimit() const { return deliveries_.limit(); }
  void SetDeliveryLimit(std::size_t bytes) { deliveries_.setLimit(bytes); }
  // Lines lost that way since the component was made.
  std::uint64_t OverrunLines() const { return deliveries_.linesLost(); }
  bool IsConnected() const { return ConnectedTo() != spNone; }
  TCommPort ConnectedTo() const;
  TLineStatusSet LineStatus() const;
  TLineStatusSet InitialLineStatus() const;

  // Opening and closing. Open closes the connection there is (and any
  // reopening of a lost port) first. It answers false when this port is
  // already open, is not among the present ports, was closed again (or
  // refused by raising) in the host's OnConnect, or the component was
  // destroyed by a handler that the opening ran; raises "Cannot connect to
  // port <name>." when the port cannot be opened or set up or no reader
  // thread can be made (and then holds no port and has told nothing). The
  // connection is told (OnConnect) before any of its data is read. Input
  // the device sent while the port was closed is discarded, so only what
  // arrives after Open is read; the reader's own reopening keeps it, since
  // a device that returns starts sending at once.
  //
  // Close ends the connection and any reopening: it ends the reader thread
  // and joins it (the reader never waits for the main thread); on the main
  // thread it then runs what the reader queued, its disconnect last, so
  // every block read before the close is decoded and logged. It waits for
  // the reader at most Delay / 2 + 995 ms: a reader that a host's handler
  // holds longer (one that waits for the thread that closes) is let go,
  // fires nothing more, not even its disconnect, releases its port and ends
  // by itself, and the case is written to the failure log. From a handler
  // that runs in the reader thread, Close releases the port there and the
  // thread ends when the handler returns. The idle state ends only once the
  // reader has stopped, so closing never fires OnIdle again.
  bool Open();
  void Close();

  // When the event being delivered happened in the reader (monotonic
  // clock): inside OnIdle and OnTimeout the moment the silence was found,
  // inside OnFault the moment the port was found lost, inside OnDisconnect
  // the moment the port was released, inside OnResume the moment its block
  // was read, inside OnOverrun the moment the first lost byte was read, and
  // inside OnConnect the moment the port was opened. Outside those events it
  // answers the moment of the call. A host pairs the events with the read
  // times of other receivers' sentences by it.
  std::chrono::steady_clock::time_point EventTime() const;

  // Writing; see the messages in the .cpp.
  std::int32_t Send(std::string_view text);
  std::int32_t SendData(const void *data, std::size_t size);
  std::int32_t SendChar(char c);
  std::int32_t SendChars(std::string_view text);

  // Waypoint and route upload: Send of the WPL or RTE sentence.
  std::int32_t UploadWaypoint(const TWayPoint &wayPoint);
  std::int32_t UploadRoute(const TRoute &route);

  // Present ports. The default lister reads the system's terminal class; a
  // host or test may give its own (before opening: the threads call it).
  void SetPortLister(PortLister lister);
  // Makes the port objects Open and the port search use (tests give ones
  // that play modem lines or what a device sends).
  void SetPortFactory(PortFactory factory);
  // The monotonic clock on which silence is measured; the steady clock
  // unless a test gives one it moves (before opening: the threads read it).
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(Clock clock);
  void GetExistingCommPortNames(std::vector<std::string> &names) const;
  TCommPortSet GetExistingCommPorts() const;
  // True when the name, compared without letter case, is a present port, or
  // is a path that leads to the device of a present port.
  bool IsExistingCommPort(const std::string &name) const;

  // Port state of an open port (nullptr answers false or the empty set).
  bool SetDCBState(platform::serial::SerialPort *port);
  bool SetDCBState(platform::serial::SerialPort *port, TBaudRate rate);
  bool SetTimeOuts(platform::serial::SerialPort *port);
  bool SetTimeOutsToDefault(platform::serial::SerialPort *port);
  TLineStatusSet GetLineStatus(platform::serial::SerialPort *port) const;
  bool ClearInputBuffer();

  // Port and rate search; true with the port and rate found.
  bool DetectGPS(TCommPort startPort, TBaudRate startBaudRate, TBaudRate endBaudRate,
                 TCommPort &pPort, TBaudRate &pBaudRate);
  bool DetectGPS(TBaudRate startBaudRate, TBaudRate endBaudRate, TCommPort &pPort,
                 TBaudRate &pBaudRate);
  bool DetectGPS(TCommPort &pPort, TBaudRate &pBaudRate);
  bool DetectGPS(TCommPort startPort, TCommPort &pPort, TBaudRate &pBaudRate);
  bool FastDetectGPS(TCommPort &pPort, TBaudRate &pBaudRate);
  bool DetectGPS(TBaudRate startBaudRate, TBaudRate endBaudRate, std::string &pPort,
                 TBaudRate &pBaudRate);
  bool DetectGPS(std::string &pPort, TBaudRate &pBaudRate);
  TDetectTiming DetectTiming;

  platform::mainthread::MainThreadInvoker &Invoker() const { return *invoker_; }

private:
  struct DetectCandidate {
    TCommPort port;
    std::string name;
  };
  bool detect(const std::vector<DetectCandidate> &candidates, TBaudRate startBaudRate,
              TBaudRate endBaudRate, bool componentTimeouts, DetectCandidate &found,
              TBaudRate &pBaudRate);

  // Runs an event stamped `moment` (see EventTime) where it belongs: on the
  // main thread after what waits there; from a reader of a synchronized
  // connection, or another thread with NeedSynchronization on, queued for
  // the main thread; else at once. An exception of `work` is logged under
  // `context`; TReceiverGone reaches the caller.
  void Deliver(const char *context, TimePoint moment, std::function<void()> work);
  // Runs `work` stamped `moment`, logging an exception under `context`.
  void runEvent(const char *context, TimePoint moment, const std::function<void()> &work);
  // A block read at `readTime` through the decoder, told the loss before it.
  void feedBlock(const std::string &block, TimePoint readTime,
                 const MainThreadDeliveries::Loss &lossBefore);
  // On the main thread: runs what waits. Raises TReceiverGone when that
  // destroyed the component.
  void runDeliveries();
  // Whether an event raised on the calling thread is queued for the main
  // thread (a reader keeps the mode of its connection).
  bool queuedFromHere() const;
  // Tells the lines lost since the last block taken: the connection ends
  // with no block to tell them.
  void tellUntoldLoss();
  // OnConnect for `port`; a host that refuses the connection by raising
  // has it closed again.
  std::function<void()> connectWork(TCommPort port);
  // Open and Close; TReceiverGone reaches the caller.
  bool open();
  void close();
  // The reader of the last connection, or none.
  std::shared_ptr<TComThread> reader() const;
  // A state of the last connection's reader; `none` without one.
  template <class T> T readerState(T (TComThread::*state)() const, T none) const;
  // Ends `reader`: the one place that does.
  void endReader(TComThread &reader);

  // ReaderOwner: what the reader asks of the component.
  TVoskGPSReceiver &Receiver() override { return *this; }
  TimePoint SilenceClock() override { return clock_(); }
  void Tell(ReaderEvent event, TCommPort port, TimePoint moment) override;
  void TakeBlock(std::string block, TimePoint readTime) override;
  std::shared_ptr<platform::serial::SerialPort> Reopen() override { return openAndSetUp(false); }

  platform::serial::PortSettings portSettings(std::int32_t baud) const;
  // Applies the port state again to the open port after a setter changed a
  // field; `undo` restores the field when the port refuses the state.
  void reapply(const std::function<void()> &undo);
  std::shared_ptr<platform::serial::SerialPort> openPort() const;
  // Opens and sets up the port named now; raises "Cannot connect..." when
  // it cannot. `discardWaiting` drops what the device sent before.
  std::shared_ptr<platform::serial::SerialPort> openAndSetUp(bool discardWaiting);
  // A new connection starts from nothing: position, route, waypoints,
  // navigation, receiver status, track and any unfinished sentence.
  void resetRecords();
  [[noreturn]] void raiseCannotConnect() const;

  std::shared_ptr<platform::mainthread::MainThreadInvoker> invoker_;
  MainThreadDeliveries deliveries_;
  PortLister portLister_;
  PortFactory portFactory_;
  Clock clock_;

  mutable std::mutex nameMutex_; // FPort and FCustomPortName
  std::string FPort;
  std::string FCustomPortName = "vcom1";
  std::atomic<std::int32_t> FBaudRate{4800};
  std::atomic<std::int32_t> FCustomBaudRate{0};
  std::atomic<std::uint8_t> FDataWidth{8};
  std::atomic<TParityBits> FParity{pbNone};
  std::atomic<TStopBits> FStopBits{sb1Bit};
  std::atomic<bool> FEnableDTROnOpen{true};
  std::atomic<bool> FEnableRTSOnOpen{true};
  std::atomic<TThreadPriority> FPriority{tpNormal};
  std::atomic<std::int32_t> FDelay{1000};
  std::atomic<std::int32_t> FTimeout{0};
  std::atomic<std::int32_t> FIdleInterval{0};
  std::atomic<bool> FNeedSynchronization{false};
  std::atomic<bool> FAutoReconnect{false};
  std::atomic<std::uint32_t> FAutoReconnectCheckInterval{4000};
  std::atomic<bool> FCancelDetect{false};
  std::atomic<THwFlowControl> FHwFlowControl{hfNONE};
  std::atomic<TSwFlowControl> FSwFlowControl{sfNONE};
  std::atomic<std::int32_t> FMinCheckDisconnectedInterval{50};
  std::atomic<bool> FCloseWhenLineStatusIsZero{true};
  std::atomic<bool> FSkipSetupFailed{false};

  // The moment of the event being run (nanoseconds of the steady clock;
  // 0 outside events). Shared with each event that runs, which gives back
  // the moment around it even when its handler has destroyed the receiver.
  const std::shared_ptr<std::atomic<std::int64_t>> eventTime_ =
      std::make_shared<std::atomic<std::int64_t>>(0);

  mutable std::mutex threadMutex_; // ComThread
  // The reader of the last connection (and of the reopening of its lost
  // port), shared with its thread; ended by Close, the next Open or the
  // destructor, and kept after for the state its connection ended in.
  std::shared_ptr<TComThread> ComThread;
};

} // namespace gnss
