// The report window, Set As New Datum and the sound-velocity table window,
// headless, with scripted message boxes and file dialogs.
#include "terravix/processing_windows/form_enter_data.h"
#include "terravix/processing_windows/form_output.h"
#include "terravix/processing_windows/rich_text.h"
#include "terravix/processing_windows/sound_velocity_window.h"

#include "platform/qt/recording_dialogs.h"
#include "testing/file_size_limit.h"

#include "qt_application.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace terravix {
namespace {

using platform::qt::MessageButtons;
using platform::qt::MessageResult;
using platform::qt::RecordingFileDialogs;
using platform::qt::RecordingMessageBoxes;

// Shared base for the window tests. A test scripts the operator by filling the answers of messages
// and files, drives a window through its public slots and widgets, then reads back what was shown,
// opened or saved. googletest builds a new fixture for each test, so the scripts, the records and
// the temporary folder start out empty.
class WindowTest : public terravix::testing::WithApplication, public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  QString path(const char *name) const { return folder.filePath(name); }
  // A file that cannot be opened reads as empty bytes, the same as an empty file, so the callers
  // compare with contents that are not empty.
  static QByteArray read(const QString &name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The return type must be void because ASSERT_TRUE returns from the function it stands in. The
  // QFile goes out of scope on return, which flushes and closes it, so the window under test can
  // open the file at once.
  static void write(const QString &name, const QByteArray &bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  RecordingMessageBoxes messages;
  RecordingFileDialogs files;
  QTemporaryDir folder;
};

// ---- report window ----------------------------------------------------

class ReportWindowTest : public WindowTest {
protected:
  // Also called again from inside a test, once per table row, so it has to restore everything a
  // row may alter: the ticks, the enabled states, the window and its text. The boxes start ticked
  // and disabled because closing the report is expected to reverse both.
  void SetUp() override {
    WindowTest::SetUp();
    for (auto *box : {&similarity, &affine, &helmert}) {
      box->setChecked(true);
      box->setEnabled(false);
    }
    window = std::make_unique<TFormOutput>(messages, files);
    window->reportBoxes = {&similarity, &affine, &helmert};
    window->setReportLines({"REPORT", "", "A0:\t100"});
  }
  // Declared before window, so they are destroyed after it: the window holds their addresses in
  // reportBoxes.
  QCheckBox similarity, affine, helmert;
  std::unique_ptr<TFormOutput> window;
};

// The empty middle string must survive as an empty paragraph, hence three blocks for three
// strings. The second call shows that the new lines replace the old ones and that angle brackets
// are taken as text, not as HTML.
TEST_F(ReportWindowTest, LinesBecomeParagraphsWithTheirTabs) {
  EXPECT_EQ(window->HelmertMemo->toPlainText(), "REPORT\n\nA0:\t100");
  EXPECT_EQ(window->HelmertMemo->document()->blockCount(), 3);
  window->setReportLines({"<b>not markup</b>"});
  EXPECT_EQ(window->HelmertMemo->toPlainText(), "<b>not markup</b>");
  EXPECT_EQ(window->windowTitle(), "Terravix Calculation Details");
}

TEST_F(ReportWindowTest, ClosingAFreshReportAsksFirst) {
  // One row per way through the closing question. Dropping the text and closing are separate
  // outcomes: No empties the memo, while Yes followed by a cancelled save closes with the text
  // still in place and no file written.
  struct Case {
    const char *name;
    std::vector<MessageResult> answers;
    std::vector<QString> savePaths; // none left: the dialog is cancelled
    bool closes;
    QString textAfter;
    bool saved;
  } cases[] = {
      {"No clears the text and closes", {MessageResult::No}, {}, true, "", false},
      {"Yes with a cancelled save closes unsaved",
       {MessageResult::Yes},
       {},
       true,
       "REPORT\n\nA0:\t100",
       false},
      {"Yes saves and closes",
       {MessageResult::Yes},
       {path("report.rtf")},
       true,
       "REPORT\n\nA0:\t100",
       true},
      {"Cancel keeps the window open",
       {MessageResult::Cancel},
       {},
       false,
       "REPORT\n\nA0:\t100",
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Builds a new window with a fresh, unsaved report; after the first row the old one has
    // already been closed and may have been emptied or saved.
    SetUp();
    // A file left by another row would make the exists check below pass or fail for the wrong
    // reason.
    QFile::remove(path("report.rtf"));
    messages.shown.clear();
    messages.answers.assign(c.answers.begin(), c.answers.end());
    files.answers.assign(c.savePaths.begin(), c.savePaths.end());
    window->show();
    EXPECT_EQ(window->close(), c.closes);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "The data will be lost. Save it now?");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(window->HelmertMemo->toPlainText(), c.textAfter);
    EXPECT_EQ(QFile::exists(path("report.rtf")), c.saved);
    // Closing unticks and enables the three report boxes; staying open
    // leaves them ticked and disabled.
    for (auto *box : {&similarity, &affine, &helmert}) {
      EXPECT_EQ(box->isChecked(), !c.closes);
      EXPECT_EQ(box->isEnabled(), c.closes);
    }
  }
}

// The chosen name ends in .txt, yet the bytes must still be RTF. Decoding them with fromRichText
// rather than comparing raw bytes keeps the test on the text, including its tab and its empty
// line.
TEST_F(ReportWindowTest, SaveWritesRichTextWhateverTheExtension) {
  files.answers = {path("report.txt")};
  window->show();
  ASSERT_TRUE(window->FileSaveAsClick());
  EXPECT_EQ(files.saved.at(0).filter, TFormOutput::kFilter);
  EXPECT_EQ(files.saved.at(0).defaultExtension, "rtf");
  EXPECT_TRUE(files.saved.at(0).confirmOverwrite);
  const QByteArray bytes = read(path("report.txt"));
  EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
  EXPECT_EQ(report::fromRichText(bytes.toStdString()), "REPORT\n\nA0:\t100");
  // Saved: "New" now does nothing.
  EXPECT_TRUE(window->New1Click());
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(window->HelmertMemo->toPlainText(), "REPORT\n\nA0:\t100");
}

// A save that breaks off half way must leave the old file intact, so the test compares its
// contents and also lists the folder, which would reveal a partial or temporary file left beside
// it.
TEST_F(ReportWindowTest, AFailedSaveKeepsThePreviousReportAndSaysSo) {
  write(path("report.rtf"), "the previous report");
  // Fifty lines of 20 characters make at least 1000 bytes, far above the limit of 64 set below, so
  // the write is bound to fail.
  window->setReportLines(std::vector<std::string>(50, "A0:\t100.000000000000"));
  files.answers = {path("report.rtf")};
  window->show();
  {
    // The limit lasts for this block, so the save runs under it and the checks that follow do not.
    const testsupport::FileSizeLimit full(64);
    EXPECT_FALSE(window->FileSaveAsClick());
  }
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Cannot create file \"" + path("report.rtf") + "\".");
  EXPECT_EQ(read(path("report.rtf")), "the previous report");
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"report.rtf"});
  // Still unsaved: a later close asks again.
  EXPECT_TRUE(window->HelmertMemo->document()->isModified());
}

