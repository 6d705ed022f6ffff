// What a drawing of a million lines held goes back to the system when the
// drawing is closed, whichever way it is closed, with the allocator the
// programs ship with: mimalloc on large pages, asked for as the programs ask
// for it before anything is allocated. The process's resident memory after
// the close is measured against what it was before the drawing was opened.
//
// The programs' allocator takes this program's allocations only where no
// sanitizer's allocator stands in for it, so the program is built without
// the sanitizers (./test.sh builds it apart).
#include "drawing_file_fixtures.h"

#include "platform/allocator/program_allocator.h"
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/drawing_file.h"
#include "plotra/dxf/dxf_import.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/view_ops_layers.h"

#include <QImage>
#include <gtest/gtest.h>
#include <mimalloc.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace plotra {
namespace {

const bool kLargePages = (platform::allocator::UseLargePages(), true);

constexpr std::int64_t kMostHeldBytes = 50 * 1000 * 1000;
constexpr int kWidth = 1920, kHeight = 1080;

// The process's resident memory.
std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

std::string Mb(std::int64_t bytes) {
  return std::to_string(bytes / 1000000) + " MB";
}

// A drawing file of `lines` lines on layer 1 in a square of 1,000 units,
// put together from the layout (not by the writer, which would hold the
// shapes first), in the temporary folder while it lives.
class LineFile {
public:
  LineFile(std::uint32_t lines, const char *name) : lines_(lines) {
    path_ = (std::filesystem::temp_directory_path() /
             ("plotra_closing_" + std::to_string(::getpid()) + name + ".plt"))
                .string();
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
  std::string path_;
};

// A DXF file of `lines` lines in the same square, as another program
// writes one, in the temporary folder while it lives.
class DxfLineFile {
public:
  explicit DxfLineFile(std::uint32_t lines) {
    std::ofstream out(path_, std::ios::binary);
    out << "0\nSECTION\n2\nENTITIES\n";
    for (std::uint32_t i = 0; i < lines; ++i) {
      const unsigned x = i % 1000, y = i / 1000;
      out << "0\nLINE\n8\nSoundings\n10\n"
          << x << "\n20\n"
          << y << "\n11\n"
          << x << ".5\n21\n"
          << y << ".75\n";
    }
    out << "0\nENDSEC\n0\nEOF\n";
  }
  ~DxfLineFile() { std::filesystem::remove(path_); }
  DxfLineFile(const DxfLineFile &) = delete;
  DxfLineFile &operator=(const DxfLineFile &) = delete;

  const std::string &Path() const { return path_; }

private:
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("plotra_closing_" + std::to_string(::getpid()) + ".dxf"))
                          .string();
};

// The drawing's view at the size of a full-HD map window, showing the whole
// square of the line files, as a program shows it: painted once, empty,
// before anything is opened.
struct MapView {
  std::unique_ptr<CCadView> view = std::make_unique<CCadView>();
  MapView() {
    view->transform.SetDeviceRect(kWidth, kHeight);
    view->transform.SetWorldWindow(0, kHeight - 1, kWidth - 1, 0, 0);
    view->fonts.AddDefaultFont(view->transform);
    Paint();
  }
  bool Open(const std::string &path) {
    DrawingViewState state;
    return bool(ReadDrawingFile(path, DrawingTarget{view->drawing, *view, state}, -1, -1, 0));
  }
  bool Open(const LineFile &file) { return Open(file.Path()); }
  // As the control's DXFLoad: the file read whole, then the drawing cleared
  // and the file's shapes made.
  bool OpenDxf(const std::string &path) {
    DxfLoadHooks hooks;
    hooks.clearDrawing = [this] { ClearAll(*view); };
    DxfImportReport report;
    return LoadDxfFile(path, DxfDrawing{view->drawing, *view}, hooks, &report);
  }
  bool Save(const std::string &path) {
    DrawingViewState state;
    return bool(WriteDrawingFile(path, DrawingTarget{view->drawing, *view, state}, -1));
  }
  void Paint() {
    QImage target(kWidth, kHeight, QImage::Format_RGB32);
    platform::gdi::PainterDeviceContext dc(target);
    view->RequestRedraw();
    view->OnDraw(DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, kWidth, kHeight}});
  }
};

