#include "plotra/dxf/dxf_scanner.h"

#include <cstring>

namespace plotra {

namespace {

// The length of the line at `start` up to its line feed (all `left` bytes
// without one), and in `nul` the place of its first NUL byte (the length
// without one). Nearly every line of a DXF file is a few bytes long: those
// are looked through here, a long one by the library's search.
inline std::size_t LineLength(const char *start, std::size_t left, std::size_t &nul) {
  constexpr std::size_t kShort = 48;
  const std::size_t quick = left < kShort ? left : kShort;
  nul = std::string_view::npos;
  for (std::size_t i = 0; i < quick; ++i) {
    const char c = start[i];
    if (c == '\n') {
      if (nul == std::string_view::npos) nul = i;
      return i;
    }
    if (c == '\0' && nul == std::string_view::npos) nul = i;
  }
  const void *lf = std::memchr(start + quick, '\n', left - quick);
  const std::size_t length =
      lf != nullptr ? std::size_t(static_cast<const char *>(lf) - start) : left;
  if (nul == std::string_view::npos) {
    const void *zero = std::memchr(start + quick, '\0', length - quick);
    nul = zero != nullptr ? std::size_t(static_cast<const char *>(zero) - start) : length;
  }
  return length;
}

// A code line as written (blanks, then up to four digits): its number;
// -1 for any other line, which DxfInt reads.
inline int PlainCode(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ')
    ++i;
  const std::size_t digits = line.size() - i;
  if (digits == 0 || digits > 4) return -1;
  int n = 0;
  for (; i < line.size(); ++i) {
    const unsigned d = unsigned(line[i]) - unsigned('0');
    if (d > 9) return -1;
    n = n * 10 + int(d);
  }
  return n;
}

} // namespace

bool DxfScanner::ReadLine(std::string_view &line, bool cutAtNul) {
  if (pos_ >= end_) return false;
  const char *start = data_.data() + pos_;
  std::size_t nul = 0;
  std::size_t length = LineLength(start, end_ - pos_, nul);
  pos_ += pos_ + length < end_ ? length + 1 : length;
  while (length > 0 && (start[length - 1] == '\r' || start[length - 1] == '\n'))
    --length;
  if (cutAtNul && nul < length) length = nul;
  line = std::string_view(start, length);
  return true;
}

int DxfScanner::ReadGroup(std::int16_t &code, std::string_view &value) {
  const std::size_t groupStart = pos_;
  std::string_view codeLine, valueLine;
  // A NUL ends the number of a code line anyway.
  if (!ReadLine(codeLine, false) || !ReadLine(valueLine, true)) {
    pos_ = groupStart < end_ ? end_ : pos_;
    value = {};
    return 1;
  }
  const int plain = PlainCode(codeLine);
  const auto newCode = std::int16_t(plain >= 0 ? plain : DxfInt(codeLine));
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