// One window goes through the steps in turn, and the messages add up: the Cancel and No questions
// make two, the file that does not exist adds an error as the third, and EditFont must add none.
TEST_F(ReportWindowTest, OpenAsksFirstAndReadsRichOrPlainText) {
  // The sample carries a tab, a line break and letters outside ASCII, which have to come back
  // unchanged from their RTF form.
  write(path("saved.rtf"), QByteArray::fromStdString(report::toRichText("SAVED\tREPORT\nİşte")));
  write(path("notes.txt"), "plain {text}\r\nline two");
  window->show();

  messages.answers = {MessageResult::Cancel};
  window->FileOpenClick();
  EXPECT_TRUE(files.opened.empty()); // abandoned before its dialog

  messages.answers = {MessageResult::No};
  files.answers = {path("saved.rtf")};
  window->FileOpenClick();
  EXPECT_EQ(window->HelmertMemo->toPlainText(), "SAVED\tREPORT\nİşte");
  // Loading leaves the document unmodified, and the next open relies on that to go straight to its
  // dialog.
  EXPECT_FALSE(window->HelmertMemo->document()->isModified());
  EXPECT_FALSE(window->HelmertMemo->isReadOnly());

  files.answers = {path("notes.txt")};
  window->FileOpenClick(); // not modified: no question
  EXPECT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(window->HelmertMemo->toPlainText(), "plain {text}\nline two");

  // No such file was written. The open must report an error and leave the text of notes.txt in the
  // memo.
  files.answers = {path("missing.rtf")};
  window->FileOpenClick();
  EXPECT_EQ(messages.shown.back().icon, platform::qt::MessageIcon::Error);
  EXPECT_EQ(window->HelmertMemo->toPlainText(), "plain {text}\nline two");

  window->EditFont->trigger(); // does nothing
  EXPECT_EQ(messages.shown.size(), 3u);
}

