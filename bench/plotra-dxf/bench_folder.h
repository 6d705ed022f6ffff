// A folder of its own in the temporary folder for the files a DXF
// benchmark writes (some tens of MB); it goes, with them, when the program
// ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace dxf_bench {

inline const std::string &Folder() {
  static const std::string folder = [] {
    std::string f = (std::filesystem::temp_directory_path() / "plotra_dxf_bench.XXXXXX").string();
    if (mkdtemp(f.data()) == nullptr) std::abort();
    static char made[4096] = {};
    f.copy(made, sizeof made - 1);
    std::atexit([] { std::filesystem::remove_all(made); });
    return f;
  }();
  return folder;
}

} // namespace dxf_bench
