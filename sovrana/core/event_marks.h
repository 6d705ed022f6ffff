// Event marks and the map's mouse read-outs: the events-log line of a mark,
// distance and bearing from the last clicked point, and the run-line points
// that clicks supply.
#pragma once

#include "gnss/date_time.h"

#include <optional>
#include <string>
#include <string_view>

namespace sovrana {

struct EventMark {
  long long number = 0;
  // The grid position and heading; none when no position was ever known.
  std::optional<double> easting, northing;
  std::string depthHighText;         // the high-frequency depth shown; empty when none
  std::string depthLowText;          // the low-frequency depth shown; empty when none
  std::optional<double> gridHeading; // degrees
};

// `EventMarkRecord`: "\nEvent No:7,\tDate & Time:2014-03-05 142501123,
// \tEasting:512345.7,\tNorthing:...,\tTrue Depth:...,\tTrue Depth:...,
// \tHeading:..." (one decimal for the position and heading; a value the
// mark does not have leaves its field empty), no line break at its end; the
// log writes the line feed as CR LF.
std::string EventMarkRecord(const EventMark &mark, const gnss::TDateTimeParts &when);

// The notice of a mark that had no current GNSS fix to take: placed at the
// last known position (easting, northing with one decimal), read that many
// seconds before the mark.
std::string EventMarkWithoutFixText(long long number, double easting, double northing,
                                    double ageSeconds, bool turkish);

// The notice of a mark made before any GNSS position was known in this run:
// logged without a position and not drawn on the map.
std::string EventMarkWithoutPositionText(long long number, bool turkish);

// The notice of a mark made with a GNSS position that the map's geodetic
// settings cannot place on the grid: logged without a position and not
// drawn on the map.
std::string EventMarkNotPlacedText(long long number, bool turkish);

// The label's font: "Txt," + the first circle's radius text + ",N".
std::string EventLabelFont(std::string_view radiusText);

// The next mark number from the stored one (a missing key reads as 0, so the
// first mark is 1).
long long NextEventNumber(long long stored);

// `PointDistance`: the plane distance, in extended precision.
double PointDistance(double x1, double y1, double x2, double y2);

// `PointAzimuth`: the grid bearing from the start to the end point in
// radians, clockwise from grid north, 0 .. 2 pi (north 0, east pi/2).
double PointAzimuth(double e1, double n1, double e2, double n2);

// The read-outs of the real-time panel: "Distance: 141.42" / "Mesafe: ...",
// "Bearing: 45.00" / "Doğrultu: ...".
std::string DistanceLabel(double distance, bool turkish);
std::string BearingLabel(double bearingDegrees, bool turkish);

// The bottom panel's cursor labels: "E:" and "N:" with two decimals.
std::string CursorEastingLabel(double x);
std::string CursorNorthingLabel(double y);

// Whether mouse moves show distance and bearing: only once a point has been
// clicked whose easting and northing are both non-zero.
bool ReferenceSet(double referenceEasting, double referenceNorthing);

// The distance and bearing texts for the cursor at (x, y).
struct MeasureTexts {
  std::string distance, bearing;
};
MeasureTexts MeasureFromReference(double referenceEasting, double referenceNorthing, double x,
                                  double y, bool turkish);

// Run-line points picked on the map while the run-line window is open: the
// first press gives the start points, the next the end points (and enables
// both "Generate" buttons), and so on; a pair left half-done when the window
// closes is completed by the next press anywhere.
struct RunlinePick {
  int RunlinePickState = 0;

  enum class Fill { Nothing, StartPoints, EndPoints };
  Fill press(bool runlineWindowVisible);
};

} // namespace sovrana