// The expected text comes from Qt itself: a plain QTextDocument given the same text in a single
// call. However the window fills its memo, the result must match that for long files, empty files,
// trailing blank lines, mixed line ends and malformed UTF-8.
TEST_F(ReportWindowTest, OpenShowsAnyReportAsItsWholeTextSetAtOnceAndSavesItBack) {
  std::string manyLines;
  for (int i = 0; i < 20000; ++i)
    manyLines += "P" + std::to_string(i) + "\t4541234.567\t512345.678\r\n";
  // marks.txt has a byte order mark at the start and another before its second line, plus a bare
  // CR. Its literal is split after the mark because a hex escape takes in as many hex digits as
  // follow, and the f of "first" is one. bytes.txt mixes invalid UTF-8 with a Unicode line
  // separator.
  const std::pair<const char *, std::string> cases[] = {
      {"many.rtf", report::toRichText(manyLines)},
      {"many.txt", manyLines},
      {"empty.txt", ""},
      {"ends.txt", "a\nb\n\n"},
      {"marks.txt", "\xEF\xBB\xBF"
                    "first\n\xEF\xBB\xBF"
                    "second\rthird\r\n"},
      {"bytes.txt", "\xFF\xFE not \xC3 UTF-8\n\xE2\x80\xA8separated"},
  };
  window->show();
  for (const auto &[name, bytes] : cases) {
    write(path(name), QByteArray::fromStdString(bytes));
    // Keeps the open from asking about unsaved changes, as no answer is scripted here.
    window->HelmertMemo->document()->setModified(false);
    files.answers = {path(name)};
    window->FileOpenClick();
    // Empty when the bytes are not RTF; the expected text is then the bytes themselves read as
    // UTF-8.
    const auto rich = report::fromRichText(bytes);
    QTextDocument atOnce;
    atOnce.setPlainText(QString::fromUtf8(rich ? *rich : bytes));
    EXPECT_EQ(window->HelmertMemo->toPlainText(), atOnce.toPlainText()) << name;
    EXPECT_FALSE(window->HelmertMemo->document()->isModified()) << name;
  }
  // The long report saved again is the report it was.
  files.answers = {path("many.rtf")};
  window->FileOpenClick();
  files.answers = {path("again.rtf")};
  ASSERT_TRUE(window->FileSaveAsClick());
  // The source lines end in CR LF but the memo hands back LF, so the expected file is built from
  // the text with LF ends.
  EXPECT_EQ(
      read(path("again.rtf")).toStdString(),
      report::toRichText(QString::fromStdString(manyLines).replace("\r\n", "\n").toStdString()));
  EXPECT_TRUE(messages.shown.empty());
}

