#include "terravix/core/text_file.h"

#include "terravix/core/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace terravix {

namespace {
std::string describe(const char *what, const std::filesystem::path &path, int error) {
  return std::string(what) + " \"" + path.string() + "\". " + std::strerror(error);
}
} // namespace

FileError cannotOpen(const std::filesystem::path &path) {
  return FileError(describe("Cannot open file", path, errno));
}

FileError cannotCreate(const std::filesystem::path &path) {
  return FileError(describe("Cannot create file", path, errno));
}

std::string readTextFile(const std::filesystem::path &path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"),
                                                        &std::fclose);
  if (!file) throw cannotOpen(path);
  std::string content;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
    content.append(buffer, n);
  if (std::ferror(file.get())) throw cannotOpen(path);
  return content;
}

void writeTextFile(const std::filesystem::path &path, std::string_view content) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) throw cannotCreate(path);
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  if (std::fclose(file) != 0 || !ok) throw cannotCreate(path);
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
  }
  return lines;
}

} // namespace terravix
