#include "plotra/document/drawing_archive.h"

#include "platform/text/utf8.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <unordered_map>

namespace plotra {

namespace {

// The code page is single-byte: one table of code points, built once with
// iconv. Bytes the code page leaves undefined keep their own value as code
// point (as the platform's converter does), so every byte survives a round
// trip.
struct CodePageTables {
  std::array<char32_t, 256> toUnicode{};
  std::unordered_map<char32_t, std::uint8_t> fromUnicode;

  CodePageTables() {
    for (int b = 0; b < 256; ++b)
      toUnicode[std::size_t(b)] = char32_t(b);
    iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1254");
    if (cd != iconv_t(-1)) {
      for (int b = 0x80; b < 256; ++b) {
        char in = char(b);
        std::array<char, 8> out{};
        char *inp = &in;
        char *outp = out.data();
        std::size_t inLeft = 1, outLeft = out.size();
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != std::size_t(-1) && outLeft == 4) {
          std::uint32_t cp = 0;
          std::memcpy(&cp, out.data(), 4);
          toUnicode[std::size_t(b)] = char32_t(cp);
        }
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      }
      iconv_close(cd);
    }
    for (int b = 255; b >= 0; --b)
      fromUnicode[toUnicode[std::size_t(b)]] = std::uint8_t(b);
  }
};

const CodePageTables &Tables() {
  static const CodePageTables tables;
  return tables;
}

bool IsAscii(const std::uint8_t *p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] >= 0x80) return false;
  return true;
}

} // namespace

DrawingArchive::DrawingArchive(std::span<const std::uint8_t> bytes, int version)
    : bytes_(bytes), version_(version) {}

DrawingArchive::DrawingArchive(std::vector<std::uint8_t> &out) : out_(&out) {}

DrawingArchive::~DrawingArchive() = default;

void DrawingArchive::RunShort() {
  if (ok_) ranShort_ = true;
  ok_ = false;
}

bool DrawingArchive::CountFits(std::uint64_t count, std::size_t minBytesEach) {
  if (IsWriting()) return true;
  if (!ok_ || count > Remaining() / std::max<std::size_t>(minBytesEach, 1)) {
    RunShort();
    return false;
  }
  return true;
}

std::span<const std::uint8_t> DrawingArchive::Take(std::size_t n) {
  if (!ok_ || n > bytes_.size() - pos_) {
    RunShort();
    return {};
  }
  const auto part = bytes_.subspan(pos_, n);
  pos_ += n;
  return part;
}

void DrawingArchive::Write(std::span<const std::uint8_t> bytes) {
  out_->insert(out_->end(), bytes.begin(), bytes.end());
}

template <typename T> void DrawingArchive::Scalar(T &v) {
  static_assert(std::endian::native == std::endian::little, "the file is little-endian");
  if (IsWriting()) {
    const std::size_t at = out_->size();
    out_->resize(at + sizeof(T));
    std::memcpy(out_->data() + at, &v, sizeof(T));
    return;
  }
  if (!ok_ || sizeof(T) > bytes_.size() - pos_) {
    RunShort();
    v = T{};
    return;
  }
  std::memcpy(&v, bytes_.data() + pos_, sizeof(T));
  pos_ += sizeof(T);
}

void DrawingArchive::Byte(std::uint8_t &v) {
  Scalar(v);
}
void DrawingArchive::U16(std::uint16_t &v) {
  Scalar(v);
}
void DrawingArchive::I16(std::int16_t &v) {
  Scalar(v);
}
void DrawingArchive::U32(std::uint32_t &v) {
  Scalar(v);
}
void DrawingArchive::I32(std::int32_t &v) {
  Scalar(v);
}
void DrawingArchive::Double(double &v) {
  Scalar(v);
}

void DrawingArchive::Real(double &v) {
  if (version_ >= 8) {
    Double(v);
    return;
  }
  float f = float(v);
  Scalar(f);
  if (!IsWriting()) v = double(f);
}

std::string DrawingArchive::ToFileCodePage(const std::string &utf8) {
  if (IsAscii(reinterpret_cast<const std::uint8_t *>(utf8.data()), utf8.size())) return utf8;
  const auto &map = Tables().fromUnicode;
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = platform::text::nextCodePoint(utf8, i);
    const auto it = map.find(c);
    out += it != map.end() ? char(it->second) : '?';
  }
  return out;
}

std::string DrawingArchive::FromFileCodePage(std::span<const std::uint8_t> ansi) {
  if (IsAscii(ansi.data(), ansi.size())) return std::string(ansi.begin(), ansi.end());
  const auto &table = Tables().toUnicode;
  std::string out;
  out.reserve(ansi.size() * 2);
  for (const std::uint8_t b : ansi)
    platform::text::appendUtf8(out, table[b]);
  return out;
}

void DrawingArchive::CountedText(std::string &v, int countBytes, std::size_t maxBytes) {
  if (IsWriting()) {
    std::string ansi = ToFileCodePage(v);
    // A NUL inside the text would end it early for every reader.
    ansi.resize(std::min({ansi.find('\0'), ansi.size(), maxBytes}));
    const auto n = std::uint32_t(ansi.size() + 1);
    if (countBytes == 1) {
      auto n8 = std::uint8_t(n);
      Byte(n8);
    } else {
      auto n32 = n;
      U32(n32);
    }
    Write({reinterpret_cast<const std::uint8_t *>(ansi.c_str()), ansi.size() + 1});
    return;
  }
  std::uint32_t n = 0;
  if (countBytes == 1) {
    std::uint8_t n8 = 0;
    Byte(n8);
    n = n8;
  } else {
    U32(n);
  }
  const std::span<const std::uint8_t> bytes = Take(n);
  if (!ok_) {
    v.clear();
    return;
  }
  // The text ends at its first NUL (normally the last byte).
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
  v = FromFileCodePage(bytes.first(std::size_t(end - bytes.begin())));
}

void DrawingArchive::Text(std::string &v) {
  CountedText(v, 4, std::size_t(-1) - 1);
}

void DrawingArchive::ShortText(std::string &v) {
  CountedText(v, 1, 254);
}

void DrawingArchive::FaceName(std::string &v) {
  if (IsWriting()) {
    CountedText(v, 1, 31);
    return;
  }
  CountedText(v, version_ < 16 ? 4 : 1, 0);
  if (v.size() > 31) {
    // Cut in the file's code page, where one character is one byte.
    std::string ansi = ToFileCodePage(v);
    ansi.resize(31);
    v = FromFileCodePage({reinterpret_cast<const std::uint8_t *>(ansi.data()), ansi.size()});
  }
}

} // namespace plotra
