#include "plotra/dxf/dxf_scanner.h"

#include <algorithm>
#include <cstring>

namespace plotra {

DxfScanner::Line DxfScanner::ReadLine(std::string_view &line, bool cutAtNul) {
  if (pos_ >= end_) return Line::kEnd;
  const char *start = data_.data() + pos_;
  const std::size_t left = end_ - pos_;
  // Only as far as the longest line may reach: an over-long line costs no
  // more than one that fits.
  const void *lf = std::memchr(start, '\n', std::min(left, kDxfMaxLineBytes + 1));
  if (lf == nullptr && left > kDxfMaxLineBytes) {
    overlongLine_ = std::size_t(std::count(data_.data(), start, '\n')) + 1;
    return Line::kOverlong;
  }
  std::size_t length = lf != nullptr ? std::size_t(static_cast<const char *>(lf) - start) : left;
  pos_ += lf != nullptr ? length + 1 : length;
  while (length > 0 && (start[length - 1] == '\r' || start[length - 1] == '\n'))
    --length;
  if (cutAtNul) {
    if (const void *nul = std::memchr(start, '\0', length); nul != nullptr)
      length = std::size_t(static_cast<const char *>(nul) - start);
  }
  line = std::string_view(start, length);
  return Line::kRead;
}

int DxfScanner::ReadGroup(std::int16_t &code, std::string_view &value) {
  const std::size_t groupStart = pos_;
  std::string_view codeLine, valueLine;
  // A NUL ends the number of a code line anyway.
  Line read = ReadLine(codeLine, false);
  if (read == Line::kRead) read = ReadLine(valueLine, true);
  if (read == Line::kOverlong) {
    // The data ends before the group, for every later read too.
    end_ = groupStart;
    pos_ = groupStart;
  }
  if (read != Line::kRead) {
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

} // namespace plotra
