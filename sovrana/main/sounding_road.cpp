/*
 * Takes each sounder sentence from the receiver's event to the screen and the sounding log.
 * ZSENSORNewCommand gathers the current settings, lets the core evaluate the sentence, updates
 * labels and alarm at once and queues the record. The queue is emptied by settle, strictly in
 * order, when the fix for the oldest record is known; write then attaches the fix and appends to
 * the log, and tell reports the result. Dropped, withheld and lost records are counted in
 * stretches, so the operator gets one notice at the beginning and one count at the end.
 */
#include "sovrana/main/sounding_road.h"

#include "sovrana/main/main_state.h"
#include "sovrana/main/setting_notes.h"
#include "sovrana/main/sovrana_windows.h"
#include "sovrana/plotra_client/plotra_map.h"

#include "sovrana/windows/colour_box.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/sound_velocity_window.h"

#include "sovrana/core/date_texts.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/text/number_format.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace sovrana {

namespace {

// The length is passed explicitly because a string_view need not end in a null character.
QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A setting's text in double quotes, as the notices quote it.
std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

} // namespace

// Builds the whole sentence for one notice; arguments a notice has no use for are ignored. The
// details are inserted as given, so the caller adds quotes and formats numbers. For example,
// NoProfileDepthCount with a count of 3 gives "3 soundings were not logged: the profile had no
// velocity for their depth." A value outside the enumeration gives an empty text.
std::string SoundingNoticeText(SoundingNotice notice, bool turkish, std::size_t count,
                               std::string_view detail, std::string_view detail2) {
  const std::string n = std::to_string(count);
  const std::string d(detail), d2(detail2);
  switch (notice) {
  case SoundingNotice::NotRead:
    // The Turkish sentence names the message type before the format, the English one after it, so
    // the two details change places.
    return turkish ? "İskandil cümleleri " + d2 + " tipinin " + d +
                         " tarama formatıyla okunamıyor: format onları okuyana kadar derinlikler "
                         "kaydedilmez."
                   : "Sounder sentences cannot be read with the scan format " + d + " of " + d2 +
                         ": soundings are not logged until the format reads them.";
  case SoundingNotice::NoMessageType:
    return turkish ? "İskandil mesaj tipi " + d +
                         " listedeki tiplerden biri değil: iskandil cümleleri okunmuyor."
                   : "The sounder message type " + d +
                         " is none of the list: sounder sentences are not read.";
  case SoundingNotice::NoProfileDepth:
    return turkish ? "Ses hızı profilinde " + d +
                         " m derinlik için ses hızı yok: bu derinlikler kaydedilmez."
                   : "The sound velocity profile has no velocity for a depth of " + d +
                         " m: such soundings are not logged.";
  case SoundingNotice::SkippedNoVelocity:
    return turkish ? "Ses hızı 0 olduğu için " + n + " derinlik düzeltilmedi ve kaydedilmedi."
                   : n + " soundings were not corrected or logged: the sound velocity was 0.";
  case SoundingNotice::NotReadCount:
    return turkish ? n + " iskandil cümlesi tarama formatıyla okunamadığı için kaydedilmedi."
                   : n + " sounder sentences could not be read with the scan format and were "
                         "not logged.";
  case SoundingNotice::NoMessageTypeCount:
    return turkish ? "Mesaj tipi olmadığı için " + n + " iskandil cümlesi okunmadı."
                   : n + " sounder sentences were not read: there was no message type.";
  case SoundingNotice::NoProfileDepthCount:
    return turkish ? "Ses hızı profilinde derinliği için ses hızı olmayan " + n +
                         " derinlik kaydedilmedi."
                   : n + " soundings were not logged: the profile had no velocity for their "
                         "depth.";
  case SoundingNotice::NoSoundVelocity:
    return turkish ? "Ses hızı 0: ofsetlerde bir ses hızı girilene kadar derinlikler "
                     "düzeltilmez ve kaydedilmez."
                   : "The sound velocity is 0: soundings are not corrected or logged until the "
                     "offsets give a sound velocity.";
  case SoundingNotice::NoPosition:
    return turkish ? "GNSS konumu yok: konum gelene kadar derinlikler kaydedilmez."
                   : "No GNSS position: soundings are not logged until a position arrives.";
  case SoundingNotice::NoFix:
    return turkish ? "GNSS konum çözümü yok: çözüm gelene kadar derinlikler kaydedilmez."
                   : "The GNSS reports no fix: soundings are not logged until the fix returns.";
  case SoundingNotice::OldPosition:
    return turkish ? "GNSS konumu " + d +
                         " sn'den eski: yeni konum gelene kadar derinlikler "
                         "kaydedilmez."
                   : "The GNSS position is older than " + d +
                         " s: soundings are not logged until a new position arrives.";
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
  case SoundingNotice::StoppedWithheld:
    return turkish ? "Veri alımı durduruldu; GNSS konumu olmayan " + n + " derinlik kaydedilmedi."
                   : "Acquisition stopped; " + n +
                         " soundings without a GNSS position were not logged.";
  case SoundingNotice::StoppedLost:
    return turkish ? "Veri alımı durduruldu; derinlik kayıt dosyasına yazılamayan " + n +
                         " derinlik kaybedildi."
                   : "Acquisition stopped; " + n +
                         " soundings were lost while the sounding log could not be written.";
  }
  return {};
}

