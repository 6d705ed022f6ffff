// Printing the view: what a printed PDF page shows (as poppler rasterises
// it), the view left as it was on every path, printer choice by name, the
// default printer and the dialogs, the page set-up, resolution queries, and
// the Qt printers and dialogs on a headless platform.
#include "plotra/print/printer.h"

#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/print/print_devices.h"
#include "plotra/print/print_layout.h"
#include "plotra/print/print_view_frame.h"
#include "print_test_support.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <unistd.h>

namespace plotra {
namespace {

namespace fs = std::filesystem;
using printtest::PdfPrinters;
using printtest::RecordingWindow;
using printtest::ScriptedDialogs;
using printtest::ViewState;

constexpr int kViewWidth = 200, kViewHeight = 100;
constexpr int kRedIndex = 16; // of the default palette
const QRgb kBlack = qRgb(0, 0, 0), kRed = qRgb(255, 0, 0), kWhite = qRgb(255, 255, 255);

// A view of 200 x 100 pixels showing the world window (0, 99)-(199, 0), with
// that window's outline drawn with a hairline pen and a wide red line of
// pen width 3 across it, reaching beyond the window on both sides.
struct Drawing : printtest::WithApplication {
  CCadView view;
  CObjShape *outline;
  CObjShape *wideLine;

