// The decoding half of the GNSS receiver component.
//
// Blocks of received text go in through FeedGPSReceiver; they are cut into
// sentences, filtered by talker, checksum and type, optionally written to the
// NMEA log, decoded into the current position and the other records, and
// every change is reported through the On... events, in a fixed order, in
// the thread that feeds the block.
//
// The serial receiver derives from this class: its reader thread hands each
// received block to FeedGPSReceiver, and when events must run on the main
// thread it runs that whole call there through its invoker (decoding, log,
// track and events of a block then all run on the main thread).
#pragma once

#include "gnss/date_time_format.h"
#include "gnss/gps_lists.h"
#include "gnss/gps_position.h"
#include "gnss/gps_types.h"
#include "gnss/gsv_cycles.h"
#include "gnss/handler_gate.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gnss {

class TVoskCustomGPSReceiver;
namespace detail {
struct SentenceDecoding;
}

using TNotifyEvent = std::function<void(TVoskCustomGPSReceiver &Sender)>;
using TSendReceiveEvent =
    std::function<void(TVoskCustomGPSReceiver &Sender, std::string_view Buffer)>;
using TPositionChangeEvent =
    std::function<void(TVoskCustomGPSReceiver &Sender, std::int32_t Degree, std::int32_t Minute,
                       long double Second, TCardinalPoint Direction)>;
using TParamChangeEvent = std::function<void(TVoskCustomGPSReceiver &Sender, long double Value)>;
using TShortPositionChangeEvent = std::function<void(TVoskCustomGPSReceiver &Sender,
                                                     long double Latitude, long double Longitude)>;
using TShortPosition3DChangeEvent =
    std::function<void(TVoskCustomGPSReceiver &Sender, long double Latitude, long double Longitude,
                       long double Altitude)>;
using TSatelliteReceiveEvent =
    std::function<void(TVoskCustomGPSReceiver &Sender, const TSatellite &Satellite)>;
using TArrivalEvent = std::function<void(TVoskCustomGPSReceiver &Sender, const TWayPoint *WayPoint,
                                         bool IsCircleEntered, bool IsPerpendicularPassed)>;
using TCommandEvent = std::function<void(TVoskCustomGPSReceiver &Sender, std::string_view Command)>;
using TWayPointReceiveEvent =
    std::function<void(TVoskCustomGPSReceiver &Sender, const TWayPoint &WayPoint)>;

class TVoskCustomGPSReceiver : public TGPSConversions {
public:
  static constexpr double ComponentVersion = 3.81;
  // The longest line taken as a sentence, from its prefix to its line end: a
  // sentence is at most 82 characters, proprietary and sounder lines a few
  // hundred, so only a port that sends garbage or never a line end exceeds
  // it (see the framing rules below).
  static constexpr std::size_t MaxLineLength = 64 * 1024;
  static constexpr const char *LogFailureMessage = "Invalid log file name or access denied.";

  TVoskCustomGPSReceiver();
  TVoskCustomGPSReceiver(const TVoskCustomGPSReceiver &) = delete;
  TVoskCustomGPSReceiver &operator=(const TVoskCustomGPSReceiver &) = delete;
  virtual ~TVoskCustomGPSReceiver();

  // Events; each fires only when set. Each runs a copy of the handler set,
  // so that a handler may destroy the receiver (and the handler stored in
  // it): what a handler keeps from one event to the next lives behind its
  // captures, not in them.
  TSendReceiveEvent OnReceive;
  TSendReceiveEvent OnSend;
  TPositionChangeEvent OnLatitudeChange;
  TPositionChangeEvent OnLongitudeChange;
  TParamChangeEvent OnAltitudeChange;
  TParamChangeEvent OnSpeedChange;
  TParamChangeEvent OnCourseChange;
  TParamChangeEvent OnHeadingChange;
  TShortPositionChangeEvent OnPosition2DChange;
  TShortPosition3DChangeEvent OnPosition3DChange;
  TSatelliteReceiveEvent OnSatelliteReceive;
  TNotifyEvent OnSatellitesReceive;
  TArrivalEvent OnArrival;
  TCommandEvent OnUnknownCommand;
  TCommandEvent OnNewCommand;
  TWayPointReceiveEvent OnWayPointReceive;
  TNotifyEvent OnActiveRouteReceive;

