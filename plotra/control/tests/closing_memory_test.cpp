// What a drawing of a million lines held goes back to the system when the
// drawing is closed, whichever way it is closed, with the allocator the
// programs ship with: mimalloc on large pages, asked for as the programs ask
// for it before anything is allocated. Each test runs in a process of its
// own, as ctest runs them, and measures the process's resident memory
// against what it held before anything of a drawing's size was done: the
// first large drawing a process opens is the one that sets up most of the
// allocator's memory, and a measure taken after it would hide what is kept.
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
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace plotra {
namespace {

// The variable that has a child process of this program start under a
// limit of address space, as a program started under ulimit -v does: the
// limit leaves the allocator this many MiB past what the process maps and
// the room it leaves to the rest of the process.
constexpr const char *kAllocatorMibUnderALimit = "HS_CLOSING_MEMORY_ALLOCATOR_MIB";

void StartUnderALimitWhereAsked() {
  const char *mib = std::getenv(kAllocatorMibUnderALimit);
  if (mib == nullptr) return;
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  const std::size_t mapped = pages * std::size_t(::sysconf(_SC_PAGESIZE));
  const rlimit bounded{rlim_t(mapped + platform::allocator::RoomForTheRestOfTheProcess() +
                              (std::size_t(std::strtoul(mib, nullptr, 10)) << 20)),
                       RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &bounded) != 0) std::abort();
}

const bool kLargePages = (StartUnderALimitWhereAsked(), platform::allocator::UseLargePages(), true);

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

// A small drawing file of ten lines on layer 1, put together from the
// layout, in the temporary folder while it lives: the drawing opened over a
// large one.
class SmallFile {
public:
  SmallFile() {
    const fixtures::Bytes file = fixtures::DrawingFileWith(
        2, 1, 0,
        [&](int layer, fixtures::Bytes &records) {
          if (layer != 1) return 0u;
          for (std::uint32_t i = 0; i < 10; ++i) {
            fixtures::Head(records, kTypeLine, kTypeLine, std::int32_t(i + 1));
            records.f64(i).f64(0).f64(i + 0.5).f64(0.75).f64(0).f64(0);
          }
          return 10u;
        },
        [](fixtures::Bytes &f) { f.u32(0); });
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char *>(file.b.data()), std::streamsize(file.b.size()));
  }
  ~SmallFile() { std::filesystem::remove(path_); }
  SmallFile(const SmallFile &) = delete;
  SmallFile &operator=(const SmallFile &) = delete;

  const std::string &Path() const { return path_; }

private:
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("plotra_closing_" + std::to_string(::getpid()) + "_small.plt"))
                          .string();
};

constexpr std::uint32_t kLargeLines = 1000000;

// A DXF file of a million lines in a square of 1,000 units, as another
// program writes one, written as it goes (the process holds none of it),
// in the temporary folder while it lives.
class DxfLineFile {
public:
  DxfLineFile() {
    std::ofstream out(path_, std::ios::binary);
    out << "0\nSECTION\n2\nENTITIES\n";
    for (std::uint32_t i = 0; i < kLargeLines; ++i) {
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
// square of the files, as a program shows it: painted once, empty, before
// anything is opened.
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
  // The large drawing opened, then opened again over itself, and painted.
  void OpenTwiceAndPaint(const std::string &path) {
    ASSERT_TRUE(Open(path));
    ASSERT_TRUE(Open(path));
    ASSERT_EQ(view->drawing.RegisteredCount(), std::size_t(kLargeLines));
    Paint();
  }
};

struct Close {
  const char *way;
  void (*close)(MapView &map, const SmallFile &small);
};

const Close kCloseAll = {"every layer cleared (the control's CadClearAll)",
                         [](MapView &m, const SmallFile &) {
                           ClearAll(*m.view);
                           m.view->drawing.Reset();
                         }};

const Close kCloses[] = {
    kCloseAll,
    {"every shape deleted (a new drawing: CadClearShapes of every layer)",
     [](MapView &m, const SmallFile &) { m.view->drawing.DeleteLayerShapes(-1); }},
    {"another drawing opened over it (CadLoad)",
     [](MapView &m, const SmallFile &small) { ASSERT_TRUE(m.Open(small.Path())); }},
    {"the view ended (the control released)",
     [](MapView &m, const SmallFile &) { m.view.reset(); }},
};

// Each test of what a close gives back starts as a program does, with the
// programs' allocator (OpenTheLargeFileSaveItAndClear): what the process
// holds is measured first, then the map is shown and the DXF file of a
// million lines is opened (the team of threads reads it), saved as a
// drawing and cleared.
class ClosingMemory : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dxf_ = new DxfLineFile;
    small_ = new SmallFile;
  }
  static void TearDownTestSuite() {
    delete dxf_;
    delete small_;
  }

