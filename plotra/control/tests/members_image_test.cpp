// The Image and Metafile members through the automation interface: what the
// written files show as Pillow and Qt read them, the clipboard's metafile
// and picture, pictures given to picture shapes, and failures that answer
// false with no file written, an old file kept and the view as before.
#include "control_test_support.h"

#include "platform/com/bstr.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_rect.h"
#include "plotra/export/metafile_clipboard.h"
#include "plotra/view/view_ops_create.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QScreen>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace plotra {
namespace {

namespace fs = std::filesystem;
using platform::com::Bstr;

// Used for both brush and pen; in the exported pictures it must read as RGB (255, 0, 0).
constexpr int kRed = 16; // of the default palette
// Optional tool: without it the independent playing of the metafile is left out and a note is made
// instead.
constexpr const char *kEmfToSvg = "/usr/bin/emf2svg-conv";

// A file that cannot be opened gives an empty vector and no error, so callers check the size
// before they index into the bytes.
std::vector<std::uint8_t> ReadBytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Copies four bytes in the machine's own order, so the file values compared with it assume a
// little-endian host. memcpy allows any alignment; the caller must make sure that at + 4 does not
// pass the end.
std::uint32_t U32(const std::vector<std::uint8_t> &b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Pillow's reading of a picture: format, size, the colour at one pixel and
// the PNG Author text ("-" when none).
constexpr const char *kPillowScript = R"PY(
import sys
from PIL import Image
a = sys.argv[1:]
for i in range(0, len(a), 3):
    im = Image.open(a[i])
    px = im.convert("RGB").getpixel((int(a[i + 1]), int(a[i + 2])))
    print(im.format, im.size[0], im.size[1], px[0], px[1], px[2],
          im.info.get("Author", "-").replace(" ", "_"))
)PY";

// A view of 120 x 80 pixels on the world (0, 0)-(120, 80), showing a red
// filled rectangle from (10, 10) to (60, 50).
class ImageMembers : public ::testing::Test {
protected:
  // The process id in the folder name keeps test processes running at the same time apart. The
  // world window has its top at 80 and its bottom at 0, so one world unit is one pixel and y
  // points up: world y 30 lies on pixel row 80 - 30 = 50.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plotra-control-image-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    CCadView &view = View();
    view.transform.SetDeviceRect(120, 80);
    view.transform.SetWorldWindow(0, 80, 120, 0, 0);
    box_ = DrawRectangle(view, 10, 10, 60, 50, 1);
    ASSERT_GT(box_, 0);
    PackedStyle red;
    red.SetBrush(kRed, 0, 1, -1);
    red.SetPenColor(kRed);
    CObjShape *shape = view.drawing.FindShape(box_);
    // The edit is bracketed: the view is told before the shape changes and again once style and
    // fill are set. Keep the three steps in this order when adding further changes.
    view.ShapeBeforeChange(*shape);
    shape->SetOwnStyle(PackedStyle(red));
    shape->SetFilled(true);
    view.ShapeGeometryChanged(*shape, true, true, 1);
  }
  // GoogleTest also calls this after a fatal assertion in a test body, so the folder does not
  // outlive a failed test.
  void TearDown() override { fs::remove_all(dir_); }

  CCadView &View() { return made_.control->View(); }
  std::string PathOf(const std::string &name) const { return (dir_ / name).string(); }

  // Snapshot of the view state that an export must leave as it was: world window, device size,
  // render target and pen resolution. The defaulted comparison is exact even for the doubles, so a
  // window that came back with a rounding error would count as changed.
  struct Mapping {
    double left, top, right, bottom;
    std::int32_t deviceRight, deviceBottom;
    std::int16_t renderTarget;
    std::int32_t ppiX, ppiY;
    friend bool operator==(const Mapping &, const Mapping &) = default;
  };
  // Aggregate initialisation goes by position, so the values must stay in the order of Mapping's
  // fields.
  Mapping MappingNow() {
    const CCadView &v = View();
    return {v.transform.windowLeft,   v.transform.windowTop,        v.transform.windowRight,
            v.transform.windowBottom, v.transform.deviceRect.right, v.transform.deviceRect.bottom,
            v.renderTarget,           v.penScaling.targetPpiX,      v.penScaling.targetPpiY};
  }

