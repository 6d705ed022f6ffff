// The file operations of Sovrana's core: whole files replaced atomically,
// logs appended, text files read as lines.
//
// Nothing here throws; every failure is a false or an empty result, so that
// the caller decides what the operator is told.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sovrana {

// Replaces the file with `content`, or creates it: the bytes go to a
// temporary file in the same folder, every write is checked, the file is
// synced and renamed over the old one, so a failure at any point leaves the
// old file as it was. This is the one place where Sovrana's core writes a
// whole file; when the platform offers a shared helper of the same contract,
// only this function changes. False on any failure (the temporary file is
// removed then).
bool ReplaceFileContents(const std::filesystem::path &path, std::string_view content);

// Appends `text` to the file (created when missing) and closes it, so that
// the text is on disk when the call returns. False when the file cannot be
// opened or written.
bool AppendToLog(const std::filesystem::path &path, std::string_view text);

// The text with every line feed that is not already preceded by a carriage
// return turned into CR LF: the line ends of Sovrana's text logs.
std::string WithCrLf(std::string_view text);

// The lines of a text file without their CR LF or LF ends (a final line
// break adds no empty line); std::nullopt when the file cannot be read.
std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path &path);

// The lines joined, each ended by CR LF: the form of the stage files.
std::string JoinCrLf(const std::vector<std::string> &lines);

} // namespace sovrana
