#include "sovrana/main/sounding_road.h"

#include "sovrana/main/main_state.h"
#include "sovrana/main/sovrana_windows.h"
#include "sovrana/plotra_client/plotra_map.h"

#include "sovrana/windows/colour_box.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/sound_velocity_window.h"

#include "gnss/gps_receiver.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

namespace sovrana {

namespace {

QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::string SoundingNoticeText(SoundingNotice notice, bool turkish, std::size_t count,
                               std::string_view detail) {
  const std::string n = std::to_string(count);
  const std::string d(detail);
  switch (notice) {
  case SoundingNotice::NoSoundVelocity:
    return turkish ? "Ses hızı 0: ofsetlerde bir ses hızı girilene kadar derinlikler "
                     "düzeltilmez ve kaydedilmez."
                   : "The sound velocity is 0: soundings are not corrected or logged until the "
                     "offsets give a sound velocity.";
  case SoundingNotice::NoPosition:
    return turkish ? "GNSS konumu yok: konum gelene kadar derinlikler kaydedilmez."
                   : "No GNSS position: soundings are not logged until a position arrives.";
  case SoundingNotice::LoggingResumed:
    return turkish ? "Derinlikler yeniden kaydediliyor; GNSS konumu olmayan " + n +
                         " derinlik kaydedilmedi."
                   : "Soundings are logged again; " + n +
                         " soundings without a GNSS position were not logged.";
  case SoundingNotice::LogUnwritable:
    return turkish ? "Derinlik kayıt dosyasına yazılamıyor: " + d + ". Derinlikler kaydedilmiyor."
                   : "The sounding log cannot be written: " + d + ". Soundings are not logged.";
  case SoundingNotice::LogWritableAgain:
    return turkish ? "Derinlik kayıt dosyasına yeniden yazılıyor; " + n + " derinlik kaybedildi."
                   : "The sounding log is written again; " + n + " soundings were lost.";
  }
  return {};
}

SoundingRoad::SoundingRoad(MainState &state, PlotraMap &map,
                           const gnss::TVoskCustomGPSReceiver &ZGPS1, SovranaWindows &windows,
                           StatusReporter report)
    : state_(state), map_(map), gnss_(ZGPS1), windows_(windows), report_(std::move(report)) {}

void SoundingRoad::ZSENSORNewCommand(std::string_view sentence) {
  TFGPS *settings = windows_.FGPS;
  TfRealtime *panel = windows_.fRealtime;
  if (settings && settings->isVisible()) settings->MemoSensor->appendPlainText(q(sentence));
  if (panel) {
    TfRealtime::SetBoxColour(*panel->DepthFrameHi, kGreen);
    TfRealtime::SetBoxColour(*panel->DepthFrameLo, kGreen);
  }

  // The controls of the moment, read afresh for every sentence.
  const std::string messageType =
      settings ? settings->cSBESMessage->currentText().toStdString() : "";
  const std::string format = settings ? settings->eSBESFormat->text().toStdString() : "";
  const std::string alarmDepth =
      windows_.Navset ? windows_.Navset->edDepthAlert1->text().toStdString() : "";
  const std::string draft = windows_.Offsets ? windows_.Offsets->OffsetA->text().toStdString() : "";
  const bool useProfile = windows_.fSVP && windows_.fSVP->profileInUse();
  const Lines profile = useProfile ? windows_.fSVP->profileLines() : Lines{};

  SounderInputs in;
  in.messageType = messageType;
  in.format = format;
  in.alarmDepthText = alarmDepth;
  in.draftText = draft;
  in.soundVelocity = state_.SoundVelocity;
  in.useProfile = useProfile;
  in.profileLines = profile;
  in.latitude = state_.CurrentLatitude;
  in.longitude = state_.CurrentLongitude;
  in.manualTide = state_.ManualTide;
  in.rtkAntennaHeight = state_.RtkAntennaHeight;
  in.rtkTide = state_.RtkTide;
  in.fixQuality = gnss_.IsFix();

  const SoundingOutcome outcome = HandleSounderSentence(sentence, in, sounding_);
  if (outcome.tellNoSoundVelocity)
    report_(SoundingNoticeText(SoundingNotice::NoSoundVelocity, state_.LanguageTurkish));
  if (outcome.status == SoundingStatus::Corrected) show(outcome);
  if (outcome.status != SoundingStatus::Corrected && outcome.status != SoundingStatus::NotParsed)
    return; // dropped before the log

  const SoundingLogResult log =
      WriteSoundingLog(report_.folders, state_.LanguageTurkish, outcome, sounding_, report_.now());
  if (sounding_.NewDepthFlag) {
    state_.NewDepthFlag = true; // cleared by the echogram's timer
    sounding_.NewDepthFlag = false;
  }
  tell(outcome, log);
}

void SoundingRoad::show(const SoundingOutcome &outcome) {
  state_.TrueDepthHigh = sounding_.TrueDepthHigh;
  state_.TrueDepthLow = sounding_.TrueDepthLow;
  if (TfRealtime *panel = windows_.fRealtime) {
    panel->lDepthHi->setText(q(DepthLabel(state_.TrueDepthHigh)));
    panel->lDepthLo->setText(q(DepthLabel(state_.TrueDepthLow)));
  }
  const Colour normal =
      windows_.Navset ? windows_.Navset->fcadColor->colour() : map_.GetBackColor();
  const Colour wanted = outcome.alarm ? kRed : normal;
  // Written only on a change, so the map repaints when an alarm begins or
  // ends and not for every sounding.
  if (map_.GetBackColor() != wanted) map_.SetBackColor(wanted);
}

void SoundingRoad::tell(const SoundingOutcome &outcome, const SoundingLogResult &log) {
  const bool turkish = state_.LanguageTurkish;
  if (outcome.withheldNoPosition) {
    if (withheldInStretch_++ == 0) report_(SoundingNoticeText(SoundingNotice::NoPosition, turkish));
  }
  if (log.recordDropped) {
    if (lostInStretch_++ == 0) {
      std::string detail = report_.folders.CoordinatesFile.string();
      if (!log.folders.ok && !log.folders.message.empty())
        detail += " (" + log.folders.message + ")";
      report_(SoundingNoticeText(SoundingNotice::LogUnwritable, turkish, 0, detail));
    }
  }
  if (log.recordWritten) {
    if (withheldInStretch_ > 0)
      report_(SoundingNoticeText(SoundingNotice::LoggingResumed, turkish, withheldInStretch_));
    if (lostInStretch_ > 0)
      report_(SoundingNoticeText(SoundingNotice::LogWritableAgain, turkish, lostInStretch_));
    withheldInStretch_ = 0;
    lostInStretch_ = 0;
  }
}

} // namespace sovrana
