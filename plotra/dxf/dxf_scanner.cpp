#include "plotra/dxf/dxf_scanner.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <cstring>
#include <limits>

namespace plotra {

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipBlanks(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && IsCSpace(v[i]))
    ++i;
  return v.substr(i);
}

} // namespace

bool DxfScanner::ReadLine(std::string_view &line) {
  if (pos_ >= end_) return false;
  const char *start = data_.data() + pos_;
  const std::size_t left = end_ - pos_;
  const void *lf = std::memchr(start, '\n', left);
  std::size_t length = lf != nullptr ? std::size_t(static_cast<const char *>(lf) - start) : left;
  pos_ += lf != nullptr ? length + 1 : length;
  while (length > 0 && (start[length - 1] == '\r' || start[length - 1] == '\n'))
    --length;
  if (const void *nul = std::memchr(start, '\0', length); nul != nullptr)
    length = std::size_t(static_cast<const char *>(nul) - start);
  line = std::string_view(start, length);
  return true;
}

int DxfScanner::ReadGroup(std::int16_t &code, std::string_view &value) {
  const std::size_t groupStart = pos_;
  std::string_view codeLine, valueLine;
  if (!ReadLine(codeLine) || !ReadLine(valueLine)) {
    pos_ = groupStart < end_ ? end_ : pos_;
    value = {};
    return 1;
  }
  const auto newCode = std::int16_t(DxfInt(codeLine));
  if (newCode == 0 && DxfStartsWith(valueLine, "EOF")) {
    // The end-of-file marker ends the data for every later read.
    end_ = groupStart;
    pos_ = groupStart;
    value = {};
    return 1;
  }
  code = newCode;
  value = valueLine;
  return 0;
}

int DxfScanner::PeekGroup(std::int16_t &code, std::string_view &value) {
  const std::size_t at = pos_;
  const int result = ReadGroup(code, value);
  pos_ = at < end_ ? at : end_;
  return result;
}

int DxfScanner::FindSection(std::string_view name) {
  pos_ = 0;
  std::int16_t code = 0;
  std::string_view value;
  while (ReadGroup(code, value) == 0) {
    if (code != 2) continue;
    const bool match = name == "BLOCKS"     ? value == name
                       : name == "ENTITIES" ? DxfStartsWith(value, "ENTITIES")
                                            : DxfStartsWith(value, name.substr(0, 6));
    if (match) return 0;
  }
  return 2;
}

std::int32_t DxfInt(std::string_view value) {
  value = SkipBlanks(value);
  bool negative = false;
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  std::int64_t n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) break;
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (n < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(n);
}

double DxfReal(std::string_view value) {
  value = SkipBlanks(value);
  bool negative = false;
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  else if (!value.empty() && value.front() == '-') {
    negative = true;
    value.remove_prefix(1);
  }
  // A sign is read only once ("--1" is no number).
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) return 0;
  double result = 0;
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), result, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Beyond the range of a double: infinity or zero, as strtod gives.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string text(value.substr(0, std::size_t(end - value.data())));
    result = strtod_l(text.c_str(), nullptr, cLocale);
  } else if (error != std::errc()) {
    return 0;
  }
  return negative ? -result : result;
}

} // namespace plotra
