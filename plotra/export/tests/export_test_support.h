// Shared by the export tests: a scratch folder, indexed and true-colour
// DIBs built from pixel functions, and Pillow's reading of a written image.
#pragma once

#include "plotra/picture/dib.h"
#include "plotra/picture/dib_palette.h"

#include "testing/child_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace plotra::testing {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> ReadBytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const fs::path &path, const std::vector<std::uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The names in a folder, sorted.
inline std::vector<std::string> Listing(const fs::path &dir) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ScratchFolder {
public:
  explicit ScratchFolder(const std::string &tag)
      : path_(fs::temp_directory_path() / ("plotra-" + tag + "-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const fs::path &Path() const { return path_; }
  std::string operator/(const std::string &name) const { return (path_ / name).string(); }

private:
  fs::path path_;
};

struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
};

// A palette of n colours that differ from one another.
inline std::vector<Rgb8> DistinctColours(int n) {
  std::vector<Rgb8> colours;
  for (int i = 0; i < n; ++i)
    colours.push_back(Rgb8{std::uint8_t(i * 37 + 11), std::uint8_t(255 - i), std::uint8_t(i * 3)});
  return colours;
}

// An uncompressed DIB of 1, 4 or 8 bits, bottom row first (top row first
// when `topDown`), whose pixel (x, y) (y from the top) is index(x, y).
inline DibPtr IndexedDib(std::int32_t width, std::int32_t height, std::uint16_t bits,
                         const std::vector<Rgb8> &colours,
                         const std::function<std::uint8_t(int, int)> &index, bool topDown = false) {
  BitmapInfoHeader h;
  h.width = width;
  h.height = topDown ? -height : height;
  h.bitCount = bits;
  const std::size_t stride = std::size_t(DibRowStride(std::uint64_t(width), bits));
  std::vector<std::uint8_t> rows(stride * std::size_t(height), 0);
  const int perByte = 8 / bits;
  for (int y = 0; y < height; ++y) {
    std::uint8_t *row = rows.data() + stride * std::size_t(topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x)
      row[x / perByte] |= std::uint8_t(index(x, y) << (8 - bits * (1 + x % perByte)));
  }
  std::vector<RgbQuad> table;
  for (const Rgb8 &c : colours)
    table.push_back(RgbQuad{c.b, c.g, c.r, 0});
  h.sizeImage = std::uint32_t(rows.size());
  return Dib::Make(h, table, rows);
}

// The pixels an indexed picture shows, top row first, red-green-blue.
inline std::vector<std::uint8_t> ExpectedRgb(std::int32_t width, std::int32_t height,
                                             const std::vector<Rgb8> &colours,
                                             const std::function<std::uint8_t(int, int)> &index) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(std::size_t(width) * std::size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t i = index(x, y);
      const Rgb8 c = i < colours.size() ? colours[i] : Rgb8{};
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  return rgb;
}

struct Decoded {
  int width = 0;
  int height = 0;
  std::string mode;
  std::map<std::string, std::string> texts;
  std::vector<std::uint8_t> rgb; // top row first
};

// Pillow's reading of image files, in one run; nothing when it could not
// read every one of them.
inline std::optional<std::vector<Decoded>> DecodeWithPillow(const std::vector<std::string> &paths) {
  std::vector<std::string> arguments = {std::string(HS_TEST_DATA_DIR) + "/decode_image.py"};
  for (const std::string &path : paths) {
    arguments.push_back(path);
    arguments.push_back(path + ".rgb");
  }
  const auto out = testsupport::runTool(testsupport::kDebianPython, arguments);
  if (!out) return std::nullopt;
  std::istringstream in(*out);
  std::vector<Decoded> decoded;
  for (const std::string &path : paths) {
    Decoded d;
    std::size_t texts = 0;
    in >> d.width >> d.height >> d.mode >> texts;
    std::string line;
    std::getline(in, line);
    for (std::size_t i = 0; i < texts && std::getline(in, line); ++i) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) d.texts[line.substr(0, eq)] = line.substr(eq + 1);
    }
    d.rgb = ReadBytes(path + ".rgb");
    fs::remove(path + ".rgb");
    decoded.push_back(std::move(d));
  }
  if (!in) return std::nullopt;
  return decoded;
}

inline std::optional<Decoded> DecodeWithPillow(const std::string &path) {
  auto decoded = DecodeWithPillow(std::vector<std::string>{path});
  if (!decoded) return std::nullopt;
  return std::move(decoded->front());
}

} // namespace plotra::testing