  testing::ControlUnderTest made_ = testing::MakeControl();
  std::int32_t box_ = -1;
  fs::path dir_;
};

TEST_F(ImageMembers, RasterFilesShowTheViewAtTheRequestedSize) {
  if (!testsupport::pythonHasModule("PIL")) HS_SKIP_MISSING("python3-pil is missing");
  IPlotra *p = made_.plotra.Get();
  const Mapping before = MappingNow();
  VARIANT_BOOL ok = 0;
  // Twice the view's size: world (35, 30) inside the box is pixel (70, 100),
  // world (115, 75) outside it is pixel (230, 10).
  ASSERT_EQ(p->ImageToBitmap(Bstr::FromUtf8(PathOf("v.bmp")).Get(), 240, 160, 24, 0, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  ASSERT_EQ(p->ImageToGIF(Bstr::FromUtf8(PathOf("v.gif")).Get(), 240, 160, 300, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // Interlacing is requested here on purpose; the end of the test checks that the file is
  // nevertheless written without it.
  ASSERT_EQ(p->ImageToPNG(Bstr::FromUtf8(PathOf("v.png")).Get(), 240, 160, VARIANT_TRUE, 0, 9, &ok),
            S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_TRUE(MappingNow() == before);

  // Builds a flat list of path, x and y, which the script walks in steps of three. Three files
  // with two points each make six triples and thus six lines of output.
  std::vector<std::string> args;
  for (const char *name : {"v.bmp", "v.gif", "v.png"})
    for (const char *at : {"70 100", "230 10"}) {
      args.push_back(PathOf(name));
      std::istringstream xy(at);
      std::string x, y;
      xy >> x >> y;
      args.push_back(x);
      args.push_back(y);
    }
  // The lambda is called at once to put "-c" and the script before the triples. Python sets
  // sys.argv[0] to "-c", so the script's argv[1:] starts at the first path.
  const std::optional<std::string> out = testsupport::runTool(testsupport::kDebianPython, [&] {
    std::vector<std::string> a{"-c", kPillowScript};
    a.insert(a.end(), args.begin(), args.end());
    return a;
  }());
  ASSERT_TRUE(out);
  // Per file the first line is the point inside the box, red, and the second the one outside,
  // white. The script turns spaces in the Author text into underscores, so a line always splits
  // into seven fields.
  EXPECT_EQ(*out, "BMP 240 160 255 0 0 -\n"
                  "BMP 240 160 255 255 255 -\n"
                  "GIF 240 160 255 0 0 -\n"
                  "GIF 240 160 255 255 255 -\n"
                  "PNG 240 160 255 0 0 Plotra_CAD_Control\n"
                  "PNG 240 160 255 255 255 Plotra_CAD_Control\n");
  // Interlacing is not asked of the writer: the file is the plain one.
  const std::vector<std::uint8_t> png = ReadBytes(PathOf("v.png"));
  // Byte 28 is the last one of IHDR: 8 bytes of signature, 4 of length and 4 of type come first,
  // then width at 16, height at 20, and depth, colour type, compression, filter and interlace at
  // 24 to 28.
  ASSERT_GT(png.size(), 29u);
  EXPECT_EQ(png[28], 0) << "IHDR interlace method";
}

TEST_F(ImageMembers, ALargePngShowsExactlyThePixelsOfTheBitmapExport) {
  // Large enough to be painted and compressed in bands, with wide and
  // dashed pens over the filled box.
  if (!testsupport::pythonHasModule("PIL")) HS_SKIP_MISSING("python3-pil is missing");
  CCadView &view = View();
  // The lines run from (3, 2)-(115, 78) for i = 0 to (102, 2)-(71, 78) for i = 11. They span
  // nearly the full height and cross one another, so strokes pass through many bands. Every third
  // pen has width 1; the others grow from 2 to 22, and the styles cycle through 0 to 4.
  for (int i = 0; i < 12; ++i) {
    auto *line = new CRectShape(CadPoint{3.0 + 9 * i, 2});
    line->p1 = CadPoint{115.0 - 4 * i, 78};
    line->SetType(kTypeLine, false);
    PackedStyle pen;
    pen.SetPenColor(2 + i);
    pen.SetPenStyle(i % 5);
    pen.SetPenWidth(i % 3 == 0 ? 1 : 2 * i);
    line->SetOwnStyle(PackedStyle(pen));
    view.drawing.AddShape(line);
    view.ShapeGeometryChanged(*line, true, true, 0);
  }
  IPlotra *p = made_.plotra.Get();
  VARIANT_BOOL ok = 0;
  // The bitmap serves as the reference, so both exports must use the same size for a byte-by-byte
  // comparison.
  ASSERT_EQ(p->ImageToBitmap(Bstr::FromUtf8(PathOf("big.bmp")).Get(), 1500, 1000, 24, 0, &ok),
            S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  ASSERT_EQ(
      p->ImageToPNG(Bstr::FromUtf8(PathOf("big.png")).Get(), 1500, 1000, VARIANT_FALSE, 0, 0, &ok),
      S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // Prints the size, the number of distinct colours and whether the RGB bytes are equal. The count
  // is there for the failure message only. Its limit of 1 << 24 is the number of possible RGB
  // colours, so getcolors cannot give up and return None.
  const std::optional<std::string> out = testsupport::runTool(
      testsupport::kDebianPython,
      {"-c",
       "import sys\n"
       "from PIL import Image\n"
       "a, b = (Image.open(n).convert('RGB') for n in sys.argv[1:3])\n"
       "print(a.size, len(a.getcolors(1 << 24)), a.tobytes() == b.tobytes())\n",
       PathOf("big.bmp"), PathOf("big.png")});
  ASSERT_TRUE(out);
  // "(1500, 1000)" is exactly 12 characters long.
  EXPECT_EQ(out->substr(0, 12), "(1500, 1000)");
  EXPECT_NE(out->find(" True"), std::string::npos) << *out;
}

TEST_F(ImageMembers, FailedExportsAnswerFalseAndKeepFilesAndView) {
  IPlotra *p = made_.plotra.Get();
  using Export = std::function<HRESULT(const Bstr &, SHORT, VARIANT_BOOL *)>;
  // Wraps four members with different parameters in one signature, so that the same failure cases
  // can run against them. MetafileSave has no size and ignores the width.
  const struct {
    const char *member;
    Export run;
  } members[] = {
      {"ImageToBitmap", [&](const Bstr &n, SHORT w,
                            VARIANT_BOOL *r) { return p->ImageToBitmap(n.Get(), w, 30, 8, 0, r); }},
      {"ImageToGIF", [&](const Bstr &n, SHORT w,
                         VARIANT_BOOL *r) { return p->ImageToGIF(n.Get(), w, 30, 96, r); }},
      {"ImageToPNG",
       [&](const Bstr &n, SHORT w, VARIANT_BOOL *r) {
         return p->ImageToPNG(n.Get(), w, 30, VARIANT_FALSE, 0, 0, r);
       }},
      {"MetafileSave",
       [&](const Bstr &n, SHORT, VARIANT_BOOL *r) { return p->MetafileSave(n.Get(), r); }},
  };
  const std::string kept = PathOf("kept");
  for (const auto &m : members) {
    SCOPED_TRACE(m.member);
    VARIANT_BOOL ok = 0;
    // A good export comes first: it shows that the member works with these arguments and leaves
    // the file whose bytes the failing calls must not touch.
    ASSERT_EQ(m.run(Bstr::FromUtf8(kept), 40, &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    const std::vector<std::uint8_t> old = ReadBytes(kept);
    const Mapping before = MappingNow();
    // The first three cases have unusable names; the last two aim at the existing file itself with
    // an unusable width. The explicit length 3 keeps the NUL inside the name, where a plain
    // literal would end at it.
    const struct {
      const char *what;
      Bstr name;
      SHORT width;
    } cases[] = {
        {"folder missing", Bstr::FromUtf8(PathOf("missing/x")), 40},
        {"empty name", Bstr(), 40},
        {"NUL in the name", Bstr(std::u16string_view(u"x\0y", 3)), 40},
        {"no pixels", Bstr::FromUtf8(kept), 0},
        {"negative width", Bstr::FromUtf8(kept), -40},
    };
    for (const auto &c : cases) {
      if (std::string(m.member) == "MetafileSave" && c.width != 40) continue; // no size asked
      SCOPED_TRACE(c.what);
      // Set to true before each call, so that false has to come from the member.
      ok = VARIANT_TRUE;
      EXPECT_EQ(m.run(c.name, c.width, &ok), S_OK);
      EXPECT_EQ(ok, VARIANT_FALSE);
      EXPECT_TRUE(MappingNow() == before);
    }
    EXPECT_EQ(ReadBytes(kept), old);
    // A missing folder is a failure; the export must not create it.
    EXPECT_FALSE(fs::exists(PathOf("missing")));
    EXPECT_FALSE(fs::exists(PathOf("x")));
    // Removed so that the next member has to write its own file and cannot pass on the bytes of
    // the previous one.
    fs::remove(kept);
  }
}

TEST_F(ImageMembers, MetafileGoesToFileAndClipboardAlike) {
  IPlotra *p = made_.plotra.Get();
  const Mapping before = MappingNow();
  VARIANT_BOOL ok = 0;
  ASSERT_EQ(p->MetafileSave(Bstr::FromUtf8(PathOf("v.emf")).Get(), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  const std::vector<std::uint8_t> emf = ReadBytes(PathOf("v.emf"));
  // 108 bytes is the full enhanced metafile header, so the fixed offsets read below, up to 64 + 4,
  // are inside the data.
  ASSERT_GE(emf.size(), 108u);
  EXPECT_EQ(U32(emf, 0), 1u) << "EMR_HEADER";
  // As little-endian bytes this number is 20 45 4D 46, a space followed by "EMF".
  EXPECT_EQ(U32(emf, 40), 0x464D4520u) << "\" EMF\"";
  // The frame: the view's 120 x 80 pixels in 0.01 mm of the screen.
  const QScreen *screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // Qt gives the physical size in millimetres and the size in pixels.
  const double mmPerPixelX = screen->physicalSize().width() / screen->size().width();
  const double mmPerPixelY = screen->physicalSize().height() / screen->size().height();
  // Offsets 32 and 36 hold the right and bottom edges of the frame. With 0.25 mm per pixel, 120
  // pixels are 30 mm or 3000 units, and the tolerance of 30 units is one percent.
  EXPECT_NEAR(double(U32(emf, 32)), 120 * mmPerPixelX * 100, 120 * mmPerPixelX);
  EXPECT_NEAR(double(U32(emf, 36)), 80 * mmPerPixelY * 100, 80 * mmPerPixelY);
  // The header gives the description's length in UTF-16 units but its offset in bytes, hence the
  // factor 2. The bounds are asserted before the copy because both numbers come from the file.
  const std::uint32_t chars = U32(emf, 60), offset = U32(emf, 64);
  ASSERT_LE(offset + 2 * chars, emf.size());
  std::u16string description(chars, u'\0');
  std::memcpy(description.data(), emf.data() + offset, 2 * chars);
  // rfind with position 0 is a prefix test, so whatever follows these words is left open.
  EXPECT_EQ(description.rfind(u"Created by Plotra CAD Control", 0), 0u);
  // The last record is EMR_EOF.
  EXPECT_EQ(U32(emf, emf.size() - 20), 14u);
  // An independent player draws the red box from it.
  if (testsupport::isExecutable(kEmfToSvg)) {
    const std::string svg = PathOf("v.svg");
    ASSERT_TRUE(testsupport::runTool(kEmfToSvg, {"-i", PathOf("v.emf"), "-o", svg}));
    std::ifstream in(svg);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Lower case makes the search independent of how the tool writes hex digits. The cast is
    // needed because tolower is undefined for negative char values.
    for (char &c : text)
      c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(text.find("fill=\"#ff0000\""), std::string::npos) << text;
  } else {
    HS_NOTE_MISSING("emf2svg is missing: the metafile is not played independently");
  }

  ASSERT_EQ(p->MetafileToClipboard(&ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_TRUE(MappingNow() == before);
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QByteArray onClipboard = data->data(kMetafileMimeType);
  // Compares whole byte strings, so two exports of an unchanged view must be identical; anything
  // that varies between calls, such as a time, would break this.
  EXPECT_EQ(std::vector<std::uint8_t>(onClipboard.begin(), onClipboard.end()), emf);
  const QImage picture = QImage::fromData(data->data(kPngMimeType), "PNG");
  ASSERT_EQ(picture.size(), QSize(120, 80));
  // World (35, 30) inside the box is row 80 - 30 = 50, and world (115, 75) outside it is row 80 -
  // 75 = 5.
  EXPECT_EQ(picture.pixel(35, 50), qRgb(255, 0, 0));
  EXPECT_EQ(picture.pixel(115, 5), qRgb(255, 255, 255));
}

TEST_F(ImageMembers, PictureFilesGoOnlyToPictureShapes) {
  CCadView &view = View();
  const std::int32_t picture = ShapeAdd(view, 12, 1);
  ASSERT_GT(picture, 0);
  QImage pixels(6, 4, QImage::Format_RGB32);
  pixels.fill(qRgb(0, 128, 255));
  ASSERT_TRUE(pixels.save(QString::fromStdString(PathOf("p.bmp")), "BMP"));
  IPlotra *p = made_.plotra.Get();
  // The rows run in order against the same shape: the refusals come first, then the load, then a
  // second read of the same file with flag 1.
  const struct {
    const char *what;
    std::int32_t shape;
    std::string file;
    SHORT flag;
    VARIANT_BOOL result;
  } cases[] = {
      {"not a picture shape", box_, PathOf("p.bmp"), 0, VARIANT_FALSE},
      {"unknown shape", 999, PathOf("p.bmp"), 0, VARIANT_FALSE},
      {"no such file", picture, PathOf("none.bmp"), 0, VARIANT_FALSE},
      {"unknown flag", picture, PathOf("p.bmp"), 3, VARIANT_FALSE},
      {"loaded", picture, PathOf("p.bmp"), 0, VARIANT_TRUE},
      {"read again", picture, PathOf("p.bmp"), 1, VARIANT_TRUE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer that was never written
    // shows up in both kinds of row.
    VARIANT_BOOL ok = 7;
    ASSERT_EQ(p->ImageOpenBitmap(SHORT(c.shape), Bstr::FromUtf8(c.file).Get(), 0, c.flag, &ok),
              S_OK);
    EXPECT_EQ(ok, c.result);
  }
  const auto *shape = static_cast<const CPictShape *>(view.drawing.FindShape(picture));
  ASSERT_TRUE(shape->HasPicture());
  // The width of the 6 x 4 bitmap shows that the pixels really reached the shape, beyond the true
  // answer.
  EXPECT_EQ(shape->PictureWidth(), 6);
  VARIANT_BOOL ok = 7;
  ASSERT_EQ(p->ImageOpenBitmap(SHORT(picture), Bstr(std::u16string_view(u"p.bmp\0x", 7)).Get(), 0,
                               2, &ok),
            S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE) << "a name cut short by a NUL";
}

// The host learns only false; the failure log names the file and why it
// was refused, whichever member and add flag read it.
TEST_F(ImageMembers, ARefusedPictureFileIsLoggedWithItsNameAndReason) {
  const std::int32_t picture = ShapeAdd(View(), 12, 1);
  ASSERT_GT(picture, 0);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before anything reads it.
  std::ofstream(PathOf("notes.bmp")) << "not a picture";
  // A BMP header that claims 100000 x 100000 pixels over a few bytes.
  std::string hostile(54, '\0');
  // Writes a number with its low byte first, as BMP headers store it, whatever the byte order of
  // the host.
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      hostile[at + i] = char(v >> (8 * i));
  };
  hostile[0] = 'B';
  hostile[1] = 'M';
  // The remaining fields agree with each other: 54 + 16 = 70 bytes in the file, and pixels at 54,
  // after a 14-byte file header and a 40-byte info header. One plane and 24 bits per pixel are set
  // below. The expected log text therefore names the pixel count.
  put32(2, 54 + 16);
  put32(10, 54);
  put32(14, 40);
  put32(18, 100000);
  put32(22, 100000);
  hostile[26] = 1;
  hostile[28] = 24;
  hostile += std::string(16, '\x7f');
  std::ofstream(PathOf("huge.bmp"), std::ios::binary) << hostile;
  // A folder with a picture's name, to reach the case where the path exists but is no file.
  fs::create_directories(PathOf("maps.bmp"));

  IPlotra *p = made_.plotra.Get();
  const auto open = [&](const std::string &file, SHORT flag) {
    VARIANT_BOOL ok = 7;
    EXPECT_EQ(p->ImageOpenBitmap(SHORT(picture), Bstr::FromUtf8(file).Get(), 0, flag, &ok), S_OK);
    return ok;
  };
  // Takes a flag it does not use so that it fits the same table column as open.
  const auto background = [&](const std::string &file, SHORT) {
    VARIANT_BOOL ok = 7;
    EXPECT_EQ(p->BackPicSet(Bstr::FromUtf8(file).Get(), 2, 0, 0, &ok), S_OK);
    return ok;
  };
  // The logged text starts with the file name and its closing quote, because the check puts the
  // opening words and the folder in front of it.
  const struct {
    std::function<VARIANT_BOOL(const std::string &, SHORT)> member;
    std::string file;
    SHORT flag;
    std::string logged;
  } cases[] = {
      {open, "none.bmp", 0, "none.bmp\": the file cannot be opened: No such file or directory"},
      {open, "notes.bmp", 1, "notes.bmp\": not a picture the image readers know"},
      {open, "maps.bmp", 2, "maps.bmp\": the name is a folder"},
      {background, "huge.bmp", 0,
       "huge.bmp\": 100000 x 100000 pixels are more than the 67108864 a picture file may have"},
      {background, "none.bmp", 0, "none.bmp\": the file cannot be opened"},
  };
  const std::string log = PathOf("failures.log");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    // Without this, a message from an earlier case could satisfy the search.
    fs::remove(log);
    // The variable is set just around the call, so other work in the process does not write to
    // this log.
    ASSERT_EQ(setenv("HS_LOG_FILE", log.c_str(), 1), 0);
    EXPECT_EQ(c.member(PathOf(c.file), c.flag), VARIANT_FALSE);
    unsetenv("HS_LOG_FILE");
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    // PathOf merely joins the folder and the text, which makes it usable for a whole message:
    // picture file "<folder>/none.bmp": and so on. Searching for a part leaves room for anything
    // the log adds around it.
    EXPECT_NE(logged.find("picture file \"" + PathOf(c.logged)), std::string::npos) << logged;
  }
}

} // namespace
} // namespace plotra
