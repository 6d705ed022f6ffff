// The BMP export of the view: what the written file shows (as Pillow reads
// it) against the same drawing rendered directly, at every depth, at other
// sizes and resolutions, and that the view is left as it was, also when the
// export fails.
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/document/shape_rect.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/image_export_frame.h"
#include "testing/child_process.h"
#include "view_test_support.h"

#include "testing/missing.h"
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace plotra {
namespace {

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
using testing::RecordingWindow;
using testing::ShowWorld;
using testing::ViewState;

constexpr int kWidth = 60;
constexpr int kHeight = 40;

// Palette indices of the default palette.
constexpr int kBlack = 0, kTeal = 12, kRed = 16, kBlue = 18, kWhite = 22;

// A small drawing: a filled rectangle with a wide pen, a filled ellipse over
// it and a thin diagonal line. In colour it uses five colours; the black
// and white version uses only those two, so that a 1-bit file holds it
// exactly.
struct Drawing {
  CCadView view;
  explicit Drawing(bool colour = true) {
    ShowWorld(view, kWidth, kHeight);
    PackedStyle box;
    box.SetPenWidth(3);
    box.SetBrush(colour ? kRed : kWhite, 0, 1, -1);
    Add(kTypeRectangle, 5, 5, 30, 30)->SetOwnStyle(PackedStyle(box));
    PackedStyle round;
    round.SetPenColor(colour ? kBlue : kBlack);
    round.SetBrush(colour ? kTeal : kBlack, 0, 1, -1);
    Add(kTypeTwoPointEllipse, 25, 10, 55, 35)->SetOwnStyle(PackedStyle(round));
    Add(kTypeLine, 2, 38, 58, 2);
  }
  CObjShape *Add(int type, double x0, double y0, double x1, double y1) {
    auto *s = new CRectShape(CadPoint{x0, y0});
    s->p1 = CadPoint{x1, y1};
    s->SetType(type, true);
    view.drawing.AddShape(s);
    view.drawing.IndexShape(s, view);
    return s;
  }
};

// The drawing rendered straight into the view's bitmap as an image of
// width x height pixels showing the view's world window, at `ppi` (0: the
// screen's).
QImage RenderDirectly(bool colour, int width, int height, int ppi = 0) {
  Drawing d(colour);
  const CadRect window = d.view.GetWorldRect();
  d.view.transform.SetDeviceRect(width, height);
  d.view.transform.SetWorldWindow(window.left, window.top, window.right, window.bottom, 0);
  d.view.renderTarget = 2;
  d.view.penScaling.renderTarget = 2;
  if (ppi != 0) d.view.penScaling.targetPpiX = d.view.penScaling.targetPpiY = ppi;
  QImage unused(1, 1, QImage::Format_RGB32);
  gdi::PainterDeviceContext dc(unused);
  d.view.RenderViewToDc(dc, 0, 0, width, height);
  return d.view.OffscreenBitmap()->copy();
}

// What a paint of the view's window shows.
QImage Paint(CCadView &view) {
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  target.fill(qRgb(255, 0, 255));
  {
    gdi::PainterDeviceContext dc(target);
    view.OnDraw(DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, kWidth, kHeight}});
  }
  return target;
}

// Pillow's reading of a BMP file: size, compression and the pixels.
struct Decoded {
  int width = 0;
  int height = 0;
  int compression = -1;
  QImage pixels;
};

constexpr const char *kDecodeScript = R"(
import sys
from PIL import Image
with Image.open(sys.argv[1]) as image:
    image.load()
    print(image.width, image.height, image.info.get("compression", -1))
    rgb = image.convert("RGB")
    for y in range(rgb.height):
        print(" ".join("%02x%02x%02x" % rgb.getpixel((x, y)) for x in range(rgb.width)))
)";

std::optional<Decoded> DecodeWithPillow(const std::string &path) {
  const auto out = testsupport::runTool(testsupport::kDebianPython, {"-c", kDecodeScript, path});
  if (!out) return std::nullopt;
  std::istringstream in(*out);
  Decoded d;
  in >> d.width >> d.height >> d.compression;
  if (!in || d.width <= 0 || d.height <= 0) return std::nullopt;
  d.pixels = QImage(d.width, d.height, QImage::Format_RGB32);
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      std::string hex;
      in >> hex;
      d.pixels.setPixel(x, y, qRgb(0, 0, 0) | QRgb(std::stoul(hex, nullptr, 16)));
    }
  return in ? std::optional(d) : std::nullopt;
}

