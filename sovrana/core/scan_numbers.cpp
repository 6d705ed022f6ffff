/*
 * Reads numbers from a sentence in two stages: the format is first compiled into a list of
 * directives, then the list is walked over the sentence with a single position that only moves
 * forward. A bad format is thus refused before any character is matched. The acceptance test uses
 * the same compile step, so it cannot disagree with the scan.
 */
#include "sovrana/core/scan_numbers.h"

#include "platform/text/number_format.h"

#include <optional>

namespace sovrana {

namespace {

enum class Op { Blank, Literal, SkipWord, SkipNumber, ReadNumber };

struct Directive {
  Op op;
  char literal = 0;
  std::size_t width = 0;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The format as directives, or nothing when it holds anything else.
std::optional<std::vector<Directive>> compile(std::string_view format, std::size_t expected) {
  std::vector<Directive> directives;
  std::size_t reads = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (isBlank(c)) {
      while (i < format.size() && isBlank(format[i]))
        ++i;
      directives.push_back({Op::Blank});
      continue;
    }
    if (c != '%') {
      directives.push_back({Op::Literal, c});
      ++i;
      continue;
    }
    const std::string_view rest = format.substr(i);
    if (rest.starts_with("%lf")) {
      if (++reads > expected) return std::nullopt;
      directives.push_back({Op::ReadNumber});
      i += 3;
      continue;
    }
    // Must be tested before the general "%*" branch, which expects a digit next and would refuse
    // "%*lf".
    if (rest.starts_with("%*lf")) {
      directives.push_back({Op::SkipNumber});
      i += 4;
      continue;
    }
    if (rest.starts_with("%*")) {
      std::size_t j = i + 2;
      std::size_t width = 0;
      while (j < format.size() && isDigit(format[j])) {
        width = width * 10 + static_cast<std::size_t>(format[j] - '0');
        // Tested after every digit, so `width` cannot overflow however many digits follow.
        if (width > 1000000) return std::nullopt; // no word is that long
        ++j;
      }
      if (j == i + 2 || width == 0 || j >= format.size() || format[j] != 's') return std::nullopt;
      directives.push_back({Op::SkipWord, 0, width});
      i = j + 1;
      continue;
    }
    return std::nullopt;
  }
  return directives;
}

void skipBlanks(std::string_view s, std::size_t &pos) {
  while (pos < s.size() && isBlank(s[pos]))
    ++pos;
}

} // namespace

bool IsAcceptedScanFormat(std::string_view format, std::size_t expected) {
  return compile(format, expected).has_value();
}

ScanResult ScanNumbers(std::string_view sentence, std::string_view format, std::size_t expected) {
  ScanResult result;
  const auto directives = compile(format, expected);
  // A refused format and a sentence that matches nothing both give no values;
  // `IsAcceptedScanFormat` tells them apart.
  if (!directives) return result;
  std::size_t pos = 0;
  for (const Directive &d : *directives) {
    switch (d.op) {
    case Op::Blank:
      skipBlanks(sentence, pos);
      break;
    case Op::Literal:
      if (pos >= sentence.size() || sentence[pos] != d.literal) return result;
      ++pos;
      break;
    case Op::SkipWord: {
      skipBlanks(sentence, pos);
      std::size_t taken = 0;
      // Takes as much as the width allows, commas included, and never gives any back: "%*9s,%lf"
      // on "abc,5" swallows the whole text and then fails at the comma.
      while (pos < sentence.size() && !isBlank(sentence[pos]) && taken < d.width) {
        ++pos;
        ++taken;
      }
      if (taken == 0) return result;
      break;
    }
    case Op::SkipNumber:
    case Op::ReadNumber: {
      skipBlanks(sentence, pos);
      std::size_t length = 0;
      const auto value = platform::text::readNumberPrefix(sentence.substr(pos), length);
      // Keeps what was read before: "D%lf,%lf" on "D 12.5,x" returns 12.5 alone.
      if (!value) return result;
      pos += length;
      if (d.op == Op::ReadNumber) result.values.push_back(static_cast<double>(*value));
      break;
    }
    }
  }
  return result;
}

} // namespace sovrana
