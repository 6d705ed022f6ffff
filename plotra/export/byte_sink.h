// Where an encoder's bytes go: a file being written, or memory.
#pragma once

#include "plotra/export/replacing_file.h"

#include <cstdint>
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
  bool Write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  std::vector<std::uint8_t> &Bytes() { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

class FileSink final : public ByteSink {
public:
  explicit FileSink(ReplacingFile &file) : file_(file) {}
  bool Write(std::span<const std::uint8_t> bytes) override { return file_.Write(bytes); }

private:
  ReplacingFile &file_;
};

} // namespace plotra