struct Close {
  const char *way;
  void (*close)(MapView &map, const LineFile &small);
};

const Close kCloseAll = {"every layer cleared (the control's CadClearAll)",
                         [](MapView &m, const LineFile &) {
                           ClearAll(*m.view);
                           m.view->drawing.Reset();
                         }};

const Close kCloses[] = {
    kCloseAll,
    {"every shape deleted (a new drawing: CadClearShapes of every layer)",
     [](MapView &m, const LineFile &) { m.view->drawing.DeleteLayerShapes(-1); }},
    {"another drawing opened over it (CadLoad)",
     [](MapView &m, const LineFile &small) { ASSERT_TRUE(m.Open(small)); }},
    {"the view ended (the control released)", [](MapView &m, const LineFile &) { m.view.reset(); }},
};

class ClosingMemory : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    large_ = new LineFile(1000000, "large");
    small_ = new LineFile(10, "small");
  }
  static void TearDownTestSuite() {
    delete large_;
    delete small_;
  }
  static LineFile *large_, *small_;
};
LineFile *ClosingMemory::large_ = nullptr;
LineFile *ClosingMemory::small_ = nullptr;

TEST_F(ClosingMemory, TheProgramAllocatesThroughMimalloc) {
  const auto object = std::make_unique<std::vector<int>>(1000, 7);
  EXPECT_TRUE(mi_is_in_heap_region(object->data()))
      << "the test measures another allocator than the programs'";
}

// Each way a drawing is closed, after the drawing was opened and painted.
TEST_F(ClosingMemory, EveryWayOfClosingAPaintedDrawingGivesItsMemoryBack) {
  for (const Close &close : kCloses) {
    MapView map;
    const std::int64_t before = ResidentBytes();
    ASSERT_TRUE(map.Open(*large_)) << close.way;
    ASSERT_EQ(map.view->drawing.RegisteredCount(), std::size_t(large_->Lines())) << close.way;
    map.Paint();
    const std::int64_t open = ResidentBytes();
    close.close(map, *small_);
    const std::int64_t after = ResidentBytes();
    EXPECT_LE(after - before, kMostHeldBytes)
        << close.way << ": " << Mb(before) << " before the drawing was opened, " << Mb(open)
        << " open and painted, " << Mb(after) << " after it was closed";
  }
}

// A surveyor's evening, in a process that has shown its empty map: a DXF
// file of a million lines opened (the team of threads reads it), saved as a
// drawing and cleared; then that drawing opened, opened again over itself,
// painted and cleared, three times. What the process holds after each
// clearing is measured against what it held before the DXF file was opened:
// it does not grow from one time to the next.
TEST_F(ClosingMemory, ADrawingOpenedTwicePaintedAndClearedThreeTimesGivesItsMemoryBackEachTime) {
  const std::string saved = large_->Path() + ".saved.plt";
  const DxfLineFile dxf(large_->Lines());
  MapView map;
  const std::int64_t before = ResidentBytes();
  ASSERT_TRUE(map.OpenDxf(dxf.Path()));
  ASSERT_EQ(map.view->drawing.RegisteredCount(), std::size_t(large_->Lines()));
  ASSERT_TRUE(map.Save(saved));
  kCloseAll.close(map, *small_);
  EXPECT_LE(ResidentBytes() - before, kMostHeldBytes)
      << "the DXF file closed: " << Mb(before) << " before it was opened, " << Mb(ResidentBytes())
      << " after";
  for (int cycle = 1; cycle <= 3; ++cycle) {
    ASSERT_TRUE(map.Open(saved));
    ASSERT_TRUE(map.Open(saved));
    ASSERT_EQ(map.view->drawing.RegisteredCount(), std::size_t(large_->Lines()));
    map.Paint();
    const std::int64_t open = ResidentBytes();
    kCloseAll.close(map, *small_);
    const std::int64_t after = ResidentBytes();
    EXPECT_LE(after - before, kMostHeldBytes)
        << "cycle " << cycle << ": " << Mb(before) << " before the DXF file was opened, "
        << Mb(open) << " open and painted, " << Mb(after) << " after it was cleared";
  }
  std::filesystem::remove(saved);
}

} // namespace
} // namespace plotra