  Drawing() {
    // The screen's 96 pixels per inch are what the printer's resolution is measured against when
    // pens scale by resolution, so the pen widths expected below depend on this value.
    view.penScaling.screenPpiX = view.penScaling.screenPpiY = 96;
    view.transform.worldSquare = 0;
    view.transform.SetDeviceRect(kViewWidth, kViewHeight);
    // World 0 to 199 over 200 pixels makes one world unit one pixel. World y grows upwards: 99 is
    // the top row and 0 the bottom one.
    view.transform.SetWorldWindow(0, kViewHeight - 1, kViewWidth - 1, 0, 0);
    PackedStyle hairline;
    hairline.SetPenWidth(0);
    outline = Add(kTypeRectangle, 0, kViewHeight - 1, kViewWidth - 1, 0, hairline);
    PackedStyle wide;
    wide.SetPenWidth(3);
    wide.SetPenColor(kRedIndex);
    wideLine = Add(kTypeLine, -100, 30, 300, 30, wide);
  }
  // Line and rectangle are both built as a CRectShape from two points, and the type set afterwards
  // tells them apart. The shape joins the drawing before it is indexed; the returned pointer lets
  // a test select or delete it later.
  CObjShape *Add(int type, double x0, double y0, double x1, double y1, const PackedStyle &style) {
    auto *s = new CRectShape(CadPoint{x0, y0});
    s->p1 = CadPoint{x1, y1};
    s->SetType(type, true);
    s->SetOwnStyle(PackedStyle(style));
    view.drawing.AddShape(s);
    view.drawing.IndexShape(s, view);
    return s;
  }
};

// Base classes are constructed before members, so the application object exists before the
// printers and dialogs of the fixture are used.
class PrintTest : public ::testing::Test, public printtest::WithApplication {
protected:
  void SetUp() override {
    // The process id in the name keeps test programs running at the same time out of each other's
    // files. The folder is made and removed again around each test, so no PDF passes from one test
    // to the next.
    dir_ = fs::temp_directory_path() / ("plotra-print-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    printers_.file = PathOf("page.pdf");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string PathOf(const std::string &name) const { return (dir_ / name).string(); }

  fs::path dir_;
  PdfPrinters printers_;
  ScriptedDialogs dialogs_;
};

// The pixels of `box`'s one-pixel border that are not `color`.
int BorderPixelsNot(const QImage &image, const DeviceRect &box, QRgb color) {
  int wrong = 0;
  const auto check = [&](int x, int y) {
    // A border pixel that falls off the image counts as wrong, so a box reaching beyond the page
    // cannot pass by being skipped.
    if (!image.valid(x, y) || image.pixel(x, y) != color) ++wrong;
  };
  for (int x = box.left; x < box.right; ++x) {
    check(x, box.top);
    check(x, box.bottom - 1);
  }
  // The first and last rows were covered by the loop above; leaving them out here counts each
  // corner once.
  for (int y = box.top + 1; y < box.bottom - 1; ++y) {
    check(box.left, y);
    check(box.right - 1, y);
  }
  return wrong;
}

// The pixels outside `box` that are not white.
int MarkedPixelsOutside(const QImage &image, const DeviceRect &box) {
  int marked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Right and bottom are exclusive, as in the other rectangles here: a box from 25 to 275
      // covers columns 25 to 274.
      const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
      if (!inside && image.pixel(x, y) != kWhite) ++marked;
    }
  return marked;
}

TEST_F(PrintTest, ThePageShowsTheDrawingInThePrintableRectangleWithFrameAndScaledPens) {
  if (!testsupport::isExecutable(printtest::kPdftoppm))
    HS_SKIP_MISSING("poppler-utils (pdftoppm) is not installed");
  // Paper of 3 x 4 inches, quarter-inch margins, the printed area shaped
  // like the 2:1 view; the screen has 96 pixels per inch.
  struct Case {
    const char *what;
    int dpi;
    std::int16_t orientation, lineWidth, frame;
    QSize page;
    DeviceRect printable;
    int penPixels;
  };
  // Landscape at 100 dpi makes the paper 400 x 300; margins of 25 leave 350 columns, and the 2:1
  // shape gives 175 rows, 25 + 175 = 200. A multiplier is applied to the pen width of 3 whatever
  // the resolution, 2 x 3 = 6. Multiplier 0 scales by resolution instead: 192 / 96 x 3 = 6 and 288
  // / 96 x 3 = 9. Orientation 7 stands for any value other than 1 and prints as landscape.
  const Case cases[] = {
      {"multiplier 2, portrait", 100, 1, 2, 3, {300, 400}, {25, 25, 275, 150}, 6},
      {"multiplier 2, landscape", 100, 0, 2, 1, {400, 300}, {25, 25, 375, 200}, 6},
      {"by resolution, twice the screen's", 192, 1, 0, 2, {576, 768}, {48, 48, 528, 288}, 6},
      {"by resolution, three times the screen's", 288, 1, 0, 0, {864, 1152}, {72, 72, 792, 432}, 9},
      {"multiplier 1 at 288 dpi, landscape", 288, 7, 1, 3, {1152, 864}, {72, 72, 1080, 576}, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    // A selected shape prints in its own style, without handles.
    d.view.drawing.Select(d.wideLine);
    d.view.printer.keepAspect = 1;
    d.view.printer.orientation = c.orientation;
    d.view.printer.frame = c.frame;
    SetPrintLineWidth(d.view, c.lineWidth);
    // Taken after the settings are made, so the comparison after printing shows only what the job
    // itself changed. The stored resolution is meant to change and is checked separately.
    const ViewState before = ViewState::Of(d.view);
    printers_.dpi = c.dpi;
    CPrinter printer(d.view, printers_, dialogs_);
    ASSERT_EQ(printer.PrintDrawing(1, ""), 1);
    EXPECT_TRUE(ViewState::Of(d.view) == before);
    EXPECT_EQ(d.view.printer.resolutionX, c.dpi);
    EXPECT_EQ(d.view.printer.resolutionY, c.dpi);

    const std::optional<QImage> page = printtest::RasterisePdf(printers_.file, c.dpi);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), c.page);
    const DeviceRect &p = c.printable;
    // The world window's outline lies on the printable rectangle's edges:
    // its top and bottom rows whole, its sides wherever the red line does
    // not cross them.
    int outlineMissing = 0;
    for (int x = p.left; x < p.right; ++x)
      outlineMissing +=
          (page->pixel(x, p.top) != kBlack) + (page->pixel(x, p.bottom - 1) != kBlack);
    for (int y = p.top; y < p.bottom; ++y)
      for (const int x : {p.left, p.right - 1})
        outlineMissing += page->pixel(x, y) != kBlack && page->pixel(x, y) != kRed;
    EXPECT_EQ(outlineMissing, 0);
    // The frame: one black line per count just outside the printable area,
    // and nothing at all beyond the last one (the red line is cut at the
    // printable area).
    for (int n = 1; n <= c.frame; ++n)
      EXPECT_EQ(BorderPixelsNot(*page, FrameLineBox(p, n), kBlack), 0) << "frame line " << n;
    EXPECT_EQ(MarkedPixelsOutside(*page, FrameLineBox(p, c.frame)), 0);
    // The wide pen: as many red rows as it is wide, across the whole
    // printable width.
    const int middle = (p.left + p.right) / 2;
    // Scans one column in the middle of the page; the number of red rows is the pen width, and the
    // first one locates the line for the edge checks below.
    int first = -1, rows = 0;
    for (int y = p.top; y < p.bottom; ++y)
      if (page->pixel(middle, y) == kRed) {
        if (first < 0) first = y;
        ++rows;
      }
    EXPECT_EQ(rows, c.penPixels);
    // Without a red row `first` would still be -1 and the pixel reads below would be outside the
    // image, so the test stops here.
    ASSERT_GE(first, 0);
    // The top red row is read at the left edge and the bottom one at the right edge, so the line
    // has to be level and reach both sides of the printable area.
    EXPECT_EQ(page->pixel(p.left, first), kRed);
    EXPECT_EQ(page->pixel(p.right - 1, first + rows - 1), kRed);
  }
}

TEST_F(PrintTest, WhileTheJobRunsTheViewRendersForThePrinter) {
  struct Case {
    const char *what;
    bool mapped;
    DeviceRect printable;
    double lineWidthFactor; // the printer's y scale over the view's
  };
  // The scale is taken between first and last pixel rows, hence the minus one on both sides: 300
  // printer rows over 100 view rows give 299 / 99, and 125 rows give 124 / 99. Without a view
  // scale to divide by, the ratio is 300 dpi over the screen's 96, that is 3.125.
  const Case cases[] = {
      {"a mapped view", true, {0, 0, 600, 300}, 299.0 / 99},
      {"a view never mapped takes the resolutions' ratio", false, {0, 0, 600, 300}, 300.0 / 96},
      {"an offset printable area", true, {25, 25, 275, 150}, 124.0 / 99},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    // An empty device rectangle together with zero scales stands for a view that has not been
    // given a size yet; dividing by its scale would be a division by zero.
    if (!c.mapped) {
      d.view.transform.SetDeviceRect(DeviceRect{});
      d.view.transform.scaleX = d.view.transform.scaleY = 0;
    }
    d.view.drawing.Select(d.wideLine);
    const ViewState before = ViewState::Of(d.view);
    {
      // The frame sets the view up in its constructor and puts it back in its destructor. The
      // inner block ends its life before the state is compared below.
      const PrintViewFrame frame(d.view, 300, 300, c.printable);
      EXPECT_EQ(d.view.renderTarget, 1);
      EXPECT_EQ(d.view.penScaling.renderTarget, 1);
      EXPECT_EQ(d.view.penScaling.targetPpiX, 300);
      EXPECT_EQ(d.view.penScaling.targetPpiY, 300);
      const DeviceRect &device = d.view.transform.deviceRect;
      EXPECT_EQ(device.left, c.printable.left);
      EXPECT_EQ(device.top, c.printable.top);
      EXPECT_EQ(device.right, c.printable.right);
      EXPECT_EQ(device.bottom, c.printable.bottom);
      EXPECT_DOUBLE_EQ(d.view.lineWidthFactor, c.lineWidthFactor);
      // The world window's corners land on the printable area's corners.
      const DevicePoint last = d.view.transform.WorldToDevice(CadPoint{kViewWidth - 1, 0});
      // World (199, 0) is the bottom right corner of the window. The printable edges are
      // exclusive, so its pixel is one less than right and bottom: 599 and 299 in the first case.
      EXPECT_EQ(last.x, c.printable.right - 1);
      EXPECT_EQ(last.y, c.printable.bottom - 1);
      EXPECT_FALSE(d.wideLine->IsSelected()) << "drawn as any other shape";
      // The shape's own mark is off while the selection list still holds it, which is how the
      // selection can be put back after the job.
      EXPECT_EQ(d.view.drawing.Selection().size(), 1u);
    }
    EXPECT_TRUE(ViewState::Of(d.view) == before);
  }
}

TEST_F(PrintTest, TheBackgroundPictureFillsThePrintableRectangle) {
  if (!testsupport::isExecutable(printtest::kPdftoppm))
    HS_SKIP_MISSING("poppler-utils (pdftoppm) is not installed");
  Drawing d;
  // Two by two pale yellow pixels, stretched; its own world box is a corner
  // of the view, but on paper it covers the printable rectangle.
  const std::array<std::uint8_t, 16> pixels = {0x80, 0xFF, 0xFF, 0x80, 0xFF, 0xFF, 0, 0,
                                               0x80, 0xFF, 0xFF, 0x80, 0xFF, 0xFF, 0, 0};
  BitmapInfoHeader header{};
  header.width = 2;
  header.height = 2;
  header.bitCount = 24;
  // Two pixels of three bytes are 6 bytes, padded to 8 because bitmap rows are multiples of four;
  // two rows make 16.
  header.sizeImage = 16;
  d.view.drawing.backgroundPicture = std::make_unique<CPictShape>(CadPoint{0, 20});
  d.view.drawing.backgroundPicture->p1 = {20, 0};
  d.view.drawing.backgroundPicture->SetPicture(kPictureStretch, "pale.bmp",
                                               Dib::Make(header, {}, pixels), nullptr);
  d.view.printer.orientation = 1;
  d.view.printer.frame = 1;
  CPrinter printer(d.view, printers_, dialogs_);
  ASSERT_EQ(printer.PrintDrawing(1, ""), 1);
  const std::optional<QImage> page = printtest::RasterisePdf(printers_.file, printers_.dpi);
  ASSERT_TRUE(page);
  // The view's shape is not kept in this test, so the area fills the 300 x 400 page inside its
  // quarter-inch margins of 25 pixels: 300 - 25 = 275 and 400 - 25 = 375.
  const DeviceRect printable{25, 25, 275, 375};
  const QRgb pale = qRgb(0xFF, 0xFF, 0x80);
  int uncovered = 0;
  for (int y = printable.top; y < printable.bottom; ++y)
    for (int x = printable.left; x < printable.right; ++x) {
      const QRgb c = page->pixel(x, y);
      // Black and red are accepted because the outline and the wide line are drawn over the
      // picture; a white pixel would mean the picture does not reach that place.
      uncovered += c != pale && c != kBlack && c != kRed;
    }
  EXPECT_EQ(uncovered, 0);
  // The corners are read one pixel inwards, since the outermost pixels carry the black outline.
  EXPECT_EQ(page->pixel(printable.left + 1, printable.top + 1), pale);
  EXPECT_EQ(page->pixel(printable.right - 2, printable.bottom - 2), pale);
  EXPECT_EQ(BorderPixelsNot(*page, FrameLineBox(printable, 1), kBlack), 0);
  EXPECT_EQ(MarkedPixelsOutside(*page, FrameLineBox(printable, 1)), 0);
}

TEST_F(PrintTest, TextOfAFixedPixelHeightGrowsWithThePrintScale) {
  if (!testsupport::isExecutable(printtest::kPdftoppm))
    HS_SKIP_MISSING("poppler-utils (pdftoppm) is not installed");
  // The ink height of a 20-pixel text on paper of 100 and of 300 dpi; the
  // view's 100 rows become 350 and 1050 printer rows.
  int inkRows[2] = {};
  for (const int i : {0, 1}) {
    Drawing d;
    d.view.drawing.Deselect(nullptr);
    // Both standard shapes go, so that any pixel that is not white belongs to the text. The
    // selection is cleared first.
    for (CObjShape *s : {d.outline, d.wideLine})
      d.view.DeleteShape(s, false);
    d.view.fonts.AddDefaultFont(d.view.transform);
    auto *label = new CTextShape(0, CadPoint{20, 80}, "HHHH");
    label->SetType(kTypeText, false);
    auto format = std::make_unique<TextFormat>();
    format->scale = 0;
    format->pixelHeight = -20;
    label->ownFormat = *format;
    d.view.drawing.AddShape(label);
    d.view.drawing.IndexShape(label, d.view);
    d.view.printer.orientation = 1;
    printers_.dpi = i == 0 ? 100 : 300;
    CPrinter printer(d.view, printers_, dialogs_);
    ASSERT_EQ(printer.PrintDrawing(1, ""), 1);
    const std::optional<QImage> page = printtest::RasterisePdf(printers_.file, printers_.dpi);
    ASSERT_TRUE(page);
    // These start values make a blank page fail: with 400 rows and no ink the result is -1 - 400 +
    // 1 = -400, which is below the lower limit checked further down.
    int top = page->height(), bottom = -1;
    for (int y = 0; y < page->height(); ++y)
      for (int x = 0; x < page->width(); ++x)
        if (page->pixel(x, y) != kWhite) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    inkRows[i] = bottom - top + 1;
  }
  // Capitals fill most of the 20 x 349 / 99 = 70 pixel cell at 100 dpi.
  EXPECT_GT(inkRows[0], 35);
  EXPECT_LT(inkRows[0], 71);
  const double ratio = double(inkRows[1]) / inkRows[0];
  // Ink is measured in whole rows and glyph outlines are rounded at each resolution, so the ratio
  // can only come near 1049 / 349, about 3.006.
  EXPECT_NEAR(ratio, 1049.0 / 349, 0.15);
}

TEST_F(PrintTest, TheDocumentNameBecomesTheTitleWhole) {
  if (!testsupport::isExecutable(printtest::kPdfinfo))
    HS_SKIP_MISSING("poppler-utils (pdfinfo) is not installed");
  std::string longName;
  // The size counts UTF-8 bytes, not letters. Whole phrases are appended until there are at least
  // 400 bytes, so no letter is cut in the middle.
  while (longName.size() < 400)
    longName += "Çizim ğüşıöç ";
  for (const std::string &name : {std::string("Plotra_CAD_Drawing"), longName, std::string()}) {
    SCOPED_TRACE(name.size());
    Drawing d;
    d.view.printDocumentName = name;
    CPrinter printer(d.view, printers_, dialogs_);
    ASSERT_EQ(printer.PrintDrawing(1, ""), 1);
    // PdfTitle drops only the spaces before the value, so the space that ends the long name has to
    // come through as well. For the empty name, a PDF without a title line and one with a blank
    // title both read as empty.
    EXPECT_EQ(printtest::PdfTitle(printers_.file), name);
  }
}

TEST_F(PrintTest, TheViewIsTheSameAfterwardsOnEveryPath) {
  struct Case {
    const char *what;
    std::int16_t flags;
    bool folderExists, hasPrinter, confirm;
    std::int16_t answer;
    std::size_t printersAsked;
  };
  // A file in a folder that does not exist makes the printer refuse the document, answer 0.
  // Meaningless flags answer 0 too, but before any printer is asked for, which the last column
  // tells apart.
  const Case cases[] = {
      {"printed", 1, true, true, true, 1, 1},
      {"printed after the dialog", 2, true, true, true, 1, 1},
      {"the printer refuses the document", 1, false, true, true, 0, 1},
      {"no printer installed", 1, true, false, true, -1, 1},
      {"no printer for the dialog", 2, true, false, true, -1, 1},
      {"the dialog cancelled", 2, true, true, false, -1, 1},
      {"flags that mean nothing", 3, true, true, true, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    RecordingWindow window;
    d.view.window = &window;
    // A selection of two shapes with the caret shown, a world window that
    // is not square to the view, with more digits than its rounding keeps.
    d.view.transform.worldSquare = 1;
    d.view.transform.SetWorldWindow(-3.123456789, 141.5, 257.987654321, -0.25, 0);
    d.view.drawing.Select(d.wideLine);
    d.view.drawing.Select(d.outline);
    d.view.drawing.SetActiveHandle(3);
    d.view.controlClicked = 1;
    d.view.UpdateCaret(true);
    ASSERT_EQ(d.view.caretShown, 1);
    d.view.printer.frame = 2;
    const ViewState before = ViewState::Of(d.view);

    // These are made anew for each case instead of using the fixture's, so the record of printers
    // asked for starts empty.
    PdfPrinters printers;
    printers.file = c.folderExists ? PathOf("view.pdf") : PathOf("missing/view.pdf");
    printers.hasDefault = c.hasPrinter;
    ScriptedDialogs dialogs;
    dialogs.answer = c.confirm;
    CPrinter printer(d.view, printers, dialogs);
    EXPECT_EQ(printer.PrintDrawing(c.flags, ""), c.answer);
    EXPECT_TRUE(ViewState::Of(d.view) == before);
    EXPECT_EQ(d.view.transform.scaleChanged, 1);
    EXPECT_EQ(printers.asked.size(), c.printersAsked);
    // A PDF may exist only when the job answered 1; a cancelled or refused job leaves no file
    // behind.
    EXPECT_EQ(fs::exists(printers.file), c.answer == 1);
    // The cases share one path, so a file left here would make the next unsuccessful case look
    // printed. Removing a file that is not there is no error.
    fs::remove(printers.file);
  }
  EXPECT_FALSE(fs::exists(PathOf("missing")));
}

TEST_F(PrintTest, PrinterChoiceByNameOrByTheDialog) {
  const std::string longName(300, 'P');
  printers_.names = {"Plotter", longName};
  struct Case {
    const char *what;
    std::int16_t flags;
    std::string name;
    bool confirm;
    std::int16_t answer;
    std::string asked;
    int dialogs;
  };
  // With flags 2 the name "Plotter" is passed but an empty name is asked for, which shows it is
  // ignored. An unknown name ends in -1 after a single request, without falling back to the
  // default printer.
  const Case cases[] = {
      {"a printer by name", 1, "Plotter", true, 1, "Plotter", 0},
      {"a long name is used whole", 1, longName, true, 1, longName, 0},
      {"the default printer", 1, "", true, 1, "", 0},
      {"an unknown name", 1, "Nowhere", true, -1, "Nowhere", 0},
      {"the dialog opens on the default printer", 2, "Plotter", true, 1, "", 1},
      {"the dialog cancelled", 2, "", false, -1, "", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d;
    printers_.asked.clear();
    ScriptedDialogs dialogs;
    dialogs.answer = c.confirm;
    CPrinter printer(d.view, printers_, dialogs);
    EXPECT_EQ(printer.PrintDrawing(c.flags, c.name), c.answer);
    // Comparing the whole list, not only its last entry, also proves that the job opens exactly
    // one printer.
    EXPECT_EQ(printers_.asked, std::vector<std::string>{c.asked});
    EXPECT_EQ(dialogs.printDialogs, c.dialogs);
  }
}

TEST_F(PrintTest, TheDialogsOrientationIsKept) {
  struct Case {
    std::int16_t stored;
    QPageLayout::Orientation opened, chosen;
    bool confirm;
    std::int16_t after;
  };
  // A stored 5 opens as landscape like any value other than 1. Confirming stores it as 0, while
  // cancelling leaves the 5 untouched, not even normalised.
  const Case cases[] = {
      {1, QPageLayout::Portrait, QPageLayout::Landscape, true, 0},
      {0, QPageLayout::Landscape, QPageLayout::Portrait, true, 1},
      {5, QPageLayout::Landscape, QPageLayout::Landscape, true, 0},
      {5, QPageLayout::Landscape, QPageLayout::Portrait, false, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stored);
    Drawing d;
    d.view.printer.orientation = c.stored;
    ScriptedDialogs dialogs;
    dialogs.answer = c.confirm;
    // The scripted dialog makes this change before it answers, so in the cancelled case the
    // printer really is turned to portrait and only the answer keeps that out of the settings.
    dialogs.change = [&](QPrinter &p) { p.setPageOrientation(c.chosen); };
    CPrinter printer(d.view, printers_, dialogs);
    printer.PrintDrawing(2, "");
    EXPECT_EQ(dialogs.openedOrientation, c.opened);
    EXPECT_EQ(d.view.printer.orientation, c.after);
  }
}

TEST_F(PrintTest, PageSetupOpensOnTheStoredMarginsAndKeepsWhatIsConfirmed) {
  Drawing d;
  PrinterSettings &s = d.view.printer;
  s.marginLeft = 25;
  s.marginTop = -10;
  s.marginRight = 50;
  s.marginBottom = 100;
  s.orientation = 1;
  CPrinter printer(d.view, printers_, dialogs_);

  dialogs_.answer = false;
  // The margins are changed to one inch on the printer even though the dialog is then cancelled,
  // so the checks below would notice them being read back.
  dialogs_.change = [](QPrinter &p) { p.setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Inch); };
  printer.PageSetup();
  EXPECT_EQ(dialogs_.pageSetups, 1);
  // Hundredths become inches, 25 to 0.25, and the negative top margin opens as 0 while the stored
  // -10 stays as it is.
  EXPECT_EQ(dialogs_.openedMargins, QMarginsF(0.25, 0, 0.5, 1.0));
  EXPECT_EQ(dialogs_.openedOrientation, QPageLayout::Portrait);
  EXPECT_EQ(s.marginLeft, 25) << "a cancelled dialog changes nothing";
  EXPECT_EQ(s.marginTop, -10);

  dialogs_.answer = true;
  dialogs_.change = [](QPrinter &p) {
    p.setPageOrientation(QPageLayout::Landscape);
    // Traced: 0.3338 inch is 333.8 thousandths, rounded to 334 and cut to 33; 0.0109 is 10.9,
    // rounded to 11 and cut to 1; 0.125 is 125 exactly and cut to 12.
    p.setPageMargins(QMarginsF(0.5, 0.3338, 0.0109, 0.125), QPageLayout::Inch);
  };
  printer.PageSetup();
  EXPECT_EQ(s.orientation, 0);
  EXPECT_EQ(s.marginLeft, 50);
  EXPECT_EQ(s.marginTop, 33) << "thousandths rounded, then hundredths rounded down";
  EXPECT_EQ(s.marginRight, 1);
  EXPECT_EQ(s.marginBottom, 12);

  printers_.hasDefault = false;
  printer.PageSetup();
  // The count stays at the 2 of the calls before, so the missing printer is noticed before a
  // dialog is opened.
  EXPECT_EQ(dialogs_.pageSetups, 2) << "no dialog without a default printer";
}

TEST_F(PrintTest, ResolutionQueries) {
  printers_.dpi = 600;
  struct Case {
    std::string name;
    std::int16_t orientationBefore;
    std::int16_t dpi, orientationAfter;
  };
  // An orientation of 7 is normalised to 0 once the printer is found. For the unknown name it
  // stays 7, and the resolution of the new settings still reads -1 because nothing was stored.
  const Case cases[] = {
      {"", 1, 600, 1},
      {"Plotter", 7, 600, 0},
      {"Nowhere", 7, -1, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Drawing d;
    d.view.printer.orientation = c.orientationBefore;
    CPrinter printer(d.view, printers_, dialogs_);
    EXPECT_EQ(printer.PrinterWidthDpi(c.name), c.dpi);
    EXPECT_EQ(printer.PrinterHeightDpi(c.name), c.dpi);
    EXPECT_EQ(d.view.printer.resolutionX, c.dpi);
    EXPECT_EQ(d.view.printer.orientation, c.orientationAfter);
  }
}

TEST_F(PrintTest, ThePrintViewMemberAndThePropertyRules) {
  // The flags that do nothing come first: the file is not removed between rounds, so a PDF printed
  // by an earlier round would break the check that none exists.
  for (const std::int16_t flags : {3, 0, 1}) {
    SCOPED_TRACE(flags);
    Drawing d;
    RecordingWindow window;
    d.view.window = &window;
    d.view.drawing.Select(d.outline);
    printers_.asked.clear();
    CPrinter printer(d.view, printers_, dialogs_);
    printer.PrintView(flags, "");
    const bool prints = flags == 1;
    EXPECT_EQ(d.view.drawing.Selection().empty(), prints);
    EXPECT_EQ(printers_.asked.size(), prints ? 1u : 0u);
    EXPECT_EQ(fs::exists(printers_.file), prints);
    // This has to stop the test on failure, because taking the last entry of an empty list below
    // is undefined.
    ASSERT_EQ(window.invalidated.empty(), !prints);
    if (prints) {
      EXPECT_FALSE(window.invalidated.back().has_value()) << "a full redraw";
    }
  }
  Drawing d;
  // A negative multiplier becomes 0, the value with which pens scale by resolution, instead of
  // reaching the pen width calculation with its sign.
  SetPrintLineWidth(d.view, -3);
  EXPECT_EQ(d.view.penScaling.printLineWidth, 0);
  SetPrintLineWidth(d.view, 2);
  EXPECT_EQ(d.view.penScaling.printLineWidth, 2);
  SetPrintRatioSameAsView(d.view, true);
  EXPECT_EQ(d.view.printer.keepAspect, 1);
  SetPrintRatioSameAsView(d.view, false);
  EXPECT_EQ(d.view.printer.keepAspect, 0);
}

TEST_F(PrintTest, TheSystemsPrintersAndDialogsNeverWaitOnAHeadlessPlatform) {
  // Everything below relies on this platform: on one with a screen the dialogs would really open
  // and wait for a user.
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  QtPrinterSource system;
  EXPECT_EQ(system.Open("No printer of this name"), nullptr);
  EXPECT_EQ(system.Open(std::string(300, 'Q')), nullptr);
  QtPrintDialogs dialogs;
  EXPECT_FALSE(QtPrintDialogs::CanShowDialogs());
  QPrinter pdf;
  // The dialogs refuse before they touch the printer, so it does not matter whether this one is
  // usable.
  EXPECT_FALSE(dialogs.RunPrintDialog(pdf));
  EXPECT_FALSE(dialogs.RunPageSetupDialog(pdf));
  Drawing d;
  const ViewState before = ViewState::Of(d.view);
  CPrinter printer(d.view, system, dialogs);
  EXPECT_EQ(printer.PrinterWidthDpi("No printer of this name"), -1);
  // Whether or not this machine has printers, the dialog is not shown here
  // and the job counts as cancelled.
  EXPECT_EQ(printer.PrintDrawing(2, ""), -1);
  EXPECT_TRUE(ViewState::Of(d.view) == before);
}

} // namespace
} // namespace plotra