  // The entry for received text: cuts, filters, logs and decodes every
  // sentence of the block with its events, extends the track, then fires
  // OnReceive. An empty text does nothing. Decoding and its events never
  // raise out of here; an OnReceive handler may. When the NMEA log could
  // not be written, the block is still decoded in full and the log's
  // EVoskGPSReceiverException is raised once after it, then not again until
  // the log has been written successfully or its settings change.
  // The block's read time is the moment of this call. A handler may destroy
  // the receiver: the call then returns at once.
  void FeedGPSReceiver(std::string_view text);
  // The same for a block read from a port at `readTime` (monotonic clock),
  // which may be well before this call: the serial receiver reads in its own
  // thread and may decode on the main thread later.
  void FeedGPSReceiver(std::string_view text, std::chrono::steady_clock::time_point readTime);
  // The same, but a handler that ended the receiver raises TReceiverGone
  // to the caller, for a caller that must stop too (see handler_gate.h).
  void DecodeBlock(std::string_view text, std::chrono::steady_clock::time_point readTime);

  // Fires an event of this receiver: `handler` for `sender` (this receiver
  // as the handler's type takes it). Raises TReceiverGone when the handler
  // ended the receiver (see handler_gate.h).
  template <class Handler, class Sender, class... Args>
  void Fire(const Handler &handler, Sender &sender, Args &&...args) {
    FireHandler(alive_, handler, sender, std::forward<Args>(args)...);
  }

  // When the sentence being decoded was read from its port: the read time of
  // the block in which its line end arrived (a sentence cut over several
  // blocks takes the time of the last). Valid inside every event of the
  // sentence, OnReceive included, in whatever thread the events run; outside
  // the events it answers the read time of the last block fed (the clock's
  // epoch before the first).
  std::chrono::steady_clock::time_point SentenceReadTime() const { return FSentenceReadTime; }

  // Settings.
  bool ForceCheckSum() const { return FForceCheckSum; }
  void SetForceCheckSum(bool value) { FForceCheckSum = value; }
  bool NMEALog() const { return FNMEALog; }
  void SetNMEALog(bool value);
  bool LogDateTime() const { return FLogDateTime; }
  void SetLogDateTime(bool value) { FLogDateTime = value; }
  const std::string &LogFile() const { return FLogFile; }
  void SetLogFile(const std::string &value);
  const TFormatSettings &LogDateTimeFormat() const { return FLogDateTimeFormat; }
  void SetLogDateTimeFormat(const TFormatSettings &value) { FLogDateTimeFormat = value; }
  TNMEACommands Commands() const { return FCommands; }
  void SetCommands(TNMEACommands value) { FCommands = value; }
  TSatelliteTypes SatelliteTypes() const { return FSatelliteTypes; }
  void SetSatelliteTypes(TSatelliteTypes value) { FSatelliteTypes = value; }
  const std::string &NMEAPrefix() const { return FNMEAPrefix; }
  void SetNMEAPrefix(const std::string &value) { FNMEAPrefix = value; }
  const std::string &NMEATerminator() const { return FNMEATerminator; }
  void SetNMEATerminator(const std::string &value);
  const std::string &NMEATerminator2() const { return FNMEATerminator2; }
  void SetNMEATerminator2(const std::string &value);
  double Version() const { return FVersion; }
  TWayPoints &WayPoints() { return FWayPoints; }
  TRoute &ActiveRoute() { return FActiveRoute; }
  TTrack &Track() { return FTrack; }

  // Framing and validation. A sentence runs from the prefix to the earliest
  // NMEATerminator or NMEATerminator2 after it (the longer where both start
  // at one place), trimmed of blanks and controls; text in front of the
  // prefix is dropped, and an unfinished sentence waits in the delayed data
  // for the next block, so that the sentences never depend on how the
  // stream was cut into blocks. A second prefix before the line end starts
  // nothing new.
  //
  // A line longer than MaxLineLength from its prefix to its line end is
  // dropped whole, up to that line end, and counted in OverlongLines(),
  // whatever the block sizes: once its unfinished part is past the bound,
  // only its last few characters wait in the delayed data (enough to find a
  // line end cut by a block's end) until its line end arrives.
  //
  // Validation (IsValidCommand): the talker filter; the checksum, when
  // ForceCheckSum is on or the sentence ends in "*" and two hexadecimal
  // digits of its own; the prefix; a sentence of a decoded type with no
  // checksum to check that holds a second prefix (two sentences glued by a
  // lost line end) is refused; then the type filter.
  void ParseNMEA(std::string_view text);
  std::vector<std::string> ExtractCommands(std::string_view text);
  bool IsValidCommand(std::string_view sentence) const;
  bool IsCheckSumOk(std::string_view sentence) const;
  std::int32_t GetNMEACheckSum(std::string_view sentence) const;
  std::string GetNMEACheckSumStr(std::string_view sentence) const;
  std::string AddCheckSumToNMEA(std::string_view sentence) const;
  std::string AddTerminatorToNMEA(std::string_view sentence) const;
  // Decodes one accepted sentence and fires its events; raises nothing but
  // TReceiverGone, after a handler that ended the receiver.
  void ExtractPosition(std::string_view sentence);
  // Appends one line to the NMEA log; raises the log's message on failure.
  void WriteLog(std::string_view sentence);

