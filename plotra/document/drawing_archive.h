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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace plotra {

class CObjShape;
class Dib;

class DrawingArchive {
public:
  // Reads `bytes` (kept by the caller) as a file of `version`.
  DrawingArchive(std::span<const std::uint8_t> bytes, int version);
  // Appends to `out`, always in the newest layout.
  explicit DrawingArchive(std::vector<std::uint8_t> &out);
  ~DrawingArchive();
  DrawingArchive(const DrawingArchive &) = delete;
  DrawingArchive &operator=(const DrawingArchive &) = delete;

  static constexpr int kNewestVersion = 32;

  bool IsWriting() const { return out_ != nullptr; }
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

  // Fields in both directions: written from the value, or read into it.
  void Byte(std::uint8_t &v);
  void U16(std::uint16_t &v);
  void I16(std::int16_t &v);
  void U32(std::uint32_t &v);
  void I32(std::int32_t &v);
  // A "real": a 4-byte float below version 8, else a double.
  void Real(double &v);
  // Always 8 bytes.
  void Double(double &v);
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
  template <typename T> void Scalar(T &v);
  void RunShort();
  void CountedText(std::string &v, int countBytes, std::size_t maxBytes);

  std::span<const std::uint8_t> bytes_;
  std::vector<std::uint8_t> *out_ = nullptr;
  std::size_t pos_ = 0;
  int version_ = kNewestVersion;
  bool ok_ = true;
  bool ranShort_ = false;
};

} // namespace plotra
