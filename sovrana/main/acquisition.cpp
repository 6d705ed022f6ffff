#include "sovrana/main/acquisition.h"

#include "sovrana/main/loop_timer.h"
#include "sovrana/main/main_state.h"
#include "sovrana/main/setting_notes.h"
#include "sovrana/main/sovrana_windows.h"
#include "sovrana/plotra_client/plotra_map.h"

#include "sovrana/core/date_texts.h"
#include "sovrana/core/receiver_sentences.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/message_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/theme_window.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/text/number_format.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace sovrana {

namespace {

// No fix quality is this: the box is painted at the next sentence.
constexpr int kNoFixQualityShown = -1000;

QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void setMemoColour(QPlainTextEdit &memo, Colour colour) {
  QPalette palette = memo.palette();
  palette.setColor(QPalette::Base, QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF),
                                          int((colour >> 16) & 0xFF)));
  memo.setPalette(palette);
}

void setCommonDesignSettings(gnss::TVoskGPSReceiver &r, const char *logFile) {
  r.SetCustomPortName("vcom1");
  r.SetCommPort(gnss::spCustom);
  r.SetBaudRate(gnss::IntToBaudRate(9600));
  r.SetEnableDTROnOpen(false);
  r.SetEnableRTSOnOpen(false);
  r.SetPriority(gnss::tpTimeCritical);
  r.SetForceCheckSum(false);
  r.SetNMEALog(true);
  r.SetLogDateTime(true);
  r.SetLogFile(logFile);
  r.SetCommands(gnss::AllNMEACommands);
  r.SetSatelliteTypes(gnss::TSatelliteTypes{gnss::AllSatellites});
  // Devices end their lines with CR LF, CR or LF alone: a sentence ends at
  // the first CR or LF, and the LF of a CR LF is passed over before the next
  // "$" (also when the two arrive in different reads).
  r.SetNMEATerminator("\r");
  r.SetNMEATerminator2("\n");
  r.SetDelay(2);
  r.SetNeedSynchronization(true);
  // While acquisition is on, a lost port is looked for every second.
  r.SetAutoReconnectCheckInterval(1000);
}

} // namespace

void SetGnssReceiverDesignSettings(gnss::TVoskGPSReceiver &receiver) {
  setCommonDesignSettings(receiver, "marvesta_GPS.log");
  receiver.SetConnectionTimeout(5);
  receiver.SetIdleInterval(1);
}

void SetSounderReceiverDesignSettings(gnss::TVoskGPSReceiver &receiver) {
  setCommonDesignSettings(receiver, "marvesta_SBES.log");
  receiver.SetConnectionTimeout(10);
  receiver.SetIdleInterval(2);
}

Acquisition::Acquisition(MainState &state, PlotraMap &map, gnss::TVoskGPSReceiver &ZGPS1,
                         gnss::TVoskGPSReceiver &ZSENSOR, SovranaWindows &windows,
                         AcquisitionControls controls, StatusReporter report)
    : state_(state), map_(map), gnss_(ZGPS1), sounder_(ZSENSOR), windows_(windows),
      controls_(std::move(controls)), report_(std::move(report)) {}

void Acquisition::RealtimeClick() {
  // The visual style cannot change once acquisition has been touched.
  if (windows_.fTheme) windows_.fTheme->gThemeFrame->setEnabled(false);
  if (controls_.themeSelection1) controls_.themeSelection1->setEnabled(false);
  if (!state_.AcquisitionRunning)
    start();
  else
    Stop();
  // The button shows what runs, whatever its own press made of it.
  setRealtimeDown(state_.AcquisitionRunning);
}

