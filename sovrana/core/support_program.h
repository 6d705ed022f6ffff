// The remote-support program started from the Help menu: a separate program
// of the same maker, not part of Sovrana. It is looked for only in Sovrana's
// own folder (never in the working folder, which any document or shortcut
// can change), and it is started only when nobody but its owner (the
// operator or the system) can have changed it. Whatever keeps it from
// starting is said.
#pragma once

#include <filesystem>
#include <string>

namespace sovrana {

inline constexpr const char *kSupportProgramName = "Quenbor.exe";

// The support program beside Sovrana's own program file.
std::filesystem::path SupportProgramPath(const std::filesystem::path &programPath);

enum class SupportProgramState {
  Ready,
  Missing,      // no such file
  NotAProgram,  // not a regular executable file
  OpenToOthers, // the file or its folder can be written by other users
  ForeignOwner, // owned by neither the operator nor the system
  NotStarted,   // allowed, but the system could not start it
};

// Checks the file (symbolic links followed) and its folder.
SupportProgramState CheckSupportProgram(const std::filesystem::path &path);

// The message for a program that is not started (any state but Ready):
// the operator is told why, and where it was looked for.
std::string SupportProgramMessage(SupportProgramState state, const std::filesystem::path &path,
                                  bool turkish);

} // namespace sovrana
