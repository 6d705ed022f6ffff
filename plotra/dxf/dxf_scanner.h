// Reading an ASCII DXF file as groups: a code line and a value line each.
//
// The scanner works on the file's bytes held by the caller. A line ends at
// a line feed; carriage returns and line feeds at its end are dropped, so
// files with CR LF and with LF line ends read alike. A line is read whole
// up to kDxfMaxLineBytes. A value is cut at a NUL byte. The group code is
// the code line's leading integer read as atoi does (blanks skipped, 0 when
// there is none), kept in 16 bits. Blanks of a value stay.
//
// The data ends at the end of the bytes, at the group 0 "EOF", or at the
// group of a line longer than kDxfMaxLineBytes: whatever follows is never
// read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plotra/dxf/dxf_numbers.h"

namespace plotra {

// The most bytes a line may hold before its line feed. R12 lines hold at
// most 255 characters and later versions a few thousand; a longer line is
// no drawing's (a text of megabytes would only freeze the view that shows
// it), so it ends the data, as a line without an end does.
inline constexpr std::size_t kDxfMaxLineBytes = 65536;

class DxfScanner {
public:
  explicit DxfScanner(std::string_view bytes) : data_(bytes), end_(bytes.size()) {}

  // Reads the next group: 0, or 1 at the end of the data, when the code
  // stays as it was and the value is empty.
  int ReadGroup(std::int16_t &code, std::string_view &value);
  // The next group without moving on (the same answers as ReadGroup).
  int PeekGroup(std::int16_t &code, std::string_view &value);
  // From the start of the data, the first group of code 2 whose value
  // matches the section name ("HEADER" and "TABLES" on their six
  // characters, "BLOCKS" exactly, "ENTITIES" on eight): 0 with the scanner
  // after that group, or 2 when there is none. A scan notes where it
  // passed the first group of each of these four, and the next search goes
  // on from where the last one stopped: the stages of a read that look for
  // their sections in turn read the file's groups once, not once each.
  int FindSection(std::string_view name);

  std::size_t Position() const { return pos_; }
  // Where the last group read starts, where the data ends, and the bytes.
  std::size_t GroupStart() const { return groupStart_; }
  std::size_t End() const { return end_; }
  std::string_view Data() const { return data_; }
  void Seek(std::size_t position) { pos_ = position; }
  // The line (counted from 1) that was longer than kDxfMaxLineBytes and
  // ended the data; 0 when there was none.
  std::size_t OverlongLine() const { return overlongLine_; }

private:
  enum class Line { kRead, kEnd, kOverlong };
  Line ReadLine(std::string_view &line, bool cutAtNul);
  bool ReadPlainCode(std::int16_t &code);
  bool ReadShortGroup(std::int16_t &code, std::string_view &value);
  // The next group of code 2 as ReadGroup reads it, passing the others.
  int ReadGroupOfCode2(std::int16_t &code, std::string_view &value);
  // The group read, unless it is the end-of-file marker (answers 1).
  int TakeGroup(std::size_t groupStart, std::int16_t newCode, std::string_view valueLine,
                std::int16_t &code, std::string_view &value);

  // The four section names FindSection notes: where the group after the
  // first of each ends (kNotSeen when no scan passed one yet), how far its
  // scans read from the start, and whether one reached the end.
  static constexpr std::size_t kNotSeen = static_cast<std::size_t>(-1);
  std::size_t sectionAfter_[4] = {kNotSeen, kNotSeen, kNotSeen, kNotSeen};
  std::size_t sectionsReadTo_ = 0;
  bool sectionsReadWhole_ = false;

  std::string_view data_;
  std::size_t end_;
  std::size_t pos_ = 0;
  std::size_t groupStart_ = 0;
  std::size_t overlongLine_ = 0;
};

// A value compared on its first `n` characters (a shorter value never
// matches).
inline bool DxfStartsWith(std::string_view value, std::string_view word) {
  return value.substr(0, word.size()) == word;
}

} // namespace plotra
