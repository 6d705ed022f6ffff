// The DXF members through the automation interface: a drawing written and
// read by ezdxf, read back into another control with its events, real R12
// files of other programs, and failures that answer false and leave the
// drawing and the files as they were.
#include "control_test_support.h"

#include "platform/com/bstr.h"
#include "plotra/document/cad_layer.h"
#include "plotra/view/view_ops_create.h"
#include "plotra/view/view_ops_shapes.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace plotra {
namespace {

namespace fs = std::filesystem;
using platform::com::Bstr;

// Counts the top-level shapes on all layers, layer 0 included; a group counts as one.
std::int32_t ShapesOnLayers(const CCadView &view) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < view.drawing.LayerCount(); ++i)
    n += view.drawing.GetLayer(i)->Count();
  return n;
}

// Records the load's events with the number of shapes the drawing held
// when each arrived.
struct Recorder : ViewEventSink {
  // Must be set before the recorder is attached, as each added shape reads the drawing through it.
  const CCadView *view = nullptr;
  std::vector<std::int32_t> added;
  std::vector<std::int16_t> fonts;
  std::vector<std::int32_t> shapesSeen;
  void ShapeNumberAdded(std::int16_t, std::int32_t number) override {
    added.push_back(number);
    shapesSeen.push_back(ShapesOnLayers(*view));
  }
  void FontOpened(std::int16_t handle) override { fonts.push_back(handle); }
};

// Each entity as ezdxf reads it, texts decoded as Windows-1254.
constexpr const char *kEzdxfScript = R"PY(
import sys
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
print("errors", len(auditor.errors))
for e in doc.modelspace():
    t = e.dxftype()
    if t == "LINE":
        print(t, e.dxf.layer, "%.3f %.3f %.3f %.3f" % (e.dxf.start.x, e.dxf.start.y,
                                                       e.dxf.end.x, e.dxf.end.y))
    elif t == "TEXT":
        print(t, e.dxf.layer, e.dxf.text.encode("cp1252", "surrogateescape").decode("cp1254"))
    else:
        print(t, e.dxf.layer)
)PY";

class DxfMembers : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder,
    // which TearDown deletes with all its contents.
    dir_ = fs::temp_directory_path() / ("plotra-control-dxf-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string PathOf(const std::string &name) const { return (dir_ / name).string(); }

  // A control of 200 x 100 pixels with a line and a Turkish text.
  static testing::ControlUnderTest Drawn() {
    testing::ControlUnderTest made = testing::MakeControl();
    CCadView &view = made.View();
    view.transform.SetDeviceRect(200, 100);
    view.transform.SetWorldWindow(0, 100, 200, 0, 0);
    // Comes before the text, which is drawn with the current font.
    view.fonts.AddDefaultFont(view.transform);
    // EXPECT and not ASSERT, because a fatal GoogleTest assertion can only be used in a function
    // that returns void.
    EXPECT_GT(DrawLine(view, 10, 20, 110, 70, 1), 0);
    EXPECT_GT(TextAdd(view, 1, "Işık Ğüz", 40, 60, view.FontCurrent()), 0);
    return made;
  }

  fs::path dir_;
};

