// Whole-file reading and writing for the DXF exchange.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plotra {

// The bytes of a local file; none when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadWholeDxfFile(const std::string &path);
// Names that are fetched when they are no local file: "http:" and "ftp:"
// (any case).
bool IsRemoteDxfName(const std::string &path);
// Replaces `path` with `bytes` through a temporary file in the same folder
// (every write checked, flushed to disk, renamed over the old file).
bool ReplaceDxfFile(const std::string &path, std::span<const std::uint8_t> bytes);

} // namespace plotra
