// Acquisition: the `Realtime` toggle that opens and closes the two
// receivers, everything the main window does when either of them connects,
// disconnects, falls silent or times out, and the main window's own use of
// the GNSS sentences (gyro heading, RTK antenna height and tide, the
// fix-quality colour, position and speed) and the receiver set-up commands.
//
// Every member runs on the main thread: the receivers deliver their events
// there (NeedSynchronization on), and the map loop and the sounder handler
// share `MainState` with these handlers without locks.
//
// The windows are reached through `SovranaWindows` at the moment they are
// needed; one that is not created (null) is passed over.
#pragma once

#include "sovrana/core/fix_history.h"
#include "sovrana/main/status_reporter.h"

#include "gnss/serial/serial_types.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class QAction;
class QToolButton;

namespace gnss {
class TVoskGPSReceiver;
}

namespace sovrana {

class LoopTimer;

struct MainState;
class PlotraMap;
struct SovranaWindows;

// The receivers' settings before the device settings window applies its
// own: a custom port "vcom1" at 9600 Bd without DTR and RTS, a time-critical
// reader polling every 2 ms, no checksum check, every sentence type and
// talker passed on, CR LF, CR and LF each taken as a line end, the NMEA log
// with date and time, events on the main
// thread; silence is idle after 1 s (GNSS) or 2 s (sounder) and a time-out
// after 5 s or 10 s; a lost port is looked for every second while
// acquisition reopens it.
void SetGnssReceiverDesignSettings(gnss::TVoskGPSReceiver &receiver);
void SetSounderReceiverDesignSettings(gnss::TVoskGPSReceiver &receiver);

// The main window's controls that acquisition drives.
struct AcquisitionControls {
  QToolButton *Realtime = nullptr;         // a toggle: down while the GNSS receiver is connected
  std::vector<QToolButton *> drawingTools; // hidden while the GNSS receiver is connected
  LoopTimer *tMap = nullptr;               // the map loop
  QAction *themeSelection1 = nullptr;      // "Theme Selection..."
};

class Acquisition {
public:
  Acquisition(MainState &state, PlotraMap &map, gnss::TVoskGPSReceiver &ZGPS1,
              gnss::TVoskGPSReceiver &ZSENSOR, SovranaWindows &windows,
              AcquisitionControls controls, StatusReporter report);

  // Starts acquisition (the day's folders made, the device settings
  // applied, the GNSS receiver and, when enabled, the sounder opened) or
  // stops it (both closed). Settings that cannot be applied (a port never
  // chosen, a field that is no value) are named in one box by the device
  // settings window and nothing is opened. A port that cannot be opened is
  // told as a status message naming it, and nothing is left running:
  // acquisition is off and the button up. While acquisition is on, a receiver whose port
  // is lost is reopened by the receiver itself when the port returns
  // (AutoReconnect), and the button stays down; it goes up when acquisition
  // stops, by this command or because no receiver runs or waits to be
  // reopened any more (a time-out closed the last one).
  void RealtimeClick();
  // Acquisition ends: no port is reopened any more, then the GNSS receiver
  // and the sounder are closed, in this order (the close step).
  void Stop();
  // The "Settings" button: shows the device settings window.
  void ConnectIconClick();

  void ZGPS1Connect(gnss::TCommPort port);
  void ZGPS1Disconnect(gnss::TCommPort port);
  void ZGPS1Idle();
  // While acquisition is on, a time-out keeps the port (the receivers'
  // AutoReconnect): the device is read again as soon as it speaks, which
  // the resume event tells.
  void ZGPS1Timeout();
  void ZGPS1Resume();
  // Lines the program did not take in time (a main thread held up for
  // minutes) are told with their number; a sounding read after the loss
  // takes no fix read before it (the fixes sent meanwhile may be lost).
  void ZGPS1Overrun(std::uint64_t lines);
  void ZGPS1Send(std::string_view bytes);
  void ZGPS1NewCommand(std::string_view sentence);
  void ZGPS1Position3DChange(long double latitude, long double longitude, long double altitude);
  void ZGPS1SpeedChange(long double kilometresPerHour);

