// libplotra.so as a host sees it: this program links the shared library
// only, so each call here must go through what the library exports.
#include "plotra/document/cad_buf.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_view.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace plotra {
namespace {

struct Drawing {
  CadBuf buf;
  ShapeView view;
  DrawingViewState state;
  Drawing() {
    view.buffer = &buf;
    view.transform.SetDeviceRect(640, 480);
    // A window of the device's shape: the mapping reads back as it was.
    view.transform.SetWorldWindow(0, 479, 639, 0, 0);
    view.fonts.AddDefaultFont(view.transform);
  }
  DrawingTarget Target() { return {buf, view, state}; }
};

TEST(Library, ADrawingMadeSavedAndReadThroughTheExportedInterface) {
  Drawing d;
  for (int i = 0; i < 100; ++i) {
    auto *line = new CRectShape(CadPoint{i * 6.0, i * 4.0});
    line->SetType(kTypeLine, false);
    line->p1 = {i * 6.0 + 3, i * 4.0 + 4};
    d.buf.AddShape(line, 1, -1, false);
    d.buf.IndexShape(line, d.view);
  }
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("plotra_library_" + std::to_string(::getpid()) + ".plt"))
                               .string();
  ASSERT_TRUE(WriteDrawingFile(path, d.Target(), -1));
  Drawing loaded;
  ASSERT_TRUE(ReadDrawingFile(path, loaded.Target(), -1, -1, 0));
  std::filesystem::remove(path);
  EXPECT_EQ(loaded.buf.RegisteredCount(), 100u);
  // Saved again and read once more, the drawing stays the same.
  const auto again = EncodeDrawingFile(loaded.Target(), -1);
  ASSERT_TRUE(again);
  Drawing third;
  ASSERT_TRUE(ReadDrawingBytes(*again, third.Target(), -1, -1, 0));
  EXPECT_EQ(EncodeDrawingFile(third.Target(), -1), again);
  EXPECT_EQ(ReadDrawingFile(path, loaded.Target(), -1, -1, 0).status, FileStatus::kNotFound);
  EXPECT_STREQ(FileStatusName(FileStatus::kNotFound), "not found");
}

} // namespace
} // namespace plotra
