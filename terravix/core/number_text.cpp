#include "terravix/core/number_text.h"

#include "platform/text/number_format.h"

#include <cmath>
#include <limits>

namespace terravix {

std::optional<long double> readNumberAt(std::string_view text, std::size_t &length) {
  const auto value = platform::text::readNumberPrefix(text, length);
  // Up to 1e308 every number's text, written anew with 15 digits as the
  // readers write it, is still a double; above, the written text decides.
  if (value && (std::fabs(*value) <= 1e308L || platform::text::generalDouble(*value))) return value;
  length = platform::text::numberTextLength(text);
  if (length == 0) return std::nullopt;
  constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
  return text.front() == '-' ? -kInfinity : kInfinity;
}

std::optional<long double> wholeNumber(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
  std::size_t length = 0;
  const auto value = readNumberAt(text, length);
  if (length != text.size()) return std::nullopt;
  return value;
}

} // namespace terravix
