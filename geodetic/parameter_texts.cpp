/*
 * Turns the parameter texts into checked values. A compiled pattern splits the text into long
 * doubles, readNumbers insists on the full count, and the domain checks run before anything is
 * handed out. A text that fails at either stage gives std::nullopt, so a caller never receives a
 * partly filled structure.
 */
#include "geodetic/parameter_texts.h"

#include "platform/text/scan_pattern.h"

#include <array>
#include <string>

namespace geodetic {

namespace {

using platform::text::ScanPattern;

std::string repeated(std::string_view field, int count) {
  std::string pattern;
  for (int i = 0; i < count; ++i)
    pattern += field;
  return pattern;
}

template <std::size_t N>
std::optional<std::array<long double, N>> readNumbers(const ScanPattern &p, std::string_view text) {
  std::array<long double, N> numbers{};
  // A text with 17 numbers where N is 18 scans fewer than N and is refused whole, so the zeros
  // left in unfilled elements do not pass for parameters.
  if (p.scanNumbers(text, numbers) != static_cast<int>(N)) return std::nullopt;
  return numbers;
}

// Reads nine elements from n on: a and f, then the seven transformation numbers. The 18-number
// array therefore splits at offsets 0 and 9.
Datum datumFrom(const long double *n) {
  return {{n[0], n[1]}, {n[2], n[3], n[4], n[5], n[6], n[7], n[8]}};
}

} // namespace

// The patterns are compiled once; a compiled pattern is immutable, so threads
// may share it.

std::optional<DatumPair> readDatumPair(std::string_view text, PairPrecision precision) {
  static const ScanPattern doubles = *ScanPattern::compile(repeated("%lf", 18));
  static const ScanPattern extended = *ScanPattern::compile(repeated("%Lf", 18));
  const auto n = readNumbers<18>(precision == PairPrecision::Double ? doubles : extended, text);
  if (!n) return std::nullopt;
  const DatumPair pair{datumFrom(n->data()), datumFrom(n->data() + 9)};
  if (!isValid(pair.first.ellipsoid) || !isValid(pair.second.ellipsoid)) return std::nullopt;
  return pair;
}

std::optional<TMParameters> readTMParameters(std::string_view text) {
  static const ScanPattern fields = *ScanPattern::compile("%Lf%Lf%Lf%Lf%Lf");
  const auto n = readNumbers<5>(fields, text);
  // The negated comparison refuses a scale factor that is not a number as well as zero and
  // negative ones.
  if (!n || !isValidLatitude((*n)[1]) || !((*n)[2] > 0)) return std::nullopt;
  return TMParameters{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4]};
}

std::optional<Ellipsoid> readGridEllipsoid(std::string_view text, GridEllipsoid which) {
  static const ScanPattern first = *ScanPattern::compile("%Lf%Lf");
  // The second pair sits behind WGS-84; the first two fields are skipped as
  // words of at most 20 characters.
  static const ScanPattern second = *ScanPattern::compile("%*20s %*20s %Lf%Lf");
  const auto n = readNumbers<2>(which == GridEllipsoid::FirstPair ? first : second, text);
  if (!n) return std::nullopt;
  const Ellipsoid ellipsoid{(*n)[0], (*n)[1]};
  if (!isValid(ellipsoid)) return std::nullopt;
  return ellipsoid;
}

} // namespace geodetic
