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

DrawingArchive::DrawingArchive(Sink sink)
    : writing_(true), sink_(std::move(sink)), piece_(new std::uint8_t[kPieceBytes]),
      cursor_(piece_.get()), pieceEnd_(piece_.get() + kPieceBytes) {}

DrawingArchive::DrawingArchive(std::vector<std::uint8_t> &out)
    : DrawingArchive([&out](std::span<const std::uint8_t> piece) {
        out.insert(out.end(), piece.begin(), piece.end());
        return true;
      }) {}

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

void DrawingArchive::Spill() {
  const std::size_t filled = std::size_t(cursor_ - piece_.get());
  cursor_ = piece_.get();
  if (filled == 0) return;
  // After a refused piece nothing more reaches the sink; the fields still
  // go into the piece, which is dropped.
  if (ok_ && !sink_({piece_.get(), filled})) ok_ = false;
}

bool DrawingArchive::Finish() {
  Spill();
  return ok_;
}

void DrawingArchive::Write(std::span<const std::uint8_t> bytes) {
  if (bytes.size() <= std::size_t(pieceEnd_ - cursor_)) {
    std::memcpy(cursor_, bytes.data(), bytes.size());
    cursor_ += bytes.size();
    return;
  }
  // Beyond the piece's room: what was gathered goes first; then the bytes
  // start a new piece, or, larger than one, go on by themselves.
  Spill();
  if (bytes.size() <= kPieceBytes) {
    std::memcpy(cursor_, bytes.data(), bytes.size());
    cursor_ += bytes.size();
  } else if (ok_ && !sink_(bytes)) {
    ok_ = false;
  }
}

void DrawingArchive::OldReal(double &v) {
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

bool DrawingArchive::IsPlainAscii(std::string_view text) {
  return IsAscii(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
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
    // Most texts (names, layer names, most labels) are plain ASCII that
    // fits: written as they stand, without a converted copy.
    const bool asIs = v.size() <= maxBytes &&
                      IsAscii(reinterpret_cast<const std::uint8_t *>(v.data()), v.size()) &&
                      v.find('\0') == std::string::npos;
    std::string converted;
    if (!asIs) {
      converted = ToFileCodePage(v);
      // A NUL inside the text would end it early for every reader.
      converted.resize(std::min({converted.find('\0'), converted.size(), maxBytes}));
    }
    const std::string &ansi = asIs ? v : converted;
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
