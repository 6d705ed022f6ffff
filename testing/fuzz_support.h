// What the fuzz targets share that write files for every input or make
// windows.
#pragma once

#include <filesystem>
#include <string_view>

namespace testsupport {

// A folder of the running fuzz target's own, `name` and the process id,
// created on first use: in memory (/dev/shm) where the machine has it, so
// that a target writing its files for every input neither wears a disk nor
// waits for one.
std::filesystem::path FuzzScratchFolder(std::string_view name);

} // namespace testsupport
