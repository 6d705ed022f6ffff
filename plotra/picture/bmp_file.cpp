#include "plotra/picture/bmp_file.h"

#include "plotra/picture/byte_order.h"

#include <algorithm>
#include <limits>

namespace plotra {
namespace {

constexpr std::uint16_t kBmpType = 0x4D42; // "BM"
constexpr std::size_t kReadChunk = 64 * 1024;

// Reads up to `limit` bytes, growing the buffer only as bytes arrive, so
// that a length field that lies cannot make us reserve memory for it.
std::vector<std::uint8_t> ReadUpTo(std::istream &in, std::uint64_t limit) {
  std::vector<std::uint8_t> data;
  while (data.size() < limit && in) {
    const std::size_t chunk = std::size_t(std::min<std::uint64_t>(kReadChunk, limit - data.size()));
    const std::size_t old = data.size();
    data.resize(old + chunk);
    in.read(reinterpret_cast<char *>(data.data() + old), std::streamsize(chunk));
    data.resize(old + std::size_t(in.gcount()));
  }
  return data;
}

} // namespace

DibPtr ReadBmpFileImage(std::span<const std::uint8_t> file) {
  if (file.size() < kBmpFileHeaderSize || bytes::U16(file, 0) != kBmpType) return nullptr;
  const std::uint32_t bitsOffset = bytes::U32(file, 10);
  const std::span<const std::uint8_t> packed = file.subspan(kBmpFileHeaderSize);
  const std::optional<DibLayout> layout = CheckDibLayout(packed);
  if (!layout) return nullptr;
  const std::uint64_t packedBitsAt = std::uint64_t(kBmpFileHeaderSize) + layout->bitsOffset;
  if (bitsOffset < packedBitsAt || bitsOffset > file.size()) return nullptr;
  std::vector<std::uint8_t> dib(packed.begin(), packed.begin() + layout->bitsOffset);
  dib.insert(dib.end(), file.begin() + bitsOffset, file.end());
  return Dib::FromPacked(std::move(dib));
}

DibPtr ReadBmpFileToDib(std::istream &in, bool hasLengthPrefix) {
  std::uint64_t length = std::numeric_limits<std::uint64_t>::max();
  if (hasLengthPrefix) {
    const std::vector<std::uint8_t> prefix = ReadUpTo(in, 4);
    if (prefix.size() != 4) return nullptr;
    length = bytes::U32(prefix, 0);
    if (length < kBmpFileHeaderSize) return nullptr;
  }
  const std::vector<std::uint8_t> file = ReadUpTo(in, length);
  if (hasLengthPrefix && file.size() != length) return nullptr;
  return ReadBmpFileImage(file);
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
