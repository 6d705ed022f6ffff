// The estimation and survey-log page commands over plain grids and widgets,
// with scripted dialogs.
#include "terravix/processing_windows/estimation_pages.h"
#include "terravix/processing_windows/sound_velocity_window.h"
#include "terravix/processing_windows/survey_pages.h"

#include "terravix/estimation/messages.h"

#include "platform/qt/recording_dialogs.h"
#include "platform/text/number_format.h"
#include "testing/file_size_limit.h"

#include "qt_application.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace terravix {
namespace {

using platform::qt::RecordingFileDialogs;
using platform::qt::RecordingMessageBoxes;
using platform::qt::RecordingModalRunner;

// Runs the page commands through real Qt widgets and in-memory grids, then checks what they leave
// in labels, grids, memos, message boxes and files. The fixtures build on one another: the base
// one holds the temporary folder and the recording dialogs, and the derived ones add controls and
// a page struct that points at them. A test queues file names in files.answers, which the open
// commands take in order, and afterwards reads the boxes from messages.shown. The commands depend
// on earlier ones: parameters are estimated before they are applied, and logs are loaded before
// they are filtered or processed.
const QString kPostprocessData = HS_SOURCE_DIR "/terravix/postprocess/tests/data/";

// A grid kept in the test, reached the way the commands reach a grid view.
struct TestGrid {
  // Tests may assign a whole new StringGrid here: the accessors return this member by reference,
  // so the page sees the replacement.
  StringGrid grid;
  explicit TestGrid(int columns, int rows) : grid(columns, rows) {}
  // Both lambdas hold this object's address, so the TestGrid must stay where it is and outlive any
  // page given its access.
  GridAccess access() {
    return {[this]() -> const StringGrid & { return grid; },
            [this](const std::function<void(StringGrid &)> &change) { change(grid); }};
  }
};

// A file that does not open reads as an empty array, the same as an empty file, so a test about a
// missing file asks QFile::exists instead.
QByteArray readAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, not the test that called it. The bytes are flushed when
// the QFile closes at the end of the function, so a command called next finds them on disk.
void writeAll(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Bases are constructed before members, so WithApplication is in place before the check boxes
// below are made; Qt requires a QApplication before the first widget.
class PageTest : public terravix::testing::WithApplication, public ::testing::Test {
protected:
  QString path(const char *name) const { return folder.filePath(name); }

  // Each test gets a fresh fixture and so its own folder, which is deleted with its contents when
  // the fixture goes.
  QTemporaryDir folder;
  RecordingMessageBoxes messages;
  RecordingFileDialogs files;
  RecordingModalRunner modal;
  QCheckBox sml, afn, hlm;
  QString status;
  // Declared last because it is built from the members above, which are initialised in declaration
  // order. The closing lambda copies the status text into the fixture, where tests compare it.
  EstimationServices services{
      nullptr, messages,           files,
      modal,   {&sml, &afn, &hlm}, [this](const QString &text) { status = text; }};
};

class AffinePageTest : public PageTest {
protected:
  // The page is assembled in the body, not in its initialiser, because the list of label pointers
  // is empty until the loop has filled it. Row 0 of a grid is its heading, so the one source point
  // goes into row 1.
  AffinePageTest() {
    for (auto &label : labelStore)
      labels.push_back(&label);
    page = PlanePage{PlaneKind::Affine, control.access(), source.access(),
                     target.access(),   labels,           &afn,
                     &fileName,         &progress};
    source.grid.setCell(0, 1, "P1");
    source.grid.setCell(1, 1, "100");
    source.grid.setCell(2, 1, "200");
    source.grid.setCell(3, 1, "7.5");
  }
  // Control rows hold a name, two source and two target coordinates. Source and target rows hold
  // an identifier, two coordinates and a fourth value that an apply carries over as text.
  TestGrid control{5, 4}, source{4, 3}, target{4, 3};
  // QLabel cannot be copied, so the labels live in an array and the page is handed pointers to
  // them. They are both the output of an estimate and the input of an apply.
  QLabel labelStore[6];
  std::vector<QLabel *> labels;
  QLineEdit fileName;
  QProgressBar progress;
  PlanePage page{PlaneKind::Affine, {}, {}, {}, {}, nullptr, nullptr, nullptr};
};

// The four good points fit E = 100 + 2x and N = 50 + 3y exactly, so the six labels come out as
// 100, 2, 0, 50, 0, 3. The point (1, 2) then gives E = 100 + 2 = 102 and N = 50 + 6 = 56.
TEST_F(AffinePageTest, OpenEstimateAndApply) {
  writeAll(path("common.txt"), "1 0 0 100 50\n2 10 0 120 50\nnot a point\n3 0 10 100 80\n"
                               "4 10 10 120 80\n");
  files.answers = {path("common.txt")};
  labelStore[0].setText("old");
  openControlPointFile(page, services);
  EXPECT_EQ(files.opened.at(0).title, "OPEN ASCII FILE");
  EXPECT_EQ(status, path("common.txt"));
  EXPECT_EQ(fileName.text(), path("common.txt"));
  EXPECT_EQ(labelStore[0].text(), "");
  // Four points and the heading row; the line that is no point takes up no row.
  EXPECT_EQ(control.grid.rowCount(), 5);
  EXPECT_EQ(control.grid.cell(1, 0), "X(E)old");
  // The line that is no point is read past, and said so.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "Not every line of " + path("common.txt") +
                " was read: 4 points read from 5 lines; 1 line skipped: 1 without numbers "
                "separated by blanks or tabs (line 3).");
  messages.shown.clear();
  EXPECT_EQ(source.grid.cell(0, 1), ""); // the lists were cleared

  afn.setChecked(false); // no report shown
  ASSERT_TRUE(estimatePlanePage(page, services));
  EXPECT_TRUE(modal.ran.empty());
  EXPECT_EQ(labelStore[0].text(), "100");
  EXPECT_EQ(labelStore[5].text(), "3");

  // One heading and one point. The "h" in the fourth column is not a number, which shows that this
  // column is copied and not computed.
  source.grid.setRowCount(2);
  source.grid.setCell(0, 1, "P1");
  source.grid.setCell(1, 1, "1");
  source.grid.setCell(2, 1, "2");
  source.grid.setCell(3, 1, "h");
  // A heading set by hand, so that the check below proves the apply fills the list from row 1 and
  // leaves row 0 alone.
  target.grid.setCell(0, 0, "No");
  // The 2 is the number of decimals written, hence "102.00"; the tests below pass 3 and get
  // "102.000".
  applyPlanePage(page, estimation::ApplyDirection::Forward, 2, messages);
  EXPECT_EQ(target.grid.rowCount(), 2);
  EXPECT_EQ(target.grid.cell(0, 0), "No");
  EXPECT_EQ(target.grid.cell(1, 1), "102.00");
  EXPECT_EQ(target.grid.cell(2, 1), "56.00");
  EXPECT_EQ(target.grid.cell(3, 1), "h");
  EXPECT_TRUE(progress.isHidden());
  EXPECT_TRUE(messages.shown.empty());
}

// The source points (0,0), (1,1) and (2,2) all have x equal to y, so the effect of x cannot be
// told from that of y and no single solution exists. The source list is checked because a
// successful opening clears it, while a failed estimate must not.
TEST_F(AffinePageTest, FailedEstimateChangesNothing) {
  // Three points on a line: the lists and labels stay as they were.
  const char *rows[][5] = {
      {"1", "0", "0", "5", "5"}, {"2", "1", "1", "6", "6"}, {"3", "2", "2", "7", "7"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c)
      control.grid.setCell(c, r + 1, rows[r][c]);
  // A value no estimate of these points put there, so finding it unchanged shows that the labels
  // were not written.
  labelStore[0].setText("10");
  EXPECT_FALSE(estimatePlanePage(page, services));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text.toStdString(), estimation::incorrectDataMessage(3));
  EXPECT_EQ(source.grid.cell(1, 1), "100");
  EXPECT_EQ(labelStore[0].text(), "10");
}

// Each case breaks one precondition of an apply: parameters in the labels, an inverse when going
// backwards, and at least one point in the list being read. The refusal has to come before the
// target, the source or the progress bar is touched.
TEST_F(AffinePageTest, ApplyThatCannotRunChangesNeitherList) {
  using estimation::ApplyDirection;
  // In label order: E = 100 + 2x + 0y, then N = 50 + 0x + 3y. This has an inverse, so in the cases
  // that use it only the empty list can stop the apply.
  const std::vector<std::string> estimated = {"100", "2", "0", "50", "0", "3"};
  struct Case {
    const char *what;
    std::vector<std::string> labels;
    ApplyDirection direction;
    // Forward reads the source list and Backward the target list, so a case empties the list its
    // direction reads.
    bool emptySource, emptyTarget;
    std::string message;
  } cases[] = {
      {"before any estimate",
       {"", "", "", "", "", ""},
       ApplyDirection::Forward,
       false,
       false,
       estimation::kFirstCalculateParameters},
      {"before any estimate, backwards",
       {"", "", "", "", "", ""},
       ApplyDirection::Backward,
       false,
       false,
       estimation::kFirstCalculateParameters},
      {"parameters without an inverse",
       {"0", "0", "0", "0", "0", "0"},
       ApplyDirection::Backward,
       false,
       false,
       estimation::kFirstCalculateParameters},
      {"an empty SOURCE list", estimated, ApplyDirection::Forward, true, false,
       "There is nothing to transform: the SOURCE list holds no point. Open a file into it "
       "first."},
      {"an empty TARGET list", estimated, ApplyDirection::Backward, false, true,
       "There is nothing to transform: the TARGET list holds no point. Open a file into it "
       "first."},
  };
  for (const Case &c : cases) {
    // Names the case in any failure message, since all the cases share the same checks.
    SCOPED_TRACE(c.what);
    source.grid = StringGrid(4, 3);
    target.grid = StringGrid(4, 9); // as ClearGrid leaves it: identifiers only
    if (!c.emptySource) {
      source.grid.setCell(0, 1, "P1");
      source.grid.setCell(1, 1, "100");
      source.grid.setCell(2, 1, "200");
    }
    // The identifiers stay even when the target counts as empty: a row needs coordinates to be a
    // point, and a number in its first column is not enough.
    for (int r = 1; r < 9; ++r)
      target.grid.setCell(0, r, std::to_string(r));
    // The point sits in row 2 under a row that has only its identifier, so the list is not empty
    // although its first row holds no coordinates.
    if (!c.emptyTarget) {
      target.grid.setCell(1, 2, "500");
      target.grid.setCell(2, 2, "800");
    }
    // Whole copies, so the comparison after the call covers all the cells and the size of both
    // grids.
    const StringGrid sourceBefore = source.grid, targetBefore = target.grid;
    for (std::size_t i = 0; i < 6; ++i)
      labelStore[i].setText(QString::fromStdString(c.labels[i]));
    messages.shown.clear();
    // An odd range and value that a run would overwrite; finding 7 and 3 again shows that the bar
    // was never set up for this apply.
    progress.setRange(0, 7);
    progress.setValue(3);
    applyPlanePage(page, c.direction, 3, messages);
    EXPECT_EQ(progress.maximum(), 7);
    EXPECT_EQ(progress.value(), 3);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.toStdString(), c.message);
    EXPECT_EQ(source.grid, sourceBefore);
    EXPECT_EQ(target.grid, targetBefore);
    EXPECT_TRUE(progress.isHidden());
  }
}

