#include "plotra/picture/bmp_file.h"

#include "plotra/picture/byte_order.h"
#include "plotra/picture/read_up_to.h"
#include "plotra/picture/refusal.h"

#include <algorithm>
#include <limits>

namespace plotra {
namespace {

constexpr std::uint16_t kBmpType = 0x4D42; // "BM"
// The file header, the larger bitmap header and a full colour table: the
// bytes that say how many more a file holds.
constexpr std::size_t kMaxHeadBytes = kBmpFileHeaderSize + kInfoHeaderSize + 256 * 4;

// Skips `count` bytes; false when the stream ends first.
bool Skip(std::istream &in, std::uint64_t count) {
  in.ignore(std::streamsize(count));
  return std::uint64_t(in.gcount()) == count;
}

// Where the parts of a file lie, from its first bytes: the DIB's headers
// and colour table after the file header, and the pixel data from its
// offset to its end, which must lie within `available` bytes. Nothing when
// the headers refuse or lie.
struct BmpExtent {
  std::uint32_t headers = 0;
  std::uint32_t bitsAt = 0;
  std::uint64_t end = 0;
};

std::optional<BmpExtent> ReadBmpExtent(std::span<const std::uint8_t> head, std::uint64_t available,
                                       std::string *error) {
  if (head.size() < kBmpFileHeaderSize) return Refuse(error, "the file header is cut short");
  if (bytes::U16(head, 0) != kBmpType) return Refuse(error, "not a BMP file (no \"BM\" type)");
  const std::optional<DibLayout> layout = CheckDibHeader(head.subspan(kBmpFileHeaderSize), error);
  if (!layout) return std::nullopt;
  const BmpExtent extent{layout->bitsOffset, bytes::U32(head, 10),
                         std::uint64_t(bytes::U32(head, 10)) + layout->imageSize};
  if (extent.bitsAt < std::uint64_t(kBmpFileHeaderSize) + extent.headers)
    return Refuse(error, "the pixel data offset " + std::to_string(extent.bitsAt) +
                             " lies in the headers");
  if (extent.end > available)
    return Refuse(error, "the pixel data ends at byte " + std::to_string(extent.end) +
                             ", beyond the file's " + std::to_string(available) + " bytes");
  return extent;
}

} // namespace

DibPtr ReadBmpFileImage(std::span<const std::uint8_t> file, std::string *error) {
  const std::optional<BmpExtent> extent = ReadBmpExtent(file, file.size(), error);
  if (!extent) return nullptr;
  // Headers and colour table, then the pixels without any gap before them,
  // so that the DIB stays packed.
  const auto headersAt = file.begin() + kBmpFileHeaderSize;
  std::vector<std::uint8_t> dib;
  dib.reserve(extent->headers + std::size_t(extent->end - extent->bitsAt));
  dib.insert(dib.end(), headersAt, headersAt + extent->headers);
  dib.insert(dib.end(), file.begin() + extent->bitsAt, file.begin() + std::ptrdiff_t(extent->end));
  return Dib::FromPacked(std::move(dib));
}

DibPtr ReadBmpFileToDib(std::istream &in, bool hasLengthPrefix, std::string *error) {
  std::uint64_t length = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint8_t> file;
  if (hasLengthPrefix) {
    ReadUpTo(in, 4, file);
    if (file.size() != 4) {
      Refuse(error, "the picture's length is cut short");
      return nullptr;
    }
    length = bytes::U32(file, 0);
    file.clear();
  }
  // The headers first, in one read of at most kMaxHeadBytes (never more
  // than the stated length): they say how many bytes the picture takes, and
  // only the rest of those is read after them. A smaller picture is read
  // whole by the first read, together with what follows it in a whole
  // file. Bytes are kept only as they arrive.
  ReadUpTo(in, std::min<std::uint64_t>(length, kMaxHeadBytes), file);
  const std::optional<BmpExtent> extent = ReadBmpExtent(file, length, error);
  if (!extent) {
    // The stream form stands right after its length, refused or not.
    if (hasLengthPrefix) Skip(in, length - file.size());
    return nullptr;
  }
  if (extent->end > file.size()) ReadUpTo(in, extent->end - file.size(), file);
  // The stream form stands right after its length.
  if (hasLengthPrefix && file.size() >= extent->end && !Skip(in, length - file.size())) {
    Refuse(error, "the picture ends before its length of " + std::to_string(length) + " bytes");
    return nullptr;
  }
  return ReadBmpFileImage(file, error);
}

std::optional<std::vector<std::uint8_t>> DibToBmpFileImage(const Dib &dib) {
  if (!dib.HasInfoHeader()) return std::nullopt;
  const DibLayout &l = dib.Layout();
  const std::uint32_t bitsAt = kBmpFileHeaderSize + l.bitsOffset;
  std::vector<std::uint8_t> out;
  out.reserve(std::size_t(bitsAt) + l.imageSize);
  bytes::PutU16(out, kBmpType);
  bytes::PutU32(out, bitsAt + l.imageSize);
  bytes::PutU32(out, 0);
  bytes::PutU32(out, bitsAt);
  out.insert(out.end(), dib.Packed().begin(), dib.Packed().begin() + l.bitsOffset + l.imageSize);
  // Uncompressed data: the header states the size it really has.
  if (l.compression == BI_RGB) bytes::SetU32(out, kBmpFileHeaderSize + 20, l.imageSize);
  return out;
}

bool WriteDibToBmpFile(const Dib *dib, std::ostream &out) {
  if (dib == nullptr) return false;
  const std::optional<std::vector<std::uint8_t>> file = DibToBmpFileImage(*dib);
  if (!file) return false;
  out.write(reinterpret_cast<const char *>(file->data()), std::streamsize(file->size()));
  return bool(out);
}

bool WriteDibToStream(const Dib *dib, std::ostream &out) {
  if (dib == nullptr) return false;
  const std::optional<std::vector<std::uint8_t>> file = DibToBmpFileImage(*dib);
  if (!file) return false;
  std::vector<std::uint8_t> prefix;
  bytes::PutU32(prefix, std::uint32_t(file->size()));
  out.write(reinterpret_cast<const char *>(prefix.data()), 4);
  out.write(reinterpret_cast<const char *>(file->data()), std::streamsize(file->size()));
  return bool(out);
}

} // namespace plotra