// Pins the limit from both sides: a line of 4096 characters opens although CR LF follows it, so
// the line end does not count, and one of 4097 is refused. The RTF case shows that the limit holds
// for rich text too.
TEST_F(ReportWindowTest, AFileWithALineLongerThanAnyReportsIsNotOpened) {
  write(path("longest.txt"), QByteArray(4096, 'x') + "\r\nshort");
  write(path("longer.txt"), "short\n" + QByteArray(4097, 'x'));
  write(path("longer.rtf"), QByteArray::fromStdString(report::toRichText(std::string(5000, '7'))));
  window->HelmertMemo->document()->setModified(false); // nothing to save first
  files.answers = {path("longest.txt")};
  window->FileOpenClick();
  EXPECT_EQ(window->HelmertMemo->toPlainText(), QString(4096, 'x') + "\nshort");
  for (const char *name : {"longer.txt", "longer.rtf"}) {
    files.answers = {path(name)};
    window->FileOpenClick();
    ASSERT_FALSE(messages.shown.empty()) << name;
    EXPECT_EQ(messages.shown.back().text, QString("Cannot open file \"%1\": it holds a line longer "
                                                  "than 4096 characters.")
                                              .arg(path(name)))
        << name;
    EXPECT_EQ(messages.shown.back().icon, platform::qt::MessageIcon::Error);
    // A refused file leaves the report that was open before it, here the one from longest.txt.
    EXPECT_EQ(window->HelmertMemo->toPlainText(), QString(4096, 'x') + "\nshort") << name;
  }
}

// A modal run in which the operator closes the report and answers No.
class CloseAtOnce : public platform::qt::ModalRunner {
public:
  int runs = 0;
  // Stands in for a blocking dialog loop. The close raises the report's own question, so a test
  // must script an answer before the run; runs tells whether a dialog was presented.
  int exec(QDialog &dialog) override {
    ++runs;
    dialog.show();
    dialog.close();
    return 0;
  }
};

// The fixture ticks the three boxes, so the first call runs the dialog. Closing it unticks them,
// which makes the second, identical call return without a run. That is why one scripted answer is
// enough.
TEST_F(ReportWindowTest, PresentReportShowsOnlyWhenThePageBoxIsTicked) {
  CloseAtOnce modal;
  TFormOutput *current = nullptr;
  QWidget owner;
  messages.answers = {MessageResult::No};
  presentReport(current, &owner, messages, files, modal, {&similarity, &affine, &helmert}, &affine,
                {"REPORT"});
  EXPECT_EQ(modal.runs, 1);
  EXPECT_EQ(current, nullptr);
  EXPECT_FALSE(affine.isChecked()); // the first report's close unticked every box
  EXPECT_TRUE(helmert.isEnabled());
  presentReport(current, &owner, messages, files, modal, {&similarity, &affine, &helmert}, &affine,
                {"REPORT"});
  EXPECT_EQ(modal.runs, 1);
  // Neither call may leave a report window behind as a child of the owner.
  EXPECT_TRUE(owner.findChildren<TFormOutput *>().isEmpty());
}

// ---- Set As New Datum -------------------------------------------------