// The same source and target are used twice, with the unreadable "abc" moved from the first row to
// the second, to show where the target list starts to be replaced.
TEST_F(AffinePageTest, ApplyStoppedAtItsFirstRowKeepsTheOtherList) {
  // A first row that is no point stops the apply before it transforms
  // anything: it says why, and the list it would fill keeps its points.
  // Stopped later, the rows before the stop stand.
  const std::vector<std::string> estimated = {"100", "2", "0", "50", "0", "3"};
  for (std::size_t i = 0; i < 6; ++i)
    labelStore[i].setText(QString::fromStdString(estimated[i]));
  for (const bool firstRow : {true, false}) {
    SCOPED_TRACE(firstRow ? "first row" : "second row");
    source.grid = StringGrid(4, 3);
    source.grid.setCell(0, 1, "P1");
    source.grid.setCell(1, 1, firstRow ? "abc" : "1");
    source.grid.setCell(2, 1, "200");
    source.grid.setCell(0, 2, "P2");
    source.grid.setCell(1, 2, firstRow ? "1" : "abc");
    source.grid.setCell(2, 2, "200");
    target.grid = StringGrid(4, 3);
    target.grid.setCell(1, 1, "500");
    target.grid.setCell(2, 1, "800");
    const StringGrid before = target.grid;
    messages.shown.clear();
    applyPlanePage(page, estimation::ApplyDirection::Forward, 3, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("\"abc\" is not a number"))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(progress.isHidden());
    if (firstRow) {
      // Nothing was transformed yet, so the old point 500, 800 is still there.
      EXPECT_EQ(target.grid, before);
    } else {
      // Row 1 was done before the stop: 100 + 2 * 1 + 0 * 200 = 102, written over the old 500. Row
      // 2 stays blank because its source is the row that does not read.
      EXPECT_EQ(target.grid.cell(1, 1), "102.000");
      EXPECT_EQ(target.grid.cell(1, 2), "");
    }
  }
}

