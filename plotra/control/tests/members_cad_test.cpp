/*
 * Runs the control's drawing members through IPlotra and checks each result twice where it can:
 * through the paired getter and directly on the view behind the control. Tests set up shapes with
 * view calls, run the member, then look at the recording window and sink for the redraws and
 * events it caused. TookFullRedraw resets the count it reads, so tests call it just before the
 * member to drop redraws left over from the setup. The file tests save into a temporary folder and
 * load back into the same control.
 */
#include "members_fixture.h"

#include "plotra/view/view_ops_create.h"
#include "plotra/view/view_ops_layers.h"
#include "plotra/view/view_ops_styles.h"

#include "platform/com/dispatch_client.h"
#include "platform/com/safearray.h"

#include <QCursor>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace plotra {
namespace {

using testing::MemberTest;

class CadMembers : public MemberTest {
protected:
  // The strip geometry loads no font, so one is added here. The count check keeps it at one, which
  // the font test relies on: its FontOpen must return handle 1 and bring the count to 2.
  CadMembers() {
    if (View().fonts.Count() == 0) View().fonts.AddDefaultFont(View().transform);
  }

  // Two lines on layer 1 and one on a second layer.
  void DrawThreeLines() {
    ASSERT_GT(DrawLine(View(), 10, 20, 30, 40, 1), 0);
    ASSERT_GT(DrawLine(View(), 50, 5, 60, 8, 1), 0);
    // A starting drawing holds layers 0 and 1, so the new layer must get index 2. A second call in
    // one test fails here unless the added layer was closed first. Opening the layer also makes it
    // the current one.
    ASSERT_EQ(LayerOpen(View(), "Soundings"), 2);
    ASSERT_GT(DrawLine(View(), 12, 12, 14, 14, 2), 0);
  }

  LONG ShapeCount() {
    // An odd start value, so a getter that writes nothing is not mistaken for a count of zero.
    LONG count = -5;
    EXPECT_EQ(P().get_CadShapeCount(&count), S_OK);
    return count;
  }

  static platform::com::Bstr Name(const QString &path) {
    return platform::com::Bstr(path.toStdU16String());
  }
  VARIANT_BOOL Save(const QString &path, SHORT layer) {
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer that was never written
    // matches neither expectation.
    VARIANT_BOOL done = 7;
    // The temporary Bstr lives until the end of the full expression, so the pointer from Get stays
    // valid during the call.
    EXPECT_EQ(P().CadSave(Name(path).Get(), layer, &done), S_OK);
    return done;
  }
  VARIANT_BOOL Load(const QString &path) {
    VARIANT_BOOL done = 7;
    EXPECT_EQ(P().CadLoad(Name(path).Get(), -1, 0, 0, &done), S_OK);
    return done;
  }
};

TEST_F(CadMembers, DrawingDefaultsKeepTheirFieldBitsAndRedraw) {
  using I = ::IPlotra;
  // The numbers are the value stored first, the value under test and the value expected back.
  // Masked fields keep their low bits: 0x13 is binary 10011, whose low four bits give 3, and 10 is
  // binary 1010, whose low three bits give 2. A refused value leaves the first one in place and
  // asks for no redraw. In the accepted rows the first value differs from the expected one, so a
  // store without effect would show.
  ExpectShortCases({
      {"pen width low 4 bits", &I::put_CadPenWidth, &I::get_CadPenWidth, 1, 0x13, 3, true},
      {"pen width 17", &I::put_CadPenWidth, &I::get_CadPenWidth, 0, 17, 1, true},
      {"pen style low 3 bits", &I::put_CadPenStyle, &I::get_CadPenStyle, 0, 9, 1, true},
      {"brush style low 3 bits", &I::put_CadBrushStyle, &I::get_CadBrushStyle, 0, 10, 2, true},
      {"odd brush mode transparent", &I::put_CadBrushMode, &I::get_CadBrushMode, 2, 3, 1, true},
      {"even brush mode opaque", &I::put_CadBrushMode, &I::get_CadBrushMode, 1, 4, 2, true},
      {"orientation unchecked", &I::put_CadFontOrientation, &I::get_CadFontOrientation, 0, -50, -50,
       true},
      {"alignment", &I::put_CadFontAlign, &I::get_CadFontAlign, 0, 7, 7, true},
      {"justification", &I::put_CadFontJustify, &I::get_CadFontJustify, 0, 2, 2, true},
      {"scale 2 ignored", &I::put_CadFontScale, &I::get_CadFontScale, 1, 2, 1, false},
      {"scale 0", &I::put_CadFontScale, &I::get_CadFontScale, 1, 0, 0, true},
      {"head start unchecked", &I::put_CadLineHeadStartType, &I::get_CadLineHeadStartType, 0, 99,
       99, true},
      {"head end unchecked", &I::put_CadLineHeadEndType, &I::get_CadLineHeadEndType, 0, -7, -7,
       true},
      {"action 16 ignored", &I::put_CadAction, &I::get_CadAction, 15, 16, 15, false},
      {"action -1 ignored", &I::put_CadAction, &I::get_CadAction, 15, -1, 15, false},
      {"action 7", &I::put_CadAction, &I::get_CadAction, 15, 7, 7, true},
  });
}

TEST_F(CadMembers, DefaultColoursGoThroughThePalette) {
  using I = ::IPlotra;
  const struct {
    HRESULT (I::*put)(OLE_COLOR);
    HRESULT (I::*get)(OLE_COLOR *);
    OLE_COLOR colour;
  } cases[] = {{&I::put_CadPenFg, &I::get_CadPenFg, 0x00123456},
               {&I::put_CadBrushFg, &I::get_CadBrushFg, 0x00654321},
               {&I::put_CadBrushBg, &I::get_CadBrushBg, 0x000A0B0C}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.colour);
    ASSERT_EQ((P().*c.put)(c.colour), S_OK);
    EXPECT_TRUE(TookFullRedraw());
    OLE_COLOR got = 0;
    ASSERT_EQ((P().*c.get)(&got), S_OK);
    EXPECT_EQ(got, c.colour);
    // The getter alone would not show where the colour went; the palette must hold an entry for it
    // as well.
    EXPECT_GE(View().palette.Find(c.colour), 0);
  }
}

