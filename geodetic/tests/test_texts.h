// Small helpers shared by the tests: numbers of a result text.
#pragma once

#include "platform/text/number_format.h"

#include <string>
#include <string_view>
#include <vector>

namespace geodetic::testing {

// The blank- or tab-separated numbers of a text (non-numbers skipped).
inline std::vector<long double> numbersOf(std::string_view text) {
  std::vector<long double> numbers;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find_first_of(" \t", start);
    const auto word = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (auto v = platform::text::parseNumber(word)) numbers.push_back(*v);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return numbers;
}

// Numbers written so that the library reads them back exactly enough for
// comparisons at the micrometre level.
inline std::string textOf(std::initializer_list<long double> numbers) {
  std::string text;
  for (long double v : numbers) {
    if (!text.empty()) text += ' ';
    text += platform::text::formatGeneral(v);
  }
  return text;
}

} // namespace geodetic::testing