class EnterDataTest : public WindowTest {
protected:
  // Gives each datum ten line edits, with the ellipsoid filled in and the seven parameters at "0",
  // so that a written model is easy to tell from the starting state. One test calls it again per
  // row to get untouched edits and a new window.
  void SetUp() override {
    WindowTest::SetUp();
    auto makeEdits = [this](std::vector<std::unique_ptr<QLineEdit>> &store, const char *name,
                            const char *a, const char *f) {
      store.clear();
      // The order must match the fields of DatumEdits: name, semi-major axis, inverse flattening,
      // scale, three rotations, three shifts.
      const char *texts[] = {name, a, f, "0", "0", "0", "0", "0", "0", "0"};
      for (const char *t : texts)
        store.push_back(std::make_unique<QLineEdit>(t));
      return DatumEdits{store[0].get(), store[1].get(), store[2].get(), store[3].get(),
                        store[4].get(), store[5].get(), store[6].get(), store[7].get(),
                        store[8].get(), store[9].get()};
    };
    datumA = makeEdits(storeA, "WGS84", "6378137", "298.257223563");
    datumB = makeEdits(storeB, "ED50", "6378388", "297");
    window = std::make_unique<TFormEnterData>(
        messages, datumA, datumB,
        estimation::HelmertLabels{"1.23456789012345", "0.4", "-0.15", "0.95", "-84.0031234567",
                                  "-102.315", "-129.879"});
    window->show();
    // Focus moves only inside the active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Flattens a datum into ten strings in the same order as makeEdits, so index 3 is the scale.
  static QStringList texts(const DatumEdits &d) {
    QStringList list;
    for (auto *e : {d.name, d.a, d.inverseFlattening, d.scale, d.rx, d.ry, d.rz, d.dx, d.dy, d.dz})
      list << e->text();
    return list;
  }
  // The stores own the edits, and DatumEdits holds plain pointers into them. With window declared
  // last, it is destroyed before the edits it was given.
  std::vector<std::unique_ptr<QLineEdit>> storeA, storeB;
  DatumEdits datumA{}, datumB{};
  std::unique_ptr<TFormEnterData> window;
};

// Choosing a datum copies its ellipsoid into SMA and IFL. Typing marks a field as changed by the
// user; choosing the other datum then overwrites what was typed and clears that mark.
TEST_F(EnterDataTest, ChoicesNameTheDatumsAndFillTheirEllipsoids) {
  EXPECT_EQ(window->RBA->text(), "Overwrite A: WGS84");
  EXPECT_EQ(window->RBB->text(), "Overwrite B: ED50");
  EXPECT_FALSE(window->RBA->isChecked() || window->RBB->isChecked());
  QTest::mouseClick(window->RBA, Qt::LeftButton);
  EXPECT_EQ(window->SMA->text(), "6378137");
  EXPECT_EQ(window->IFL->text(), "298.257223563");
  QTest::keyClicks(window->SMA, "1");
  EXPECT_TRUE(window->changedByUser(window->SMA));
  QTest::mouseClick(window->RBB, Qt::LeftButton);
  EXPECT_FALSE(window->RBA->isChecked());
  EXPECT_EQ(window->SMA->text(), "6378388");
  EXPECT_EQ(window->IFL->text(), "297");
  EXPECT_FALSE(window->changedByUser(window->SMA));
}

// Walks through the checks of the OK button in their order: a datum must be chosen, the name must
// have been typed in, and an ellipsoid left as filled in needs a confirmation. Answering No leaves
// the datum as it was and the window open.
TEST_F(EnterDataTest, OkChecksBeforeWriting) {
  const QStringList before = texts(datumA);
  window->BitBtn1Click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Error: No address was identified to overwrite.");

  // Called directly because setChecked moves no focus and sends no click.
  window->RBAEnter();
  window->RBA->setChecked(true);
  window->BitBtn1Click();
  EXPECT_EQ(messages.shown.back().text, "Error: Invalid datum name.");

  QTest::keyClicks(window->NOD, "X"); // any typing counts, even the same name
  messages.answers = {MessageResult::No};
  window->BitBtn1Click();
  EXPECT_EQ(messages.shown.back().text,
            "The values in the 'Ellipsoid Definition' are also correct. Are you sure?");
  EXPECT_EQ(messages.shown.back().buttons, MessageButtons::YesNo);
  EXPECT_EQ(texts(datumA), before);
  EXPECT_TRUE(window->isVisible());
}

// The parameters must arrive as the very strings the window was given, so that 1.23456789012345
// loses no digit. The two datums ask the same thing in different words and with different buttons,
// and Yes writes in both cases.
TEST_F(EnterDataTest, WritesTheEstimatedModelAtFullPrecision) {
  struct Case {
    const char *name;
    bool datumA;
    const char *question;
    MessageButtons buttons;
  } cases[] = {
      {"datum A", true, "The values in the 'Ellipsoid Definition' are also correct. Are you sure?",
       MessageButtons::YesNo},
      {"datum B", false,
       "Confirmation needed for the values in 'Ellipsoid Definition'. \nAre they also correct?",
       MessageButtons::YesNoCancel},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    messages.shown.clear();
    (c.datumA ? window->RBA : window->RBB)->setChecked(true);
    c.datumA ? window->RBAEnter() : window->RBBEnter();
    // The name is cleared from code and then typed through key events, since typing is what makes
    // it count as given.
    window->NOD->clear();
    QTest::keyClicks(window->NOD, "LOCAL 2024");
    messages.answers = {MessageResult::Yes};
    window->BitBtn1Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, c.question);
    EXPECT_EQ(messages.shown[0].buttons, c.buttons);
    const DatumEdits &written = c.datumA ? datumA : datumB;
    const QStringList ellipsoid =
        c.datumA ? QStringList{"6378137", "298.257223563"} : QStringList{"6378388", "297"};
    EXPECT_EQ(texts(written),
              (QStringList{"LOCAL 2024", ellipsoid[0], ellipsoid[1], "1.23456789012345", "0.4",
                           "-0.15", "0.95", "-84.0031234567", "-102.315", "-129.879"}));
    EXPECT_EQ(texts(c.datumA ? datumB : datumA)[3], "0"); // the other datum untouched
    EXPECT_FALSE(window->isVisible());
  }
}