  // Resets.
  void ResetPosition() { FPosition.Reset(); }
  void ResetActiveRoute() { FActiveRoute.FWayPoints.clear(); }
  void ClearWayPoints() { FWayPoints.Clear(); }
  void ResetNavigationInfo() { FNavigationInfo.Reset(); }
  void ResetReceiverStatus() { FReceiverStatus.Reset(); }
  void ResetTrack() { FTrack.Clear(); }
  void ResetDelayedData() {
    FDelayedData.clear();
    FSkippingOverlongLine = false;
  }

  // Accessors of the current records, answered as stored.
  TGPSPosition &GetPosition() { return FPosition; }
  TReceiverStatus &GetReceiverStatus() { return FReceiverStatus; }
  TNavigationInfo &GetNavigationInfo() { return FNavigationInfo; }
  const std::string &GetRawData() const { return FData; }
  const std::string &GetDelayedData() const { return FDelayedData; }
  // Lines dropped for being longer than MaxLineLength, since construction.
  std::uint64_t OverlongLines() const { return FOverlongLines; }
  std::int32_t GetLatitudeDegree() const { return FPosition.FLatitude_Degree; }
  std::int32_t GetLatitudeMinute() const { return FPosition.FLatitude_Minute; }
  long double GetLatitudeSecond() const { return FPosition.FLatitude_Second; }
  TCardinalPoint GetLatitudeDirection() const { return FPosition.FLatitude_Direction; }
  std::int32_t GetLongitudeDegree() const { return FPosition.FLongitude_Degree; }
  std::int32_t GetLongitudeMinute() const { return FPosition.FLongitude_Minute; }
  long double GetLongitudeSecond() const { return FPosition.FLongitude_Second; }
  TCardinalPoint GetLongitudeDirection() const { return FPosition.FLongitude_Direction; }
  void GetLatitudeParams(std::int32_t &Degree, std::int32_t &Minute, long double &Second,
                         TCardinalPoint &Direction) const;
  void GetLongitudeParams(std::int32_t &Degree, std::int32_t &Minute, long double &Second,
                          TCardinalPoint &Direction) const;
  std::int32_t GetSatelliteCount() const { return FPosition.FSatellite_Count; }
  TSatellites &GetSatellites() { return FPosition.FSatellites; }
  long double GetAltitude() const { return FPosition.FAltitude; }
  long double GetSpeed_KMH() const { return FPosition.FSpeed_KMH; }
  long double GetSpeed_Knots() const { return FPosition.FSpeed_Knots; }
  long double GetHeading() const { return FPosition.FHeading; }
  long double GetCourse() const { return FPosition.FCourse; }
  long double GetMagnetic_Heading() const { return FPosition.FMagnetic_Heading; }
  long double GetMagnetic_Course() const { return FPosition.FMagnetic_Course; }
  long double GetPDOP() const { return FPosition.FPDOP; }
  long double GetHDOP() const { return FPosition.FHDOP; }
  long double GetVDOP() const { return FPosition.FVDOP; }
  long double GetGeo_Height() const { return FPosition.FGeo_Height; }
  // The fix quality as stored: a number, not a yes-or-no answer.
  std::int32_t IsFix() const { return FPosition.FFix; }
  std::int32_t GetMode1() const { return FPosition.FMode1; }
  std::string GetMode2() const;
  // Signed: west (and every direction but east) negative.
  long double GetMagnetic_Variation() const;
  long double GetMagnetic_Deviation() const;
  TDateTime GetUTCDateTime() const { return FPosition.GetUTCDateTime(); }
  TDateTime GetLocalDateTime() const { return FPosition.GetLocalDateTime(); }
  long double GetLatitudeAsDecimalDegrees() const {
    return FPosition.GetLatitudeAsDecimalDegrees();
  }
  long double GetLongitudeAsDecimalDegrees() const {
    return FPosition.GetLongitudeAsDecimalDegrees();
  }
  long double GetLatitudeAsRadians() const { return FPosition.GetLatitudeAsRadians(); }
  long double GetLongitudeAsRadians() const { return FPosition.GetLongitudeAsRadians(); }
  long double GetLatitudeAsDM() const { return FPosition.GetLatitudeAsDM(); }
  long double GetLongitudeAsDM() const { return FPosition.GetLongitudeAsDM(); }