// An affine fit has six unknowns and a point gives two equations. Three points give exactly six,
// one solution with nothing left to check it by; two points give four, too few to solve.
TEST_F(AffinePageTest, OpeningTooFewPointsWarns) {
  writeAll(path("three.txt"), "1 0 0 100 50\n2 10 0 120 50\n3 0 10 100 80\n");
  writeAll(path("two.txt"), "1 0 0 100 50\n2 10 0 120 50\n");
  files.answers = {path("three.txt"), path("two.txt")};
  openControlPointFile(page, services);
  openControlPointFile(page, services);
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text, estimation::kSingleSolution);
  EXPECT_EQ(messages.shown[1].text, estimation::kIncorrectCoordinateFile);
}

// In all three points the second X is 100 m smaller than the first and Y and Z agree, so the fit
// is a pure shift of -100 in X. The label shows that shift, while the text kept for the datum has
// the opposite sign.
TEST_F(PageTest, HelmertSolveEnablesSetAsNewDatum) {
  TestGrid grid{7, 4};
  QLabel scale, rx, ry, rz, dx, dy, dz, semiM("6378137"), iFlat("298.257223563");
  QPushButton datumButton;
  // Switched off first, so that finding it enabled later can only be the work of the estimate.
  datumButton.setEnabled(false);
  hlm.setChecked(false);
  HelmertPage page{grid.access(), &scale, &rx,    &ry,          &rz,  &dx,         &dy,
                   &dz,           &semiM, &iFlat, &datumButton, &hlm, std::nullopt};
  writeAll(path("xyz.txt"), "P1 4119506.0685 2654776.0517 4070118.9715 4119406.0685 2654776.0517 "
                            "4070118.9715\n"
                            "P2 4110876.6317 2664472.2315 4072802.6356 4110776.6317 2664472.2315 "
                            "4072802.6356\n"
                            "P3 4115095.2328 2641779.9879 4082852.1978 4114995.2328 2641779.9879 "
                            "4082852.1978\n");
  files.answers = {path("xyz.txt")};
  openHelmertFile(page, services);
  EXPECT_EQ(status, "File: " + path("xyz.txt"));
  // Success fills both the labels and page.datumTexts, which starts out as nullopt; setAsNewDatum
  // further down relies on this having run.
  ASSERT_TRUE(estimateHelmertPage(page, services, {3, 8, 4}));
  EXPECT_EQ(dx.text(), "-100.000");
  EXPECT_TRUE(datumButton.isEnabled());
  ASSERT_TRUE(page.datumTexts);
  // The datum receives the model itself: +100 m at full precision.
  EXPECT_NEAR(*platform::text::parseNumber(page.datumTexts->dx), 100, 1e-9);

  // QLineEdit can be neither copied nor moved, so the vector holds pointers and may grow freely.
  // Twenty edits make two sets of ten.
  std::vector<std::unique_ptr<QLineEdit>> edits;
  for (int i = 0; i < 20; ++i)
    edits.push_back(std::make_unique<QLineEdit>());
  // Takes ten edits in a row from the given index: datum(0) uses 0 to 9 and datum(10) uses 10 to
  // 19, so the two sets share no widget.
  auto datum = [&](int first) {
    auto e = [&](int i) { return edits[static_cast<std::size_t>(first + i)].get(); };
    return DatumEdits{e(0), e(1), e(2), e(3), e(4), e(5), e(6), e(7), e(8), e(9)};
  };
  setAsNewDatum(page, services, datum(0), datum(10));
  // The recorder is not cleared in this test, so the count of one covers the estimate as well as
  // this command.
  EXPECT_EQ(modal.ran.size(), 1u);

  // Column 1 of row 2 is the first X of P2. The failed estimate disables the button, so the datum
  // can no longer be set from it, yet the labels keep the figures of the last good run.
  grid.grid.setCell(1, 2, "x"); // an unreadable cell: the button goes off
  EXPECT_FALSE(estimateHelmertPage(page, services, {3, 8, 4}));
  EXPECT_FALSE(datumButton.isEnabled());
  EXPECT_EQ(dx.text(), "-100.000");
}

