/*
 * Each test writes a view setting through the IPlotra interface that P() gives and checks it
 * twice: through the matching getter, and in the fields of the CCadView behind View(). The put
 * methods answer S_OK even for a value they do not take, so what was stored is the only sign of a
 * refusal. TookFullRedraw() tells whether the last step asked for a repaint, and a bare call
 * discards an earlier request. Two tests go further out, one to cursor files on disk and the
 * failure log, the other to the same settings by name through IDispatch.
 */
#include "members_fixture.h"

#include "platform/com/dispatch_client.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

namespace plotra {
namespace {

using testing::MemberTest;

TEST_F(MemberTest, ViewSettingsStoreOnlyTheValuesTheyAcceptAndRedrawWhereTheyShowSomething) {
  using I = ::IPlotra;
  // The numbers in a row are the value held before, the argument and the value expected after. An
  // unaccepted argument ends in one of three ways: snap to grid turns 3 into -1, menu mode keeps
  // its old 1 when given 5, and select mode falls from 1 to 0 when given 7. Snap to shape and the
  // head sizes have no range here, so 9 and even -3 are stored as given.
  ExpectShortCases({
      {"snap to grid 2", &I::put_ViewSnapToGrid, &I::get_ViewSnapToGrid, 0, 2, 2, false},
      {"snap to grid 3", &I::put_ViewSnapToGrid, &I::get_ViewSnapToGrid, 0, 3, -1, false},
      {"snap to grid -5", &I::put_ViewSnapToGrid, &I::get_ViewSnapToGrid, 0, -5, -1, false},
      {"menu mode 0", &I::put_ViewMenuMode, &I::get_ViewMenuMode, 1, 0, 0, false},
      {"menu mode 5 ignored", &I::put_ViewMenuMode, &I::get_ViewMenuMode, 1, 5, 1, false},
      {"select mode 1", &I::put_ViewSelectMode, &I::get_ViewSelectMode, 0, 1, 1, false},
      {"select mode 7", &I::put_ViewSelectMode, &I::get_ViewSelectMode, 1, 7, 0, false},
      {"copy mode -1", &I::put_ViewCopyMode, &I::get_ViewCopyMode, 1, -1, 0, false},
      {"move mode 2", &I::put_ViewShapeMoveMode, &I::get_ViewShapeMoveMode, 0, 2, 2, false},
      {"move mode 3", &I::put_ViewShapeMoveMode, &I::get_ViewShapeMoveMode, 2, 3, 0, false},
      {"mouse bounds 2", &I::put_ViewMouseBounds, &I::get_ViewMouseBounds, 1, 2, 0, false},
      {"snap mode 1", &I::put_ViewSnapMode, &I::get_ViewSnapMode, 0, 1, 1, false},
      {"snap mode 2", &I::put_ViewSnapMode, &I::get_ViewSnapMode, 1, 2, 0, false},
      {"snap to shape unchecked", &I::put_ViewSnapToShape, &I::get_ViewSnapToShape, 0, 9, 9, false},
      {"head start height", &I::put_ViewLineHeadStartHeight, &I::get_ViewLineHeadStartHeight, 15,
       200, 200, true},
      {"head start width", &I::put_ViewLineHeadStartWidth, &I::get_ViewLineHeadStartWidth, 8, -3,
       -3, true},
      {"head end height", &I::put_ViewLineHeadEndHeight, &I::get_ViewLineHeadEndHeight, 15, 0, 0,
       true},
      {"head end width", &I::put_ViewLineHeadEndWidth, &I::get_ViewLineHeadEndWidth, 8, 31, 31,
       true},
  });
}

// One row of the flag table: the put and get members, a reader for the field behind them, and
// whether a put repaints.
struct FlagCase {
  const char *name;
  HRESULT (::IPlotra::*put)(VARIANT_BOOL);
  HRESULT (::IPlotra::*get)(VARIANT_BOOL *);
  // Some flags sit on the view itself and others in its Settings(), so each row brings its own
  // reader; a lambda without captures converts to this pointer.
  std::uint8_t (*stored)(CCadView &);
  bool redraws;
};

// Three forms of true meet here: the host passes 5, the field holds 1, and the getter answers
// VARIANT_TRUE, which is -1.
TEST_F(MemberTest, ViewFlagsStoreAnyNonZeroArgumentAsOne) {
  using I = ::IPlotra;
  const FlagCase cases[] = {
      {"persist tool", &I::put_ViewPersistMouseTool, &I::get_ViewPersistMouseTool,
       [](CCadView &v) { return v.viewPersistMouseTool; }, false},
      {"key delete", &I::put_ViewKeyDelete, &I::get_ViewKeyDelete,
       [](CCadView &v) { return v.viewKeyDelete; }, false},
      {"key copy", &I::put_ViewKeyCopy, &I::get_ViewKeyCopy,
       [](CCadView &v) { return v.viewKeyCopy; }, false},
      {"key select", &I::put_ViewKeySelect, &I::get_ViewKeySelect,
       [](CCadView &v) { return v.viewKeySelect; }, false},
      {"orthogonal", &I::put_ViewDrawOrthogonal, &I::get_ViewDrawOrthogonal,
       [](CCadView &v) { return v.drawOrthogonal; }, false},
      {"marker on", &I::put_ViewSnapMarkerOn, &I::get_ViewSnapMarkerOn,
       [](CCadView &v) { return v.Settings().viewSnapMarkerOn; }, false},
      {"tracker", &I::put_ViewShowTracker, &I::get_ViewShowTracker,
       [](CCadView &v) { return v.Settings().viewShowTracker; }, true},
  };
  for (const FlagCase &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ((P().*c.put)(VARIANT_BOOL(0)), S_OK);
    EXPECT_EQ(c.stored(View()), 0);
    // The put of 0 may have asked for a repaint of its own; it is dropped so that the check below
    // sees only the put of 5.
    TookFullRedraw();
    ASSERT_EQ((P().*c.put)(VARIANT_BOOL(5)), S_OK);
    EXPECT_EQ(c.stored(View()), 1);
    EXPECT_EQ(TookFullRedraw(), c.redraws);
    VARIANT_BOOL got = 0;
    ASSERT_EQ((P().*c.get)(&got), S_OK);
    EXPECT_EQ(got, VARIANT_TRUE);
  }
}

TEST_F(MemberTest, TheSnapModeOffHidesTheSnapMarker) {
  View().Settings().snapMarkerShown = 1;
  ASSERT_EQ(P().put_ViewSnapMode(1), S_OK);
  EXPECT_EQ(View().Settings().snapMarkerShown, 1);
  // 4 is no snap mode, so it ends as mode 0, just as 2 does in the table of short values. The
  // marker goes because the mode became 0, not because a put took place: mode 1 left it shown.
  ASSERT_EQ(P().put_ViewSnapMode(4), S_OK);
  EXPECT_EQ(View().Settings().snapMarkerShown, 0);
}

TEST_F(MemberTest, AMouseToolThatIsNoValueOfTheEnumerationIsIgnored) {
  ASSERT_EQ(P().put_ViewMouseTool(::plrLine), S_OK);
  // The last code has the same low 16 bits as plrPan, so a check made after narrowing to a short
  // would wrongly accept it.
  for (const int code : {16, 21, -5, 0x10000 + ::plrPan}) {
    SCOPED_TRACE(code);
    // Set by hand so that a refused tool which still ended the action would show up as 0.
    View().toolAction = 1;
    ASSERT_EQ(P().put_ViewMouseTool(static_cast<::plrViewMouseToolVals>(code)), S_OK);
    EXPECT_EQ(View().viewMouseTool, ::plrLine);
    EXPECT_EQ(View().toolAction, 1); // the action in progress goes on
    ::plrViewMouseToolVals tool = ::plrSelect;
    ASSERT_EQ(P().get_ViewMouseTool(&tool), S_OK);
    EXPECT_EQ(tool, ::plrLine);
  }
  // No tool began this action, so the test clears the field itself before the fixture goes.
  View().toolAction = 0;
}

TEST_F(MemberTest, ANewMouseToolEndsTheActionAndHidesTheMarkerOnlyForAToolThatDrawsNothing) {
  CCadView &view = View();
  view.drawingInProgress = 1;
  view.toolAction = 1;
  view.Settings().snapMarkerShown = 1;
  ASSERT_EQ(P().put_ViewMouseTool(::plrPolyline), S_OK);
  EXPECT_EQ(view.drawingInProgress, 0);
  EXPECT_EQ(view.toolAction, 0);
  // Ending the action takes the marker away too; a drawing tool chosen
  // while no action runs keeps it.
  view.Settings().snapMarkerShown = 1;
  ASSERT_EQ(P().put_ViewMouseTool(::plrRectangle), S_OK);
  EXPECT_EQ(view.Settings().snapMarkerShown, 1);
  // No action is running by now, so the marker can only be hidden because plrPan draws nothing.
  ASSERT_EQ(P().put_ViewMouseTool(::plrPan), S_OK);
  EXPECT_EQ(view.Settings().snapMarkerShown, 0);
  EXPECT_EQ(view.viewMouseTool, ::plrPan);
}

TEST_F(MemberTest, MousePointersHaveAnEntryForModesMinusFourToElevenOnly) {
  ASSERT_EQ(P().put_ViewMousePointer(-4, 30), S_OK);
  ASSERT_EQ(P().put_ViewMousePointer(1, 7), S_OK);
  // Mode 12 lies one past the last entry. The 9 must not reach any neighbour, which the reads
  // below confirm.
  ASSERT_EQ(P().put_ViewMousePointer(12, 9), S_OK); // no entry: ignored
  const struct {
    SHORT mode;
    SHORT id;
  } expected[] = {{-4, 30}, {1, 7}, {12, 7}, {20, 7}, {-5, 7}};
  // Reading a mode outside -4 to 11 is no error: 12, 20 and -5 all give the 7 stored for mode 1.
  for (const auto &e : expected) {
    SCOPED_TRACE(e.mode);
    SHORT id = -100;
    ASSERT_EQ(P().get_ViewMousePointer(e.mode, &id), S_OK);
    EXPECT_EQ(id, e.id);
  }
}

// Low byte first, as cursor files need on any machine: 0x1234 becomes 34 12.
void Put16(std::vector<char> &b, unsigned v) {
  b.push_back(char(v & 0xFF));
  b.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::vector<char> &b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 4 x 4 one-bit cursor file.
std::vector<char> CursorFileBytes() {
  std::vector<char> b;
  Put16(b, 0);
  Put16(b, 2);
  Put16(b, 1);
  b.insert(b.end(), {4, 4, 2, 0});
  Put16(b, 1);
  Put16(b, 2);
  // The image size is a 40-byte header, two 4-byte palette entries and two masks of four 4-byte
  // rows, 80 bytes in all. It starts at byte 22, after the 6-byte file header and one 16-byte
  // directory entry. Both sums must follow any change to the data below.
  Put32(b, 40 + 8 + 16 + 16);
  Put32(b, 6 + 16);
  // The height is given as 8 for a 4-pixel cursor because it counts the colour rows and the mask
  // rows together.
  for (unsigned v : {40u, 4u, 8u})
    Put32(b, v);
  Put16(b, 1);
  Put16(b, 1);
  for (int i = 0; i < 6; ++i)
    Put32(b, 0);
  Put32(b, 0x000000);
  Put32(b, 0xFFFFFF);
  // Each one-bit row is padded to 4 bytes. The first four rows hold the colours, with 0xC0 setting
  // the two leftmost pixels; the last four are the transparency mask, all zero and so opaque.
  for (int row = 0; row < 8; ++row)
    b.insert(b.end(), {char(row < 4 ? 0xC0 : 0x00), 0, 0, 0});
  return b;
}

bool WriteFile(const QString &path, const std::vector<char> &bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) &&
         f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

TEST_F(MemberTest, CursorsAddedFromFilesGetIdsFromNinetyNineAndFailuresAnswerMinusOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString cursor = dir.filePath("pointer.cur");
  const QString text = dir.filePath("notes.cur");
  ASSERT_TRUE(WriteFile(cursor, CursorFileBytes()));
  // These 12 bytes are fewer than the 22 that a header and one directory entry take, hence the
  // message about the directory below.
  ASSERT_TRUE(WriteFile(text, {'n', 'o', 't', ' ', 'a', ' ', 'c', 'u', 'r', 's', 'o', 'r'}));
  const auto add = [&](const QString &path) {
    const platform::com::Bstr name(path.toStdU16String());
    SHORT id = 0;
    // A file that cannot be used still answers S_OK; the id alone carries the failure.
    EXPECT_EQ(P().ViewMouseIconAdd(name.Get(), &id), S_OK);
    return id;
  };
  // The host learns only -1; why goes to the failure log.
  const QString log = dir.filePath("failures.log");
  ASSERT_EQ(setenv("HS_LOG_FILE", log.toLocal8Bit().constData(), 1), 0);
  EXPECT_EQ(add(dir.filePath("missing.cur")), -1);
  EXPECT_EQ(add(text), -1);
  unsetenv("HS_LOG_FILE");
  QFile logFile(log);
  ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(logFile.readAll());
  EXPECT_TRUE(logged.contains("missing.cur\": the file cannot be read: No such file or directory"))
      << logged.toStdString();
  EXPECT_TRUE(logged.contains("notes.cur\": the directory is cut short")) << logged.toStdString();
  // The two failures used up no id, as the first success still gets 99. Adding the same file again
  // gives a new id rather than the old one.
  EXPECT_EQ(add(cursor), 99);
  EXPECT_EQ(add(cursor), 100);
}

TEST_F(MemberTest, TheViewSizeIsTheDeviceRectangleInEitherOrientation) {
  INT width = 0, height = 0;
  ASSERT_EQ(P().get_ViewWidth(&width), S_OK);
  ASSERT_EQ(P().get_ViewHeight(&height), S_OK);
  EXPECT_EQ(width, 201);
  EXPECT_EQ(height, 101);
  // Both axes run backwards here: 30 to -10 and 50 to 10 each give 40. The size is the plain
  // distance, with no extra pixel for the edge.
  View().transform.deviceRect = DeviceRect{30, 50, -10, 10};
  ASSERT_EQ(P().get_ViewWidth(&width), S_OK);
  ASSERT_EQ(P().get_ViewHeight(&height), S_OK);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 40);
}

TEST_F(MemberTest, TheSnapMarkerColourGoesThroughThePaletteAndRedraws) {
  const OLE_COLOR colour = 0x00336699;
  ASSERT_EQ(P().put_ViewSnapMarkerColor(colour), S_OK);
  EXPECT_TRUE(TookFullRedraw());
  OLE_COLOR got = 0;
  ASSERT_EQ(P().get_ViewSnapMarkerColor(&got), S_OK);
  EXPECT_EQ(got, colour);
  EXPECT_GE(View().palette.Find(colour), 0);
}

TEST_F(MemberTest, AScriptHostReachesTheViewSettingsByName) {
  IDispatch *host = made.plotra.Get();
  DISPID snap = 0;
  // The odd capitals show that names are matched without regard to case.
  ASSERT_EQ(platform::com::GetDispatchId(host, u"viewSNAPtogrid", &snap), S_OK);
  ASSERT_EQ(platform::com::PutProperty(host, snap, short(3)), S_OK);
  short stored = 0;
  ASSERT_EQ(platform::com::GetPropertyAs(host, snap, &stored), S_OK);
  EXPECT_EQ(stored, -1);

  DISPID pointer = 0;
  ASSERT_EQ(platform::com::GetDispatchId(host, u"ViewMousePointer", &pointer), S_OK);
  platform::com::Variant id;
  // The mode travels as an argument of the property get. The answer is compared with the view's
  // own cursor table, so no particular id is assumed.
  ASSERT_EQ(platform::com::GetProperty(host, pointer, &id, {short(10)}), S_OK);
  short wait = 0;
  ASSERT_EQ(id.Get(&wait), S_OK);
  EXPECT_EQ(wait, View().cursors.GetViewMousePointer(10));
}

} // namespace
} // namespace plotra