SoundingRoad::SoundingRoad(MainState &state, PlotraMap &map,
                           const gnss::TVoskCustomGPSReceiver &ZSENSOR, SovranaWindows &windows,
                           StatusReporter report)
    : state_(state), map_(map), sounder_(ZSENSOR), windows_(windows), report_(std::move(report)),
      settleTimer_(std::make_unique<QTimer>()) {
  // Single shot, because settle works out a new delay each time it leaves a record waiting. The
  // timer belongs to this object, so its callback cannot outlive the captured pointer.
  settleTimer_->setSingleShot(true);
  QObject::connect(settleTimer_.get(), &QTimer::timeout, [this] { settle(false); });
}

// Defined here, where QTimer is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
SoundingRoad::~SoundingRoad() = default;

void SoundingRoad::ZSENSORNewCommand(std::string_view sentence) {
  // When the sentence was read from the port, not when it is handled here.
  const ReadTime read = sounder_.SentenceReadTime();
  TFGPS *settings = windows_.FGPS;
  TfRealtime *panel = windows_.fRealtime;
  // Echoed only while the window is visible, so a hidden monitor does not collect lines.
  if (settings && settings->isVisible()) settings->MemoSensor->appendPlainText(q(sentence));
  if (panel) {
    TfRealtime::SetBoxColour(*panel->DepthFrameHi, kGreen);
    TfRealtime::SetBoxColour(*panel->DepthFrameLo, kGreen);
  }

  // The controls of the moment, read afresh for every sentence.
  const std::string messageType =
      settings ? settings->cSBESMessage->currentText().toStdString() : "";
  const std::string format = settings ? settings->eSBESFormat->text().toStdString() : "";
  // A draft or alarm depth that cannot be used drops nothing: the operator
  // is told (once per text) what is used instead.
  const SettingInUse alarmDepth =
      UseSoundingSetting(SoundingSetting::AlarmDepth, windows_, state_, report_);
  const SettingInUse draft = UseSoundingSetting(SoundingSetting::Draft, windows_, state_, report_);
  const bool useProfile = windows_.fSVP && windows_.fSVP->profileInUse();
  // Gives the reference below something to bind to when no profile is in use.
  const Lines none;
  const Lines &profile = useProfile ? windows_.fSVP->profileLines() : none;

  SounderInputs in;
  in.messageType = messageType;
  in.format = format;
  in.alarmDepth = alarmDepth.value;
  // An unusable draft counts as 0, whereas an unusable alarm depth is passed on without a value.
  in.draft = draft.value.value_or(0);
  // Sound velocity and tide come from the copies in MainState, not from the fields, so text being
  // typed into the offsets window does not reach a sounding from here. The notes told further down
  // belong to these same copies.
  in.soundVelocity = state_.SoundVelocity;
  in.useProfile = useProfile;
  in.profileLines = profile;
  in.manualTide = state_.ManualTide;

  const SoundingOutcome outcome = HandleSounderSentence(sentence, in, sounding_);
  // Has to come before the early return below, or the sentences dropped there would not be
  // counted.
  countDropped(outcome, in);
  if (outcome.status == SoundingStatus::Corrected) {
    // The copied offsets this sounding was corrected and recorded with.
    if (!useProfile)
      TellUnusableSetting(state_, report_, SettingControl(SoundingSetting::SoundVelocity),
                          state_.SoundVelocityNote);
    TellUnusableSetting(state_, report_, SettingControl(SoundingSetting::Tide),
                        state_.ManualTideNote);
    show(outcome);
  }
  // Hands the flag over and lowers the local one, so the next sentence raises it again only if it
  // brings a new depth itself.
  if (sounding_.NewDepthFlag) {
    state_.NewDepthFlag = true; // cleared by the echogram's timer
    sounding_.NewDepthFlag = false;
  }
  // An unparsed sentence continues to the log step even though it has been counted as dropped; the
  // remaining statuses end here.
  if (outcome.status != SoundingStatus::Corrected && outcome.status != SoundingStatus::NotParsed)
    return; // dropped before the log

  // The computer's time of the reading: now, less the time the sentence
  // waited for the main thread.
  const auto handled = std::chrono::steady_clock::now();
  // A sentence handled at 10:00:05.000 that had waited 250 ms is stamped 10:00:04.750. The wait is
  // measured on the steady clock, so a correction of the computer's time during it does not
  // distort the difference.
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(handled - read);
  waiting_.push_back({outcome, read, Earlier(report_.now(), waited), handled});
  // Tried straight away, since the record may already be writable, for instance when the GNSS is
  // not running.
  settle(false);
}

