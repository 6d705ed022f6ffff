/*
 * Turns one sounder sentence into corrected depths and a line of the coordinates log.
 * HandleSounderSentence fills a SoundingOutcome and decides whether it deserves a record, TakeFix
 * adds the position and may withdraw that record, and WriteSoundingLog appends what is left.
 * TakeFix has to run between the other two, since the log goes by the record flag alone.
 * SoundingState outlives the single sentence and carries the latest true depths, the header flag
 * and the counts of records lost.
 */
#include "sovrana/core/sounding.h"

#include "sovrana/core/date_texts.h"
#include "sovrana/core/field_error.h"
#include "sovrana/core/scan_numbers.h"
#include "sovrana/core/text_files.h"

#include "platform/text/number_format.h"

#include <cmath>
#include <filesystem>
#include <optional>

namespace sovrana {

using platform::text::formatFixed;
using platform::text::formatGeneral;

namespace {
constexpr double kNoAlarmDepth = 0.0000001;
// The velocity at which a raw depth needs no correction: the factor below is then exactly 1.
constexpr double kNominalVelocity = 1500;
} // namespace

bool DepthAlarm(double trueDepth, double alarmDepth) {
  // A depth equal to the alarm depth already raises the alarm. The one exempt value is compared
  // exactly, and NaN never alarms.
  return trueDepth <= alarmDepth && trueDepth != kNoAlarmDepth;
}

std::optional<double> ProfileVelocity(std::span<const std::string> profileLines, double raw) {
  if (!std::isfinite(raw)) return std::nullopt;
  // The profile row is the depth in whole metres: 12.5 reads row 12 and 13.5 reads row 14.
  const double index = std::nearbyint(raw); // the default rounding: halves to even
  // Compared as doubles before the cast, so a huge depth cannot overflow the index. A depth of
  // -0.4 rounds to negative zero, which passes and reads row 0.
  if (index < 0 || index >= static_cast<double>(profileLines.size())) return std::nullopt;
  return ParseDecimal(profileLines[static_cast<std::size_t>(index)]);
}

SoundingOutcome HandleSounderSentence(std::string_view sentence, const SounderInputs &in,
                                      SoundingState &state) {
  SoundingOutcome out;
  const SounderMessageType *type = FindSounderMessageType(in.messageType);
  if (!type) {
    out.status = SoundingStatus::UnknownType;
    return out;
  }
  if (!SentenceMatchesType(sentence, *type)) {
    out.status = SoundingStatus::OtherSentence;
    return out;
  }
  const ScanResult scan = ScanNumbers(sentence, in.format, type->expectedCount);
  // A partly read sentence is dropped whole, so the values can be taken by index below.
  if (scan.count() != type->expectedCount) {
    out.status = SoundingStatus::NotParsed;
    return out;
  }
  switch (type->targets) {
  case RawTargets::High:
    out.rawHigh = scan.values[0];
    break;
  case RawTargets::Low:
    out.rawLow = scan.values[0];
    break;
  case RawTargets::HighAndLow:
    out.rawHigh = scan.values[0];
    out.rawLow = scan.values[1];
    break;
  }
  // The primary depth drives the alarm, the echogram and the choice to record. It is the low one
  // only for types that read nothing else; with both read, the high one leads.
  const bool lowIsPrimary = type->targets == RawTargets::Low;

  double velocityHigh = in.soundVelocity, velocityLow = in.soundVelocity;
  if (in.useProfile) {
    // Both depths are looked up even when the type reads only one, and a failure of either refuses
    // the sentence.
    const auto low = ProfileVelocity(in.profileLines, out.rawLow);
    const auto high = low ? ProfileVelocity(in.profileLines, out.rawHigh) : std::nullopt;
    if (!low || !high) {
      out.status = SoundingStatus::NoProfileVelocity;
      return out;
    }
    velocityLow = *low;
    velocityHigh = *high;
  }
  const double velocityPrimary = lowIsPrimary ? velocityLow : velocityHigh;
  // Written as !(x > 0) so that NaN is refused as well; x <= 0 would let it through.
  if (!(velocityHigh > 0) || !(velocityLow > 0) || !std::isfinite(velocityPrimary)) {
    out.status = SoundingStatus::NoSoundVelocity;
    return out;
  }

  // Every refusal has returned by now, so a sentence that is refused leaves state untouched.
  out.status = SoundingStatus::Corrected;
  out.draft = in.draft;
  // A raw depth of 10 at 1530 m/s with a draft of 0.5 gives 10 * 1530 / 1500 + 0.5 = 10.7.
  out.trueHigh = out.rawHigh * velocityHigh / kNominalVelocity + in.draft;
  out.trueLow = out.rawLow * velocityLow / kNominalVelocity + in.draft;
  out.velocityUsed = velocityPrimary;
  state.TrueDepthHigh = out.trueHigh;
  state.TrueDepthLow = out.trueLow;

  const double primaryTrue = lowIsPrimary ? out.trueLow : out.trueHigh;
  const double primaryRaw = lowIsPrimary ? out.rawLow : out.rawHigh;
  // Without an alarm depth there is no alarm, whatever the depth.
  out.alarm = in.alarmDepth && DepthAlarm(primaryTrue, *in.alarmDepth);
  out.echogramDepth = primaryTrue;

  out.messageType = std::string(in.messageType);
  out.manualTide = in.manualTide;

  // A raw depth of zero still updates the true depths, the alarm and the echogram, but is not
  // recorded and does not raise NewDepthFlag.
  if (primaryRaw != 0) {
    out.record = true;
    state.NewDepthFlag = true;
  }
  return out;
}

void TakeFix(SoundingOutcome &outcome, const std::optional<FixSnapshot> &fix, FixUse use,
             SoundingState &state) {
  // The fix is copied whether or not a record is due, and even when its use is then refused.
  if (fix) {
    outcome.latitude = fix->latitude;
    outcome.longitude = fix->longitude;
    outcome.fixQuality = fix->quality;
    outcome.rtkAntennaHeight = fix->rtkAntennaHeight;
    outcome.rtkTide = fix->rtkTide;
  }
  // Only a record that was due can be withheld, so the count leaves out sentences that were never
  // going to be logged.
  if (!outcome.record || use == FixUse::Usable) return;
  outcome.record = false;
  outcome.withheldNoPosition = true;
  outcome.withheldBecause = use;
  ++state.withheldWithoutPosition;
}

std::string_view SoundingHeader(bool turkish) {
  if (turkish)
    return "Tarih,Enlem,Boylam,Kot (YF),Kot (DF),Gerçek Derinlik (YF),Gerçek Derinlik (DF),"
           "Ham Derinlik (YF),Ham Derinlik(DF),Mesaj Formatı,Ses Hızı,Transduser Sukesimi,GPS,"
           "RTK Anten Kotu,Girilen Su Kotu,RTK Su Kotu";
  return "Date,Lat,Lon,Elevation (Hi),Elevation (Lo),True Depth (Hi),True Depth (Lo),"
         "Raw Depth (Hi),Raw Depth (Lo),Message Format,Sound Velocity,Transducer Draft,GPS, "
         "RTK Antenna Height,Manual Tide,RTK Tide";
}

std::string SoundingRecord(const SoundingOutcome &o, const gnss::TDateTimeParts &now) {
  const auto two = [](double v) { return formatFixed(v, 2); };
  const auto general = [](double v) { return formatGeneral(v); };
  std::string line = DateTimeText(now);
  // The order must match SoundingHeader column for column. Elevation is the manual tide minus the
  // true depth: a tide of 1.20 over 10.70 gives -9.50.
  for (const std::string &field :
       {general(o.latitude), general(o.longitude), two(o.manualTide - o.trueHigh),
        two(o.manualTide - o.trueLow), two(o.trueHigh), two(o.trueLow), general(o.rawHigh),
        general(o.rawLow), o.messageType, two(o.velocityUsed), two(o.draft),
        std::to_string(o.fixQuality), two(o.rtkAntennaHeight), two(o.manualTide), two(o.rtkTide)}) {
    line += ',';
    line += field;
  }
  return line;
}

std::string DepthLabel(double depth) {
  return formatFixed(depth, 2);
}

SoundingLogResult WriteSoundingLog(const DayFolders &folders, bool turkish,
                                   const SoundingOutcome &outcome, SoundingState &state,
                                   const gnss::TDateTimeParts &now) {
  SoundingLogResult result;
  std::string text;
  // A log made again during the run (its folder removed) starts with its
  // header as the first one did.
  std::error_code error;
  // file_size sets error when the file is missing, and the second test turns that into a fresh
  // file. The size has to be asked first, as error is only filled by that call.
  const bool freshFile = std::filesystem::file_size(folders.CoordinatesFile, error) == 0 || error;
  const bool header = !state.SoundingHeaderWritten || freshFile;
  if (header) {
    text += SoundingHeader(turkish);
    text += "\r\n";
  }
  if (outcome.record) {
    text += SoundingRecord(outcome, now);
    text += "\r\n";
  }
  // With the header in place and no record due there is nothing to append, and the result stays at
  // its defaults.
  if (text.empty()) return result;
  bool written = AppendToLog(folders.CoordinatesFile, text);
  if (!written) {
    // The folders are made only after an append has failed, and the same text is then tried once
    // more.
    result.folders = CreateDataFolders(folders);
    if (result.folders.ok) written = AppendToLog(folders.CoordinatesFile, text);
  }
  if (written) {
    result.headerWritten = header;
    result.recordWritten = outcome.record;
    // Set only after a successful append, so a header that could not be written is tried again
    // with the next call.
    state.SoundingHeaderWritten = true;
  } else if (outcome.record) {
    // Only a lost record is counted; a header that failed alone is not.
    result.recordDropped = true;
    ++state.droppedUnwritable;
  }
  return result;
}

} // namespace sovrana
