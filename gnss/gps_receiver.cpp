/*
 * Takes blocks of received text through decoding, track keeping, notification and log-failure
 * reporting. Both feed overloads end in DecodeBlock, which parses first, then compares the
 * resulting position with the track's end, fires OnReceive and raises a pending log failure last.
 * Two flags carry that failure from the sentence logger to the end of the block, and changing the
 * log settings clears them.
 */
#include "gnss/gps_receiver.h"

#include "gnss/nmea_log.h"

namespace gnss {

TVoskCustomGPSReceiver::TVoskCustomGPSReceiver()
    : FLogDateTimeFormat(TFormatSettings::FromSystemLocale()) {}

// The flag is shared, so it outlives the object and a handler still running can be found to have
// destroyed its receiver.
TVoskCustomGPSReceiver::~TVoskCustomGPSReceiver() {
  *alive_ = false;
}

void TVoskCustomGPSReceiver::FeedGPSReceiver(std::string_view text) {
  FeedGPSReceiver(text, std::chrono::steady_clock::now());
}

void TVoskCustomGPSReceiver::FeedGPSReceiver(std::string_view text,
                                             std::chrono::steady_clock::time_point readTime) {
  try {
    DecodeBlock(text, readTime);
  } catch (const TReceiverGone &) {
    // Destroyed by a handler: nothing of it is touched any more.
  }
}

void TVoskCustomGPSReceiver::DecodeBlock(std::string_view text,
                                         std::chrono::steady_clock::time_point readTime) {
  if (text.empty()) return;
  // Every sentence completed by this block had its line end in it.
  FSentenceReadTime = readTime;
  FData.assign(text);
  ParseNMEA(FData);
  TGPSPosition *last = FTrack.Last();
  // CompareTo looks at latitude, longitude and altitude, so a block that changes just the time or
  // speed adds no point. An empty track takes the position as it stands, even without a fix.
  if (last == nullptr || last->CompareTo(&FPosition) != 0) FTrack.Add(FPosition.Clone().release());
  Fire(OnReceive, *this, FData);
  // This comes after OnReceive: if a handler throws there, the failure stays pending for a later
  // block. Both flags change before the throw, so the next block does not raise it again.
  if (logFailurePending_) {
    logFailurePending_ = false;
    logFailureReported_ = true;
    throw EVoskGPSReceiverException(LogFailureMessage);
  }
}

void TVoskCustomGPSReceiver::SetNMEALog(bool value) {
  FNMEALog = value;
  // Even setting the same value drops a pending failure and lets the next one be reported afresh.
  logFailurePending_ = logFailureReported_ = false;
}

void TVoskCustomGPSReceiver::SetLogFile(const std::string &value) {
  FLogFile = value;
  logFailurePending_ = logFailureReported_ = false;
}

void TVoskCustomGPSReceiver::SetNMEATerminator(const std::string &value) {
  // An empty string would match at every position and could not mark a line end, so the previous
  // terminator stays.
  if (!value.empty()) FNMEATerminator = value;
}

void TVoskCustomGPSReceiver::SetNMEATerminator2(const std::string &value) {
  if (!value.empty()) FNMEATerminator2 = value;
}

void TVoskCustomGPSReceiver::WriteLog(std::string_view sentence) {
  TDateTimeParts now;
  if (FLogDateTime) now = LocalNow();
  if (!AppendToFile(FLogFile, NmeaLogLine(sentence, FLogDateTime, FLogDateTimeFormat, now)))
    throw EVoskGPSReceiverException(LogFailureMessage);
}

void TVoskCustomGPSReceiver::LogAccepted(std::string_view sentence) {
  if (!FNMEALog) return;
  // A log that cannot be written must not cost soundings or fixes: the
  // sentence is still decoded, and the failure is reported once after the
  // block instead of ending it.
  try {
    WriteLog(sentence);
    logFailureReported_ = false;
  } catch (const EVoskGPSReceiverException &) {
    // Three failed writes in one block raise one exception; failures in the next block stay
    // silent, and after a successful write a new failure is raised again.
    if (!logFailureReported_) logFailurePending_ = true;
  }
}

void TVoskCustomGPSReceiver::GetLatitudeParams(std::int32_t &Degree, std::int32_t &Minute,
                                               long double &Second,
                                               TCardinalPoint &Direction) const {
  Degree = FPosition.FLatitude_Degree;
  Minute = FPosition.FLatitude_Minute;
  Second = FPosition.FLatitude_Second;
  Direction = FPosition.FLatitude_Direction;
}

void TVoskCustomGPSReceiver::GetLongitudeParams(std::int32_t &Degree, std::int32_t &Minute,
                                                long double &Second,
                                                TCardinalPoint &Direction) const {
  Degree = FPosition.FLongitude_Degree;
  Minute = FPosition.FLongitude_Minute;
  Second = FPosition.FLongitude_Second;
  Direction = FPosition.FLongitude_Direction;
}

std::string TVoskCustomGPSReceiver::GetMode2() const {
  // The stored number as text: 3 gives "3".
  return std::to_string(FPosition.FMode2);
}

long double TVoskCustomGPSReceiver::GetMagnetic_Variation() const {
  // A stored 2.5 gives 2.5 for cpEast and -2.5 for cpWest.
  return FPosition.FMagnetic_Variation_Direction == cpEast ? FPosition.FMagnetic_Variation
                                                           : -FPosition.FMagnetic_Variation;
}

long double TVoskCustomGPSReceiver::GetMagnetic_Deviation() const {
  return FPosition.FMagnetic_Deviation_Direction == cpEast ? FPosition.FMagnetic_Deviation
                                                           : -FPosition.FMagnetic_Deviation;
}

} // namespace gnss
