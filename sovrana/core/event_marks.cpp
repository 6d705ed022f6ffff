/*
 * Builds the texts of event marks and of the map's mouse read-outs, and keeps the small state that
 * pairs run-line clicks. The text functions hold no state: the caller passes numbers, positions
 * and the language each time. MeasureFromReference chains distance and azimuth into their labels,
 * while ReferenceSet tells beforehand whether there is a point to measure from. Only RunlinePick
 * remembers anything between calls.
 */
#include "sovrana/core/event_marks.h"

#include "sovrana/core/date_texts.h"

#include "platform/text/number_format.h"

#include <cmath>
#include <limits>

namespace sovrana {

using platform::text::formatFixed;

std::string EventMarkRecord(const EventMark &m, const gnss::TDateTimeParts &when) {
  // A missing value becomes an empty string while its label stays, so a record keeps the same
  // fields in the same order.
  const auto oneDecimal = [](const std::optional<double> &v) {
    return v ? formatFixed(*v, 1) : std::string();
  };
  std::string line = "\nEvent No:" + std::to_string(m.number);
  line += ",\tDate & Time:" + DateTimeText(when);
  line += ",\tEasting:" + oneDecimal(m.easting);
  line += ",\tNorthing:" + oneDecimal(m.northing);
  // Both depth fields carry the same label, so only their order, high frequency before low, tells
  // them apart.
  line += ",\tTrue Depth:" + m.depthHighText;
  line += ",\tTrue Depth:" + m.depthLowText;
  line += ",\tHeading:" + oneDecimal(m.gridHeading);
  return line;
}

std::string EventMarkWithoutFixText(long long number, double easting, double northing,
                                    double ageSeconds, bool turkish) {
  const std::string n = std::to_string(number);
  const std::string where =
      "(E " + formatFixed(easting, 1) + ", N " + formatFixed(northing, 1) + ")";
  const std::string age = formatFixed(ageSeconds, 1);
  return turkish ? n + " numaralı olay işareti için güncel GNSS konumu yok: " + age +
                       " sn önce okunan son bilinen konuma " + where + " konuldu."
                 : "Event mark " + n + " has no current GNSS fix: it is placed at the last known " +
                       "position " + where + ", read " + age + " s before the mark.";
}

namespace {

// A mark logged without a position and not drawn: `english` and `turkish`
// say why, after the mark's number.
std::string NotDrawnText(long long number, bool inTurkish, std::string_view english,
                         std::string_view turkish) {
  // The Turkish sentence starts with the number and the English one with "Event mark", so both
  // fragments must begin with their own space.
  const std::string n = std::to_string(number);
  return inTurkish ? n + std::string(turkish) + ": işaret konumsuz kaydedildi ve haritaya konmadı."
                   : "Event mark " + n + std::string(english) +
                         ", so it is logged without a position and not drawn on the map.";
}

} // namespace

std::string EventMarkWithoutPositionText(long long number, bool turkish) {
  return NotDrawnText(number, turkish, " has no GNSS position: none has been received in this run",
                      " numaralı olay işareti için bu çalışmada hiç GNSS konumu alınmadı");
}

std::string EventMarkNotPlacedText(long long number, bool turkish) {
  return NotDrawnText(
      number, turkish,
      " has a GNSS position that the map's geodetic settings cannot place on the grid",
      " numaralı olay işaretinin GNSS konumu haritanın jeodezik ayarlarıyla ızgaraya "
      "yerleştirilemedi");
}

std::string EventLabelFont(std::string_view radiusText) {
  return "Txt," + std::string(radiusText) + ",N";
}

long long NextEventNumber(long long stored) {
  // The largest number repeats rather than overflowing, which is undefined for signed integers.
  return stored == std::numeric_limits<long long>::max() ? stored : stored + 1;
}

double PointDistance(double x1, double y1, double x2, double y2) {
  const long double dx = static_cast<long double>(x2) - x1;
  const long double dy = static_cast<long double>(y2) - y1;
  return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

double PointAzimuth(double e1, double n1, double e2, double n2) {
  constexpr long double pi = 3.141592653589793238462643383279502884L;
  const long double dE = static_cast<long double>(e2) - e1;
  long double dN = static_cast<long double>(n2) - n1;
  // Keeps the division defined for points on one northing. Due east then gives a huge positive
  // quotient and pi/2, due west -pi/2, which the last branch turns into 3 pi/2; two equal points
  // give 0.
  if (dN == 0) dN = 1e-16L;
  long double a = std::atan(dE / dN);
  // The arctangent covers only the northern half circle, so southern directions are moved by pi:
  // dE = 1, dN = -1 gives -pi/4 + pi, or 135 degrees. A north-western direction is negative and
  // gets a full turn: -45 becomes 315 degrees.
  if (dN < 0)
    a += pi;
  else if (dE / dN < 0)
    a += 2 * pi;
  return static_cast<double>(a);
}

std::string DistanceLabel(double distance, bool turkish) {
  return (turkish ? "Mesafe: " : "Distance: ") + formatFixed(distance, 2);
}

std::string BearingLabel(double bearingDegrees, bool turkish) {
  return (turkish ? "Doğrultu: " : "Bearing: ") + formatFixed(bearingDegrees, 2);
}

std::string CursorEastingLabel(double x) {
  return "E:" + formatFixed(x, 2);
}
std::string CursorNorthingLabel(double y) {
  return "N:" + formatFixed(y, 2);
}

bool ReferenceSet(double referenceEasting, double referenceNorthing) {
  // Zero stands for "not clicked yet", so a point with either coordinate exactly 0 counts as unset
  // too.
  return referenceNorthing != 0 && referenceEasting != 0;
}

MeasureTexts MeasureFromReference(double re, double rn, double x, double y, bool turkish) {
  constexpr double pi = 3.141592653589793;
  // The reference goes first because the bearing runs from it to the cursor. From (100, 100) to
  // (200, 200) the texts show 141.42 and 45.00.
  return {DistanceLabel(PointDistance(re, rn, x, y), turkish),
          BearingLabel(PointAzimuth(re, rn, x, y) * 180 / pi, turkish)};
}

RunlinePick::Fill RunlinePick::press(bool runlineWindowVisible) {
  if (runlineWindowVisible && RunlinePickState != 1) {
    RunlinePickState = 1;
    return Fill::StartPoints;
  }
  // The window's visibility is not asked here, so a started pair can still be finished after it
  // closes. With the window hidden and no pair started, a press changes nothing.
  if (RunlinePickState == 1) {
    RunlinePickState = 0;
    return Fill::EndPoints;
  }
  return Fill::Nothing;
}

} // namespace sovrana