// Gives the survey commands a set of usable default inputs, which single tests then override. The
// velocity table, the grid access and the callbacks of the page are left unset, and a test that
// needs one assigns it first.
class SurveyPageTest : public PageTest {
protected:
  SurveyPageTest() {
    Draft.setText("0.50");
    Tide.setText("0.35");
    SV.setText("1500.00");
    GGAFormat.setText("$GPGGA");
    GPSIntervalEdit.setText("1000");
    ZeroDepth.addItem("T,0,");
    // The combo box must be editable before its text is set, because setEditText has no line edit
    // to write to otherwise.
    SensorFormatString.setEditable(true);
    SensorFormatString.setEditText("DPT");
    progbar.hide();
  }
  QPlainTextEdit GPSMemo, SonarMemo, TempMemo;
  QLineEdit GGAFormat, GPSIntervalEdit, Draft, Tide, SV;
  QComboBox FixKind, GoodFixKind, SensorFormatString, ZeroDepth;
  QCheckBox cSVP;
  QLabel GPSCount, SonarCount;
  QPushButton bConvertUTM;
  QProgressBar progbar;
  // Starts with nine rows, so a run that fills it (five rows) can be told from one that left it
  // alone.
  TestGrid utmDMS{4, 9};
  bool projectionShown = false;
  // Holds the addresses of the controls above and so belongs to this fixture only. Designated
  // initialisers must follow the order in which SurveyPage declares its members.
  SurveyPage page{.owner = nullptr,
                  .messages = messages,
                  .files = files,
                  .GPSMemo = &GPSMemo,
                  .SonarMemo = &SonarMemo,
                  .TempMemo = &TempMemo,
                  .GGAFormat = &GGAFormat,
                  .GPSIntervalEdit = &GPSIntervalEdit,
                  .Draft = &Draft,
                  .Tide = &Tide,
                  .SV = &SV,
                  .FixKind = &FixKind,
                  .GoodFixKind = &GoodFixKind,
                  .SensorFormatString = &SensorFormatString,
                  .ZeroDepth = &ZeroDepth,
                  .cSVP = &cSVP,
                  .GPSCount = &GPSCount,
                  .SonarCount = &SonarCount,
                  .bConvertUTM = &bConvertUTM,
                  .progbar = &progbar};
};

// Follows the counts through a whole day: eight GGA lines and seven soundings are loaded, the
// filter for zero depths leaves six soundings, and the run fills four grid rows under the heading.
TEST_F(SurveyPageTest, LoadFilterProcessAndFillTheGrid) {
  // The processed file takes its name and its folder from the GNSS log, so the log is copied
  // first; otherwise the run would write among the test data.
  ASSERT_TRUE(QFile::copy(kPostprocessData + "gnss.log", path("day.log")));
  files.answers = {path("day.log"), kPostprocessData + "sounder.log"};
  page.utmDMS = utmDMS.access();
  page.showProjectionPage = [this] { projectionShown = true; };
  // A fixed clock makes what the run writes the same each time.
  page.now = [] { return QString("2024-03-06 081500123"); };
  loadGnssLog(page);
  loadSounderLog(page);
  EXPECT_EQ(GPSCount.text(), "GPS Data Count: 8");
  EXPECT_EQ(SonarCount.text(), "Sensor Data Count: 7");
  cleanZeroDepth(page);
  EXPECT_EQ(SonarCount.text(), "Sensor Data Count: 6");

  ASSERT_TRUE(processSurveyDay(page));
  EXPECT_EQ(readAll(path("day.log+SENSOR.log.csv")),
            readAll(kPostprocessData + "expected_processed.csv"));
  EXPECT_TRUE(bConvertUTM.isEnabled());
  EXPECT_TRUE(progbar.isHidden());
  EXPECT_TRUE(projectionShown);
  EXPECT_EQ(TempMemo.blockCount(), 10);
  // Four records and the heading row; the nine rows the grid had before are gone.
  EXPECT_EQ(utmDMS.grid.rowCount(), 5);
  EXPECT_EQ(utmDMS.grid.cell(1, 3), "-33 50.03");
  EXPECT_EQ(utmDMS.grid.cell(2, 3), "-70 40.06");
  EXPECT_EQ(utmDMS.grid.cell(3, 3), "-7.4");

  // "Keep Fix :" with ",E,5," leaves the fixes of quality 5 in the east.
  GoodFixKind.addItem(",E,5,");
  // The run left the GNSS memo as it was loaded, so this still filters the eight lines, of which
  // two match.
  keepFix(page);
  EXPECT_EQ(GPSCount.text(), "GPS Data Count: 2");
}

