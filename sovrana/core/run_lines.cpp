/*
 * Builds survey lines from a base line in two layers. The Generate functions read the text fields,
 * stop at the first bad one, and test signs, line count and base length; only then do they call
 * the Runlines functions, which do the geometry without checks. That geometry runs in long double
 * and is rounded to double when a line is stored. The base line comes last in each set.
 */
#include "sovrana/core/run_lines.h"

#include <array>
#include <cmath>
#include <optional>

namespace sovrana {

namespace {

struct Base {
  long double e1, n1, e2, n2, dE, dN, L;
};

// Coinciding points give L = 0, and coordinates that are too large or not finite can give an L
// that is not finite, so callers test L before dividing by it.
Base baseOf(PlanePoint start, PlanePoint end) {
  Base b{start.x, start.y, end.x, end.y, 0, 0, 0};
  b.dE = b.e2 - b.e1;
  b.dN = b.n2 - b.n1;
  b.L = std::sqrt(b.dE * b.dE + b.dN * b.dN);
  return b;
}

PlaneLine line(long double x1, long double y1, long double x2, long double y2) {
  return {{static_cast<double>(x1), static_cast<double>(y1)},
          {static_cast<double>(x2), static_cast<double>(y2)}};
}

FieldError notPositive(std::string_view control, std::string_view label, std::string_view text) {
  return {std::string(control),
          std::string(label),
          std::string(text),
          FieldError::Problem::NotPositive,
          {}};
}

// The two texts are the English and the Turkish ending of the message; both take the limit from
// `kMaxRunLines` and so follow a change of it.
FieldError tooMany(std::string_view control, std::string_view label, std::string_view text) {
  return {std::string(control),
          std::string(label),
          std::string(text),
          FieldError::Problem::OutOfRange,
          {"gives more than " + std::to_string(kMaxRunLines) + " lines.",
           std::to_string(kMaxRunLines) + " hattan fazlasını verir."}};
}

// Reads the fields in the given order into `values`; the first error.
template <std::size_t N>
std::optional<FieldError> readAll(const std::array<const std::string *, N> &texts,
                                  const std::array<const char *, N> &controls,
                                  const std::array<const char *, N> &labels,
                                  std::array<double, N> &values) {
  for (std::size_t i = 0; i < N; ++i) {
    auto value = NumberField(*texts[i], controls[i], labels[i]);
    // The first failure ends the reading, so the order of the arrays decides which field is named
    // when several are bad.
    if (auto *error = std::get_if<FieldError>(&value)) return *error;
    values[i] = std::get<double>(value);
  }
  return std::nullopt;
}

} // namespace

std::vector<PlaneLine> PerpendicularRunlines(PlanePoint start, PlanePoint end, double spacing,
                                             double halfLength) {
  const Base b = baseOf(start, end);
  std::vector<PlaneLine> lines;
  const long double S = spacing, T = halfLength;
  // A base from (0, 0) to (0, 100) with spacing 30 gives trunc(3.33) = 3 cross lines, at northings
  // 30, 60 and 90. With half length 10 each runs from easting 10 to -10. A base shorter than the
  // spacing, also one of length 0, skips the loop and its divisions.
  const long double count = std::trunc(b.L / S);
  long double s = S;
  for (long double i = 0; i < count; ++i) {
    lines.push_back(
        line(b.e1 + b.dE * s / b.L + b.dN * T / b.L, b.n1 + b.dN * s / b.L - b.dE * T / b.L,
             b.e1 + b.dE * s / b.L - b.dN * T / b.L, b.n1 + b.dN * s / b.L + b.dE * T / b.L));
    s += S;
  }
  lines.push_back(line(b.e1, b.n1, b.e2, b.n2));
  return lines;
}

std::vector<PlaneLine> ParallelRunlines(PlanePoint start, PlanePoint end, double count,
                                        double distance) {
  const Base b = baseOf(start, end);
  std::vector<PlaneLine> lines;
  const long double W = distance;
  long double o = W;
  for (long double i = 0; i < count; ++i) {
    // (dN, -dE) / L is the unit vector to the right of the base line. For a base running due north
    // it points east, so an offset of 10 adds 10 to the easting here and takes 10 off in the line
    // to the left.
    lines.push_back(line(b.e1 + b.dN * o / b.L, b.n1 - b.dE * o / b.L, b.e2 + b.dN * o / b.L,
                         b.n2 - b.dE * o / b.L));
    lines.push_back(line(b.e1 - b.dN * o / b.L, b.n1 + b.dE * o / b.L, b.e2 - b.dN * o / b.L,
                         b.n2 + b.dE * o / b.L));
    o += W;
  }
  lines.push_back(line(b.e1, b.n1, b.e2, b.n2));
  return lines;
}

FieldResult<std::vector<PlaneLine>> GeneratePerpendicular(const PerpendicularFields &f) {
  std::array<double, 6> v{};
  if (auto error =
          readAll<6>({&f.eDist, &f.eSpace, &f.eN2, &f.eE2, &f.eN1, &f.eE1},
                     {"eDist", "eSpace", "eN2", "eE2", "eN1", "eE1"},
                     {"Distance", "Spacing", "Northing", "Easting", "Northing", "Easting"}, v))
    return *error;
  const double dist = v[0], space = v[1];
  // The fields are read northing first, but a point takes easting first, hence the swapped
  // indexes.
  const PlanePoint end{v[3], v[2]}, start{v[5], v[4]};
  // Written as a negation so that NaN is refused too.
  if (!(space > 0)) return notPositive("eSpace", "Spacing", f.eSpace);
  const long double length = baseOf(start, end).L;
  // The base line counts towards the limit: a ratio of 19999.9 gives 19999 cross lines plus the
  // base, exactly 20000, while a ratio of 20000 would give one too many.
  if (!std::isfinite(length) || length / space >= static_cast<long double>(kMaxRunLines))
    return tooMany("eSpace", "Spacing", f.eSpace);
  return PerpendicularRunlines(start, end, space, dist);
}

FieldResult<std::vector<PlaneLine>> GenerateParallel(const ParallelFields &f) {
  std::array<double, 6> v{};
  if (auto error =
          readAll<6>({&f.eDistance, &f.eCount, &f.eN22, &f.eE22, &f.eN11, &f.eE11},
                     {"eDistance", "eCount", "eN22", "eE22", "eN11", "eE11"},
                     {"Distance", "Count", "Northing", "Easting", "Northing", "Easting"}, v))
    return *error;
  const double distance = v[0], count = v[1];
  const PlanePoint end{v[3], v[2]}, start{v[5], v[4]};
  if (!(distance > 0)) return notPositive("eDistance", "Distance", f.eDistance);
  if (!(count > 0)) return notPositive("eCount", "Count", f.eCount);
  // Each started pass adds two lines and the base adds one: a count of 2.5 makes 3 passes and 7
  // lines. A count of 9999 gives 19999 and passes; 9999.5 gives 20001 and is refused.
  if (2 * std::ceil(count) + 1 > static_cast<double>(kMaxRunLines))
    return tooMany("eCount", "Count", f.eCount);
  const long double length = baseOf(start, end).L;
  // Must come before `ParallelRunlines`, which divides by the length in each pass.
  if (!(length > 0) || !std::isfinite(length))
    return FieldError{"eE22",
                      "Easting",
                      f.eE22,
                      FieldError::Problem::Other,
                      {"The start and end points of the base line coincide.",
                       "Taban hattının başlangıç ve bitiş noktaları aynı."}};
  return ParallelRunlines(start, end, count, distance);
}

} // namespace sovrana
