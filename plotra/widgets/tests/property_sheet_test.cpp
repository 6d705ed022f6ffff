// The layer and shape property sheets as a user meets them: opened by
// ViewDialogShow on a running control, edited with the keyboard and mouse,
// then applied or cancelled. Each sheet edits one control; a twin control
// built alike is given, through IPlotra, exactly the writes the sheet's
// edits stand for. The two must then agree in everything a host can see:
// the drawing file and every property that needs no index.
#include "automation_test_support.h"

#include "plotra/control/plotra_control.h"
#include "plotra/document/drawing_file.h"
#include "plotra/widgets/plotra_control_ui.h"

#include "platform/com/dispatch_client.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plotra {
namespace {

using platform::com::ComPtr;
using platform::com::MakeCom;
using platform::com::Variant;

// Runs the sheet with the test's script, and answers the colour chooser
// with the colour queued for it (cancelling when none is queued).
class ScriptedRunner final : public platform::qt::ModalRunner {
public:
  // Called with the sheet already visible. It may stay empty when no sheet is expected to open.
  std::function<void(QDialog &)> script;
  std::vector<QColor> colors;
  QStringList captions;

  int exec(QDialog &dialog) override {
    // The sheet's colour buttons come back to this same runner while the script is still running,
    // so the dialog's type decides which of the two is answered. Choosers never reach `captions`.
    if (auto *chooser = qobject_cast<QColorDialog *>(&dialog)) {
      if (colors.empty()) return QDialog::Rejected;
      chooser->setCurrentColor(colors.front());
      // Each chooser uses up one colour. With a single colour queued, the first chooser accepts it
      // and the second is rejected.
      colors.erase(colors.begin());
      chooser->accept();
      return chooser->result();
    }
    captions.push_back(dialog.windowTitle());
    dialog.show();
    if (script) script(dialog);
    // A script that only looks and presses no button leaves the sheet open; it is then closed as
    // if cancelled.
    if (dialog.isVisible()) dialog.reject();
    return dialog.result();
  }
};

// A control made as the class factory makes it, with its interface.
struct Control {
  // The concrete class gives access to the view for snapshots; edits and reads go through the
  // interface, as a host's would.
  ComPtr<CPlotra> object;
  ComPtr<IPlotra> plotra;