TEST_F(DxfMembers, SavedDrawingReadsInEzdxfAndLoadsBackWithItsEvents) {
  testing::ControlUnderTest source = Drawn();
  const std::string path = PathOf("map.dxf");
  VARIANT_BOOL ok = 0;
  ASSERT_EQ(source.plotra->DXFSave(Bstr::FromUtf8(path).Get(), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // Without ezdxf only this independent reading is left out; the load into a second control still
  // runs.
  if (testsupport::pythonHasModule("ezdxf")) {
    const auto out = testsupport::runTool(testsupport::kDebianPython, {"-c", kEzdxfScript, path});
    ASSERT_TRUE(out);
    // The space in "Layer 1" is written as an underscore. The script turns the text back into
    // cp1252 bytes and reads them as cp1254: byte 0xFE, for example, is þ in the first and ş in
    // the second.
    EXPECT_EQ(*out, "errors 0\n"
                    "LINE Layer_1 10.000 20.000 110.000 70.000\n"
                    "TEXT Layer_1 Işık Ğüz\n");
  } else {
    HS_NOTE_MISSING("python3-ezdxf is missing: the saved file is not read independently");
  }

  testing::ControlUnderTest target = testing::MakeControl();
  CCadView &view = target.View();
  view.transform.SetDeviceRect(200, 100);
  // Far wider than the drawing, so the checks at the end can tell that the load moved the window.
  view.transform.SetWorldWindow(-1000, 1000, 1000, -1000, 0);
  Recorder recorder;
  recorder.view = &view;
  view.control = &recorder;
  ASSERT_EQ(target.plotra->DXFLoad(Bstr::FromUtf8(path).Get(), &ok), S_OK);
  // The recorder is declared after the control and so destroyed before it; detaching it keeps the
  // view from holding a dead pointer.
  view.control = nullptr;
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(ShapesOnLayers(view), 2);
  // A fatal check, because added[1] is read below.
  ASSERT_EQ(recorder.added.size(), 2u);
  // Events fired while the shapes were being added would have seen 1 and then 2.
  EXPECT_EQ(recorder.shapesSeen, (std::vector<std::int32_t>{2, 2}))
      << "the events come once the drawing is whole";
  EXPECT_EQ(recorder.fonts.size(), 1u);
  // The line was drawn first, so the second event belongs to the text.
  EXPECT_EQ(GetShapeText(view, recorder.added[1]).value_or(""), "Işık Ğüz");
  // The view shows the drawing's extents.
  EXPECT_LE(view.transform.windowLeft, 10);
  // The line runs from x = 10 to 110 and must fit inside the window. The left edge must also have
  // moved in from -1000 to beyond -100.
  EXPECT_GE(view.transform.windowRight, 110);
  EXPECT_GT(view.transform.windowLeft, -100);
  EXPECT_EQ(view.cursors.GetCurrentCursor(), view.cursors.GetViewMousePointer(10));
}

TEST_F(DxfMembers, FailuresLeaveTheDrawingAndTheFilesAsTheyWere) {
  testing::ControlUnderTest made = Drawn();
  IPlotra *p = made.plotra.Get();
  // The stream that writes this file is a temporary, closed at the end of its statement, so the
  // text is on disk before the calls below.
  const std::string kept = PathOf("kept.dxf");
  { std::ofstream(kept) << "not touched"; }
  // The explicit length keeps the NUL inside the name: eight characters, the NUL and an x make 10.
  // Without it the string would end at the NUL.
  const Bstr nul(std::u16string_view(u"kept.dxf\0x", 10));
  const struct {
    const char *what;
    Bstr name;
  } cases[] = {
      {"folder missing", Bstr::FromUtf8(PathOf("missing/map.dxf"))},
      {"empty name", Bstr()},
      {"NUL in the name", nul},
      {"a folder", Bstr::FromUtf8(dir_.string())},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as true, so the false expected below must have been written by the call; it is set
    // again before saving for the same reason.
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(p->DXFLoad(c.name.Get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    // The line and the text from Drawn.
    EXPECT_EQ(ShapesOnLayers(made.View()), 2);
    ok = VARIANT_TRUE;
    EXPECT_EQ(p->DXFSave(c.name.Get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
  }
  std::ifstream in(kept);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "not touched");
  // A failed save must not create the missing folder either.
  EXPECT_FALSE(fs::exists(PathOf("missing")));
}

// Serves a folder over http on 127.0.0.1 and prints the port first.
constexpr const char *kHttpScript = R"PY(
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0),
                                functools.partial(Quiet, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

TEST_F(DxfMembers, AnHttpAddressIsFetchedAndAMissingOneChangesNothing) {
  testing::ControlUnderTest source = Drawn();
  VARIANT_BOOL ok = 0;
  ASSERT_EQ(source.plotra->DXFSave(Bstr::FromUtf8(PathOf("served.dxf")).Get(), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  testsupport::ServerProcess http({testsupport::kDebianPython, "-c", kHttpScript, dir_.string()});
  // The script binds port 0, which lets the system choose a free port; 0 here means no port was
  // reported.
  ASSERT_NE(http.port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(http.port()) + "/";
  // A second, empty control, so its two shapes can only come from the fetched file.
  testing::ControlUnderTest made = testing::MakeControl();
  ASSERT_EQ(made.plotra->DXFLoad(Bstr::FromUtf8(base + "served.dxf").Get(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(ShapesOnLayers(made.View()), 2);
  // The server answers 404 for this name. The load reports false, and the two shapes fetched
  // before must still be there.
  ASSERT_EQ(made.plotra->DXFLoad(Bstr::FromUtf8(base + "missing.dxf").Get(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(ShapesOnLayers(made.View()), 2);
}

TEST_F(DxfMembers, RealR12FilesLoadThroughTheInterface) {
  const fs::path folder = fs::path(HS_SHARED_DIR) / "testdata" / "dxf";
  if (!fs::is_directory(folder)) HS_SKIP_MISSING("no shared DXF files in " << folder);
  // One control loads all the files in turn, so the counts also show that a load replaces the
  // drawing: after 22 shapes the next file gives 3, not 25.
  testing::ControlUnderTest made = testing::MakeControl();
  made.View().transform.SetDeviceRect(400, 300);
  // Top-level shapes from the entities ezdxf lists: 13 LINE and 9 ARC; two
  // LINE and an INSERT (one group); 30 2-D POLYLINEs; a 3-D POLYLINE only.
  const struct {
    const char *file;
    std::int32_t shapes;
  } cases[] = {{"AC1003_LINE_Example.dxf", 22},
               {"ASCII_R12.dxf", 3},
               {"POLI-ALL210_12.DXF", 30},
               {"cc_dxflib.dxf", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    VARIANT_BOOL ok = 0;
    ASSERT_EQ(made.plotra->DXFLoad(Bstr::FromUtf8((folder / c.file).string()).Get(), &ok), S_OK);
    // True even for the last file, which yields no shapes: an empty result is not a failure.
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(ShapesOnLayers(made.View()), c.shapes);
    EXPECT_EQ(made.View().drawing.GetLayer(0)->Count(), 0) << "no block templates left";
  }
}

} // namespace
} // namespace plotra
