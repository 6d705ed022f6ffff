// Whole-file writes of every export, which go through platform::io's one
// atomic writer: a write that fails half-way (the disk full, here a file
// size limit) leaves the old file exactly as it was and no temporary file
// beside it; a write that succeeds replaces the old file and keeps its
// permissions; a folder in the file's place is never replaced.
#include "plotra/export/image_export.h"
#include "plotra/export/metafile_export.h"

#include "export_test_support.h"
#include "testing/file_size_limit.h"

#include <random>
#include <sys/stat.h>

namespace plotra {
namespace {

using namespace plotra::testing;

struct Exporter {
  const char *name;
  std::function<bool(const std::string &)> write;
};

std::vector<Exporter> Exporters() {
  // Pictures that take far more than the limit below.
  static const DibPtr indexed = IndexedDib(400, 300, 8, DistinctColours(256), [](int x, int y) {
    return std::uint8_t((x * 7919 + y * 104729) >> 3);
  });
  static const std::vector<std::uint8_t> info = [] {
    std::vector<std::uint8_t> i(40, 0);
    i[0] = 40;
    i[4] = 0x90, i[5] = 0x01; // 400
    i[8] = 0x2C, i[9] = 0x01; // 300
    i[12] = 1;
    i[14] = 24;
    return i;
  }();
  static const std::vector<std::uint8_t> bits = [] {
    std::vector<std::uint8_t> b(1200 * 300);
    std::mt19937 noise(5);
    for (std::uint8_t &v : b)
      v = std::uint8_t(noise());
    return b;
  }();
  static const std::vector<std::uint8_t> emf(100000, 0x5A);
  return {
      {"GIF", [](const std::string &path) { return WriteGifFile(path, *indexed); }},
      {"PNG",
       [](const std::string &path) { return WritePngFile(path, MakeViewPngJob(info, bits, 6)); }},
      {"metafile", [](const std::string &path) { return SaveMetafile(path, emf); }},
  };
}

TEST(WholeFileWrites, FailureHalfWayLeavesTheOldFileAndNothingElse) {
  ScratchFolder dir("replace");
  const std::string path = dir / "drawing.out";
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  for (const Exporter &e : Exporters()) {
    WriteBytes(path, old);
    bool written = true;
    {
      const testsupport::FileSizeLimit limit(10000);
      written = e.write(path);
    }
    EXPECT_FALSE(written) << e.name;
    EXPECT_EQ(ReadBytes(path), old) << e.name;
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"drawing.out"}) << e.name;
  }
}

TEST(WholeFileWrites, SuccessReplacesTheOldFileAndKeepsItsPermissions) {
  ScratchFolder dir("replace");
  const std::string path = dir / "drawing.out";
  for (const Exporter &e : Exporters()) {
    WriteBytes(path, {'o', 'l', 'd'});
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_TRUE(e.write(path)) << e.name;
    EXPECT_GT(ReadBytes(path).size(), 3u) << e.name;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << e.name;
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"drawing.out"}) << e.name;
  }
}

TEST(WholeFileWrites, AFolderIsNeverReplaced) {
  ScratchFolder dir("replace");
  const fs::path folder = dir.Path() / "folder";
  fs::create_directories(folder);
  for (const Exporter &e : Exporters()) {
    EXPECT_FALSE(e.write(folder.string())) << e.name;
    EXPECT_TRUE(fs::is_directory(folder)) << e.name;
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"folder"}) << e.name;
  }
}

} // namespace
} // namespace plotra
