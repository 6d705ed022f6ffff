// A small reader of enhanced metafiles for the tests: it walks the records,
// checks that they hold together (header first, sizes that are multiples of
// 4 and add up to the file, the end record last, the header's totals), and
// reads the fields the tests look at.
#pragma once

#include "platform/gdi/emf/emf_format.h"
#include "platform/gdi/types.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace platform::gdi::emf::testing {

struct Record {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> bytes; // the whole record

  std::uint32_t U32(std::size_t offset) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | bytes.at(offset + std::size_t(i));
    return v;
  }
  std::int32_t I32(std::size_t offset) const { return std::int32_t(U32(offset)); }
  std::uint16_t U16(std::size_t offset) const {
    return std::uint16_t(bytes.at(offset) | (bytes.at(offset + 1) << 8));
  }
  std::int16_t I16(std::size_t offset) const { return std::int16_t(U16(offset)); }
  Rect Box(std::size_t offset) const {
    return Rect{I32(offset), I32(offset + 4), I32(offset + 8), I32(offset + 12)};
  }
  std::u16string Utf16(std::size_t offset, std::size_t units) const {
    std::u16string s;
    for (std::size_t i = 0; i < units; ++i)
      s.push_back(char16_t(U16(offset + 2 * i)));
    return s;
  }
};

struct Metafile {
  std::vector<Record> records;
  std::string error; // empty when the file holds together

  const Record &Header() const { return records.front(); }
  Rect Bounds() const { return Header().Box(8); }
  Rect Frame() const { return Header().Box(24); }
  std::uint32_t Handles() const { return Header().U16(56); }
  std::u16string Description() const { return Header().Utf16(Header().U32(64), Header().U32(60)); }
  // The records of one type, in order.
  std::vector<const Record *> OfType(std::uint32_t type) const {
    std::vector<const Record *> out;
    for (const Record &r : records)
      if (r.type == type) out.push_back(&r);
    return out;
  }
  // The record types after the header's fixed set-up, in order.
  std::vector<std::uint32_t> Types() const {
    std::vector<std::uint32_t> out;
    for (const Record &r : records)
      out.push_back(r.type);
    return out;
  }
};

inline Metafile ReadMetafile(std::span<const std::uint8_t> file) {
  Metafile m;
  const auto fail = [&](std::string why) {
    m.error = std::move(why);
    return m;
  };
  std::size_t at = 0;
  while (at < file.size()) {
    if (file.size() - at < 8) return fail("a record is cut off at " + std::to_string(at));
    Record r;
    std::uint32_t size = 0;
    std::memcpy(&r.type, file.data() + at, 4);
    std::memcpy(&size, file.data() + at + 4, 4);
    if (size < 8 || size % 4 != 0 || size > file.size() - at)
      return fail("record at " + std::to_string(at) + " has size " + std::to_string(size));
    r.bytes.assign(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + size));
    m.records.push_back(std::move(r));
    at += size;
  }
  if (m.records.empty() || m.records.front().type != EMR_HEADER) return fail("no header first");
  const Record &h = m.records.front();
  if (h.bytes.size() < 88) return fail("header too short");
  if (h.U32(40) != kSignature) return fail("bad signature");
  if (h.U32(44) != kVersion) return fail("bad version");
  if (h.U32(48) != file.size()) return fail("header byte count differs from the file size");
  if (h.U32(52) != m.records.size()) return fail("header record count differs");
  const std::uint32_t chars = h.U32(60), offset = h.U32(64);
  if (chars > 0 && (offset < 88 || offset + 2ull * chars > h.bytes.size()))
    return fail("description outside the header");
  if (m.records.back().type != EMR_EOF) return fail("no end record last");
  const Record &eof = m.records.back();
  if (eof.bytes.size() != kEofSize || eof.U32(16) != kEofSize) return fail("bad end record");
  for (std::size_t i = 1; i + 1 < m.records.size(); ++i)
    if (m.records[i].type == EMR_HEADER || m.records[i].type == EMR_EOF)
      return fail("header or end record inside the file");
  return m;
}

} // namespace platform::gdi::emf::testing
