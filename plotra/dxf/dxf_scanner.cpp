#include "plotra/dxf/dxf_scanner.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace plotra {

namespace {

constexpr std::uint64_t Bytes(unsigned char c) {
  return 0x0101010101010101ull * c;
}

// The bytes of `w` (little-endian, eight at a time) that are `c`: the high
// bit of each such byte set. Bytes above the first match may be marked
// wrongly; the lowest mark is always right.
inline std::uint64_t Matches(std::uint64_t w, unsigned char c) {
  const std::uint64_t x = w ^ Bytes(c);
  return (x - Bytes(1)) & ~x & Bytes(0x80);
}

// Where the first line feed or NUL from `p` stands, looking no further
// than `limit`; `limit` when there is none. Lines of a DXF file are short:
// eight bytes are looked at per step.
inline const char *FindLineFeedOrNul(const char *p, const char *limit) {
  while (limit - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (const std::uint64_t m = Matches(w, '\n') | Matches(w, 0); m != 0)
      return p + (std::countr_zero(m) >> 3);
    p += 8;
  }
  while (p < limit && *p != '\n' && *p != '\0')
    ++p;
  return p;
}

// Where the first line feed from `p` stands, or `limit`.
inline const char *FindLineFeed(const char *p, const char *limit) {
  while (limit - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if (const std::uint64_t m = Matches(w, '\n'); m != 0) return p + (std::countr_zero(m) >> 3);
    p += 8;
  }
  while (p < limit && *p != '\n')
    ++p;
  return p;
}

inline bool IsDigit(unsigned char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

// A code line as writers write it from `p`: blanks, one to five digits, a
// carriage return or not, and its line feed before `end`. Where the line
// after it starts, with the code; null for any other line.
inline const char *PassPlainCode(const char *p, const char *end, std::int16_t &code) {
  while (p < end && *p == ' ')
    ++p;
  int n = 0;
  const char *digits = p;
  while (p < end && p - digits < 5 && IsDigit(static_cast<unsigned char>(*p)))
    n = n * 10 + (*p++ - '0');
  if (p == digits) return nullptr;
  if (p < end && *p == '\r') ++p;
  if (p == end || *p != '\n') return nullptr;
  code = std::int16_t(n);
  return p + 1;
}

} // namespace

// The group as writers write it: a code line of at most three columns,
// blanks before one to three digits ("  0", " 10", "210", "0"), ended by
// CR LF or LF; and a value line of at most fifteen bytes ended by its line
// feed, without a NUL, looked at eight bytes at a time. Anything else is
// left to the general reading, which gives the same group for these.
bool DxfScanner::ReadShortGroup(std::int16_t &code, std::string_view &value) {
  // At most twenty-one bytes are looked at; the rest keeps them inside the
  // data.
  if (pos_ >= end_ || end_ - pos_ < 24) return false;
  const char *p = data_.data() + pos_;
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  const auto b0 = static_cast<unsigned char>(w), b1 = static_cast<unsigned char>(w >> 8),
             b2 = static_cast<unsigned char>(w >> 16);
  int number = 0;
  std::size_t at = 0; // where the code line's line feed stands
  if (((w >> 24) & 0xFFFF) == 0x0A0D && IsDigit(b2) &&
      (IsDigit(b1) ? IsDigit(b0) || b0 == ' ' : b1 == ' ' && b0 == ' ')) {
    // The writers' three columns and CR LF, blanks before the digits only.
    number =
        (IsDigit(b0) ? (b0 - '0') * 100 : 0) + (IsDigit(b1) ? (b1 - '0') * 10 : 0) + (b2 - '0');
    at = 4;
  } else {
    while (at < 2 && p[at] == ' ')
      ++at;
    const std::size_t digits = at;
    for (; at < 3 && IsDigit(static_cast<unsigned char>(p[at])); ++at)
      number = number * 10 + (p[at] - '0');
    if (at == digits) return false;
    if (p[at] == '\r') ++at;
    if (p[at] != '\n') return false;
  }
  const char *v = p + at + 1;
  std::uint64_t first, second;
  std::memcpy(&first, v, 8);
  std::memcpy(&second, v + 8, 8);
  std::uint64_t m = Matches(first, '\n') | Matches(first, 0);
  std::size_t end = 0;
  if (m == 0) {
    m = Matches(second, '\n') | Matches(second, 0);
    if (m == 0) return false;
    end = 8;
  }
  end += std::size_t(std::countr_zero(m) >> 3);
  if (v[end] != '\n') return false; // a NUL first
  std::size_t length = end;
  while (length > 0 && v[length - 1] == '\r')
    --length;
  code = std::int16_t(number);
  value = std::string_view(v, length);
  pos_ = std::size_t(v + end + 1 - data_.data());
  return true;
}

DxfScanner::Line DxfScanner::ReadLine(std::string_view &line, bool cutAtNul) {
  if (pos_ >= end_) return Line::kEnd;
  const char *start = data_.data() + pos_;
  const std::size_t left = end_ - pos_;
  // Only as far as the longest line may reach: an over-long line costs no
  // more than one that fits.
  const char *limit = start + std::min(left, kDxfMaxLineBytes + 1);
  const char *lf = FindLineFeedOrNul(start, limit);
  const char *nul = nullptr;
  if (lf < limit && *lf == '\0') {
    nul = lf;
    lf = static_cast<const char *>(std::memchr(nul, '\n', std::size_t(limit - nul)));
    if (lf == nullptr) lf = limit;
  }
  if (lf == limit && left > kDxfMaxLineBytes) {
    overlongLine_ = std::size_t(std::count(data_.data(), start, '\n')) + 1;
    return Line::kOverlong;
  }
  std::size_t length = std::size_t(lf - start);
  pos_ += lf < limit ? length + 1 : length;
  while (length > 0 && (start[length - 1] == '\r' || start[length - 1] == '\n'))
    --length;
  if (cutAtNul && nul != nullptr && std::size_t(nul - start) < length)
    length = std::size_t(nul - start);
  line = std::string_view(start, length);
  return Line::kRead;
}

// A code line as writers write it: blanks, one to five digits, CR or not,
// the line feed. Any other code line is read by ReadLine and DxfInt, which
// give the same code for these.
bool DxfScanner::ReadPlainCode(std::int16_t &code) {
  const char *p = data_.data() + pos_;
  const char *next = PassPlainCode(p, data_.data() + std::min(end_, pos_ + kDxfMaxLineBytes), code);
  if (next == nullptr) return false;
  pos_ = std::size_t(next - data_.data());
  return true;
}

int DxfScanner::ReadGroup(std::int16_t &code, std::string_view &value) {
  const std::size_t groupStart = pos_;
  std::int16_t newCode = 0;
  std::string_view valueLine;
  if (ReadShortGroup(newCode, valueLine))
    return TakeGroup(groupStart, newCode, valueLine, code, value);
  Line read = Line::kRead;
  if (!ReadPlainCode(newCode)) {
    // A NUL ends the number of a code line anyway.
    std::string_view codeLine;
    read = ReadLine(codeLine, false);
    newCode = std::int16_t(DxfInt(codeLine));
  }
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
  return TakeGroup(groupStart, newCode, valueLine, code, value);
}

int DxfScanner::TakeGroup(std::size_t groupStart, std::int16_t newCode, std::string_view valueLine,
                          std::int16_t &code, std::string_view &value) {
  if (newCode == 0 && DxfStartsWith(valueLine, "EOF")) {
    // The end-of-file marker ends the data for every later read.
    end_ = groupStart;
    pos_ = groupStart;
    value = {};
    return 1;
  }
  code = newCode;
  value = valueLine;
  groupStart_ = groupStart;
  return 0;
}

int DxfScanner::PeekGroup(std::int16_t &code, std::string_view &value) {
  const std::size_t at = pos_;
  const int result = ReadGroup(code, value);
  pos_ = at < end_ ? at : end_;
  return result;
}

namespace {

constexpr std::string_view kSectionNames[4] = {"HEADER", "TABLES", "BLOCKS", "ENTITIES"};

// Whether a value line, as it lies in the data, may be read as the name of
// a section: the value read from it is the line cut at a NUL or before its
// carriage returns, so it names one only if the line starts with the name.
bool MayNameSection(std::string_view line) {
  return std::any_of(std::begin(kSectionNames), std::end(kSectionNames),
                     [line](std::string_view name) { return DxfStartsWith(line, name); });
}

} // namespace

// A search for a section passes the whole file when its section is missing
// (a file without a header), and reading every group's value costs as much
// as the reading of the file that follows. Groups as writers write their
// code lines are passed by finding where their value lines end, as
// ReadLine finds it; a group of code 2 is passed so only where its value
// names no section (the names of INSERTs' blocks and of attributes' tags).
// Every other group, every group of code 0 (which may be the end-of-file
// marker) and a group of code 2 that may name a section is read by
// ReadGroup.
int DxfScanner::ReadGroupOfCode2(std::int16_t &code, std::string_view &value) {
  for (;;) {
    if (end_ - pos_ >= 16) {
      // A code line of at most seven bytes, as ReadPlainCode reads it. The
      // value line is at least eight bytes on, so that "EOF" is compared
      // inside the data.
      const char *p = data_.data() + pos_;
      std::int16_t passed = 0;
      if (const char *start = PassPlainCode(p, p + 8, passed); start != nullptr) {
        const char *limit =
            start + std::min(std::size_t(data_.data() + end_ - start), kDxfMaxLineBytes + 1);
        const char *lf = FindLineFeed(start, limit);
        if (lf != limit &&
            (passed == 0   ? std::memcmp(start, "EOF", 3) != 0
             : passed == 2 ? !MayNameSection(std::string_view(start, std::size_t(lf - start)))
                           : true)) {
          pos_ = std::size_t(lf + 1 - data_.data());
          continue;
        }
      }
    }
    const int read = ReadGroup(code, value);
    if (read != 0 || code == 2) return read;
  }
}

namespace {

bool NamesSection(std::string_view value, std::string_view name) {
  return name == "BLOCKS"     ? value == name
         : name == "ENTITIES" ? DxfStartsWith(value, "ENTITIES")
                              : DxfStartsWith(value, name.substr(0, 6));
}

} // namespace

int DxfScanner::FindSection(std::string_view name) {
  std::size_t asked = 0;
  while (asked < 4 && kSectionNames[asked] != name)
    ++asked;
  std::int16_t code = 0;
  std::string_view value;
  if (asked == 4) {
    // Another name: looked for from the start.
    pos_ = 0;
    while (ReadGroup(code, value) == 0)
      if (code == 2 && NamesSection(value, name)) return 0;
    return 2;
  }
  // The groups up to where the scans stopped were read before, and the data
  // only ever ends earlier at a group they read: what they noted stands.
  const std::size_t seen = sectionAfter_[asked];
  if (seen != kNotSeen && seen <= end_) {
    pos_ = seen;
    return 0;
  }
  if (seen != kNotSeen || sectionsReadWhole_ || sectionsReadTo_ >= end_) {
    pos_ = end_;
    return 2;
  }
  pos_ = sectionsReadTo_;
  while (ReadGroupOfCode2(code, value) == 0) {
    for (std::size_t i = 0; i < 4; ++i)
      if (sectionAfter_[i] == kNotSeen && NamesSection(value, kSectionNames[i]))
        sectionAfter_[i] = pos_;
    if (sectionAfter_[asked] != kNotSeen) {
      sectionsReadTo_ = pos_;
      return 0;
    }
  }
  sectionsReadWhole_ = true;
  return 2;
}

} // namespace plotra