void Acquisition::start() {
  // Every log of the run goes into the day's folders: the receivers' NMEA
  // logs and the connection lines of the events log are written from the
  // first sentence on, so the folders cannot wait for the first sounding
  // or the offsets' save command. A folder that cannot be made is told;
  // acquisition starts all the same.
  const FolderResult folders = CreateDataFolders(report_.folders());
  if (!folders.ok) report_(folders.message);
  const bool sounderWanted = windows_.FGPS && windows_.FGPS->SensorEnabled->isChecked();
  // Settings that cannot be applied were named in a box by the window: no
  // port is opened with half of them, and no second box follows the first.
  if (windows_.FGPS &&
      (!windows_.FGPS->GPSSetClick() || (sounderWanted && !windows_.FGPS->SensorSetClick())))
    return;
  std::vector<gnss::TVoskGPSReceiver *> wanted{&gnss_};
  if (sounderWanted) wanted.push_back(&sounder_);
  // On before the ports open: their connect events belong to this run.
  state_.AcquisitionRunning = true;
  // Half a survey is no survey: a port that does not open leaves nothing
  // running, so that the button and the state never claim what is not.
  for (gnss::TVoskGPSReceiver *receiver : wanted) {
    if (!open(*receiver)) {
      Stop();
      return;
    }
  }
  for (gnss::TVoskGPSReceiver *receiver : wanted)
    receiver->SetAutoReconnect(true);
}

void Acquisition::Stop() {
  const bool wasRunning = state_.AcquisitionRunning;
  state_.AcquisitionRunning = false;
  for (gnss::TVoskGPSReceiver *receiver : {&gnss_, &sounder_})
    receiver->SetAutoReconnect(false);
  gnss_.Close();
  sounder_.Close();
  if (wasRunning && onStopped) onStopped();
}

void Acquisition::ConnectIconClick() {
  if (windows_.FGPS) OpenForOperator(*windows_.FGPS);
}

bool Acquisition::open(gnss::TVoskGPSReceiver &receiver) {
  try {
    if (receiver.Open() || receiver.IsConnected()) return true;
    report_(state_.LanguageTurkish ? receiver.PortName() + " portuna bağlanılamadı."
                                   : "Cannot connect to port " + receiver.PortName() + ".");
  } catch (const gnss::EVoskGPSReceiverException &error) {
    report_(error.what());
  }
  return false;
}

bool Acquisition::refuseUnwantedConnection(gnss::TVoskGPSReceiver &receiver) {
  if (state_.AcquisitionRunning) return false;
  // The receiver's own reopening can come just as the operator stops: the
  // port is closed again once its connect event is over.
  QTimer::singleShot(0, controls_.Realtime, [this, &receiver] {
    if (!state_.AcquisitionRunning) receiver.Close();
  });
  return true;
}

void Acquisition::afterDisconnect(gnss::TVoskGPSReceiver &receiver) {
  gnss::TVoskGPSReceiver &other = &receiver == &gnss_ ? sounder_ : gnss_;
  const auto reopening = [this](const gnss::TVoskGPSReceiver &r) {
    return r.AutoReconnect() && (&r == &gnss_ ? gnssReopening_ : sounderReopening_);
  };
  // The receiver that disconnects still counts as connected during its event.
  const bool running = reopening(receiver) || other.IsConnected() || reopening(other);
  if (state_.AcquisitionRunning && !running) {
    state_.AcquisitionRunning = false;
    for (gnss::TVoskGPSReceiver *r : {&gnss_, &sounder_})
      r->SetAutoReconnect(false);
    if (onStopped) onStopped();
  }
  setRealtimeDown(state_.AcquisitionRunning);
}

void Acquisition::ZGPS1Connect(gnss::TCommPort port) {
  report_(StatusMessage(ReceiverEvent::GnssConnect, state_.LanguageTurkish,
                        gnss_.CommPortToString(port)));
  // Nothing is current until the receiver speaks on this connection.
  state_.GnssCurrent = false;
  state_.GnssRunning = true;
  gnssSilence_ = {};
  gnssReopening_ = false;
  // A time-out of the last connection is over.
  if (windows_.FGPS) windows_.FGPS->MemoGPS->setPalette(QPalette());
  if (refuseUnwantedConnection(gnss_)) return;
  setDrawingToolsVisible(false);
  setRealtimeDown(true);
  state_.VesselLayer = map_.LayerFindByName(QStringLiteral("Marvesta Vessel"));
  map_.SetLayerAction(state_.VesselLayer, 1); // shown only: the symbol cannot be picked
  startMapLoop();
}

