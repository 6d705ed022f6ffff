/*
 * Writes points and pairs of numbers as answer texts, with a longitude that would read -180
 * written as 180. The decision is made on the written digits, because they show whether rounding
 * has turned -179.996 into -180.00. The fixed and general longitude writers share appendLongitude
 * for this. The pair writers take the second number's writer as a function pointer, so plain and
 * geographic pairs differ in that argument alone.
 */
#include "geodetic/point_texts.h"

#include "platform/text/number_format.h"

#include <string_view>

namespace geodetic {

using platform::text::appendFixed;
using platform::text::appendFixedWithin;
using platform::text::appendGeneral;
using platform::text::appendGeneralWithin;

// An exact comparison is enough because the argument has already been rounded: -179.99999999 stays
// as it is, while -180 becomes 180.
long double longitudeInRange(long double written) {
  return written == -180 ? 180 : written;
}

namespace {

// Whether a longitude text as the fixed or the general format writes it
// reads -180: those formats write no exponent at this size, so it is
// "-180" followed by nothing, or by a point and zeros only.
bool readsMinus180(std::string_view written) {
  constexpr std::string_view kMinus180 = "-180";
  if (!written.starts_with(kMinus180)) return false;
  const std::string_view rest = written.substr(kMinus180.size());
  // "-180" and "-180.00" pass. "-1800" fails because a digit follows instead of a point, and
  // "-180.4" fails on the 4 found after the point.
  return rest.empty() || (rest.front() == '.' && rest.find_first_not_of('0', 1) == rest.npos);
}

// Appends what `write` writes; a longitude text that reads -180 loses its
// minus.
template <typename Write> bool appendLongitude(std::string &text, Write write) {
  // The text may already hold a latitude, which must be neither examined nor changed. When
  // "-180.00" is appended after "-30.00" and a tab, the character at start is erased and the
  // latitude keeps its own minus.
  const std::size_t start = text.size();
  if (!write()) return false;
  if (readsMinus180(std::string_view(text).substr(start))) text.erase(start, 1);
  return true;
}

} // namespace

void appendLongitudeFixed(std::string &text, long double longitude, int decimals) {
  // The plain writer has no failure to report, so the lambda answers true and the result of
  // appendLongitude is dropped.
  appendLongitude(text, [&] {
    appendFixed(text, longitude, decimals);
    return true;
  });
}

bool appendLongitudeFixedWithin(std::string &text, long double longitude, long double bound,
                                int decimals) {
  return appendLongitude(text, [&] { return appendFixedWithin(text, longitude, bound, decimals); });
}

void appendLongitudeGeneral(std::string &text, long double longitude) {
  appendLongitude(text, [&] {
    appendGeneral(text, longitude);
    return true;
  });
}

bool appendLongitudeGeneralWithin(std::string &text, long double longitude, long double bound) {
  return appendLongitude(text, [&] { return appendGeneralWithin(text, longitude, bound); });
}

std::string ecefText(const EcefPoint &point) {
  std::string text;
  text.reserve(64);
  appendGeneral(text, point.x);
  text += '\t';
  appendGeneral(text, point.y);
  text += '\t';
  appendGeneral(text, point.z);
  return text;
}

std::string geodeticText(const GeodeticPoint &point, OutputDecimals decimals) {
  std::string text;
  text.reserve(48);
  appendFixed(text, point.latitude, decimals.angle);
  text += '\t';
  appendLongitudeFixed(text, point.longitude, decimals.angle);
  text += '\t';
  appendFixed(text, point.height, decimals.height);
  return text;
}

std::optional<std::string> geodeticText(const GeodeticEstimate &estimate, OutputDecimals decimals) {
  const GeodeticPoint &p = estimate.point;
  std::string text;
  text.reserve(48);
  // The fields collect in a local text, so a digit left open in the height discards the finished
  // latitude and longitude too, and the caller gets no partial answer.
  if (!appendFixedWithin(text, p.latitude, estimate.latitudeBound, decimals.angle))
    return std::nullopt;
  text += '\t';
  if (!appendLongitudeFixedWithin(text, p.longitude, estimate.longitudeBound, decimals.angle))
    return std::nullopt;
  text += '\t';
  if (!appendFixedWithin(text, p.height, estimate.heightBound, decimals.height))
    return std::nullopt;
  return text;
}

namespace {

// Two numbers separated by one blank, the first in the general format, the
// second as `appendSecond` writes it.
std::string pairOf(long double first, long double second,
                   void (*appendSecond)(std::string &, long double)) {
  std::string text;
  text.reserve(40);
  appendGeneral(text, first);
  text += ' ';
  appendSecond(text, second);
  return text;
}

// Stops at the first number whose bound leaves a digit open; the second writer is then not called.
std::optional<std::string>
pairWithin(long double first, long double firstBound, long double second, long double secondBound,
           bool (*appendSecond)(std::string &, long double, long double)) {
  std::string text;
  text.reserve(40);
  if (!appendGeneralWithin(text, first, firstBound)) return std::nullopt;
  text += ' ';
  if (!appendSecond(text, second, secondBound)) return std::nullopt;
  return text;
}

} // namespace

std::string pairText(long double first, long double second) {
  return pairOf(first, second, appendGeneral);
}

std::optional<std::string> pairText(long double first, long double firstBound, long double second,
                                    long double secondBound) {
  return pairWithin(first, firstBound, second, secondBound, appendGeneralWithin);
}

std::string geographicPairText(long double latitude, long double longitude) {
  return pairOf(latitude, longitude, appendLongitudeGeneral);
}

std::optional<std::string> geographicPairText(long double latitude, long double latitudeBound,
                                              long double longitude, long double longitudeBound) {
  return pairWithin(latitude, latitudeBound, longitude, longitudeBound,
                    appendLongitudeGeneralWithin);
}

} // namespace geodetic
