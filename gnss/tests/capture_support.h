// Reading the real receiver captures the tests feed: header comment lines
// ('#') are dropped and a declared delay cookie (a write-boundary mark) is
// removed; line ends stay as the devices sent them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gnss::testing {

inline std::filesystem::path capturesDir() {
  return std::filesystem::path(HS_SHARED_DIR) / "testdata" / "nmea";
}

inline std::vector<std::filesystem::path> captureFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator(capturesDir(), ec))
    if (entry.path().extension() == ".log") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

struct Capture {
  std::vector<std::string> lines; // without their line ends
  std::string stream;             // the kept lines with their own line ends
};

inline Capture loadCapture(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  std::vector<std::string> raw;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    bool hasEnd = end != std::string::npos;
    raw.push_back(text.substr(start, (hasEnd ? end : text.size()) - start) + (hasEnd ? "\n" : ""));
    start = hasEnd ? end + 1 : text.size();
  }
  std::string cookie;
  const std::string cookieKey = "# Delay-Cookie:";
  for (const std::string &line : raw)
    if (line.rfind(cookieKey, 0) == 0) {
      std::istringstream words(line.substr(cookieKey.size()));
      words >> cookie;
    }
  Capture capture;
  for (std::string line : raw) {
    if (line.empty() || line[0] == '#') continue;
    if (!cookie.empty())
      for (std::size_t at; (at = line.find(cookie)) != std::string::npos;)
        line.erase(at, cookie.size());
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r'))
      bare.pop_back();
    if (bare.find_first_not_of(" \t") == std::string::npos) continue;
    capture.lines.push_back(bare);
    capture.stream += line;
  }
  return capture;
}

} // namespace gnss::testing