void SoundingRoad::Settle() {
  settle(false);
}

void SoundingRoad::Flush() {
  settle(true);
}

// Does not write waiting records itself. Call Flush first: a record written afterwards would be
// counted in a new stretch and missing from the totals told here.
void SoundingRoad::EndStretches() {
  endDropped();
  endStretches(SoundingNotice::StoppedWithheld, SoundingNotice::StoppedLost);
}

// Counts a sentence that was dropped for one of four reasons and tells the first of each. Any
// corrected sounding ends the stretches of all reasons together. Three unreadable sentences
// followed by a good one give one notice at the first and a count of 3 at the good one.
void SoundingRoad::countDropped(const SoundingOutcome &outcome, const SounderInputs &in) {
  const bool turkish = state_.LanguageTurkish;
  std::string notice;
  switch (outcome.status) {
  case SoundingStatus::Corrected:
    endDropped();
    return;
  case SoundingStatus::NotParsed:
    notice =
        SoundingNoticeText(SoundingNotice::NotRead, turkish, 0, quoted(in.format), in.messageType);
    break;
  case SoundingStatus::UnknownType:
    notice = SoundingNoticeText(SoundingNotice::NoMessageType, turkish, 0, quoted(in.messageType));
    break;
  case SoundingStatus::NoProfileVelocity: {
    // The depth the profile lacks: the low one is looked up first.
    const bool lowMissing = !ProfileVelocity(in.profileLines, outcome.rawLow);
    // When the low depth does have a velocity, the high one is taken to be the depth that lacks
    // it.
    notice = SoundingNoticeText(
        SoundingNotice::NoProfileDepth, turkish, 0,
        platform::text::formatGeneral(lowMissing ? outcome.rawLow : outcome.rawHigh));
    break;
  }
  case SoundingStatus::NoSoundVelocity:
    notice = SoundingNoticeText(SoundingNotice::NoSoundVelocity, turkish);
    break;
  // Statuses not listed neither count as dropped nor end a running stretch.
  default:
    return; // not a sounding of the chosen type
  }
  // Counts over the whole run; endDropped leaves it alone.
  ++droppedInRun_;
  // The map creates a missing entry at 0, so the old value is 0 exactly for the first sentence of
  // a reason. The same reason stays silent until endDropped clears the map.
  if (droppedInStretch_[outcome.status]++ == 0) report_(notice);
}