// When both ellipsoid fields have been typed in, OK writes without a confirmation. The name field
// starts as "UNKNOWN DATUM NAME", so the single typed N gives the odd-looking name expected below.
TEST_F(EnterDataTest, TypedEllipsoidNeedsNoQuestion) {
  window->RBB->setChecked(true);
  QTest::keyClicks(window->NOD, "N");
  QTest::keyClicks(window->SMA, "6378137");
  QTest::keyClicks(window->IFL, "298.257222101");
  window->BitBtn1Click();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(datumB.name->text(), "UNKNOWN DATUM NAMEN");
}

// ---- sound-velocity table ---------------------------------------------

TEST_F(WindowTest, SoundVelocityTableLoadsAndChecks) {
  TfSV window(messages, files);
  EXPECT_EQ(window.windowTitle(), "Sound Velocity Profile");
  // Covers both separators, tab and space, and a blank line. Loading keeps the blank line; the
  // check is what deletes it.
  write(path("table.txt"), "0\t1485.84\r\n1\t1485.68\r\n\r\n2\t1485.53\r\n3 1299.5\r\n");
  files.answers = {path("table.txt")};
  window.SpeedButton55Click();
  EXPECT_EQ(files.opened.at(0).title, "GPS LOG FILE");
  EXPECT_EQ(window.tableLines(),
            (std::vector<std::string>{"0\t1485.84", "1\t1485.68", "", "2\t1485.53", "3 1299.5"}));

  window.Button1Click();
  // Depths 0 to 2 pass. At depth 3 the velocity 1299.5 is refused, which stops the check, but the
  // refused line itself stays in the table.
  EXPECT_EQ(messages.shown.back().text, "Check sound velocity at depth 3m.");
  EXPECT_EQ(window.tableLines(),
            (std::vector<std::string>{"0\t1485.84", "1\t1485.68", "2\t1485.53", "3 1299.5"}));

  window.mSVP->setPlainText("0 1500\n1 1500.5");
  window.Button1Click();
  EXPECT_EQ(messages.shown.back().text, "All looking good.");

  files.answers.clear(); // a cancelled dialog keeps the table
  window.SpeedButton55Click();
  EXPECT_EQ(window.tableLines(), (std::vector<std::string>{"0 1500", "1 1500.5"}));
  window.show();
  window.CloseClick();
  EXPECT_FALSE(window.isVisible());
  // Closing hides the window without clearing its table.
  EXPECT_EQ(window.tableLines().size(), 2u);
}

