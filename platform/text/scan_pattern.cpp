/*
 * Turns a scanf-like pattern into a list of directives once, then walks that list over an input
 * with a single read position. compile() does all the checking, so scanInto() meets just the
 * directives it can run. scan() and scanNumbers() differ in the sink they hand to scanInto(),
 * which receives each assigned field as soon as it is read. Fields stored before a mismatch
 * therefore stay stored. scanBlankSeparated() works without a pattern.
 */
#include "platform/text/scan_pattern.h"

#include "platform/text/number_format.h"

#include <charconv>
#include <cmath>

namespace platform::text {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::size_t skipSpace(std::string_view input, std::size_t pos) {
  while (pos < input.size() && isSpace(input[pos]))
    ++pos;
  return pos;
}

// A decimal integer as %d reads it: [sign] digits.
std::optional<long double> readInteger(std::string_view text, std::size_t &length) {
  // The digits are delimited before parseInteger() sees them, because it wants a whole text and
  // also takes hexadecimal. "12abc" gives 12 with length 2 and "0x1F" gives 0 with length 1; a
  // lone sign or a value outside 64 bits gives nothing and leaves length untouched.
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t digitsStart = pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
    ++pos;
  if (pos == digitsStart) return std::nullopt;
  auto value = parseInteger(text.substr(0, pos));
  if (!value) return std::nullopt;
  length = pos;
  return static_cast<long double>(*value);
}

} // namespace

std::optional<ScanPattern> ScanPattern::compile(std::string_view pattern, std::string *error) {
  auto fail = [&](std::string reason) -> std::optional<ScanPattern> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  ScanPattern compiled;
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const char c = pattern[pos];
    if (isSpace(c)) {
      pos = skipSpace(pattern, pos);
      compiled.directives_.push_back({Op::Blank});
      continue;
    }
    if (c != '%') {
      compiled.directives_.push_back({Op::Literal, c});
      ++pos;
      continue;
    }
    ++pos;
    if (pos < pattern.size() && pattern[pos] == '%') {
      compiled.directives_.push_back({Op::Literal, '%'});
      ++pos;
      continue;
    }
    Directive directive{Op::Real};
    if (pos < pattern.size() && pattern[pos] == '*') {
      directive.assign = false;
      ++pos;
    }
    while (pos < pattern.size() && pattern[pos] >= '0' && pattern[pos] <= '9') {
      directive.width = directive.width * 10 + static_cast<std::size_t>(pattern[pos] - '0');
      // Checked after every digit, so the next multiplication starts from at most 4096 and a long
      // row of digits cannot overflow.
      if (directive.width > 4096) return fail("field width too large");
      ++pos;
    }
    // Precision matters to Op::Real alone; the other conversions accept these letters and ignore
    // them. 'h' leaves the Float default, and the second letter of "ll" or "hh" is passed over.
    if (pos < pattern.size() &&
        (pattern[pos] == 'l' || pattern[pos] == 'L' || pattern[pos] == 'h')) {
      if (pattern[pos] == 'l')
        directive.precision = Precision::Double;
      else if (pattern[pos] == 'L')
        directive.precision = Precision::Extended;
      ++pos;
      if (pos < pattern.size() && (pattern[pos] == 'l' || pattern[pos] == 'h')) ++pos;
    }
    if (pos >= pattern.size()) return fail("incomplete conversion at the end of the pattern");
    switch (pattern[pos]) {
    case 'f':
    case 'e':
    case 'g':
    case 'E':
    case 'G':
      directive.op = Op::Real;
      break;
    case 'd':
    case 'i':
    case 'u':
      directive.op = Op::Integer;
      break;
    case 's':
      directive.op = Op::Word;
      break;
    case 'c':
      directive.op = Op::Char;
      break;
    default:
      return fail(std::string("unsupported conversion '%") + pattern[pos] + "'");
    }
    ++pos;
    if (directive.assign) {
      ++compiled.assigned_;
      if (directive.op == Op::Real || directive.op == Op::Integer) ++compiled.numbers_;
    }
    compiled.directives_.push_back(directive);
  }
  return compiled;
}

int ScanPattern::scan(std::string_view input, std::span<ScanValue> out) const {
  return scanInto(input, [&](int index, const ScanValue &value) {
    if (static_cast<std::size_t>(index) < out.size()) out[index] = value;
  });
}

