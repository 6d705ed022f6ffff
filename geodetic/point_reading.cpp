#include "geodetic/point_reading.h"

#include "platform/text/number_format.h"

#include <array>

namespace geodetic {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The first N numbers of the text as the patterns "%lf%lf..." (Double) or
// "%Lf %Lf ..." (Extended) read them: blanks skipped before each; the count
// read.
template <std::size_t N, bool Double>
std::size_t readNumbers(std::string_view text, std::array<long double, N> &numbers) {
  std::size_t pos = 0, count = 0;
  while (count < N) {
    while (pos < text.size() && isBlank(text[pos]))
      ++pos;
    std::size_t length = 0;
    std::optional<long double> value;
    if constexpr (Double) {
      if (const auto narrow = platform::text::readDoublePrefix(text.substr(pos), length))
        value = *narrow;
    } else {
      value = platform::text::readNumberPrefix(text.substr(pos), length);
    }
    if (!value) break;
    numbers[count++] = *value;
    pos += length;
  }
  return count;
}

} // namespace

std::optional<GeodeticPoint> readGeographicPoint3(std::string_view text) {
  std::array<long double, 3> n{};
  if (readNumbers<3, true>(text, n) != 3) return std::nullopt;
  return GeodeticPoint{n[0], n[1], n[2]};
}

std::optional<std::pair<long double, long double>> readNumberPair(std::string_view text) {
  std::array<long double, 2> n{};
  if (readNumbers<2, false>(text, n) != 2) return std::nullopt;
  return std::pair{n[0], n[1]};
}

} // namespace geodetic