// A check that deletes no line leaves the memo as the operator left it: its
// text (a final line end too), its cursor, and the step it can undo. Lines
// after the one that stops the check are not looked at, unreadable or not.
TEST_F(WindowTest, CheckingATableChangesTheMemoOnlyWhereItDeletesLines) {
  struct Case {
    // In the second row the check expects depth 1 after depth 0 but meets 2, so it stops there and
    // the typed "x" and blank line are left alone. In the third, the velocity 1299 stops it before
    // the text that is no table line.
    const char *before, *typed, *message;
  } cases[] = {
      {"0 1500\n", "1 1500.5\n", "All looking good."},
      {"0 1500\n2 1500\n", "x\n\n", "Depth 1m missing"},
      {"0 1500\n1 1299\n\n", "not a line of a table", "Check sound velocity at depth 1m."},
      {"", "", "All looking good."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.before);
    TfSV window(messages, files);
    window.mSVP->setPlainText(c.before);
    // setPlainText leaves the cursor at the start and clears the undo history, so the cursor is
    // moved to the end and the insertion becomes the one step to undo.
    QTextCursor cursor = window.mSVP->textCursor();
    cursor.movePosition(QTextCursor::End);
    window.mSVP->setTextCursor(cursor);
    window.mSVP->insertPlainText(c.typed);
    const QString typed = window.mSVP->toPlainText();
    const int position = window.mSVP->textCursor().position();

    window.Button1Click();
    EXPECT_EQ(messages.shown.back().text, c.message);
    EXPECT_EQ(window.mSVP->toPlainText(), typed);
    EXPECT_EQ(window.mSVP->textCursor().position(), position);
    // Had the check set the text anew, this step would be gone and the typed text would remain.
    window.mSVP->undo();
    EXPECT_EQ(window.mSVP->toPlainText(), c.before);
  }

  // Lines to delete: the table is shown again without them, up to the line
  // that stops the check; the lines after it stay, unreadable or not.
  {
    TfSV window(messages, files);
    // The blank line and "x" come before the stop and are deleted. Line "3 1500" stands where
    // depth 2 is due, so the check stops, and the blank line and "y" after it survive.
    window.mSVP->setPlainText("0 1500\n\nx\n1 1500\n3 1500\n\ny\n");
    window.Button1Click();
    EXPECT_EQ(messages.shown.back().text, "Depth 2m missing");
    EXPECT_EQ(window.tableLines(),
              (std::vector<std::string>{"0 1500", "1 1500", "3 1500", "", "y"}));
  }

  // A table of many lines, laid out in runs, walked through every run.
  TfSV window(messages, files);
  std::vector<std::string> lines;
  for (int depth = 0; depth < 30000; ++depth)
    lines.push_back(std::to_string(depth) + " 1500.5");
  window.setTableLines(lines);
  // An unchanged block count shows that the check did not lay the table out again when it had
  // nothing to delete.
  const int blocks = window.mSVP->document()->blockCount();
  window.Button1Click();
  EXPECT_EQ(messages.shown.back().text, "All looking good.");
  EXPECT_EQ(window.mSVP->document()->blockCount(), blocks);
  // Depth 29998 now appears twice and 29999 not at all. The fault is in the very last line, so it
  // is found only if the check reaches the end of the last run.
  lines.back() = "29998 1500.5";
  window.setTableLines(lines);
  window.Button1Click();
  EXPECT_EQ(messages.shown.back().text, "Depth 29999m missing");
  EXPECT_EQ(window.tableLines(), lines);
}