  // A lost port (a device unplugged, or one that keeps failing) ends the
  // connection at once, without the silence that tells the operator that
  // data stopped: it is told as that silence, idle and then time-out (each
  // unless this silence told it already), before the receiver's own
  // disconnect. For the GNSS
  // this also clears the position, so that no sounding is logged with the
  // last fix of a receiver that is gone. While acquisition is on, the
  // operator is told that the port is opened again when it returns.
  void ZGPS1Fault();
  void ZSENSORFault();

  void ZSENSORConnect(gnss::TCommPort port);
  void ZSENSORDisconnect(gnss::TCommPort port);
  void ZSENSORIdle();
  void ZSENSORTimeout();
  void ZSENSORResume();
  void ZSENSOROverrun(std::uint64_t lines);

  // Called after every GNSS sentence handled and whenever the position is
  // cleared: the sounding road pairs what it holds with the fixes.
  std::function<void()> onGnssHandled;
  // Called when the position is cleared (a silence, a lost or closed port):
  // the windows show that no position is known at once, since the map loop
  // whose tick shows it is stopped.
  std::function<void()> onPositionCleared;
  // Called when acquisition has ended, by the command, the close step or
  // because no receiver runs or waits any more.
  std::function<void()> onStopped;

  // The hidden set-up submenu: the texts written to the GNSS receiver one by
  // one. On a port that is not open the receiver's error escapes (for the
  // application's error box) and the remaining texts are not sent.
  void HemisphereGNSS1Click();
  void ActivateNMEAMessages1Click();

private:
  void start();
  // After a receiver's disconnect: acquisition ends when nothing runs or
  // waits to be reopened; the button shows whether it runs.
  void afterDisconnect(gnss::TVoskGPSReceiver &receiver);
  // A connection that acquisition no longer wants (a reopening that came
  // as acquisition stopped) is closed as soon as the connect event is over.
  bool refuseUnwantedConnection(gnss::TVoskGPSReceiver &receiver);
  void showFixQuality();
  void recordFix(std::string_view sentence, ReadTime read);
  // The receiver's position is gone since `since` (a silence found, a port
  // closed or lost, as the receiver stamped the event): nothing is current,
  // and the fixes say so from then on. What the receiver read before that
  // moment has been handled; what it read after it may still come.
  void clearPosition(ReadTime since);
  // The fixes have no position from `since` on, until the next report; what
  // the receiver read before it has been handled.
  void noFixSince(ReadTime since);
  void setDrawingToolsVisible(bool visible);
  void setRealtimeDown(bool down);
  void startMapLoop();
  void stopMapLoop();
  void setDepthFramesRed();
  // The offsets window's A, SV, C and tide into the process-wide values,
  // while the window is hidden.
  void refreshOffsets();
  bool open(gnss::TVoskGPSReceiver &receiver);

  // What of a silence was told (idle, time-out) and not yet ended by data or
  // a new connection, as the events told it: a lost port is told as that
  // silence only for what is not told already.
  struct SilenceTold {
    bool idle = false;
    bool timeout = false;
  };
  SilenceTold gnssSilence_;
  SilenceTold sounderSilence_;
  // A receiver whose lost port this thread was told of, while acquisition
  // reopens it: it waits for its port until it is told it is connected.
  // The receiver's own fault flag runs ahead of what it told (it may have
  // reopened the port already).
  bool gnssReopening_ = false;
  bool sounderReopening_ = false;

  MainState &state_;
  PlotraMap &map_;
  gnss::TVoskGPSReceiver &gnss_;
  gnss::TVoskGPSReceiver &sounder_;
  SovranaWindows &windows_;
  AcquisitionControls controls_;
  StatusReporter report_;
};

} // namespace sovrana
