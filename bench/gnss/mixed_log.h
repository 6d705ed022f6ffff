// The mixed NMEA log of the benchmarks: every real receiver capture, header
// comments dropped, each line ended by CR LF, one capture after the other.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> mixedLogLines() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  auto dir = std::filesystem::path(HS_SHARED_DIR) / "testdata" / "nmea";
  for (const auto &entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".log") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> lines;
  for (const auto &file : files) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
      if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
  }
  return lines;
}