// Records and soundings left out must add up to the soundings in the memo. With DPT that is 4 + 1
// + 1 = 6 after the filter for zero depths, and with HDT it is 0 + 1 + 6 = 7 without it.
TEST_F(SurveyPageTest, SoundingsLeftOutAreCountedByReasonBesideTheRecords) {
  ASSERT_TRUE(QFile::copy(kPostprocessData + "gnss.log", path("day.log")));
  page.utmDMS = utmDMS.access();
  QString summary;
  page.setStatusPanel0 = [&summary](const QString &text) { summary = text; };
  struct Case {
    const char *messageType;
    bool cleanZeroDepths;
    const char *status;
    const char *leftOut; // the message after the records line; empty: none shown
  } cases[] = {
      {"DPT", true, "4 records written, 2 soundings dropped",
       "2 soundings left out: 1 without GGA records around their time within the interval, 1 "
       "whose depth does not read."},
      // A message type whose depth the run cannot read.
      {"HDT", false, "0 records written, 7 soundings dropped",
       "7 soundings left out: 1 without GGA records around their time within the interval, 6 "
       "whose depth does not read."},
  };
  // Both logs are loaded afresh in each round, because the filter of the first round has removed a
  // line from the memo.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.messageType);
    files.answers = {path("day.log"), kPostprocessData + "sounder.log"};
    loadGnssLog(page);
    loadSounderLog(page);
    if (c.cleanZeroDepths) cleanZeroDepth(page);
    SensorFormatString.setEditText(c.messageType);
    // Cleared just before the run, so the single box expected below is the one the run itself
    // shows.
    messages.shown.clear();
    ASSERT_TRUE(processSurveyDay(page));
    EXPECT_EQ(summary, c.status);
    ASSERT_EQ(messages.shown.size(), 1u);
    // section with only a start index gives everything after the first line, that is, the reasons
    // without the line about the records.
    EXPECT_EQ(messages.shown[0].text.section('\n', 1), c.leftOut);
    // Takes the status text up to its comma, "4 records written", and expects the box to open with
    // it followed by the path, so the panel and the box cannot disagree on the number.
    EXPECT_TRUE(messages.shown[0].text.startsWith(QString(c.status).section(',', 0, 0) + " to " +
                                                  path("day.log+SENSOR.log.csv")));
  }
}

// The refusal must come before any output: no processed file, no change to the grid, and the run
// button usable again.
TEST_F(SurveyPageTest, VelocityTableOutOfRangeWritesNothing) {
  ASSERT_TRUE(QFile::copy(kPostprocessData + "gnss.log", path("day.log")));
  files.answers = {path("day.log"), kPostprocessData + "sounder.log"};
  page.utmDMS = utmDMS.access();
  loadGnssLog(page);
  loadSounderLog(page);
  TfSV table(messages, files);
  // The table reaches only from depth 0 to 1, while the log has soundings deeper than that, such
  // as the 7.4 seen in the grid of the full run.
  table.setTableLines({"0 1500", "1 1500"});
  page.fSV = &table;
  cSVP.setChecked(true);
  // Called by hand because nothing is connected to the check box here, so ticking it has no effect
  // by itself. With the table in use, the field for a single velocity is disabled.
  useVelocityTableClick(page);
  EXPECT_FALSE(SV.isEnabled());
  EXPECT_FALSE(processSurveyDay(page));
  EXPECT_EQ(messages.shown.back().text, "There are depths outside of SVP range");
  EXPECT_FALSE(QFile::exists(path("day.log+SENSOR.log.csv")));
  EXPECT_TRUE(bConvertUTM.isEnabled());
  EXPECT_EQ(utmDMS.grid.rowCount(), 9);
}

