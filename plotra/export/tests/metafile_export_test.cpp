// The metafile export around the recorder: frame, description, file and
// clipboard.
#include "plotra/export/metafile_clipboard.h"
#include "plotra/export/metafile_export.h"

#include "platform/gdi/emf/emf_device_context.h"

#include "export_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace plotra {
namespace {

using namespace plotra::testing;
using platform::gdi::DeviceCaps;
using platform::gdi::Rect;

// The device gives pixels first, then millimetres, and the frame is in hundredths of a millimetre:
// 800 pixels on a screen 1600 pixels and 400 mm wide give 800 * 400 * 100 / 1600 = 20000. Negative
// sizes give the same frame as positive ones, and a device of zero size must give an empty frame
// instead of dividing by zero.
TEST(MetafileExport, FrameFollowsTheReferenceDevicesMillimetresPerPixel) {
  const DeviceCaps screen{1600, 1200, 400, 300, 96, 96};
  const struct {
    std::int64_t width, height;
    DeviceCaps caps;
    Rect frame;
  } cases[] = {
      {800, 600, screen, {0, 0, 20000, 15000}},
      {-800, -600, screen, {0, 0, 20000, 15000}},
      // Integer arithmetic in the order given: 333 * 400 * 100 / 1600.
      {333, 1, screen, {0, 0, 8325, 25}},
      {1, 1, DeviceCaps{1366, 768, 344, 193, 96, 96}, {0, 0, 25, 25}},
      {800, 600, DeviceCaps{0, 0, 0, 0, 96, 96}, {0, 0, 0, 0}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MetafileFrame(c.width, c.height, c.caps), c.frame) << c.width << "x" << c.height;
}

TEST(MetafileExport, DescriptionNamesTheControlAndEndsWithTwoNuls) {
  const std::u16string d = MetafileDescription();
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test.
  EXPECT_EQ(d.rfind(u"Created by Plotra CAD Control", 0), 0u);
  ASSERT_GE(d.size(), 2u);
  EXPECT_EQ(d[d.size() - 1], u'\0');
  EXPECT_EQ(d[d.size() - 2], u'\0');
  EXPECT_EQ(d.find(u'\0'), d.size() - 2) << "one text, then an empty picture name";
}

// The rectangle lies inside the 80 by 60 pixels that the frame covers. The bytes are complete only
// after Finish, so drawing has to come before it.
std::vector<std::uint8_t> SmallMetafile() {
  platform::gdi::EmfDeviceContext dc(
      DeviceCaps{1600, 1200, 400, 300, 96, 96},
      MetafileFrame(80, 60, DeviceCaps{1600, 1200, 400, 300, 96, 96}), MetafileDescription());
  dc.Rectangle(10, 10, 70, 50);
  return dc.Finish();
}

TEST(MetafileExport, FileHoldsTheRecordedBytesOrIsNotWritten) {
  ScratchFolder dir("emf");
  const std::vector<std::uint8_t> emf = SmallMetafile();
  EXPECT_TRUE(SaveMetafile(dir / "view.emf", emf));
  EXPECT_EQ(ReadBytes(dir / "view.emf"), emf);
  EXPECT_FALSE(SaveMetafile(dir / "missing/view.emf", emf)) << "a folder that does not exist";
  EXPECT_FALSE(SaveMetafile("", emf));
  // Both refused saves must leave nothing behind, neither a partial file nor a new folder.
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"view.emf"});
}

TEST(MetafileExport, ClipboardTakesTheMetafileAndAPngBesideIt) {
  const std::vector<std::uint8_t> emf = SmallMetafile();
  // The eight signature bytes of a PNG are enough here, since the test only compares bytes and
  // decodes no picture.
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_TRUE(PutMetafileOnClipboard(emf, png));
  // The clipboard keeps ownership of this object, so the test must not delete it.
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QByteArray gotEmf = data->data(kMetafileMimeType);
  const QByteArray gotPng = data->data(kPngMimeType);
  EXPECT_EQ(std::vector<std::uint8_t>(gotEmf.begin(), gotEmf.end()), emf);
  EXPECT_EQ(std::vector<std::uint8_t>(gotPng.begin(), gotPng.end()), png);
}

} // namespace
} // namespace plotra