  explicit Control(ControlUi *ui) : object(MakeCom<CPlotra>(ui)) {
    object->QueryInterface(IID_IPlotra, reinterpret_cast<void **>(plotra.ReleaseAndGetAddressOf()));
  }
};

// The drawing both controls start from: a layer "Soundings" with a line,
// a polyline, a circle and a text; layer 1 current again afterwards; two
// decimals of coordinates.
struct Drawing {
  // The numbers the control gave out, kept so that tests need not assume them.
  SHORT layer = 0;
  LONG line = 0;
  LONG circle = 0;
  LONG text = 0;
};

platform::com::Bstr Text(std::u16string_view text) {
  return platform::com::Bstr(text);
}

// Both controls of a Bench run exactly these calls in this order; a call added for one alone would
// make every comparison fail.
Drawing Draw(IPlotra &p) {
  Drawing d;
  p.LayerOpen(Text(u"Soundings").Get(), &d.layer);
  // The sum is 7, which leaves bit 8 clear: the layer sheet must show "size" unchecked.
  p.put_LayerAction(d.layer, 1 | 2 | 4);
  // 10.127 has one decimal more than the precision set below. The sheet shows it as 10.13, so a
  // page that wrote its shown text back unasked would change the stored value and be caught.
  p.DrawLine(10.127, 20.5, 40.25, 60.75, d.layer, &d.line);
  p.DrawCircle(100.3, 50.7, 12.5, d.layer, &d.circle);
  p.TextAdd(d.layer, Text(u"Depth 12.4").Get(), 5, 5, 0, &d.text);
  // The new layer is deliberately not the current one, so a sheet that has to switch layers must
  // also switch back.
  p.put_LayerNumber(1);
  p.put_WorldCoordPrecision(2);
  return d;
}

// Everything a host can see of a control.
struct State {
  std::optional<std::vector<std::uint8_t>> file;
  // One entry for each property read without arguments, in the order of kFunctions, parallel to
  // `values`.
  std::vector<HRESULT> answers;
  std::vector<Variant> values;
};

State StateOf(Control &control) {
  State state;
  CCadView &view = control.object->View();
  // Default-made for each snapshot, so it cannot itself make two files differ.
  DrawingViewState header;
  state.file = EncodeDrawingFile(DrawingTarget{view.drawing, view, header}, -1);
  for (const automation::FunctionInfo &f : automation::kFunctions) {
    // ExpectSameState repeats this filter to match entries with their names; the two must change
    // together.
    if (f.kind != automation::FunctionKind::Get || f.argumentCount != 0) continue;
    Variant value;
    // The result code is kept even on failure, so a property that one control refuses must be
    // refused by the other as well.
    state.answers.push_back(platform::com::GetProperty(control.plotra.Get(), f.dispid, &value));
    state.values.push_back(std::move(value));
  }
  return state;
}

void ExpectSameState(const State &actual, const State &expected) {
  // Compared inside EXPECT_TRUE so that a failure prints one line and not the bytes of both files.
  EXPECT_TRUE(actual.file == expected.file) << "the drawing files differ";
  EXPECT_EQ(actual.answers, expected.answers);
  // Counts only the functions that pass the filter, since `values` has no entries for the skipped
  // ones.
  std::size_t getter = 0;
  for (const automation::FunctionInfo &f : automation::kFunctions) {
    if (f.kind != automation::FunctionKind::Get || f.argumentCount != 0) continue;
    EXPECT_TRUE(automation::testing::SameVariant(actual.values[getter], expected.values[getter]))
        << f.member;
    ++getter;
  }
}

// The page of the open sheet titled `title`, made current.
QWidget &Page(QDialog &sheet, const QString &title) {
  auto *tabs = sheet.findChild<QTabWidget *>();
  for (int i = 0; tabs != nullptr && i < tabs->count(); ++i)
    if (tabs->tabText(i) == title) {
      // Widgets on a hidden tab cannot take the keyboard focus that the helpers below give them,
      // so the page must be in front before it is edited.
      tabs->setCurrentIndex(i);
      return *tabs->widget(i);
    }
  // The failure is recorded and the sheet itself returned, because a reference needs something to
  // refer to.
  ADD_FAILURE() << "no page " << title.toStdString();
  return sheet;
}

// Finds a child at any depth by its object name and type. A missing one throws, which ends the
// test at once, where a null would crash in the caller.
template <class T> T &Field(QWidget &page, const char *name) {
  T *field = page.findChild<T *>(QString::fromUtf8(name));
  if (field == nullptr) throw std::runtime_error(std::string("no field ") + name);
  return *field;
}

// The text goes in key by key, so the field's own filtering sees each character, which setText
// would bypass. The old text is deleted first, so typing "" leaves the field empty.
void Retype(QLineEdit &field, const QString &text) {
  field.setFocus();
  field.selectAll();
  QTest::keyClick(&field, Qt::Key_Delete);
  QTest::keyClicks(&field, text);
}

// Picks the item captioned `caption` with the keyboard, as a user does.
void Pick(QComboBox &combo, const QString &caption) {
  const int target = combo.findText(caption);
  ASSERT_GE(target, 0) << caption.toStdString();
  combo.setFocus();
  // Home goes to the first item and each Down moves on by one, so the item at index 3 takes three
  // presses. The final check catches a list that skips or stops early.
  QTest::keyClick(&combo, Qt::Key_Home);
  for (int i = 0; i < target; ++i)
    QTest::keyClick(&combo, Qt::Key_Down);
  ASSERT_EQ(combo.currentIndex(), target);
}

// A check box or radio button clicked with the space bar (a mouse click at
// the middle of a wide button may miss its label).
void Toggle(QAbstractButton &button) {
  // Space flips a check box, but can only switch a radio button on.
  button.setFocus();
  QTest::keyClick(&button, Qt::Key_Space);
}

void Press(QDialog &sheet, QDialogButtonBox::StandardButton which) {
  // Looked up by its standard role, so the caption does not matter.
  QTest::mouseClick(sheet.findChild<QDialogButtonBox *>()->button(which), Qt::LeftButton);
}

// Members are built in this order, and each needs those before it: the UI uses the runner, the
// edited control uses the UI, and the drawings are made in finished controls.
struct Bench {
  ScriptedRunner runner;
  PlotraControlUi ui{runner};
  Control edited{&ui};
  // No UI is given: the twin is only written to and never opens a dialog.
  Control twin{nullptr};
  Drawing drawing = Draw(*edited.plotra);
  Drawing twinDrawing = Draw(*twin.plotra);