TEST_F(SurveyPageTest, TheMemoShowsEachKeptLineAsItsOwnBlock) {
  // Line ends of both kinds, empty lines, text that is not ASCII and a byte
  // that is no UTF-8 (shown as the replacement character) each stay on
  // their own line; filtering again keeps them as they are.
  writeAll(path("day.log"),
           QByteArray("$GPGGA,1\r\n\r\n$GPGGA,2 \xc3\xa7\n$GPRMC,3\n$GPGGA,4\xff\n\n"));
  files.answers = {path("day.log")};
  GGAFormat.setText(""); // every line kept
  loadGnssLog(page);
  // Six lines: the CR before a line end is dropped, the blank line in the middle counts, and of
  // the two line ends at the close one ends the GGA line and the other makes one last empty line.
  const QStringList shown = {"$GPGGA,1", "", "$GPGGA,2 \u00e7", "$GPRMC,3", "$GPGGA,4\ufffd", ""};
  EXPECT_EQ(GPSMemo.toPlainText(), shown.join('\n'));
  EXPECT_EQ(GPSMemo.blockCount(), 6);
  EXPECT_EQ(GPSCount.text(), "GPS Data Count: 6");
  // Drops the two empty lines and the GPRMC line, which leaves three of the six.
  GoodFixKind.addItem("GGA");
  keepFix(page);
  EXPECT_EQ(GPSMemo.toPlainText(),
            QStringList({"$GPGGA,1", "$GPGGA,2 \u00e7", "$GPGGA,4\ufffd"}).join('\n'));
  EXPECT_EQ(GPSCount.text(), "GPS Data Count: 3");
}

// The limit is checked from both sides: a line of exactly 4096 characters stays and longer ones
// go. The table window follows the same limit but words its message differently.
TEST_F(SurveyPageTest, LinesLongerThanAnyLogLineAreLeftOutAndSaid) {
  // A GGA line of a megabyte (as a damaged or hostile file holds) would
  // take a memo seconds to lay out; it is left out, the other lines load.
  const std::string stamp = "2024-03-05 103000000 $GPGGA,103000.00,";
  const std::string longLine = stamp + std::string(1 << 20, '4') + ",N,02900.0000,E,4,12";
  // Padded so that the time stamp and the digits together make exactly 4096 characters, the
  // longest line still shown.
  const std::string edge = stamp + std::string(4096 - stamp.size(), '4');
  writeAll(path("damaged.log"),
           QByteArray::fromStdString(stamp + "4030.0,N,02900.0,E,4,12,0.8,45.6,M\r\n" + longLine +
                                     "\r\n" + edge + "\n"));
  writeAll(path("table.txt"),
           QByteArray::fromStdString("0 1500\n" + std::string(5000, '1') + " 1500\n1 1501\n"));
  files.answers = {path("damaged.log"), path("table.txt")};
  loadGnssLog(page);
  EXPECT_EQ(GPSCount.text(), "GPS Data Count: 2");
  EXPECT_EQ(GPSMemo.blockCount(), 2);
  // The last block is the padded line at its full length, so it was neither left out nor cut
  // short.
  EXPECT_EQ(GPSMemo.document()->lastBlock().text().size(), 4096);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "1 line of " + path("damaged.log") +
                                        " left out: longer than 4096 characters, which no "
                                        "survey log line is.");

  TfSV table(messages, files);
  // The click opens the second queued file. Its middle line has 5000 digits and is dropped, while
  // the short lines on both sides of it stay in order.
  table.SpeedButton55->click();
  EXPECT_EQ(table.tableLines(), (std::vector<std::string>{"0 1500", "1 1501"}));
  EXPECT_EQ(messages.shown.back().text, "1 line of " + path("table.txt") +
                                            " left out: longer than 4096 characters, which no "
                                            "line of a sound-velocity table is.");
}

// A receiver log long enough for the memo to show it in runs of lines, with
// lines that end in the middle of a run, at its end and at its start.
class LongLogTest : public SurveyPageTest {
protected:
  // Long enough for the memo to join lines into runs; the first test below checks this through the
  // block count.
  static constexpr int kLines = 30'000;
  // The line number makes each line unique, so a text search finds exactly one. Multiples of 7
  // carry ",E,2," and the rest ",E,4,", which gives the filters a known subset.
  static std::string logLine(int n) {
    return "$GPGGA," + std::to_string(n) + (n % 7 == 0 ? ",E,2," : ",E,4,") + "*47";
  }
  // The log's lines as the file holds them, odd ones at the positions given.
  static std::vector<std::string> logLines(const std::vector<std::pair<int, std::string>> &odd) {
    std::vector<std::string> lines;
    for (int n = 0; n < kLines; ++n)
      lines.push_back(logLine(n));
    // Odd lines replace the ordinary ones at their positions, which must be below kLines, so the
    // number of lines stays the same.
    for (const auto &[at, line] : odd)
      lines[static_cast<std::size_t>(at)] = line;
    return lines;
  }
  void load(const std::string &text) {
    writeAll(path("day.log"), QByteArray::fromStdString(text));
    files.answers = {path("day.log")};
    GGAFormat.setText(""); // every line kept
    loadGnssLog(page);
  }
  // The text a memo given one block per line shows.
  static QString blockPerLine(const QString &text) {
    // The expected text goes through a memo too, because Qt changes some characters when it gives
    // text back, such as the no-break space; a comparison with the raw text would fail on those.
    QPlainTextEdit memo;
    memo.setPlainText(text);
    return memo.toPlainText();
  }
};