  void SetPositionInDecimalDegrees(long double latitude, long double longitude) {
    FPosition.SetPositionInDecimalDegrees(latitude, longitude);
  }
  void SetPositionInDM(long double latitude, long double longitude) {
    FPosition.SetPositionInDM(latitude, longitude);
  }

  using TGPSConversions::Bearing;
  using TGPSConversions::Distance_KM;
  using TGPSConversions::Distance_Miles;
  long double DistanceTo_KM(long double Latitude, long double Longitude) const {
    return FPosition.DistanceTo_KM(Latitude, Longitude);
  }
  long double DistanceTo_KM(std::int32_t LatDeg, std::int32_t LatMin, long double LatSec,
                            TCardinalPoint LatDir, std::int32_t LonDeg, std::int32_t LonMin,
                            long double LonSec, TCardinalPoint LonDir) const {
    return FPosition.DistanceTo_KM(LatDeg, LatMin, LatSec, LatDir, LonDeg, LonMin, LonSec, LonDir);
  }
  long double DistanceTo_Miles(long double Latitude, long double Longitude) const {
    return FPosition.DistanceTo_Miles(Latitude, Longitude);
  }
  long double DistanceTo_Miles(std::int32_t LatDeg, std::int32_t LatMin, long double LatSec,
                               TCardinalPoint LatDir, std::int32_t LonDeg, std::int32_t LonMin,
                               long double LonSec, TCardinalPoint LonDir) const {
    return FPosition.DistanceTo_Miles(LatDeg, LatMin, LatSec, LatDir, LonDeg, LonMin, LonSec,
                                      LonDir);
  }
  long double BearingTo(long double Latitude, long double Longitude) const {
    return FPosition.BearingTo(Latitude, Longitude);
  }
  long double BearingTo(std::int32_t LatDeg, std::int32_t LatMin, long double LatSec,
                        TCardinalPoint LatDir, std::int32_t LonDeg, std::int32_t LonMin,
                        long double LonSec, TCardinalPoint LonDir) const {
    return FPosition.BearingTo(LatDeg, LatMin, LatSec, LatDir, LonDeg, LonMin, LonSec, LonDir);
  }

protected:
  // False once the receiver is destroyed: held across code that may run a
  // handler that destroys it.
  std::shared_ptr<const std::atomic<bool>> Life() const { return alive_; }
  // Cuts `buffer` into accepted sentences (views into `buffer`), carries an
  // unfinished sentence over in FDelayedData and logs each accepted sentence.
  // When no sentence was cut, `buffer` may be taken over whole.
  void CutSentences(std::string &buffer, std::vector<std::string_view> &sentences);
  void LogAccepted(std::string_view sentence);
  // Keeps `buffer` from `from` on for the next block.
  void KeepDelayedData(std::string &buffer, std::size_t from);
  struct LineEnd {
    std::size_t at;     // npos when there is none
    std::size_t length; // of the terminator found
  };
  // Of a first NMEATerminator at t1 and a first NMEATerminator2 at t2, the
  // line end that ends a sentence.
  LineEnd EarlierLineEnd(std::size_t t1, std::size_t t2) const;

  TGPSPosition FPosition;
  std::string FData;
  std::string FDelayedData;
  bool FSkippingOverlongLine = false; // FDelayedData holds the end of an over-long line
  std::uint64_t FOverlongLines = 0;
  std::chrono::steady_clock::time_point FSentenceReadTime{};
  TReceiverStatus FReceiverStatus;
  TNavigationInfo FNavigationInfo;
  bool FForceCheckSum = true;
  bool FNMEALog = false;
  bool FLogDateTime = false;
  std::string FLogFile;
  TFormatSettings FLogDateTimeFormat;
  TNMEACommands FCommands = AllNMEACommands;
  TSatelliteTypes FSatelliteTypes{AllSatellites};
  TWayPoints FWayPoints;
  TRoute FActiveRoute;
  TTrack FTrack;
  std::string FNMEATerminator = "\r\n";
  std::string FNMEATerminator2 = "\r";
  std::string FNMEAPrefix = "$";
  double FVersion = ComponentVersion;

private:
  friend struct detail::SentenceDecoding;
  detail::GsvCycles FGsvCycles; // where each talker's GSV cycle stands

  // Log failure state: a failed write is reported once, after its block.
  bool logFailurePending_ = false;
  bool logFailureReported_ = false;

  // False once the receiver is destroyed; held by every handler that runs.
  const std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

} // namespace gnss