std::uint16_t BitCountInFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[30] = {};
  in.read(reinterpret_cast<char *>(header), sizeof header);
  return std::uint16_t(header[28] | (header[29] << 8));
}

int DifferentPixels(const QImage &a, const QImage &b) {
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) ++count;
  return count;
}

class ImageToBitmapTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plotra-view-bmp-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string PathOf(const std::string &name) const { return (dir_ / name).string(); }
  static bool HavePillow() { return testsupport::pythonHasModule("PIL"); }

  fs::path dir_;
};

TEST_F(ImageToBitmapTest, EveryDepthShowsTheDrawingAsRenderedDirectly) {
  if (!HavePillow()) HS_SKIP_MISSING("python3-pil is missing");
  const QImage colour = RenderDirectly(true, kWidth, kHeight);
  const QImage mono = RenderDirectly(false, kWidth, kHeight);
  ASSERT_GT(DifferentPixels(colour, mono), 0);
  struct Case {
    std::int16_t bits;
    std::uint16_t bitCount;
    int compression; // as Pillow reports it: 0 none, 1 RLE8, 2 RLE4
    bool colour;
  };
  const Case cases[] = {
      {24, 24, 0, true}, {-24, 24, 0, true}, {8, 8, 1, true},  {-8, 8, 0, true},
      {16, 8, 1, true},  {0, 8, 1, true},    {4, 4, 2, true},  {-4, 4, 0, true},
      {1, 1, 0, false},  {-1, 1, 0, false},  {32, 8, 1, true}, {-16, 8, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bits);
    Drawing d(c.colour);
    const std::string path = PathOf("bits" + std::to_string(c.bits) + ".bmp");
    ASSERT_TRUE(d.view.ImageToBitmap(path, kWidth, kHeight, c.bits, 0));
    EXPECT_EQ(BitCountInFile(path), c.bitCount);
    const std::optional<Decoded> decoded = DecodeWithPillow(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->compression, c.compression);
    EXPECT_EQ(DifferentPixels(decoded->pixels, c.colour ? colour : mono), 0);
  }
}

TEST_F(ImageToBitmapTest, RequestedSizeAndResolution) {
  if (!HavePillow()) HS_SKIP_MISSING("python3-pil is missing");
  Drawing d;
  const int screenPpi = d.view.penScaling.screenPpiX;
  ASSERT_GT(screenPpi, 0);
  struct Case {
    std::int16_t width, height, dpi;
  };
  // Larger, smaller, another shape (the square world widens on one axis),
  // twice the screen's resolution (wider pens) and a negative resolution,
  // which keeps the screen's.
  const Case cases[] = {
      {90, 60, 0},
      {30, 20, 0},
      {50, 70, 0},
      {kWidth, kHeight, std::int16_t(2 * screenPpi)},
      {kWidth, kHeight, -300},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                 std::to_string(c.dpi));
    const std::string path = PathOf("size.bmp");
    ASSERT_TRUE(d.view.ImageToBitmap(path, c.width, c.height, 24, c.dpi));
    const std::optional<Decoded> decoded = DecodeWithPillow(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, c.width);
    EXPECT_EQ(decoded->height, c.height);
    const QImage direct = RenderDirectly(true, c.width, c.height, c.dpi > 0 ? c.dpi : 0);
    EXPECT_EQ(DifferentPixels(decoded->pixels, direct), 0);
  }
  // The resolution reached the pens: the wide pen of the box doubled.
  EXPECT_GT(DifferentPixels(RenderDirectly(true, kWidth, kHeight, 2 * screenPpi),
                            RenderDirectly(true, kWidth, kHeight)),
            0);
}