void Acquisition::ZGPS1Disconnect(gnss::TCommPort port) {
  stopMapLoop();
  clearPosition(gnss_.EventTime());
  // A lost port that is reopened may still bring what it reads next.
  state_.GnssRunning = gnss_.AutoReconnect() && gnssReopening_;
  if (windows_.fRealtime) {
    // Red while acquisition waits for the port to return; the box's own
    // colour once the surveyor has stopped.
    QGroupBox &box = *windows_.fRealtime->GPSGroupBox;
    if (state_.AcquisitionRunning)
      TfRealtime::SetBoxColour(box, kRed);
    else
      TfRealtime::ClearBoxColour(box);
  }
  state_.LastFixQuality = kNoFixQualityShown;
  report_(StatusMessage(ReceiverEvent::GnssDisconnect, state_.LanguageTurkish,
                        gnss_.CommPortToString(port)));
  setDrawingToolsVisible(true);
  afterDisconnect(gnss_);
}

void Acquisition::ZGPS1Idle() {
  gnssSilence_.idle = true;
  stopMapLoop();
  clearPosition(gnss_.EventTime());
  report_(StatusMessage(ReceiverEvent::GnssIdle, state_.LanguageTurkish));
  if (windows_.fRealtime) TfRealtime::SetBoxColour(*windows_.fRealtime->GPSGroupBox, kRed);
  // The box is red for the silence: the next sentence paints its quality
  // again, even the quality it had before.
  state_.LastFixQuality = kNoFixQualityShown;
}

void Acquisition::ZGPS1Timeout() {
  gnssSilence_.timeout = true;
  report_(StatusMessage(ReceiverEvent::GnssTimeout, state_.LanguageTurkish));
  if (windows_.FGPS) setMemoColour(*windows_.FGPS->MemoGPS, kRed);
}

void Acquisition::ZGPS1Resume() {
  gnssSilence_ = {};
  report_(StatusMessage(ReceiverEvent::GnssResume, state_.LanguageTurkish));
  // The monitor's red told of the time-out, which is over.
  if (windows_.FGPS) windows_.FGPS->MemoGPS->setPalette(QPalette());
}

void Acquisition::ZGPS1Overrun(std::uint64_t lines) {
  report_(StatusMessage(ReceiverEvent::GnssOverrun, state_.LanguageTurkish, std::to_string(lines)));
  // The fixes sent from the loss on may be among the lines lost: nothing
  // read after it takes a fix read before it, until the next position.
  noFixSince(gnss_.EventTime());
}

void Acquisition::ZGPS1Send(std::string_view bytes) {
  report_(StatusMessage(ReceiverEvent::GnssSend, state_.LanguageTurkish, bytes));
}

void Acquisition::refreshOffsets() {
  const TOffsets *offsets = windows_.Offsets;
  if (!offsets || offsets->isVisible()) return;
  // Each read by itself: one that cannot be used is its fixed value, with
  // the note that a sounding or an RTK fix tells when it uses it, and never
  // stops the others being copied.
  struct Copy {
    SoundingSetting setting;
    double MainState::*value;
    std::optional<FieldError> MainState::*note;
  };
  const Copy copies[] = {
      {SoundingSetting::Draft, &MainState::TransducerDraft, nullptr},
      {SoundingSetting::SoundVelocity, &MainState::SoundVelocity, &MainState::SoundVelocityNote},
      {SoundingSetting::AntennaHeight, &MainState::AntennaHeightAboveWater,
       &MainState::AntennaHeightNote},
      {SoundingSetting::Tide, &MainState::ManualTide, &MainState::ManualTideNote},
  };
  for (const Copy &copy : copies) {
    const QLineEdit *field = SoundingSettingField(copy.setting, windows_);
    SettingInUse used = SettingValue(copy.setting, field->text().toStdString(), report_.turkish());
    state_.*copy.value = used.value.value_or(0);
    if (copy.note) state_.*copy.note = std::move(used.note);
  }
}

