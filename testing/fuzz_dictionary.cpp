/*
 * Checks a dictionary line by line and stops at the first line it cannot take. FuzzDictionaryError
 * passes over blank and comment lines and hands the rest to IsEntry, which finds the quotes and
 * then walks the value between them.
 */
#include "testing/fuzz_dictionary.h"

#include <cctype>

namespace testsupport {

namespace {

// The cast is needed because isspace is undefined for a negative char.
bool IsBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsHexDigit(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsEntry(std::string_view line) {
  while (!line.empty() && IsBlank(line.back()))
    line.remove_suffix(1);
  if (line.size() < 3 || line.back() != '"') return false;
  line.remove_suffix(1);
  // The closing quote is already cut off: kw="ab" is now kw="ab with the quote at 3, so the value
  // starts at 4.
  const auto open = line.find('"');
  // The value lies between the first quote and the last one, and is not empty.
  if (open == std::string_view::npos || open + 1 >= line.size()) return false;
  const std::string_view value = line.substr(open + 1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (!std::isprint(c) && !std::isspace(c)) return false;
    if (c != '\\') continue;
    if (i + 1 < value.size() && (value[i + 1] == '\\' || value[i + 1] == '"')) {
      i += 1;
    } else if (i + 3 < value.size() && value[i + 1] == 'x' && IsHexDigit(value[i + 2]) &&
               IsHexDigit(value[i + 3])) {
      // Three here and one from the loop step over the four characters of \x41.
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

} // namespace

std::string FuzzDictionaryError(std::string_view text) {
  if (text.empty()) return "the dictionary is empty";
  std::size_t number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A final line break leaves nothing behind it, so no extra empty line is counted.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first]))
      ++first;
    if (first == line.size() || line[first] == '#') continue;
    // libFuzzer looks for the opening quote from the line's first character.
    if (!IsEntry(line.substr(first)))
      return "line " + std::to_string(number) + " is no entry: " + std::string(line);
  }
  return {};
}

} // namespace testsupport