TEST_F(ImageToBitmapTest, TheViewIsTheSameAfterwardsAlsoAfterAFailure) {
  const std::string missingFolder = PathOf("no-such-folder/view.bmp");
  struct Case {
    const char *what;
    std::string fileName;
    std::int16_t width, height, dpi;
    bool written;
  };
  const Case cases[] = {
      {"written", PathOf("view.bmp"), 70, 30, 300, true},
      {"folder missing", missingFolder, 70, 30, 300, false},
      {"no pixels", PathOf("empty.bmp"), 0, 30, 0, false},
      {"negative size", PathOf("negative.bmp"), 40, -5, 0, false},
  };
  for (const bool withWindow : {true, false}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (withWindow ? ", with window" : ", without window"));
      Drawing d;
      RecordingWindow window;
      if (withWindow) d.view.window = &window;
      // A world window that is not square to the view and has more digits
      // than the last rounding would keep.
      d.view.transform.SetWorldWindow(-3.123456789, 41.5, 57.987654321, -0.25, 0);
      const QImage before = Paint(d.view);
      const ViewState state = ViewState::Of(d.view);
      window.invalidated.clear();

      EXPECT_EQ(bool(d.view.ImageToBitmap(c.fileName, c.width, c.height, 8, c.dpi)), c.written);
      EXPECT_EQ(fs::exists(c.fileName), c.written);
      EXPECT_TRUE(ViewState::Of(d.view) == state);
      EXPECT_EQ(d.view.transform.scaleChanged, 1) << "shapes rebuild their device values";
      if (withWindow) {
        ASSERT_EQ(window.invalidated.size(), 1u);
        EXPECT_FALSE(window.invalidated[0].has_value()) << "a full redraw";
      }
      // The next paint shows the view again, not the exported image.
      EXPECT_EQ(DifferentPixels(Paint(d.view), before), 0);
    }
  }
  EXPECT_FALSE(fs::exists(fs::path(missingFolder).parent_path()));
}

TEST_F(ImageToBitmapTest, TheWorldWindowDoesNotCreep) {
  // A square world fitted to a wide view: fitting the remembered window
  // once more would move its right edge by the last rounding step.
  CCadView view;
  view.transform.SetDeviceRect(288, 91);
  view.transform.SetWorldWindow(1919.68728571, 2330.77387706, 2857.33457143, 2036.73814286, 0);
  const ViewState state = ViewState::Of(view);
  for (const std::int16_t size : {50, 400, 7})
    EXPECT_FALSE(view.ImageToBitmap(PathOf("missing/view.bmp"), size, 30, 24, 0));
  EXPECT_TRUE(ViewState::Of(view) == state);
}

TEST_F(ImageToBitmapTest, AFailedWriteKeepsTheOldFile) {
  Drawing d;
  const std::string path = PathOf("kept.bmp");
  ASSERT_TRUE(d.view.ImageToBitmap(path, kWidth, kHeight, 24, 0));
  const auto size = fs::file_size(path);
  // An image without pixels cannot be converted; the file stays as it was.
  EXPECT_FALSE(d.view.ImageToBitmap(path, 0, 0, 24, 0));
  EXPECT_EQ(fs::file_size(path), size);
}

TEST(ImageExportFrame, ThePictureAsShownIsTheBitmapItselfOrACopyWithWhatAToolDrawsOverIt) {
  // Without a tool action: the view's own bitmap, as a screen paint shows
  // it. During one: the selection drawn over a copy, as on the screen.
  for (const bool toolAction : {false, true}) {
    SCOPED_TRACE(toolAction ? "tool action" : "no tool action");
    Drawing d;
    d.view.drawing.Select(d.Add(kTypeRectangle, 8, 8, 20, 20));
    d.view.drawing.suppressSelectionDrawing = toolAction;
    d.view.toolAction = toolAction ? 1 : 0;
    const QImage screen = Paint(d.view);
    ImageExportFrame frame(d.view, kWidth, kHeight, 0, 0);
    const QImage &shown = frame.RenderAsShown();
    EXPECT_EQ(shown == screen, true);
    EXPECT_EQ(&shown == d.view.OffscreenBitmap(), !toolAction);
    EXPECT_EQ(*d.view.OffscreenBitmap() == screen, !toolAction) << "the bitmap never holds it";
  }
}

} // namespace
} // namespace plotra