void Acquisition::ZGPS1NewCommand(std::string_view sentence) {
  const ReadTime read = gnss_.SentenceReadTime();
  if (windows_.FGPS && windows_.FGPS->isVisible())
    windows_.FGPS->MemoGPS->appendPlainText(q(sentence));
  if (const auto heading = GyroHeadingFrom(sentence)) state_.GyroHeading = *heading;
  refreshOffsets();
  if (const auto rtk = RtkHeightsFrom(sentence, state_.AntennaHeightAboveWater)) {
    state_.RtkAntennaHeight = rtk->antennaHeight;
    state_.RtkTide = rtk->tide;
    TellUnusableSetting(state_, report_, SettingControl(SoundingSetting::AntennaHeight),
                        state_.AntennaHeightNote);
  }
  showFixQuality();
  state_.GnssCurrent = true;
  gnssSilence_ = {};
  recordFix(sentence, read);
  // Data that returns after a silence restarts the map loop the silence
  // stopped (while acquisition is on and the port open).
  if (state_.AcquisitionRunning && gnss_.IsConnected()) startMapLoop();
}

void Acquisition::showFixQuality() {
  const int quality = gnss_.IsFix();
  if (quality == state_.LastFixQuality) return;
  if (windows_.fRealtime)
    TfRealtime::SetBoxColour(*windows_.fRealtime->GPSGroupBox, FixQualityColour(quality));
  state_.LastFixQuality = quality;
}

void Acquisition::recordFix(std::string_view sentence, ReadTime read) {
  if (IsPositionReport(sentence)) {
    FixSnapshot fix;
    fix.read = read;
    fix.latitude = static_cast<double>(gnss_.GetLatitudeAsDecimalDegrees());
    fix.longitude = static_cast<double>(gnss_.GetLongitudeAsDecimalDegrees());
    fix.positioned = fix.latitude != 0 || fix.longitude != 0;
    fix.quality = gnss_.IsFix();
    fix.rtkAntennaHeight = state_.RtkAntennaHeight;
    fix.rtkTide = state_.RtkTide;
    // A report's address is its talker and type ("GPGGA").
    state_.GnssFixes.add(fix, sentence.substr(3, 3));
  }
  state_.GnssFixes.handledThrough(read);
  if (onGnssHandled) onGnssHandled();
}

void Acquisition::clearPosition(ReadTime since) {
  state_.CurrentLatitude = 0;
  state_.CurrentLongitude = 0;
  state_.PositionKnown = false;
  state_.GnssCurrent = false;
  noFixSince(since);
  if (onPositionCleared) onPositionCleared();
}

void Acquisition::noFixSince(ReadTime since) {
  FixSnapshot none;
  none.read = since;
  state_.GnssFixes.add(none);
  state_.GnssFixes.handledThrough(since);
  if (onGnssHandled) onGnssHandled();
}

void Acquisition::ZGPS1Position3DChange(long double latitude, long double longitude,
                                        long double altitude) {
  state_.CurrentLatitude = static_cast<double>(latitude);
  state_.CurrentLongitude = static_cast<double>(longitude);
  state_.CurrentAltitude = static_cast<double>(altitude);
  // A sentence without a position (empty fields) gives zeros, not a place.
  state_.PositionKnown = latitude != 0 || longitude != 0;
}

void Acquisition::ZGPS1SpeedChange(long double kilometresPerHour) {
  if (windows_.fRealtime)
    windows_.fRealtime->Speed->setText(q(SpeedLabel(static_cast<double>(kilometresPerHour))));
}