TEST_F(LongLogTest, TheMemoReadsBackEveryLineOfALongLogAsOneBlockPerLineWould) {
  // Lines that end in CR (the file's line end is then CR CR LF), CR inside
  // a line, line and paragraph separators of the log's own, a sequence cut
  // short at the end of a line, empty lines, and a last line without a
  // line end; byte order marks at the start and in the middle, a no-break
  // space (read as a space) and a frame mark.
  const std::vector<std::pair<int, std::string>> odd = {{0, "\xef\xbb\xbf$GPGGA,bom"},
                                                        {13, "\xef\xbb\xbf$GPGGA,bom"},
                                                        {1, "$GPGGA,cr\r"},
                                                        {2, ""},
                                                        {3, "$GPGGA,cr\r"},
                                                        {4, "$GPGGA,in\rside"},
                                                        {5, "$GPGGA,ls\u2028inside"},
                                                        {6, "\u2029$GPGGA,ps"},
                                                        {7, "$GPGGA,cut\xe2\x80"},
                                                        {8, "$GPGGA,cut\xe2"},
                                                        {9, "\xa8$GPGGA,stray"},
                                                        {10, "$GPGGA,ends\u2028"},
                                                        {11, ""},
                                                        {12, ""},
                                                        {14'999, "$GPGGA,cr\r"},
                                                        {15'000, "$GPGGA,cr\r"},
                                                        {16, "$GPGGA,no\u00a0break"},
                                                        {17, "$GPGGA,frame\ufdd0mark"},
                                                        {kLines - 2, ""}};
  const auto lines = logLines(odd);
  std::string file;
  // Only the last CR before the LF belongs to the line end. "$GPGGA,cr\r" is therefore stored with
  // CR CR LF and must come back with its own CR, as in the joined text below.
  for (const auto &line : lines)
    file += line + "\r\n";
  file += "$GPGGA,last";
  load(file);

  std::string joined;
  for (const auto &line : lines)
    joined += line + "\n";
  joined += "$GPGGA,last";
  const QString expected = blockPerLine(QString::fromStdString(joined));
  // Shows that the memo really joined lines into runs. With one block per line the comparisons
  // below would set Qt's plain layout against itself.
  EXPECT_LT(GPSMemo.blockCount(), kLines / 2);
  EXPECT_EQ(GPSMemo.toPlainText(), expected);
  EXPECT_EQ(memoLines(GPSMemo), postprocess::splitFileLines(expected.toStdString()));
  // Counts the lines of the file, the 30,000 and the last one without a line end. Separators
  // inside a line show as line breaks in the memo but do not raise this figure.
  EXPECT_EQ(GPSCount.text(), QString("GPS Data Count: %1").arg(kLines + 1));
}

TEST_F(LongLogTest, FiltersAndCountsOverALongLogKeepTheLinesTheyName) {
  std::string file;
  // Neither 100 nor 101 is a multiple of 7, so these two lines would not be kept in any case and
  // the expected list can ignore them.
  for (const auto &line : logLines({{100, ""}, {101, "$GPRMC,1"}}))
    file += line + "\n";
  load(file);
  // "Keep Fix :" keeps one line in seven; "Clean Fix :" then drops those
  // whose number ends in "000".
  GoodFixKind.addItem(",E,2,");
  keepFix(page);
  FixKind.addItem("000,");
  cleanFix(page);
  std::vector<std::string> expected;
  for (int n = 0; n < kLines; n += 7)
    if (logLine(n).find("000,") == std::string::npos) expected.push_back(logLine(n));
  EXPECT_EQ(memoLines(GPSMemo), expected);
  EXPECT_EQ(GPSCount.text(), QString("GPS Data Count: %1").arg(expected.size()));
}

// Edits by hand change the blocks the memo was built with, so this checks that reading, copying
// and filtering work from the document as it now stands and not from the text once loaded.
TEST_F(LongLogTest, ALineEditedByHandIsWhatTheCommandsReadAndCopiedLinesStayLines) {
  std::string file;
  for (const auto &line : logLines({}))
    file += line + "\n";
  load(file);
  // Typed at the end of a line inside a run, and a line parted in two with
  // Enter inside another.
  const auto typeAfter = [this](int n, bool enter, const QString &keys) {
    QTextCursor cursor = GPSMemo.document()->find(QString::fromStdString(logLine(n)));
    ASSERT_FALSE(cursor.isNull());
    // The search leaves the line selected. Clearing the selection keeps the cursor at its end, so
    // the keys add to the line instead of replacing it.
    cursor.clearSelection();
    GPSMemo.setTextCursor(cursor);
    if (enter) QTest::keyClick(&GPSMemo, Qt::Key_Return);
    QTest::keyClicks(&GPSMemo, keys);
  };
  typeAfter(10'001, false, ",E,2,edited");
  typeAfter(20'002, true, "$GPGGA,typed,E,2,");
  auto lines = memoLines(GPSMemo);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines + 1));
  EXPECT_EQ(lines[10'001], logLine(10'001) + ",E,2,edited");
  EXPECT_EQ(lines[20'002], logLine(20'002));
  EXPECT_EQ(lines[20'003], "$GPGGA,typed,E,2,");
  EXPECT_EQ(lines[20'004], logLine(20'003));

  // Lines selected inside a run are copied as lines.
  QTextCursor selection(GPSMemo.document());
  selection.setPosition(
      GPSMemo.document()->find(QString::fromStdString(logLine(10'000))).selectionStart());
  selection.setPosition(
      GPSMemo.document()->find(QString::fromStdString(logLine(10'002))).selectionEnd(),
      QTextCursor::KeepAnchor);
  GPSMemo.setTextCursor(selection);
  GPSMemo.copy();
  // Inside a run the lines are parted by line separators, and the clipboard must hold ordinary
  // line feeds in their place.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            logLine(10'000) + "\n" + logLine(10'001) + ",E,2,edited\n" + logLine(10'002));

  GoodFixKind.addItem(",E,2,");
  keepFix(page);
  lines = memoLines(GPSMemo);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), logLine(10'001) + ",E,2,edited"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "$GPGGA,typed,E,2,"), 1);
}

TEST_F(LongLogTest, TheScrollBarReachesEveryLineOfALongLog) {
  std::string file;
  for (const auto &line : logLines({}))
    file += line + "\n";
  // Without wrapping a log line takes one row on screen, so a value of the scroll bar can be read
  // as a line number.
  GPSMemo.setLineWrapMode(QPlainTextEdit::NoWrap);
  GPSMemo.resize(400, 300);
  GPSMemo.show();
  // The events of showing the log, and those they post in turn.
  const auto settle = [] {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
  };
  load(file);
  settle();
  QScrollBar &bar = *GPSMemo.verticalScrollBar();
  // Reads the row under a point just inside the top edge. Selecting the line and not the block
  // matters, because a block may hold a whole run of lines.
  const auto topLine = [this] {
    QTextCursor cursor = GPSMemo.cursorForPosition(QPoint(4, 4));
    cursor.select(QTextCursor::LineUnderCursor);
    return cursor.selectedText().toStdString();
  };
  bar.setValue(kLines / 2 + 3);
  settle();
  EXPECT_EQ(topLine(), logLine(kLines / 2 + 3));

  bar.setValue(bar.maximum());
  settle();
  const int lineSpacing = GPSMemo.fontMetrics().lineSpacing();
  const int shown = GPSMemo.viewport()->height() / lineSpacing;
  // At the far end the last page is in view, so the maximum may fall short of the line count by
  // about one page, but not by more.
  EXPECT_GE(bar.maximum(), kLines - shown - 1);
  std::vector<std::string> visible;
  // Steps down the view one row at a time and collects what is visible; the last line of the log
  // has to be among it.
  for (int y = 4; y < GPSMemo.viewport()->height(); y += lineSpacing) {
    QTextCursor cursor = GPSMemo.cursorForPosition(QPoint(4, y));
    cursor.select(QTextCursor::LineUnderCursor);
    visible.push_back(cursor.selectedText().toStdString());
  }
  EXPECT_NE(std::find(visible.begin(), visible.end(), logLine(kLines - 1)), visible.end());

  // Lines typed into a run out of sight, then the memo resized (which lays
  // every block out afresh): the lines after them are still where the
  // scroll bar says.
  QTextCursor cursor = GPSMemo.document()->find(QString::fromStdString(logLine(10'001)));
  ASSERT_FALSE(cursor.isNull());
  cursor.insertText("\n$GPGGA,typed\n$GPGGA,typed");
  GPSMemo.resize(420, 300);
  settle();
  bar.setValue(20'002);
  settle();
  EXPECT_EQ(topLine(), logLine(20'000));
}

// The points are set around the spacing of 5: points 1, 2 and 3 are exactly 5 apart (steps of 3
// and 4), point 4 lies 1 beyond point 3, and point 5 lies 6 from point 3 and 5 from point 4.
TEST_F(PageTest, SpacedCopyOfTheProjectedGrid) {
  // Seven rows for five points, so the heading row and the last row are blank and the copy has to
  // cope with both.
  StringGrid grid(4, 7);
  const char *rows[][4] = {{"1", "500000.000", "4500000.000", "-12.49"},
                           {"2", "500003.000", "4500004.000", "-12.50"},
                           {"3", "500006.000", "4500008.000", "-12.60"},
                           {"4", "500007.000", "4500008.000", "-12.61"},
                           {"5", "500012.000", "4500008.000", "-12.70"}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c)
      grid.setCell(c, r + 1, rows[r][c]);
  // The name of the copy is built from the saved one, with the spacing put before the extension:
  // points.txt with 5 becomes points.saced.5.0m.tvx.txt.
  ASSERT_TRUE(saveWithSpacing(grid, path("points.txt"), 5, messages, nullptr));
  EXPECT_EQ(readAll(path("points.saced.5.0m.tvx.txt")),
            readAll(kPostprocessData + "expected_spaced.txt"));

  // A full disk: the copy already saved stays whole, no temporary is left
  // and the operator is told.
  {
    // Allows only 16 bytes, less than the copy needs, so writing fails part of the way. The block
    // ends the limit before the checks below.
    const testsupport::FileSizeLimit full(16);
    EXPECT_FALSE(saveWithSpacing(grid, path("points.txt"), 5, messages, nullptr));
  }
  EXPECT_EQ(messages.shown.back().text,
            "Cannot create file \"" + path("points.saced.5.0m.tvx.txt") + "\".");
  EXPECT_EQ(readAll(path("points.saced.5.0m.tvx.txt")),
            readAll(kPostprocessData + "expected_spaced.txt"));
  // The folder must hold the one good copy and nothing else, which is how a leftover temporary
  // file would show.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"points.saced.5.0m.tvx.txt"});
}

} // namespace
} // namespace terravix