// Lines to delete: the memo shows the lines the check keeps exactly as they
// read before, whatever their line ends and characters, from the first line
// to the last (deleted ones at both ends too), shown afresh with the cursor
// at the start and nothing to undo; after the line that stops the check,
// every line stays.
TEST_F(WindowTest, CheckingATableShowsTheLinesItKeepsAsTheyRead) {
  {
    TfSV window(messages, files);
    // Four lines are kept. "3 abc" is deleted without counting as depth 3, so "3 1499.5" can still
    // fill that place. The literal is broken after the no-break space because the digits of 1500
    // would otherwise join its hex escape; toPlainText gives that space back as an ordinary one.
    write(path("table.txt"), "\r\n"
                             "0 1500\r\n"
                             "x 1500\n"
                             "1\xc2\xa0"
                             "1500.25 m/s\r\n"
                             "2 1500 \xce\xa9\n"
                             "3 abc\n"
                             "Tiefe 3 m\xc2\xb2\n"
                             "3 1499.5 \xc3\xbc\r\n"
                             "\n"
                             "ende");
    files.answers = {path("table.txt")};
    window.SpeedButton55Click();
    window.Button1Click();
    EXPECT_EQ(messages.shown.back().text, "All looking good.");
    EXPECT_EQ(window.mSVP->toPlainText(), QString::fromUtf8("0 1500\n"
                                                            "1 1500.25 m/s\n"
                                                            "2 1500 \xce\xa9\n"
                                                            "3 1499.5 \xc3\xbc"));
    EXPECT_EQ(window.mSVP->textCursor().position(), 0);
    EXPECT_FALSE(window.mSVP->document()->isUndoAvailable());
    EXPECT_FALSE(window.mSVP->document()->isModified());
  }

  // Thousands of lines, laid out in runs: blank lines and lines of other
  // text deleted up to the line that stops the check, LF and CR LF ends.
  TfSV window(messages, files);
  std::string text;
  // Built beside the file text as the expected result: numbered lines go in throughout, blank and
  // other lines only from the stop onwards.
  QStringList kept;
  for (int depth = 0; depth <= 25000; ++depth) {
    // From here the written depth runs one ahead: the line for 20000 reads 20001, so 20000 is
    // reported as absent. The text line after 19999 is therefore deleted, while the one after
    // 20006 is kept.
    const bool stopped = depth >= 20000;
    const std::string line = std::to_string(stopped ? depth + 1 : depth) + " 1500.5";
    text += line + (depth % 2 ? "\r\n" : "\n");
    kept << QString::fromStdString(line);
    if (depth % 3 == 0) {
      text += depth % 2 ? "\r\n" : "\n";
      if (stopped) kept << "";
    }
    if (depth % 7 == 0) {
      text += "Tiefe \xc3\xbc " + std::to_string(depth) + "\n";
      if (stopped) kept << QString::fromUtf8("Tiefe \xc3\xbc ") + QString::number(depth);
    }
  }
  write(path("log.txt"), QByteArray::fromStdString(text));
  files.answers = {path("log.txt")};
  window.SpeedButton55Click();
  window.Button1Click();
  EXPECT_EQ(messages.shown.back().text, "Depth 20000m missing");
  EXPECT_EQ(window.mSVP->toPlainText(), kept.join('\n'));
  // More than 25000 lines are kept, so this bound holds only if the check lays its result out in
  // runs again.
  EXPECT_LE(window.mSVP->document()->blockCount(), 10000);
}

// A log opened by mistake as a table: its lines are laid out in runs, a
// few thousand blocks however many lines, and read back as they were; an
// over-long line is still left out and said.
TEST_F(WindowTest, ATableOfManyLinesIsShownInRunsAndReadsBackWhole) {
  TfSV window(messages, files);
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 30000; ++i) {
    // Blank lines and alternating line ends are mixed in because the runs must give back the same
    // list, empty entries included.
    lines.push_back(i % 7 == 3 ? "" : std::to_string(i) + " 1500.5");
    text += lines.back() + (i % 2 ? "\r\n" : "\n");
  }
  // The line of 5000 characters is not added to lines, so the comparison below fails if it is let
  // into the table.
  text += std::string(5000, '9') + "\n";
  write(path("log.txt"), QByteArray::fromStdString(text));
  files.answers = {path("log.txt")};
  window.SpeedButton55Click();
  EXPECT_LE(window.mSVP->document()->blockCount(), 10000);
  EXPECT_EQ(window.tableLines(), lines);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown.back().text.left(10), "1 line of ");
}

} // namespace
} // namespace terravix