TEST_F(CadMembers, TheDrawingFontMustBeAnOpenHandle) {
  const std::int32_t second = FontOpen(View(), "Liberation Serif,14,");
  ASSERT_EQ(second, 1);
  ASSERT_EQ(View().fonts.Count(), 2);
  // The steps share one state, so each expectation builds on the step before. Handles 0 and 1 are
  // open: 1 is taken, 2 and -1 are refused and leave 1, and 0 is taken again.
  const std::pair<SHORT, SHORT> steps[] = {{1, 1}, {2, 1}, {-1, 1}, {0, 0}};
  for (const auto &[value, stored] : steps) {
    SCOPED_TRACE(value);
    ASSERT_EQ(P().put_CadFontHandle(value), S_OK);
    SHORT got = -9;
    ASSERT_EQ(P().get_CadFontHandle(&got), S_OK);
    EXPECT_EQ(got, stored);
  }
}

TEST_F(CadMembers, ClearingShapesTakesOneLayerOrAllAndIgnoresOtherNumbers) {
  const struct {
    SHORT layer;
    LONG left;
    bool redraws;
  } cases[] = {{-1, 0, true}, {1, 1, true}, {2, 2, true}, {3, 3, false}, {-2, 3, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.layer);
    // One control serves all the cases. Shapes go first, then layers are closed from the highest
    // index down until 0 and 1 remain, so that DrawThreeLines gets index 2 again.
    View().drawing.DeleteLayerShapes(-1);
    while (View().drawing.LayerCount() > 2)
      LayerClose(View(), View().drawing.LayerCount() - 1);
    DrawThreeLines();
    TookFullRedraw();
    ASSERT_EQ(P().CadClearShapes(c.layer), S_OK);
    EXPECT_EQ(ShapeCount(), c.left);
    EXPECT_EQ(TookFullRedraw(), c.redraws);
  }
}

TEST_F(CadMembers, ClearingTheCurrentLayerEndsTheToolAction) {
  DrawThreeLines();
  // Set by hand in place of a tool at work. Clearing a layer that is not current must leave it
  // alone.
  View().drawingInProgress = 1;
  ASSERT_EQ(P().CadClearShapes(1), S_OK); // layer 2 is current
  EXPECT_EQ(View().drawingInProgress, 1);
  ASSERT_EQ(P().CadClearShapes(2), S_OK);
  EXPECT_EQ(View().drawingInProgress, 0);
}

