/*
 * Transforms a list of plane points, forward or back, with parameters read from label texts.
 * affineCoefficients and similarityCoefficients turn those texts and the direction into six
 * coefficients, or std::nullopt when there is no usable set; applyCoefficients then runs the same
 * loop for both. Row 0 of the list is skipped, and the result keeps the list's row indices. The
 * loop stops at the first row it cannot transform and leaves the rows already written in the
 * result.
 */
#include "terravix/estimation/plane_apply.h"

#include "terravix/estimation/messages.h"

#include "platform/text/number_format.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace terravix::estimation {
namespace {

// A double literal, so angles are converted with pi in double precision although the arithmetic is
// long double; a longer value could change the last digits of results.
constexpr long double kPagePi = 3.141592653589793;

// X = c0 + c1 x + c2 y, Y = c3 + c4 x + c5 y: both directions of both
// transformations come down to these six coefficients.
using Coefficients = std::array<long double, 6>;

// A wrong number of labels, or one that is not a number, gives std::nullopt, which ends in the
// request to calculate the parameters first.
std::optional<std::vector<long double>> readLabels(std::span<const std::string> labels,
                                                   std::size_t expected) {
  if (labels.size() != expected) return std::nullopt;
  std::vector<long double> values;
  for (const auto &text : labels) {
    auto value = platform::text::parseNumber(text);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

bool allFinite(const Coefficients &c) {
  for (long double v : c)
    if (!std::isfinite(v)) return false;
  return true;
}

// The parameters cannot be used, or the list stopped the apply at a row:
// the rows before it stand.
ApplyResult failure(ApplyResult result, std::string warning) {
  result.ok = false;
  result.warning = std::move(warning);
  return result;
}

ApplyResult applyCoefficients(const std::optional<Coefficients> &coefficients, const TextRows &list,
                              int decimals, const ApplyProgress &progress) {
  ApplyResult result;
  // One result row for each list row, so `r` indexes both; row 0 and the rows from a stop onwards
  // stay empty.
  result.rows.resize(list.size());
  // Dividing by a tiny determinant can overflow; allFinite catches that here, before a row is
  // transformed.
  if (!coefficients || !allFinite(*coefficients))
    return failure(std::move(result), kFirstCalculateParameters);
  result.parametersUsable = true;
  const Coefficients &c = *coefficients;
  for (std::size_t r = 1; r < list.size(); ++r) {
    const auto x = platform::text::parseNumber(cellText(list, r, 1));
    const auto y = platform::text::parseNumber(cellText(list, r, 2));
    // When both cells are unreadable, the message names x.
    if (!x || !y)
      return failure(std::move(result), unreadableCellMessage(r, cellText(list, r, 0),
                                                              !x ? "X (easting)" : "Y (northing)",
                                                              cellText(list, r, !x ? 1 : 2)));
    const long double X = c[0] + c[1] * *x + c[2] * *y;
    const long double Y = c[3] + c[4] * *x + c[5] * *y;
    if (!std::isfinite(X) || !std::isfinite(Y))
      return failure(std::move(result), beyondRangeMessage(r, cellText(list, r, 0)));
    result.rows[r] = {cellText(list, r, 0), platform::text::formatFixed(X, decimals),
                      platform::text::formatFixed(Y, decimals), cellText(list, r, 3)};
    result.rowsWritten = static_cast<int>(r);
    // Reports the row just finished. The call with 0 after the loop marks a completed list and is
    // not made after a failure.
    if (progress) progress(static_cast<int>(r));
  }
  if (progress) progress(0);
  result.ok = true;
  return result;
}

std::optional<Coefficients> affineCoefficients(ApplyDirection direction,
                                               std::span<const std::string> labels) {
  auto p = readLabels(labels, 6);
  if (!p) return std::nullopt;
  const long double a0 = (*p)[0], a1 = (*p)[1], a2 = (*p)[2];
  const long double b0 = (*p)[3], b1 = (*p)[4], b2 = (*p)[5];
  if (direction == ApplyDirection::Forward) return Coefficients{a0, a1, a2, b0, b1, b2};
  const long double d = a1 * b2 - a2 * b1;
  // A zero determinant means the forward map flattens the plane onto a line or a point, so there
  // is no way back.
  if (d == 0) return std::nullopt;
  // Solves the two equations for x and y. With X = 10 + 2x and Y = 20 + 4y, d is 8 and the inverse
  // is x = -5 + 0.5 X, y = -5 + 0.25 Y, so X = 12 leads back to x = 1.
  return Coefficients{(a2 * b0 - b2 * a0) / d, b2 / d,  -a2 / d,
                      (b1 * a0 - a1 * b0) / d, -b1 / d, a1 / d};
}

std::optional<Coefficients> similarityCoefficients(ApplyDirection direction,
                                                   std::span<const std::string> labels) {
  auto p = readLabels(labels, 4);
  if (!p) return std::nullopt;
  // The labels hold the two shifts, the angle in degrees and the scale, in that order.
  const long double x0 = (*p)[0], y0 = (*p)[1];
  const long double theta = (*p)[2] * kPagePi / 180, s = (*p)[3];
  const long double c = s * std::cos(theta), w = s * std::sin(theta);
  if (direction == ApplyDirection::Forward) return Coefficients{x0, c, w, y0, -w, c};
  // The inverse of [c w; -w c] divided by c^2 + w^2 = s^2, never by c alone,
  // which is all but zero at a quarter turn.
  const long double q = c * c + w * w;
  if (q == 0) return std::nullopt;
  // At 90 degrees with s = 2 and no shifts, c is almost 0, w is 2 and q is 4: forward takes (1, 0)
  // to (0, -2), and the inverse gives x = -2 / 4 * -2 = 1.
  return Coefficients{-(c * x0 - w * y0) / q, c / q, -w / q, -(w * x0 + c * y0) / q, w / q, c / q};
}

} // namespace

ApplyResult applyAffine(ApplyDirection direction, std::span<const std::string> labels,
                        const TextRows &list, int distanceDecimals, const ApplyProgress &progress) {
  return applyCoefficients(affineCoefficients(direction, labels), list, distanceDecimals, progress);
}

ApplyResult applySimilarity(ApplyDirection direction, std::span<const std::string> labels,
                            const TextRows &list, int distanceDecimals,
                            const ApplyProgress &progress) {
  return applyCoefficients(similarityCoefficients(direction, labels), list, distanceDecimals,
                           progress);
}

} // namespace terravix::estimation