  void OpenTheLargeFileSaveItAndClear() {
    const auto object = std::make_unique<std::vector<int>>(1000, 7);
    ASSERT_TRUE(mi_is_in_heap_region(object->data()))
        << "the test would measure another allocator than the programs'";
    before_ = ResidentBytes();
    map_ = std::make_unique<MapView>();
    ASSERT_TRUE(map_->OpenDxf(dxf_->Path()));
    ASSERT_EQ(map_->view->drawing.RegisteredCount(), std::size_t(kLargeLines));
    ASSERT_TRUE(map_->Save(saved_));
    kCloseAll.close(*map_, *small_);
    ExpectHeldAtMostTheBound("the DXF file opened, saved as a drawing and cleared", 0);
  }
  void TearDown() override { std::filesystem::remove(saved_); }

  // Expects the process to hold at most kMostHeldBytes more than before the
  // test began, and says what it held, `open` being what it held before the
  // close.
  void ExpectHeldAtMostTheBound(const std::string &when, std::int64_t open) {
    const std::int64_t after = ResidentBytes();
    const std::string figures = when + ": " + Mb(before_) + " before, " +
                                (open > 0 ? Mb(open) + " open and painted, " : "") + Mb(after) +
                                " after (" + Mb(after - before_) + " more)";
    std::printf("%s\n", figures.c_str());
    EXPECT_LE(after - before_, kMostHeldBytes) << figures;
  }

  static DxfLineFile *dxf_;
  static SmallFile *small_;
  std::int64_t before_ = 0;
  std::unique_ptr<MapView> map_;
  const std::string saved_ = dxf_->Path() + ".saved.plt";
};
DxfLineFile *ClosingMemory::dxf_ = nullptr;
SmallFile *ClosingMemory::small_ = nullptr;

// Each way a drawing is closed, one after the other in one process, after
// the drawing was opened twice over itself and painted.
TEST_F(ClosingMemory, EveryWayOfClosingAPaintedDrawingGivesItsMemoryBack) {
  ASSERT_NO_FATAL_FAILURE(OpenTheLargeFileSaveItAndClear());
  for (const Close &close : kCloses) {
    if (!map_->view) map_ = std::make_unique<MapView>();
    ASSERT_NO_FATAL_FAILURE(map_->OpenTwiceAndPaint(saved_));
    const std::int64_t open = ResidentBytes();
    close.close(*map_, *small_);
    ExpectHeldAtMostTheBound(close.way, open);
  }
}

// A surveyor's evening: the drawing opened, opened again over itself,
// painted and cleared, three times; the process does not grow from one
// time to the next.
TEST_F(ClosingMemory, ADrawingOpenedTwicePaintedAndClearedThreeTimesGivesItsMemoryBackEachTime) {
  ASSERT_NO_FATAL_FAILURE(OpenTheLargeFileSaveItAndClear());
  for (int cycle = 1; cycle <= 3; ++cycle) {
    ASSERT_NO_FATAL_FAILURE(map_->OpenTwiceAndPaint(saved_));
    const std::int64_t open = ResidentBytes();
    kCloseAll.close(*map_, *small_);
    ExpectHeldAtMostTheBound("cycle " + std::to_string(cycle), open);
  }
}

// Under a limit of address space, a drawing too large for it is refused,
// in a child process that starts under the limit: the team's threads met
// their memory as the map was made, and none of them meets its
// thread-local data where a refusal cannot be answered. The process goes
// on, and a small drawing opened next is whole and painted.
TEST_F(ClosingMemory, UnderALimitADrawingTooLargeForItIsRefusedAndASmallOneOpensAfterIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::setenv(kAllocatorMibUnderALimit, "256", 1);
  EXPECT_EXIT(
      {
        const char *const failure = [] {
          const DxfLineFile &large = *dxf_;
          const SmallFile &small = *small_;
          // The rest of a program (its libraries, its threads' stacks) has
          // taken all but 256 MiB of the room the allocator left it.
          const std::size_t taken =
              platform::allocator::RoomForTheRestOfTheProcess() - (std::size_t(256) << 20);
          if (::mmap(nullptr, taken, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1,
                     0) == MAP_FAILED)
            return "the room left to the rest of the process was not there";
          MapView map;
          if (map.OpenDxf(large.Path()))
            return "a DXF file of a million lines opened in 512 MiB of memory";
          if (!map.Open(small.Path())) return "the small drawing did not open after the refusal";
          if (map.view->drawing.RegisteredCount() != 10) return "the small drawing is not whole";
          map.Paint();
          if (map.OpenDxf(large.Path())) return "the large file opened the second time";
          if (!map.Open(small.Path()))
            return "the small drawing did not open after a second refusal";
          return static_cast<const char *>(nullptr);
        }();
        if (failure != nullptr) std::fprintf(stderr, "%s\n", failure);
        std::_Exit(failure != nullptr ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  ::unsetenv(kAllocatorMibUnderALimit);
}

} // namespace
} // namespace plotra