TEST_F(CadMembers, SelectingEverythingReportsEachShapeAndAlwaysSucceeds) {
  // On an empty drawing both calls still answer true, although there is nothing to select.
  VARIANT_BOOL done = 0;
  ASSERT_EQ(P().CadSelectShapes(&done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  ASSERT_EQ(P().CadDeselectShapes(&done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);

  DrawThreeLines();
  // Drops the ShapeNumberAdded lines recorded while drawing, so only the selection events are
  // compared.
  sink.lines.clear();
  ASSERT_EQ(P().CadSelectShapes(&done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  EXPECT_EQ(View().drawing.Selection().size(), 3u);
  EXPECT_EQ(sink.lines,
            (std::vector<std::string>{"ShapeNumberSelected 3 1", "ShapeNumberSelected 3 2",
                                      "ShapeNumberSelected 3 3"}));
  // Hiding the drawing takes the selection apart.
  ASSERT_EQ(P().put_CadAction(14), S_OK);
  EXPECT_TRUE(View().drawing.Selection().empty());
  // Action 15 follows the hiding action 14, so that the next selection works on a shown drawing.
  ASSERT_EQ(P().put_CadAction(15), S_OK);
  ASSERT_EQ(P().CadSelectShapes(&done), S_OK);
  ASSERT_EQ(P().CadDeselectShapes(&done), S_OK);
  EXPECT_EQ(done, VARIANT_TRUE);
  EXPECT_TRUE(View().drawing.Selection().empty());
}

TEST_F(CadMembers, BoundsCoverTheShapesOfEveryLayerAndAreZeroWithoutShapes) {
  using I = ::IPlotra;
  // The order of the getters fixes the order of the values compared below: left, top, right,
  // bottom.
  HRESULT(I::*edges[])
  (double *) = {&I::get_CadBoundsLeft, &I::get_CadBoundsTop, &I::get_CadBoundsRight,
                &I::get_CadBoundsBottom};
  const auto bounds = [&] {
    std::vector<double> values;
    for (auto edge : edges) {
      double v = -1;
      EXPECT_EQ((P().*edge)(&v), S_OK);
      values.push_back(v);
    }
    return values;
  };
  EXPECT_EQ(bounds(), (std::vector<double>{0, 0, 0, 0}));
  DrawThreeLines();
  // With y upwards, top is the largest y. The first line, (10, 20) to (30, 40), gives left 10 and
  // top 40; the second, (50, 5) to (60, 8), gives right 60 and bottom 5.
  EXPECT_EQ(bounds(), (std::vector<double>{10, 40, 60, 5}));
  EXPECT_EQ(ShapeCount(), 3);
}

TEST_F(CadMembers, NotesAreANullTextUntilSomethingIsWritten) {
  BSTR notes = nullptr;
  ASSERT_EQ(P().get_CadNotes(&notes), S_OK);
  EXPECT_EQ(notes, nullptr);
  const platform::com::Bstr text(u"\u015eile \u0130skelesi, 12 m");
  ASSERT_EQ(P().put_CadNotes(text.Get()), S_OK);
  // The view keeps the notes as UTF-8: U+015E becomes C5 9E and U+0130 becomes C4 B0.
  EXPECT_EQ(View().cadNotes, "\xC5\x9Eile \xC4\xB0skelesi, 12 m");
  ASSERT_EQ(P().get_CadNotes(&notes), S_OK);
  // The caller owns the BSTR a getter returns; Adopt takes it over so that it is freed.
  const platform::com::Bstr got = platform::com::Bstr::Adopt(notes);
  EXPECT_EQ(got, text);
  // A null BSTR is stored as empty text, and empty text reads back as null, just as before the
  // first write.
  ASSERT_EQ(P().put_CadNotes(nullptr), S_OK);
  EXPECT_EQ(View().cadNotes, "");
  ASSERT_EQ(P().get_CadNotes(&notes), S_OK);
  EXPECT_EQ(notes, nullptr);
}

TEST_F(CadMembers, TheNearestConnectionPointOfAnEmptyDrawingIsNone) {
  platform::com::Variant found;
  ASSERT_EQ(P().CadFlowStickyPointGetNearest(1, 10, 10, &found), S_OK);
  ASSERT_EQ(found.vt, VT_ARRAY | VT_VARIANT);
  LONG upper = -1;
  ASSERT_EQ(SafeArrayGetUBound(found.parray, 1, &upper), S_OK);
  // An upper bound of 1 means two elements, as the array counts from 0.
  ASSERT_EQ(upper, 1);
  const VARTYPE types[] = {VT_I4, VT_I2};
  for (LONG i = 0; i < 2; ++i) {
    // A new Variant for each pass, as SafeArrayGetElement writes a copy into it that has to be
    // released.
    platform::com::Variant element;
    ASSERT_EQ(SafeArrayGetElement(found.parray, &i, &element), S_OK);
    EXPECT_EQ(element.vt, types[i]);
    long long value = 0;
    ASSERT_EQ(element.Get(&value), S_OK);
    EXPECT_EQ(value, -1);
  }
}

TEST_F(CadMembers, ClearingAllLeavesTheStartingDrawing) {
  DrawThreeLines();
  ASSERT_GE(FontOpen(View(), "Liberation Serif,14,"), 1);
  // Emptied so that the count compared at the end shows the default colours were put back.
  View().palette.Clear();
  TookFullRedraw();
  ASSERT_EQ(P().CadClearAll(), S_OK);
  EXPECT_TRUE(TookFullRedraw());
  EXPECT_EQ(ShapeCount(), 0);
  ASSERT_EQ(View().drawing.LayerCount(), 2);
  EXPECT_EQ(View().drawing.GetLayer(1)->name, "Layer 1");
  EXPECT_EQ(View().drawing.CurrentLayerIndex(), 1);
  EXPECT_EQ(View().fonts.Count(), 1);
  Palette defaults;
  EXPECT_EQ(View().palette.Count(), defaults.Count());
}

TEST_F(CadMembers, ASavedDrawingLoadsBackWithItsBackgroundColourAndNotes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("survey.plt");
  DrawThreeLines();
  View().backgroundColor = 0x00123456;
  View().cadNotes = "Haliç";
  ASSERT_EQ(Save(path, -1), VARIANT_TRUE);

  // Shapes, background and notes are all changed before loading, so the values checked afterwards
  // must come from the file.
  ASSERT_EQ(P().CadClearAll(), S_OK);
  View().backgroundColor = 0x00FFFFFF;
  View().cadNotes.clear();
  TookFullRedraw();
  ASSERT_EQ(Load(path), VARIANT_TRUE);
  EXPECT_TRUE(TookFullRedraw());
  EXPECT_EQ(ShapeCount(), 3);
  // The two starting layers and "Soundings".
  EXPECT_EQ(View().drawing.LayerCount(), 3);
  EXPECT_EQ(View().backgroundColor, 0x00123456u);
  OLE_COLOR back = 0;
  EXPECT_EQ(P().get_BackColor(&back), S_OK);
  EXPECT_EQ(back, 0x00123456u);
  EXPECT_EQ(View().cadNotes, "Haliç");
}

TEST_F(CadMembers, FilesThatCannotBeWrittenOrReadAnswerFalseAndLeaveTheDrawing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  DrawThreeLines();
  EXPECT_EQ(Save(dir.filePath("no/such/folder/a.plt"), -1), VARIANT_FALSE);
  // Layer 7 does not exist, and the call must fail before it creates a file.
  EXPECT_EQ(Save(dir.filePath("layer.plt"), 7), VARIANT_FALSE);
  EXPECT_FALSE(QFile::exists(dir.filePath("layer.plt")));

  const QString garbage = dir.filePath("garbage.plt");
  {
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a drawing of any version");
  }
  for (const QString &path : {dir.filePath("missing.plt"), garbage}) {
    SCOPED_TRACE(path.toStdString());
    // Repeated for each path, because the load before has already refilled the palette.
    View().palette.Clear();
    View().backgroundColor = 0x00ABCDEF;
    TookFullRedraw();
    EXPECT_EQ(Load(path), VARIANT_FALSE);
    EXPECT_EQ(ShapeCount(), 3);
    EXPECT_EQ(View().backgroundColor, 0x00ABCDEFu);
    // An emptied palette is refilled and the view redrawn whatever the
    // outcome.
    EXPECT_GT(View().palette.Count(), 0);
    EXPECT_TRUE(TookFullRedraw());
  }
}

TEST_F(CadMembers, FileWorkShowsTheBusyCursorAndPutsBackTheOneBefore) {
  std::vector<Qt::CursorShape> shown;
  // The hook records the shape of each cursor shown. It holds a reference to the local vector, and
  // the view outlives that vector, so the hook is removed at the end of the test.
  View().cursors.show = [&](const QCursor &c) { shown.push_back(c.shape()); };
  View().cursors.SetCursorById(2);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // One path that works and one in a missing folder, as the cursor must come back after a failure
  // too.
  for (const QString &path : {dir.filePath("ok.plt"), dir.filePath("missing/fail.plt")}) {
    SCOPED_TRACE(path.toStdString());
    shown.clear();
    Save(path, -1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], Qt::WaitCursor);
    // Cursor 2, set above, is shown as the cross.
    EXPECT_EQ(shown[1], Qt::CrossCursor);
    shown.clear();
    Load(path);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], Qt::WaitCursor);
    EXPECT_EQ(View().cursors.GetCurrentCursor(), 2);
  }
  View().cursors.show = nullptr;
}

TEST_F(CadMembers, AScriptHostSavesByName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  DrawThreeLines();
  IDispatch *host = made.plotra.Get();
  DISPID save = 0;
  // The lower-case name must find CadSave, since automation names ignore case.
  ASSERT_EQ(platform::com::GetDispatchId(host, u"cadsave", &save), S_OK);
  const std::u16string path = dir.filePath("by name.plt").toStdU16String();
  platform::com::Variant done;
  // The arguments go in as a string and a VT_I2, here layer 2, the one DrawThreeLines adds.
  ASSERT_EQ(platform::com::InvokeMethod(host, save, {path, short(2)}, &done), S_OK);
  EXPECT_EQ(done.vt, VT_BOOL);
  EXPECT_EQ(done.boolVal, VARIANT_TRUE);
  EXPECT_TRUE(QFile::exists(dir.filePath("by name.plt")));
}

} // namespace
} // namespace plotra