int ScanPattern::scanInto(std::string_view input, FieldSink store) const {
  std::size_t pos = 0;
  int assigned = 0;
  bool converted = false;
  // A finished conversion, assigned or not, rules out -1: "%*d %d" on "5" returns 0, whereas "a%d"
  // on "a" has matched no more than a literal and returns -1.
  auto inputFailure = [&] { return converted ? assigned : -1; };

  for (const Directive &directive : directives_) {
    switch (directive.op) {
    case Op::Blank:
      pos = skipSpace(input, pos);
      continue;
    case Op::Literal:
      if (pos >= input.size()) return inputFailure();
      if (input[pos] != directive.literal) return assigned;
      ++pos;
      continue;
    case Op::Char: {
      const std::size_t width = directive.width ? directive.width : 1;
      // Unlike the other conversions, %c skips no blanks, and it takes its full width or fails.
      // pos never passes input.size(), so the subtraction cannot wrap.
      if (input.size() - pos < width) return inputFailure();
      if (directive.assign) store(assigned, {ScanValue::Kind::Text, 0, input.substr(pos, width)});
      pos += width;
      break;
    }
    case Op::Word: {
      pos = skipSpace(input, pos);
      if (pos >= input.size()) return inputFailure();
      std::size_t end = pos;
      while (end < input.size() && !isSpace(input[end]) &&
             (directive.width == 0 || end - pos < directive.width))
        ++end;
      if (directive.assign)
        store(assigned, {ScanValue::Kind::Text, 0, input.substr(pos, end - pos)});
      pos = end;
      break;
    }
    case Op::Real:
    case Op::Integer: {
      pos = skipSpace(input, pos);
      if (pos >= input.size()) return inputFailure();
      std::string_view field = input.substr(pos);
      // The width counts from after the blanks: "%2d" on " 1234" reads 12 and leaves "34" for the
      // next directive.
      if (directive.width) field = field.substr(0, directive.width);
      std::size_t length = 0;
      std::optional<long double> value;
      if (directive.op == Op::Integer) {
        value = readInteger(field, length);
      } else if (directive.precision == Precision::Double) {
        // Read once, rounded once to double, as scanf stores a double.
        if (auto narrow = readDoublePrefix(field, length)) value = *narrow;
      } else {
        value = readNumberPrefix(field, length);
        if (value && directive.precision == Precision::Float) {
          // Stored as scanf would store a float: read at double precision
          // first, as the C library does.
          std::size_t doubleLength = 0;
          // doubleLength is not used afterwards, as length already says how far to advance. A text
          // like "1e400" fits the extended format but not double, so it ends the scan here.
          const auto narrow = readDoublePrefix(field, doubleLength);
          if (!narrow) return assigned;
          const float single = static_cast<float>(*narrow);
          if (std::isinf(single)) return assigned;
          value = static_cast<long double>(single);
        }
      }
      if (!value) return assigned;
      if (directive.assign) store(assigned, {ScanValue::Kind::Number, *value, {}});
      pos += length;
      break;
    }
    }
    converted = true;
    if (directive.assign) ++assigned;
  }
  return assigned;
}

int ScanPattern::scanNumbers(std::string_view input, std::span<long double> numbers) const {
  std::size_t stored = 0;
  // Numbers are packed by their own counter, not by field index: "%s %Lf" on "x 5" puts 5 in
  // numbers[0] yet returns 2, because the text field counts too.
  return scanInto(input, [&](int, const ScanValue &value) {
    if (value.kind == ScanValue::Kind::Number && stored < numbers.size())
      numbers[stored++] = value.number;
  });
}

std::size_t scanBlankSeparated(std::string_view input, std::span<long double> numbers) {
  std::size_t pos = 0;
  std::size_t count = 0;
  while (count < numbers.size()) {
    pos = skipSpace(input, pos);
    std::size_t length = 0;
    // No blank is demanded between numbers, so "1-2" reads as 1 and -2, while "1,2" stops after 1.
    // At the end of the input no number is found and the loop ends.
    auto value = readNumberPrefix(input.substr(pos), length);
    if (!value) break;
    numbers[count++] = *value;
    pos += length;
  }
  return count;
}

} // namespace platform::text