void SoundingRoad::endDropped() {
  const bool turkish = state_.LanguageTurkish;
  for (const auto &[status, count] : droppedInStretch_) {
    if (count == 0) continue;
    // The starting value serves NotParsed, the one counted status without a line of its own below.
    SoundingNotice notice = SoundingNotice::NotReadCount;
    if (status == SoundingStatus::UnknownType) notice = SoundingNotice::NoMessageTypeCount;
    if (status == SoundingStatus::NoProfileVelocity) notice = SoundingNotice::NoProfileDepthCount;
    if (status == SoundingStatus::NoSoundVelocity) notice = SoundingNotice::SkippedNoVelocity;
    report_(SoundingNoticeText(notice, turkish, count));
  }
  // Forgets the reasons, so that the next drop is announced again. With nothing dropped the loop
  // has no entries, which keeps the call for every good sounding silent.
  droppedInStretch_.clear();
}

// The caller supplies the two notices because the same counts are worded differently when logging
// resumes and when acquisition stops. A count of 0 produces no message.
void SoundingRoad::endStretches(SoundingNotice withheld, SoundingNotice lost) {
  const bool turkish = state_.LanguageTurkish;
  if (withheldInStretch_ > 0) report_(SoundingNoticeText(withheld, turkish, withheldInStretch_));
  if (lostInStretch_ > 0) report_(SoundingNoticeText(lost, turkish, lostInStretch_));
  withheldInStretch_ = 0;
  lostInStretch_ = 0;
}

// Writes records from the front of the queue until one has to wait, then sets the timer for that
// one. A later record is held back even if its own fix is known, which keeps the log in reading
// order.
void SoundingRoad::settle(bool all) {
  const auto now = std::chrono::steady_clock::now();
  const FixHistory &fixes = state_.GnssFixes;
  // Nothing more can come from a GNSS that is closed and not reopened, as
  // far as its events have come here. A silence or a loss releases only
  // what was read before it (the GNSS events stamp the fixes with their
  // moment): what was read after it waits for what the GNSS read next.
  const bool gnssRunning = state_.GnssRunning;
  const auto bound = fixes.oldAfter();
  while (!waiting_.empty()) {
    Waiting &first = waiting_.front();
    // An outcome with no record to write needs no fix and passes at once when it reaches the
    // front. The last condition limits the wait: after the bound the record is written with
    // whatever the fix history can offer.
    const bool known = all || !first.outcome.record || !gnssRunning ||
                       fixes.handledPast(first.read) || now - first.handled >= bound;
    if (!known) break;
    // The reference points into the queue, so the record must be written before it is removed.
    write(first);
    waiting_.pop_front();
  }
  if (waiting_.empty()) {
    settleTimer_->stop();
    return;
  }
  // New records join at the back, so the front one reaches its bound first and one timer is
  // enough. With a bound of 2 s and a record handled 1.2 s ago, the timer runs 800 ms. Rounding
  // up, and waiting at least 1 ms, keeps it from firing just short of the bound and rearming with
  // no delay.
  const auto left = waiting_.front().handled + bound - now;
  settleTimer_->start(std::max<int>(
      1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count())));
}