  // Opens the sheet on the edited control; the twin stores the same
  // request, as the one thing opening a sheet itself changes.
  bool Show(SHORT type, LONG data) {
    VARIANT_BOOL shown = VARIANT_FALSE;
    EXPECT_EQ(edited.plotra->ViewDialogShow(type, data, &shown), S_OK);
    // Both values can be read back as properties, so without these writes the twin would differ
    // even when nothing was edited.
    twin.plotra->put_HiddenViewDialogType(type);
    twin.plotra->put_HiddenViewDialogData(data);
    return shown == VARIANT_TRUE;
  }
};

TEST(PropertySheets, TheLayerSheetWritesTheNameActionColoursAndSearchMethodAsEdited) {
  Bench b;
  const SHORT layer = b.drawing.layer;
  QStringList tabs;
  QString shownNumber, shownName;
  // Each starts as the opposite of what is expected below, so a script that never ran cannot pass.
  bool showChecked = false, sizeChecked = true;
  // One colour for two choosers: the pen's takes it, the brush's finds none and is cancelled.
  b.runner.colors = {QColor(0x12, 0x34, 0x56)};
  b.runner.script = [&](QDialog &sheet) {
    auto *tabWidget = sheet.findChild<QTabWidget *>();
    for (int i = 0; i < tabWidget->count(); ++i)
      tabs << tabWidget->tabText(i);

    // The doubled ampersand is Qt's way to show a single one instead of marking a shortcut key;
    // tabText returns it doubled.
    QWidget &action = Page(sheet, "Name && Action");
    shownNumber = Field<QLineEdit>(action, "number").text();
    shownName = Field<QLineEdit>(action, "name").text();
    showChecked = Field<QCheckBox>(action, "show").isChecked();
    sizeChecked = Field<QCheckBox>(action, "size").isChecked();
    Retype(Field<QLineEdit>(action, "name"), "Depths");
    // The action starts as 1 | 2 | 4. Toggling "find" clears 2 and toggling "size" sets 8, which
    // gives the 1 | 4 | 8 written to the twin.
    Toggle(Field<QCheckBox>(action, "find"));
    Toggle(Field<QCheckBox>(action, "size"));

    QWidget &colors = Page(sheet, "Colors");
    Toggle(Field<QRadioButton>(colors, "opaque"));
    Pick(Field<QComboBox>(colors, "brushStyle"), "Thatched");
    Pick(Field<QComboBox>(colors, "penStyle"), "2");
    Retype(Field<QLineEdit>(colors, "penWidth"), "12a");
    // The letter is dropped as it is typed, so the digits before it remain.
    EXPECT_EQ(Field<QLineEdit>(colors, "penWidth").text(), "12");
    QTest::mouseClick(&Field<QPushButton>(colors, "penColor"), Qt::LeftButton);
    // A cancelled chooser changes nothing.
    QTest::mouseClick(&Field<QPushButton>(colors, "brushColor"), Qt::LeftButton);

    QWidget &search = Page(sheet, "Search Method");
    Pick(Field<QComboBox>(search, "shapeType"), "Circle");
    Toggle(Field<QCheckBox>(search, "searchInside"));
    Press(sheet, QDialogButtonBox::Ok);
  };
  ASSERT_TRUE(b.Show(1, layer));
  EXPECT_EQ(b.runner.captions, QStringList({"Layer"}));
  EXPECT_EQ(tabs, QStringList({"Name && Action", "Colors", "Search Method"}));
  EXPECT_EQ(shownNumber, QString::number(layer));
  EXPECT_EQ(shownName, "Soundings");
  EXPECT_TRUE(showChecked);
  EXPECT_FALSE(sizeChecked);

  // From here the twin receives the writes that the edits above stand for.
  IPlotra &t = *b.twin.plotra;
  t.put_LayerName(layer, Text(u"Depths").Get());
  t.put_LayerAction(layer, 1 | 4 | 8);
  SHORT searchBefore = 0;
  // The search method has no layer argument and belongs to the current layer, so the layer is made
  // current for these calls and layer 1 restored afterwards.
  t.put_LayerNumber(layer);
  t.get_LayerSearchMethod(19, &searchBefore);
  // The check box was toggled once, so the twin gets the opposite of what it had: 1 becomes 0,
  // anything else 1.
  t.put_LayerSearchMethod(19, searchBefore == 1 ? 0 : 1);
  t.put_LayerNumber(1);
  OLE_COLOR brushFg = 0, brushBg = 0;
  // An edit on the colours page makes it write all its values, including untouched ones. The brush
  // colours are therefore read and written back as they are.
  t.get_LayerBrushFg(layer, &brushFg);
  t.get_LayerBrushBg(layer, &brushBg);
  t.put_LayerBrushMode(layer, 2);
  t.put_LayerBrushFg(layer, brushFg);
  t.put_LayerBrushBg(layer, brushBg);
  t.put_LayerBrushStyle(layer, 3);
  // QColor(0x12, 0x34, 0x56) as an OLE colour, which has blue in the high byte and red in the low
  // one.
  t.put_LayerPenFg(layer, 0x563412);
  t.put_LayerPenStyle(layer, 2);
  t.put_LayerPenWidth(layer, 12);
  ExpectSameState(StateOf(b.edited), StateOf(b.twin));
}

TEST(PropertySheets, TheShapeSheetWritesNotesTextColoursAndPointsAsEdited) {
  struct Case {
    const char *name;
    // Which shape of the drawing.
    LONG Drawing::*shape;
    // `edit` drives the open sheet and `expected` makes the matching writes on the twin. `shape`
    // is a member pointer, so one case picks the right number from both drawings.
    std::function<void(QDialog &)> edit;
    std::function<void(IPlotra &, LONG)> expected;
  };
  const Case cases[] = {
      {"a line: notes, inherited colours made its own, the second point's x typed as 12a",
       &Drawing::line,
       [](QDialog &sheet) {
         QWidget &general = Page(sheet, "General");
         EXPECT_EQ(Field<QLineEdit>(general, "shapeType").text(), "3");
         // isVisibleTo asks whether the field would show if its page did, so the answer does not
         // depend on which tab is in front.
         EXPECT_FALSE(Field<QLineEdit>(general, "text").isVisibleTo(&general));
         Field<QPlainTextEdit>(general, "notes").setFocus();
         QTest::keyClicks(&Field<QPlainTextEdit>(general, "notes"), "checked");
         QWidget &colors = Page(sheet, "Colors");
         // The width alone is edited, yet the whole page is written: the twin below stores all
         // seven brush and pen values.
         Retype(Field<QLineEdit>(colors, "penWidth"), "3");
         QWidget &points = Page(sheet, "Points");
         EXPECT_EQ(Field<QLineEdit>(points, "x").text(), "10.13");
         // Points are numbered from 0, so this is the line's second end. The first is only looked
         // at and must keep its 10.127.
         Pick(Field<QComboBox>(points, "point"), "1");
         EXPECT_EQ(Field<QLineEdit>(points, "y").text(), "60.75");
         Retype(Field<QLineEdit>(points, "x"), "12a");
         EXPECT_EQ(Field<QLineEdit>(points, "x").text(), "12");
       },
       [](IPlotra &t, LONG shape) {
         t.put_ShapeNotes(shape, Text(u"checked").Get());
         SHORT mode = 0, brushStyle = 0, penStyle = 0;
         OLE_COLOR brushFg = 0, brushBg = 0, penFg = 0;
         // All values are read before the first write, so no write can influence a later read.
         t.get_ShapeBrushMode(shape, &mode);
         t.get_ShapeBrushFg(shape, &brushFg);
         t.get_ShapeBrushBg(shape, &brushBg);
         t.get_ShapeBrushStyle(shape, &brushStyle);
         t.get_ShapePenFg(shape, &penFg);
         t.get_ShapePenStyle(shape, &penStyle);
         t.put_ShapeBrushMode(shape, mode);
         t.put_ShapeBrushFg(shape, brushFg);
         t.put_ShapeBrushBg(shape, brushBg);
         t.put_ShapeBrushStyle(shape, brushStyle);
         t.put_ShapePenFg(shape, penFg);
         t.put_ShapePenStyle(shape, penStyle);
         t.put_ShapePenWidth(shape, 3);
         t.ShapePointSet(shape, 1, 12, 60.75);
       }},
      {"a circle: the centre and the single radius, written as (r, r)", &Drawing::circle,
       [](QDialog &sheet) {
         QWidget &points = Page(sheet, "Points");
         // A circle has one centre and one radius, so neither the point list nor a second radius
         // is offered.
         EXPECT_FALSE(Field<QComboBox>(points, "point").isVisibleTo(&points));
         EXPECT_FALSE(Field<QLineEdit>(points, "radiusY").isVisibleTo(&points));
         EXPECT_EQ(Field<QLineEdit>(points, "x").text(), "100.30");
         EXPECT_EQ(Field<QLineEdit>(points, "radiusX").text(), "12.50");
         // A leading plus sign is accepted and read as 55.25.
         Retype(Field<QLineEdit>(points, "y"), "+55.25");
         Retype(Field<QLineEdit>(points, "radiusX"), "7.5");
       },
       [](IPlotra &t, LONG shape) {
         double x = 0;
         // Only y was typed. The x comes from the drawing and not from the shown "100.30", because
         // an untouched coordinate keeps its stored value.
         t.ShapePointGetX(shape, 0, &x);
         t.ShapePointSet(shape, 0, x, 55.25);
         t.ShapePointSet(shape, 1, 7.5, 7.5);
       }},
      {"a text: its text shown and written with the notes", &Drawing::text,
       [](QDialog &sheet) {
         QWidget &general = Page(sheet, "General");
         QLineEdit &text = Field<QLineEdit>(general, "text");
         EXPECT_TRUE(text.isVisibleTo(&general));
         EXPECT_EQ(text.text(), "Depth 12.4");
         Retype(text, "Depth 12.6");
       },
       [](IPlotra &t, LONG shape) {
         // The notes were not edited, but the general page writes them together with the text,
         // here as an empty string.
         t.put_ShapeNotes(shape, Text(u"").Get());
         t.put_ShapeText(shape, Text(u"Depth 12.6").Get());
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh pair of controls for each case, so no edit carries over into the next.
    Bench b;
    QStringList tabs;
    b.runner.script = [&](QDialog &sheet) {
      auto *tabWidget = sheet.findChild<QTabWidget *>();
      for (int i = 0; i < tabWidget->count(); ++i)
        tabs << tabWidget->tabText(i);
      c.edit(sheet);
      Press(sheet, QDialogButtonBox::Ok);
    };
    ASSERT_TRUE(b.Show(2, b.drawing.*c.shape));
    EXPECT_EQ(b.runner.captions, QStringList({"Shape"}));
    EXPECT_EQ(tabs, QStringList({"General", "Colors", "Points"}));
    c.expected(*b.twin.plotra, b.twinDrawing.*c.shape);
    ExpectSameState(StateOf(b.edited), StateOf(b.twin));
  }
}

TEST(PropertySheets, CancelOrAnUneditedSheetChangesNothingAndTheCurrentLayerComesBack) {
  struct Case {
    const char *name;
    SHORT type;
    LONG Drawing::*shape; // null: the layer
    bool edit;
    QDialogButtonBox::StandardButton close;
  };
  const Case cases[] = {
      {"layer sheet edited, cancelled", 1, nullptr, true, QDialogButtonBox::Cancel},
      {"layer sheet unedited, OK", 1, nullptr, false, QDialogButtonBox::Ok},
      {"line sheet edited, cancelled", 2, &Drawing::line, true, QDialogButtonBox::Cancel},
      // The points are shown rounded to two decimals: OK must not round them.
      {"line sheet unedited, OK", 2, &Drawing::line, false, QDialogButtonBox::Ok},
      {"circle sheet unedited, OK", 2, &Drawing::circle, false, QDialogButtonBox::Ok},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    // The null member pointer stands for the layer; all other cases take a shape's number.
    const LONG number = c.shape ? b.drawing.*c.shape : b.drawing.layer;
    // Opening the sheet stores the request, and nothing else may change.
    b.edited.plotra->put_HiddenViewDialogType(c.type);
    b.edited.plotra->put_HiddenViewDialogData(number);
    // The edited control is compared with its own earlier state here. The request was stored
    // first, so that opening the sheet does not count as a change.
    const State before = StateOf(b.edited);
    b.runner.script = [&](QDialog &sheet) {
      if (c.edit && c.type == 1) {
        Retype(Field<QLineEdit>(Page(sheet, "Name && Action"), "name"), "Other");
        QWidget &search = Page(sheet, "Search Method");
        // This page deals with a layer that is not the current one, so cancelling must also leave
        // layer 1 current.
        Pick(Field<QComboBox>(search, "shapeType"), "Rectangle");
        Toggle(Field<QCheckBox>(search, "searchInside"));
      }
      if (c.edit && c.type == 2) {
        Retype(Field<QLineEdit>(Page(sheet, "Points"), "x"), "99");
        Retype(Field<QLineEdit>(Page(sheet, "Colors"), "penWidth"), "5");
      }
      // Checked before closing: Apply becomes enabled through an edit, and filling the pages must
      // not count as one.
      EXPECT_EQ(sheet.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Apply)->isEnabled(),
                c.edit);
      Press(sheet, c.close);
    };
    ASSERT_TRUE(b.Show(c.type, number));
    ExpectSameState(StateOf(b.edited), before);
  }
}

TEST(PropertySheets, NumberFieldsKeepOnlyNumberCharactersAndTextThatIsNoNumberChangesNothing) {
  struct Case {
    // The same text is typed into two fields with different rules: the pen width is a whole
    // number, the point's x may have a fraction and a sign.
    const char *typed;
    const char *shown;
    // The pen width written, and the line's first x written (nullopt: the
    // value it had).
    std::optional<SHORT> width;
    std::optional<double> x;
  };
  // The width is written only for plain digits that fit a SHORT: "+7", "-5" and 99999 (above
  // 32767) leave it alone, while x takes all three. For "1.5.7", x takes the leading part, 1.5.
  // "3b4" loses its letter and counts as 34 in both.
  const Case cases[] = {
      {"12a", "12", 12, 12},
      {"3b4", "34", 34, 34},
      {"+7", "+7", std::nullopt, 7},
      {"1.5.7", "1.5.7", std::nullopt, 1.5},
      {"-5", "-5", std::nullopt, -5},
      {"99999", "99999", std::nullopt, 99999},
      {"", "", std::nullopt, std::nullopt},
      {"-", "-", std::nullopt, std::nullopt},
      {"x", "", std::nullopt, std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    Bench b;
    const LONG line = b.drawing.line;
    // Taken while the sheet is open, since its fields cannot be read after it has closed.
    QString widthShown, xShown;
    b.runner.script = [&](QDialog &sheet) {
      QLineEdit &width = Field<QLineEdit>(Page(sheet, "Colors"), "penWidth");
      Retype(width, c.typed);
      widthShown = width.text();
      QLineEdit &x = Field<QLineEdit>(Page(sheet, "Points"), "x");
      Retype(x, c.typed);
      xShown = x.text();
      Press(sheet, QDialogButtonBox::Ok);
    };
    ASSERT_TRUE(b.Show(2, line));
    EXPECT_EQ(widthShown, c.shown);
    EXPECT_EQ(xShown, c.shown);

    IPlotra &t = *b.twin.plotra;
    SHORT mode = 0, brushStyle = 0, penStyle = 0, width = 0;
    OLE_COLOR brushFg = 0, brushBg = 0, penFg = 0;
    t.get_ShapeBrushMode(line, &mode);
    t.get_ShapeBrushFg(line, &brushFg);
    t.get_ShapeBrushBg(line, &brushBg);
    t.get_ShapeBrushStyle(line, &brushStyle);
    t.get_ShapePenFg(line, &penFg);
    t.get_ShapePenStyle(line, &penStyle);
    t.get_ShapePenWidth(line, &width);
    t.put_ShapeBrushMode(line, mode);
    t.put_ShapeBrushFg(line, brushFg);
    t.put_ShapeBrushBg(line, brushBg);
    t.put_ShapeBrushStyle(line, brushStyle);
    t.put_ShapePenFg(line, penFg);
    t.put_ShapePenStyle(line, penStyle);
    // Text that is no number still counts as an edit, so the page is written with the width it
    // had.
    t.put_ShapePenWidth(line, c.width.value_or(width));
    // Falls back to the exact 10.127, not the rounded 10.13 the field first showed.
    t.ShapePointSet(line, 0, c.x.value_or(10.127), 20.5);
    ExpectSameState(StateOf(b.edited), StateOf(b.twin));
  }
}

TEST(PropertySheets, ViewDialogShowOpensNothingForAnUnknownTypeAndTheBufferLayerSheetForLayerZero) {
  Bench b;
  // The call itself succeeds for type 3; only the returned flag and the missing caption show that
  // no sheet was opened.
  EXPECT_FALSE(b.Show(3, 1));
  EXPECT_TRUE(b.runner.captions.empty());
  QString number;
  b.runner.script = [&](QDialog &sheet) {
    number = Field<QLineEdit>(Page(sheet, "Name && Action"), "number").text();
  };
  // Number 0 is accepted as a layer. The script presses nothing, so the runner rejects the sheet,
  // and the call still reports it as shown.
  EXPECT_TRUE(b.Show(1, 0));
  EXPECT_EQ(b.runner.captions, QStringList({"Layer"}));
  EXPECT_EQ(number, "0");
}

} // namespace
} // namespace plotra