void Acquisition::ZGPS1Fault() {
  if (!gnssSilence_.idle) ZGPS1Idle();
  if (!gnssSilence_.timeout) ZGPS1Timeout();
  gnssReopening_ = gnss_.AutoReconnect();
  if (state_.AcquisitionRunning && gnss_.AutoReconnect())
    report_(StatusMessage(ReceiverEvent::GnssLost, state_.LanguageTurkish, gnss_.PortName()));
}

void Acquisition::ZSENSORFault() {
  if (!sounderSilence_.idle) ZSENSORIdle();
  if (!sounderSilence_.timeout) ZSENSORTimeout();
  sounderReopening_ = sounder_.AutoReconnect();
  if (state_.AcquisitionRunning && sounder_.AutoReconnect())
    report_(StatusMessage(ReceiverEvent::SensorLost, state_.LanguageTurkish, sounder_.PortName()));
}

void Acquisition::ZSENSORConnect(gnss::TCommPort port) {
  sounderSilence_ = {};
  sounderReopening_ = false;
  report_(StatusMessage(ReceiverEvent::SensorConnect, state_.LanguageTurkish,
                        sounder_.CommPortToString(port)));
  refuseUnwantedConnection(sounder_);
}

void Acquisition::ZSENSORDisconnect(gnss::TCommPort port) {
  report_(StatusMessage(ReceiverEvent::SensorDisconnect, state_.LanguageTurkish,
                        sounder_.CommPortToString(port)));
  if (state_.AcquisitionRunning) {
    setDepthFramesRed();
  } else if (TfRealtime *panel = windows_.fRealtime) {
    panel->ShowNoDepths();
    TfRealtime::ClearBoxColour(*panel->DepthFrameHi);
    TfRealtime::ClearBoxColour(*panel->DepthFrameLo);
  }
  afterDisconnect(sounder_);
}

void Acquisition::ZSENSORIdle() {
  sounderSilence_.idle = true;
  report_(StatusMessage(ReceiverEvent::SensorIdle, state_.LanguageTurkish));
  setDepthFramesRed();
}

void Acquisition::ZSENSORTimeout() {
  sounderSilence_.timeout = true;
  report_(StatusMessage(ReceiverEvent::SensorTimeout, state_.LanguageTurkish));
  setDepthFramesRed();
}

void Acquisition::ZSENSORResume() {
  sounderSilence_ = {};
  report_(StatusMessage(ReceiverEvent::SensorResume, state_.LanguageTurkish));
}

void Acquisition::ZSENSOROverrun(std::uint64_t lines) {
  report_(
      StatusMessage(ReceiverEvent::SensorOverrun, state_.LanguageTurkish, std::to_string(lines)));
}

void Acquisition::HemisphereGNSS1Click() {
  for (std::string_view text : HemisphereSetupTexts())
    gnss_.Send(text);
}

void Acquisition::ActivateNMEAMessages1Click() {
  for (std::string_view text : TopconSetupTexts())
    gnss_.Send(text);
}

void Acquisition::setDrawingToolsVisible(bool visible) {
  for (QToolButton *button : controls_.drawingTools)
    if (button) button->setVisible(visible);
}

void Acquisition::setRealtimeDown(bool down) {
  if (controls_.Realtime) controls_.Realtime->setChecked(down);
}

void Acquisition::startMapLoop() {
  if (controls_.tMap) controls_.tMap->SetEnabled(true);
}

void Acquisition::stopMapLoop() {
  if (controls_.tMap) controls_.tMap->SetEnabled(false);
}

void Acquisition::setDepthFramesRed() {
  if (!windows_.fRealtime) return;
  // The depths shown are of before the silence.
  windows_.fRealtime->ShowNoDepths();
  TfRealtime::SetBoxColour(*windows_.fRealtime->DepthFrameHi, kRed);
  TfRealtime::SetBoxColour(*windows_.fRealtime->DepthFrameLo, kRed);
}

} // namespace sovrana
