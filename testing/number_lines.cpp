/*
 * Splits a tool's output into lines and words, and collects the words that parse as numbers.
 */
#include "testing/child_process.h"

#include "platform/text/number_format.h"

namespace testsupport {

std::vector<std::vector<long double>> numberLines(std::string_view output) {
  std::vector<std::vector<long double>> lines;
  while (!output.empty()) {
    const auto end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    std::vector<long double> numbers;
    while (!line.empty()) {
      const auto start = line.find_first_not_of(" \t\r");
      if (start == std::string_view::npos) break;
      line.remove_prefix(start);
      const auto stop = line.find_first_of(" \t\r");
      // Other words are dropped without leaving a gap: "height 12 7" gives {12, 7}.
      if (auto v = platform::text::parseNumber(line.substr(0, stop))) numbers.push_back(*v);
      line = stop == std::string_view::npos ? std::string_view() : line.substr(stop);
    }
    // A line without numbers still adds an empty row, so row i belongs to line i.
    lines.push_back(std::move(numbers));
  }
  return lines;
}

} // namespace testsupport
