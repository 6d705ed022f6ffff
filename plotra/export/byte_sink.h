// Where an encoder's bytes go: memory, from which a file is written whole
// (platform::io::ReplaceFile), or any other taker a caller provides.
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace plotra {

class ByteSink {
public:
  virtual ~ByteSink() = default;
  // Takes all the bytes, or answers false.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
};

class MemorySink final : public ByteSink {
public:
  // False when the memory is exhausted (no exception leaves it: encoders
  // call it from inside C libraries).
  bool Write(std::span<const std::uint8_t> bytes) override {
    try {
      bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
      return true;
    } catch (const std::bad_alloc &) {
      return false;
    }
  }
  std::vector<std::uint8_t> &Bytes() { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

} // namespace plotra