void SoundingRoad::write(Waiting &record) {
  SoundingOutcome &outcome = record.outcome;
  if (outcome.record) {
    const FixHistory &fixes = state_.GnssFixes;
    // Looked up for the moment the sentence was read, not for now, because newer fixes may have
    // arrived while the record waited.
    const std::optional<FixSnapshot> fix = fixes.at(record.read);
    // Must precede the log call: TakeFix puts the fix, or the reason for withholding the record,
    // into the outcome that is then written and told.
    TakeFix(outcome, fix, fixes.judge(fix, record.read), sounding_);
  }
  const SoundingLogResult log = WriteSoundingLog(report_.folders(), state_.LanguageTurkish, outcome,
                                                 sounding_, record.readAt);
  tell(outcome, log);
}

// Copies the corrected depths to MainState and the panel, then sets the map's background. It runs
// as soon as a sounding is corrected, without waiting for a fix, so an alarm is not delayed by the
// GNSS.
void SoundingRoad::show(const SoundingOutcome &outcome) {
  state_.TrueDepthHigh = sounding_.TrueDepthHigh;
  state_.TrueDepthLow = sounding_.TrueDepthLow;
  if (TfRealtime *panel = windows_.fRealtime) {
    panel->lDepthHi->setText(q(DepthLabel(state_.TrueDepthHigh)));
    panel->lDepthLo->setText(q(DepthLabel(state_.TrueDepthLow)));
  }
  // Without the navigation settings window the map's present colour stands in for the normal one,
  // so only an alarm changes it.
  const Colour normal =
      windows_.Navset ? windows_.Navset->fcadColor->colour() : map_.GetBackColor();
  const Colour wanted = outcome.alarm ? kRed : normal;
  // Written only on a change, so the map repaints when an alarm begins or
  // ends and not for every sounding.
  if (map_.GetBackColor() != wanted) map_.SetBackColor(wanted);
}

// Turns the result of one write into notices. Withheld and lost records have separate counters,
// and each notice is given only when its counter leaves 0.
void SoundingRoad::tell(const SoundingOutcome &outcome, const SoundingLogResult &log) {
  const bool turkish = state_.LanguageTurkish;
  // The counter rises only for a withheld record, as the right side is not evaluated otherwise.
  // The reason told is that of the stretch's first record; a later change of reason is not
  // announced.
  if (outcome.withheldNoPosition && withheldInStretch_++ == 0) {
    switch (outcome.withheldBecause) {
    case FixUse::NoFix:
      report_(SoundingNoticeText(SoundingNotice::NoFix, turkish));
      break;
    case FixUse::Old: {
      // Converted to fractional seconds and shown with one decimal, so a limit of 2500 ms reads
      // 2.5.
      const double seconds = std::chrono::duration<double>(state_.GnssFixes.oldAfter()).count();
      report_(SoundingNoticeText(SoundingNotice::OldPosition, turkish, 0,
                                 platform::text::formatFixed(seconds, 1)));
      break;
    }
    // Every other reason is told as a missing position.
    default:
      report_(SoundingNoticeText(SoundingNotice::NoPosition, turkish));
      break;
    }
  }
  if (log.recordDropped) {
    if (lostInStretch_++ == 0) {
      // Names the log file, followed in brackets by the folder error when there is one, since that
      // is then the likelier cause.
      std::string detail = report_.folders().CoordinatesFile.string();
      if (!log.folders.ok && !log.folders.message.empty())
        detail += " (" + log.folders.message + ")";
      report_(SoundingNoticeText(SoundingNotice::LogUnwritable, turkish, 0, detail));
    }
  }
  // One written record ends both stretches, whichever was open; with both counters at 0 nothing is
  // reported.
  if (log.recordWritten)
    endStretches(SoundingNotice::LoggingResumed, SoundingNotice::LogWritableAgain);
}

} // namespace sovrana
