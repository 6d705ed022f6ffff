#pragma once
// The open native drawing file as the records see it: one object that either
// reads fields from the file's bytes or appends them to the bytes being
// written, so that each record describes its layout once for both
// directions. Little-endian, no padding. Texts are stored in the Windows
// code page 1254 and kept as UTF-8 in memory.
//
// Reading never runs past the end: a read beyond the bytes, a count that
// cannot fit the bytes left or a value a record refuses marks the archive
// failed; from then on every read gives zero and the caller drops what it
// read.
//
// Writing gathers the fields in one piece of memory of a fixed size that is
// handed on whenever it fills (to the file being written, or to the bytes
// being made), so a drawing of any size is written in one pass without
// growing a copy of the whole file. The fields are inline: a record's
// Serialize compiles to plain stores.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plotra {

class CObjShape;
class Dib;

class DrawingArchive {
public:
  // Reads `bytes` (kept by the caller) as a file of `version`.
  DrawingArchive(std::span<const std::uint8_t> bytes, int version);
  // Writes, always in the newest layout, handing the bytes to `sink` in
  // pieces; a sink that answers false fails the archive.
  using Sink = std::function<bool(std::span<const std::uint8_t>)>;
  explicit DrawingArchive(Sink sink);
  // Writes, appending the bytes to `out`.
  explicit DrawingArchive(std::vector<std::uint8_t> &out);
  ~DrawingArchive();
  DrawingArchive(const DrawingArchive &) = delete;
  DrawingArchive &operator=(const DrawingArchive &) = delete;

  static constexpr int kNewestVersion = 32;

  bool IsWriting() const { return writing_; }
  int Version() const { return version_; }
  void SetVersion(int version) { version_ = version; }
  // False once a read failed or a record refused what it read.
  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }
  // Whether the first failure was a read or a count beyond the bytes (the
  // file is cut short) rather than a value a record refused.
  bool RanShort() const { return ranShort_; }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
  // A stored count of items of at least `minBytesEach` bytes that the bytes
  // left can hold; a larger count fails the archive.
  bool CountFits(std::uint64_t count, std::size_t minBytesEach);

  // Hands the last written piece on; false when anything written failed.
  bool Finish();

  // Fields in both directions: written from the value, or read into it.
  void Byte(std::uint8_t &v) { Scalar(v); }
  void U16(std::uint16_t &v) { Scalar(v); }
  void I16(std::int16_t &v) { Scalar(v); }
  void U32(std::uint32_t &v) { Scalar(v); }
  void I32(std::int32_t &v) { Scalar(v); }
  // A "real": a 4-byte float below version 8, else a double.
  void Real(double &v) {
    if (version_ >= 8)
      Scalar(v);
    else
      OldReal(v);
  }
  // Always 8 bytes.
  void Double(double &v) { Scalar(v); }
  // u32 byte count with the terminating NUL included, then the bytes.
  void Text(std::string &v);
  // The same with a one-byte count; written texts longer than 254 bytes in
  // the file's code page are cut there (the count cannot say more).
  void ShortText(std::string &v);
  // A face name: byte count (u32 below version 16), NUL included; read
  // names are cut to 31 bytes.
  void FaceName(std::string &v);

  // Raw bytes.
  void Write(std::span<const std::uint8_t> bytes);
  // The next n bytes (empty and failed when fewer are left).
  std::span<const std::uint8_t> Take(std::size_t n);
  void Skip(std::size_t n) { Take(n); }

  // Conversions between UTF-8 and the file's code page. Characters the code
  // page lacks are written as '?'.
  static std::string ToFileCodePage(const std::string &utf8);
  static std::string FromFileCodePage(std::span<const std::uint8_t> ansi);
  // Whether a text is plain ASCII, which both conversions give back as it
  // stands.
  static bool IsPlainAscii(std::string_view text);

  // ---- what the shape records hand to their reader ----
  // The shape number the last shape head read from the file.
  std::int32_t storedShapeNumber = 0;
  // Set while a file with the old 4-byte text format is read.
  bool oldTextFormat = false;
  // Groups being read around the current record.
  int groupDepth = 0;
  // What old records carry that only the drawing can resolve: the font size
  // a text of a file before version 8 asks for, and pictures stored inside
  // picture shapes before version 8.
  std::vector<std::pair<const CObjShape *, std::uint32_t>> oldTextFontSizes;
  std::vector<std::pair<const CObjShape *, std::shared_ptr<const Dib>>> inlinePictures;

private:
  template <typename T> void Scalar(T &v) {
    static_assert(sizeof(T) <= kPieceBytes);
    if (writing_) {
      if (std::size_t(pieceEnd_ - cursor_) < sizeof(T)) Spill();
      std::memcpy(cursor_, &v, sizeof(T));
      cursor_ += sizeof(T);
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
  void OldReal(double &v);
  // Hands the filled part of the piece to the sink and starts it anew.
  void Spill();
  void RunShort();
  void CountedText(std::string &v, int countBytes, std::size_t maxBytes);

  static constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool writing_ = false;
  Sink sink_;
  std::unique_ptr<std::uint8_t[]> piece_;
  std::uint8_t *cursor_ = nullptr;
  std::uint8_t *pieceEnd_ = nullptr;
  int version_ = kNewestVersion;
  bool ok_ = true;
  bool ranShort_ = false;
};

} // namespace plotra
