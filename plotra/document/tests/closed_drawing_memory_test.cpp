// What a drawing of a million lines held goes back to the system when the
// drawing is closed, whichever way it is closed: the process's resident
// memory after the close against what it was before the drawing was opened.
#include "drawing_file_fixtures.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/drawing_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace plotra {
namespace {

constexpr std::int64_t kMostHeldBytes = 50 * 1000 * 1000;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own (its header is not installed with every compiler).
extern "C" void __sanitizer_purge_allocator();
#endif

// The process's resident memory. AddressSanitizer holds freed memory back
// for a while (its quarantine) and keeps the rest for its own later blocks:
// here it is made to give back what it holds, as the allocator of the build
// that ships does when a drawing is closed. Its shadow of the memory once
// used (an eighth of it, on x86-64 from 0x7fff8000 up to 0x10007fff8000) is
// the sanitizer's, not the program's, and is not counted.
std::int64_t ResidentBytes() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_purge_allocator();
  constexpr std::uint64_t kShadowFrom = 0x7fff8000, kShadowTo = 0x10007fff8000;
#else
  constexpr std::uint64_t kShadowFrom = 0, kShadowTo = 0;
#endif
  std::ifstream smaps("/proc/self/smaps");
  std::int64_t kib = 0;
  bool counted = true;
  std::string line;
  while (std::getline(smaps, line)) {
    std::uint64_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      counted = from >= kShadowTo || to <= kShadowFrom;
    } else if (counted && line.rfind("Rss:", 0) == 0) {
      kib += std::stoll(line.substr(4));
    }
  }
  return kib * 1024;
}

// A drawing file of `lines` lines on layer 1, put together from the layout
// (not by the writer, which would hold the shapes first), in the temporary
// folder while it lives.
class LineFile {
public:
  explicit LineFile(std::uint32_t lines) : lines_(lines) {
    const fixtures::Bytes file = fixtures::DrawingFileWith(
        2, 1, 0,
        [&](int layer, fixtures::Bytes &records) {
          if (layer != 1) return 0u;
          records.b.reserve(std::size_t(lines) * 64);
          for (std::uint32_t i = 0; i < lines; ++i) {
            fixtures::Head(records, kTypeLine, kTypeLine, std::int32_t(i + 1));
            const double x = i % 1000, y = i / 1000;
            records.f64(x).f64(y).f64(x + 0.5).f64(y + 0.75).f64(0).f64(0);
          }
          return lines;
        },
        [](fixtures::Bytes &f) { f.u32(0); });
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char *>(file.b.data()), std::streamsize(file.b.size()));
  }
  ~LineFile() { std::filesystem::remove(path_); }
  LineFile(const LineFile &) = delete;
  LineFile &operator=(const LineFile &) = delete;

  const std::string &Path() const { return path_; }
  std::uint32_t Lines() const { return lines_; }

private:
  std::uint32_t lines_;
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("plotra_closed_drawing_" + std::to_string(::getpid()) + ".plt"))
                          .string();
};

using Drawing = std::unique_ptr<testing::FileDrawing>;

struct Close {
  const char *way;
  void (*close)(Drawing &drawing);
};

const Close kCloseAll = {"every layer deleted (the control's reset, another drawing opened)",
                         [](Drawing &d) { d->buf.DeleteAllLayers(); }};
const Close kCloses[] = {
    kCloseAll,
    {"every layer's shapes deleted (a new drawing)",
     [](Drawing &d) { d->buf.DeleteLayerShapes(-1); }},
    {"the drawing ended (the control closed)", [](Drawing &d) { d.reset(); }},
};

// Opens the file in a new drawing and closes it `close`'s way; expects the
// process to hold at most kMostHeldBytes more than before it was opened.
void ExpectMemoryBackAfter(const LineFile &file, const Close &close) {
  auto drawing = std::make_unique<testing::FileDrawing>(640, 480);
  const std::int64_t before = ResidentBytes();
  ASSERT_TRUE(ReadDrawingFile(file.Path(), drawing->Target(), -1, -1, 0)) << close.way;
  ASSERT_EQ(drawing->buf.RegisteredCount(), std::size_t(file.Lines())) << close.way;
  const std::int64_t open = ResidentBytes();
  close.close(drawing);
  const std::int64_t after = ResidentBytes();
  EXPECT_LE(after - before, kMostHeldBytes)
      << close.way << ", " << file.Lines() << " lines: " << before / 1000000
      << " MB before the drawing was opened, " << open / 1000000 << " MB open, " << after / 1000000
      << " MB after it was closed";
}

// The first drawing the process opens, as a surveyor's first.
TEST(ClosedDrawingMemory, ADrawingOfAMillionLinesGivesItsMemoryBackWhenClosed) {
  const LineFile file(1000000);
  ExpectMemoryBackAfter(file, kCloseAll);
}

// Fewer lines, but still far more memory than the bound if a way of
// closing kept it.
TEST(ClosedDrawingMemory, EveryWayOfClosingADrawingGivesItsMemoryBack) {
  const LineFile file(400000);
  for (const Close &close : kCloses)
    ExpectMemoryBackAfter(file, close);
}

} // namespace
} // namespace plotra
