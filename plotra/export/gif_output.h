// The GIF encoder's byte output: bytes collect in a buffer of 5120 bytes,
// which goes to the sink whenever it is full and once more at the end. The
// first failure stops the output and is kept as an error code of the
// encoder.
#pragma once

#include "plotra/export/byte_sink.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace plotra {

// Error codes of the GIF encoder.
enum GifError : int {
  kGifOk = 0,
  kGifFileNotCreated = 1,
  kGifFileNotClosed = 2,
  kGifImageNotWritable = 3, // not an uncompressed 1, 4 or 8-bit DIB of at most 65535 x 65535
  kGifBufferNotWritten = 4,
  kGifLastBufferNotWritten = 5,
  kGifNoTables = 6,
  kGifSignatureOrTrailerNotWritten = 17,
  kGifColorTableNotWritten = 18,
};

class GifOutput {
public:
  static constexpr std::size_t kBufferSize = 5120;

  explicit GifOutput(ByteSink &sink) : sink_(sink) {}

  bool Put(std::uint8_t byte) {
    if (error_ != kGifOk) return false;
    if (fill_ == kBufferSize && !WriteBuffer(kGifBufferNotWritten)) return false;
    buffer_[fill_++] = byte;
    return true;
  }
  // As Put of each byte in turn, the bytes that fit copied together.
  bool Put(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      if (!Put(bytes.front())) return false;
      const std::size_t n = std::min(bytes.size() - 1, kBufferSize - fill_);
      std::copy_n(bytes.data() + 1, n, buffer_.data() + fill_);
      fill_ += n;
      bytes = bytes.subspan(1 + n);
    }
    return true;
  }
  bool PutU16(std::uint16_t v) { return Put(std::uint8_t(v & 0xFF)) && Put(std::uint8_t(v >> 8)); }
  // Writes what the buffer holds.
  bool Flush() { return error_ == kGifOk && (fill_ == 0 || WriteBuffer(kGifLastBufferNotWritten)); }
  int Error() const { return error_; }

private:
  bool WriteBuffer(int errorOnFailure) {
    if (!sink_.Write(std::span<const std::uint8_t>(buffer_.data(), fill_))) {
      error_ = errorOnFailure;
      return false;
    }
    fill_ = 0;
    return true;
  }

  ByteSink &sink_;
  std::array<std::uint8_t, kBufferSize> buffer_{};
  std::size_t fill_ = 0;
  int error_ = kGifOk;
};

} // namespace plotra
