// The estimation and survey-log pages driven through the main window: the
// buttons reach the page commands, the report window, Set As New Datum and
// the sound-velocity table window; dialogs are answered from scripts.
#include "terravix_fixture.h"

#include "terravix/processing_windows/form_enter_data.h"
#include "terravix/processing_windows/form_output.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>

namespace terravix {
namespace {

using platform::qt::MessageResult;
using Pages = testing::TerravixWindowsTest;

const QString kPostprocessData = HS_SOURCE_DIR "/terravix/postprocess/tests/data/";

// Gives empty bytes for a file that cannot be opened, just as for an empty one, so tests that care
// whether a file is there check that separately.
QByteArray readAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shared helpers of the page tests. Files are written to the test's own folder and their paths
// queued as dialog answers; results are then read back from the status bar, the recorded messages
// and the collected reports.
class PagesTest : public Pages {
protected:
  QString write(const char *name, const QByteArray &bytes) {
    const QString path = QString::fromStdString((dir / name).string());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QString tempPath(const char *name) const { return QString::fromStdString((dir / name).string()); }
  QString status() const { return form->StatusPanels[2]->text(); }
  QString lastMessage() const {
    // Gives the latest message of the whole test, not of the latest click. Where a repeated text
    // could mislead, the tests compare the number of messages as well.
    return messages.shown.empty() ? QString() : messages.shown.back().text;
  }
  static double number(const QString &text) { return text.toDouble(); }

  // The report texts shown by the estimations; the first window is closed
  // by the operator, who answers "No" to the save question.
  std::vector<QString> reports;
  // Installs a hook that runs while a modal dialog is up, records the text of a report window and
  // closes it. Other dialogs are left alone. A test that sets its own whileShown replaces this
  // hook.
  void catchReports() {
    modal.whileShown = [this](QDialog &dialog) {
      auto *report = qobject_cast<TFormOutput *>(&dialog);
      if (!report) return;
      reports.push_back(report->HelmertMemo->toPlainText());
      // Queued before close(), because closing is what raises the save question that takes this
      // answer.
      messages.answers.push_back(MessageResult::No);
      report->close();
    };
  }
};

// Four points of an exact fit that both models describe: X = 100 + 2x,
// Y = 50 + 2y (no rotation, scale 2).
constexpr const char *kCommonPoints =
    "1 0 0 100 50\n2 10 0 120 50\n3 0 10 100 70\n4 10 10 120 70\n";

// Runs the same steps on the affine page and then on the similarity page. The second pass depends
// on the first: closing the first report unticks the report boxes, so only the second page goes
// through the branch that estimates without a report.
TEST_F(PagesTest, PlanePagesEstimateWithTheirReportAndApplyBothWays) {
  struct PageCase {
    int page;
    const char *open, *estimate, *forward, *backward;
    // Pointers to members let one table name the controls of both pages; `form->*` turns them into
    // the actual widgets.
    GridView *TGeoForm::*controlPoints;
    GridView *TGeoForm::*source;
    GridView *TGeoForm::*target;
    QLineEdit *TGeoForm::*fileName;
    QCheckBox *TGeoForm::*reportBox;
    const char *reportTitle;
    // Parameter labels with the values of the fit.
    std::vector<std::pair<QLabel * TGeoForm::*, double>> parameters;
  } cases[] = {
      {4,
       "SpeedButton54",
       "SpeedButton17",
       "SpeedButton18",
       "SpeedButton19",
       &TGeoForm::AffineGr,
       &TGeoForm::affInput,
       &TGeoForm::affOutput,
       &TGeoForm::AffFileName,
       &TGeoForm::ChkBoxAfn,
       "SIX PARAMETER 2-D GENERAL AFFINE TRANSFORMATION CALCULATION REPORT",
       {{&TGeoForm::A0, 100},
        {&TGeoForm::A1, 2},
        {&TGeoForm::A2, 0},
        {&TGeoForm::B0, 50},
        {&TGeoForm::B1, 0},
        {&TGeoForm::B2, 2}}},
      {5,
       "SpeedButton53",
       "SpeedButton20",
       "SpeedButton21",
       "SpeedButton22",
       &TGeoForm::SimilarityGrd,
       &TGeoForm::SimilSourGrd,
       &TGeoForm::SimilTargGrd,
       &TGeoForm::SimilFileName,
       &TGeoForm::ChkBoxSml,
       "4 PARAMETERS 2-D SIMILARITY TRANSFORMATION CALCULATION REPORT",
       {{&TGeoForm::aa0, 100}, {&TGeoForm::aa1, 50}, {&TGeoForm::bb0, 0}, {&TGeoForm::bb1, 2}}},
  };
  // Every report box starts ticked and disabled: the first report is shown.
  for (QCheckBox *box : {form->ChkBoxAfn, form->ChkBoxSml, form->ChkBoxHlm}) {
    // The boxes cannot be unticked until a report has been shown, so the first estimate is sure to
    // produce one.
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
  }
  catchReports();
  const QString file = write("common.txt", kCommonPoints);

  for (const PageCase &c : cases) {
    SCOPED_TRACE(c.page);
    form->TabDatum->setCurrentIndex(c.page);
    // Sets the path that the next file dialog returns; it has to be in place before the click that
    // opens the dialog.
    files.answers = {file};
    click(c.open);
    EXPECT_EQ(files.opened.back().title, "OPEN ASCII FILE");
    EXPECT_EQ(status(), file);
    EXPECT_EQ((form->*c.fileName)->text(), file);
    // Four points and the header row.
    EXPECT_EQ((form->*c.controlPoints)->grid().rowCount(), 5);
    EXPECT_EQ((form->*c.controlPoints)->grid().cell(3, 0), "X(E)new");
    for (auto [label, value] : c.parameters)
      EXPECT_EQ((form->*label)->text(), "");

    // Applying before any estimate asks for one.
    const std::size_t shown = messages.shown.size();
    // The parameter labels are still empty at this point, so the command has nothing to apply and
    // must say so, leaving no progress bar behind.
    click(c.forward);
    ASSERT_EQ(messages.shown.size(), shown + 1);
    EXPECT_EQ(lastMessage(), "Please first calculate the transformation\nparameters. Than load a "
                             "file into the cells.");
    EXPECT_TRUE(form->progbar->isHidden());

    QCheckBox *box = form->*c.reportBox;
    if (!box->isChecked()) {
      // After the first report window closed: no report until ticked again.
      const std::size_t before = reports.size();
      // With the box unticked the parameters are still computed and shown; just the report is left
      // out.
      click(c.estimate);
      EXPECT_EQ(reports.size(), before);
      EXPECT_NEAR(number((form->*c.parameters[0].first)->text()), c.parameters[0].second, 1e-9);
      QTest::mouseClick(box, Qt::LeftButton);
      ASSERT_TRUE(box->isChecked());
    }
    const std::size_t before = reports.size();
    // By now the box is ticked on either page, so exactly one more report is expected.
    click(c.estimate);
    ASSERT_EQ(reports.size(), before + 1);
    EXPECT_TRUE(reports.back().startsWith(c.reportTitle)) << reports.back().toStdString();
    EXPECT_TRUE(reports.back().contains("TRANSFORMATION PARAMETERS"));
    for (auto [label, value] : c.parameters)
      EXPECT_NEAR(number((form->*label)->text()), value, 1e-9)
          << (form->*label)->objectName().toStdString();
    // Closing the report unticks and enables all three boxes.
    for (QCheckBox *b : {form->ChkBoxAfn, form->ChkBoxSml, form->ChkBoxHlm}) {
      EXPECT_FALSE(b->isChecked());
      EXPECT_TRUE(b->isEnabled());
    }

    // Forward writes the target list with the precision window's decimals
    // and the name and third column unchanged; backward returns the source.
    setGrid(form->*c.source, {{"P1", "1", "2", "h"}, {"P2", "-3.5", "4", ""}});
    // P1 becomes 100 + 2 * 1 = 102 and 50 + 2 * 2 = 54; the X of P2 becomes 100 + 2 * -3.5 = 93.
    // The three decimals come from the distance setting.
    click(c.forward);
    const StringGrid &target = (form->*c.target)->grid();
    EXPECT_EQ(target.cell(0, 1), "P1");
    EXPECT_EQ(target.cell(1, 1), "102.000");
    EXPECT_EQ(target.cell(2, 1), "54.000");
    EXPECT_EQ(target.cell(3, 1), "h");
    EXPECT_EQ(target.cell(1, 2), "93.000");
    EXPECT_EQ(target.cell(0, 0), "No"); // the titles stay
    EXPECT_TRUE(form->progbar->isHidden());

    // One decimal from here on, which shows that a changed setting reaches the next command
    // without a new estimate.
    w->FormUnits->UDist->setValue(1);
    (form->*c.source)->edit([](StringGrid &g) { ClearGrid(g); });
    // The source list was cleared, so what it holds now can only come from the target list: P2
    // gives (93 - 100) / 2 = -3.5 and (58 - 50) / 2 = 4, written as 4.0.
    click(c.backward);
    const StringGrid &source = (form->*c.source)->grid();
    EXPECT_EQ(source.cell(0, 2), "P2");
    EXPECT_EQ(source.cell(1, 2), "-3.5");
    EXPECT_EQ(source.cell(2, 2), "4.0");
    EXPECT_EQ(source.cell(1, 1), "1.0");
    // Back to three decimals, which the forward check of the next page expects.
    w->FormUnits->UDist->setValue(3);
  }
  // One report for each page; the estimate made with the box unticked added none.
  EXPECT_EQ(reports.size(), 2u);
}

// Covers input that cannot be solved: an estimate without points, files with too few points for
// each model, and a cancelled dialog. Lists and labels filled beforehand show whether a refused
// command changed them.
TEST_F(PagesTest, EstimationFailuresKeepTheListsAndRefuseShortFiles) {
  form->TabDatum->setCurrentIndex(4);
  // Before any file: three empty points cannot be solved.
  setGrid(form->affInput, {{"P1", "1", "2", "h"}});
  // A marker value: it must survive the failed estimate, which shows that no label is written
  // before the solution succeeds.
  form->A0->setText("7");
  click("SpeedButton17");
  EXPECT_EQ(lastMessage(), "Warning: Possibly incorrect data file; \nOpen a coordinate file "
                           "containing minimum 3 pares of points.");
  EXPECT_EQ(form->affInput->grid().cell(0, 1), "P1");
  EXPECT_EQ(form->A0->text(), "7");
  // No dialog ran at all, so the failure did not open a report window.
  EXPECT_TRUE(modal.ran.empty());

  // Each file falls short of its model. Three points give six equations for the six affine
  // parameters, which leaves nothing to adjust; one point gives two equations for four similarity
  // parameters; two points in space give six equations for seven Helmert parameters.
  struct ShortFile {
    const char *button;
    const char *text;
    const char *message;
  } files_[] = {
      {"SpeedButton54", "1 0 0 100 50\n2 10 0 120 50\n3 0 10 100 70\n",
       "This is a single solution. No adjustment can be done."},
      {"SpeedButton53", "1 0 0 100 50\n",
       "Warning: Incorrect coordinate file; \nThe file does not contain sufficient amount of "
       "points required."},
      {"SpeedButton52", "1 1 2 3 4 5 6\n2 1 2 3 4 5 6\n",
       "Warning: Incorrect coordinate file; \nThe file does not contain sufficient amount of "
       "points required."},
  };
  for (const ShortFile &f : files_) {
    files.answers = {write("short.txt", f.text)};
    click(f.button);
    EXPECT_EQ(lastMessage(), f.message) << f.button;
  }
  // A cancelled dialog changes nothing.
  const QString shownName = form->AffFileName->text();
  // The answer queued in the loop is used up by now, so the dialog returns no path.
  click("SpeedButton54");
  EXPECT_EQ(form->AffFileName->text(), shownName);
}

// Local ECEF points; WGS-84 lies 100 m further along X.
constexpr const char *kHelmertPoints = "P1 4208100 2334000 4171000 4208000 2334000 4171000\n"
                                       "P2 4209100 2335500 4170000 4209000 2335500 4170000\n"
                                       "P3 4207600 2336000 4172500 4207500 2336000 4172500\n"
                                       "P4 4210100 2333000 4169500 4210000 2333000 4169500\n";

// Follows one Helmert solution from its file through the report to the datum window. The button
// that sets a datum is enabled by a successful estimate alone, and a later failed one disables it
// again.
TEST_F(PagesTest, HelmertEstimateReportsAndSetsTheDatumWindowsDatum) {
  defineDatums();
  form->TabDatum->setCurrentIndex(6);
  EXPECT_FALSE(form->BitBtnHelmert->isEnabled());
  catchReports();

  const QString file = write("ecef.txt", kHelmertPoints);
  files.answers = {file};
  click("SpeedButton52");
  EXPECT_EQ(status(), "File: " + file);
  EXPECT_EQ(form->helmStrGrd->grid().rowCount(), 5);

  click("SpeedButton23");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(
      reports[0].startsWith("INVERSE 3-D HELMERT SOLUTION WITH LEAST SQUARE CALCULATION REPORT"));
  // The page shows the model from WGS-84 to local: 4208000 - 4208100 = -100 m in X. The datum
  // window takes the opposite direction, which is why +100 is expected there further down.
  EXPECT_TRUE(reports[0].contains("X Shifting:\t-100.000 m"));
  EXPECT_EQ(form->dx->text(), "-100.000");
  EXPECT_EQ(form->dy->text().toDouble(), 0.0);
  EXPECT_EQ(form->scale->text().toDouble(), 0.0);
  EXPECT_EQ(form->rz->text().toDouble(), 0.0);
  EXPECT_TRUE(form->BitBtnHelmert->isEnabled());
  EXPECT_FALSE(form->ChkBoxHlm->isChecked()); // the report window closed

  // Set As New Datum: datum B takes a new name, keeps its ellipsoid after
  // the question, and receives the model (local to WGS-84: +100 m in X).
  modal.whileShown = [](QDialog &dialog) {
    // The hook now expects the datum dialog. An ASSERT inside this lambda leaves just the lambda,
    // not the test.
    auto *window = qobject_cast<TFormEnterData *>(&dialog);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Set As New Datum");
    EXPECT_EQ(window->RBB->text(), "Overwrite B: ED50");
    window->RBB->setChecked(true);
    // Called directly after the box is checked; the axis field is then expected to hold the
    // 6378388 of datum B.
    window->RBBEnter();
    EXPECT_EQ(window->SMA->text(), "6378388");
    // The field is cleared first, since typed keys would otherwise be added to the name already in
    // it.
    window->NOD->clear();
    QTest::keyClicks(window->NOD, "HARBOUR 2026");
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
  };
  const std::size_t shown = messages.shown.size();
  // A known name is put in beforehand, so that the check at the end can tell that setting the
  // datum put the prompt back.
  form->Datum1->setText("ED50");
  QTest::mouseClick(form->BitBtnHelmert, Qt::LeftButton);
  ASSERT_EQ(messages.shown.size(), shown + 1);
  EXPECT_EQ(
      lastMessage(),
      "Confirmation needed for the values in 'Ellipsoid Definition'. \nAre they also correct?");
  EXPECT_EQ(w->fd->SourceDatumName->text(), "HARBOUR 2026");
  EXPECT_EQ(w->fd->LOCa->text(), "6378388");
  EXPECT_EQ(w->fd->LOCf_1->text(), "297");
  EXPECT_NEAR(w->fd->LOCdx->text().toDouble(), 100, 1e-6);
  EXPECT_NEAR(w->fd->LOCdy->text().toDouble(), 0, 1e-6);
  EXPECT_NEAR(w->fd->LOCm->text().toDouble(), 0, 1e-6);
  EXPECT_NEAR(w->fd->LOCrz->text().toDouble(), 0, 1e-6);
  EXPECT_EQ(w->fd->TargetDatumName->text(), "WGS84"); // datum A untouched
  EXPECT_EQ(form->Datum1->text(), "[CLICK TO SELECT DATUM]");

  // A later solve that goes wrong takes the datum button away again.
  form->helmStrGrd->edit([](StringGrid &g) { g.setCell(1, 2, "x"); });
  click("SpeedButton23");
  EXPECT_EQ(lastMessage(), "Warning: Possibly incorrect data file; \nOpen a coordinate file "
                           "containing minimum 3 pares of points.");
  EXPECT_FALSE(form->BitBtnHelmert->isEnabled());
  EXPECT_EQ(reports.size(), 1u);
}

// Takes a recorded day through the page in working order: load both logs, filter them, process
// them, then compare the file, the grid and the counts.
TEST_F(PagesTest, SurveyDayIsFilteredProcessedIntoItsFileAndTheGeographicGrid) {
  form->TabDatum->setCurrentIndex(7);
  // The result file is written beside the GNSS log, so the log is copied to the test's folder to
  // keep the output out of the source data.
  const QString day = tempPath("day.log");
  ASSERT_TRUE(QFile::copy(kPostprocessData + "gnss.log", day));
  // The answers are taken in order: the GNSS log for the first button, the sounder log for the
  // second.
  files.answers = {day, kPostprocessData + "sounder.log"};
  form->SensorFormatString->setCurrentText("DPT");
  form->ZeroDepth->setCurrentText("T,0,");
  form->Draft->setText("0.50");
  form->Tide->setText("0.35");

  click("SpeedButton55");
  EXPECT_EQ(files.opened.at(0).title, "GPS LOG FILE");
  EXPECT_EQ(form->GPSCount->text(), "GPS Data Count: 8");
  click("SpeedButton56");
  EXPECT_EQ(files.opened.at(1).title, "SONAR / SENSOR LOG FILE");
  EXPECT_EQ(form->SonarCount->text(), "Sensor Data Count: 7");
  EXPECT_EQ(status(), kPostprocessData + "sounder.log");
  // One of the seven soundings matches the zero-depth text and goes. The six that remain are the
  // four records and two dropped soundings reported further down.
  click("SpeedButton60");
  EXPECT_EQ(form->SonarCount->text(), "Sensor Data Count: 6");
  click("SpeedButton58"); // ",,,,,": no empty fixes in the log
  EXPECT_EQ(form->GPSCount->text(), "GPS Data Count: 8");

  click("bConvertUTM");
  // The file as expected, but for the time of the run.
  QList<QByteArray> written = readAll(day + "+SENSOR.log.csv").split('\n');
  QList<QByteArray> expected = readAll(kPostprocessData + "expected_processed.csv").split('\n');
  // Has to be an ASSERT: the lines below index into the lists and would run past the end of a
  // short file.
  ASSERT_EQ(written.size(), expected.size());
  // The nine digits are hours, minutes, seconds and milliseconds run together. The optional \r is
  // there because splitting at \n leaves it on the line where lines end in \r\n.
  EXPECT_TRUE(QString(written[1])
                  .contains(QRegularExpression(R"(^Processed on: \d{4}-\d\d-\d\d \d{9}\r?$)")))
      << written[1].toStdString();
  // The line with the run's time is taken out of both lists, so the rest can be compared byte for
  // byte.
  written.removeAt(1);
  expected.removeAt(1);
  EXPECT_EQ(written, expected);
  EXPECT_TRUE(form->bConvertUTM->isEnabled());
  EXPECT_TRUE(form->progbar->isHidden());
  // Processing ends by switching to the projection page, where the geographic grid has been
  // filled.
  EXPECT_EQ(form->TabDatum->currentIndex(), 2);
  EXPECT_EQ(form->TempMemo->blockCount(), 10);
  const StringGrid &geographic = form->utmDMS->grid();
  // The header row and the four records.
  EXPECT_EQ(geographic.rowCount(), 5);
  EXPECT_EQ(geographic.cell(1, 3), "-33 50.03");
  EXPECT_EQ(geographic.cell(2, 3), "-70 40.06");
  EXPECT_EQ(geographic.cell(3, 3), "-7.4");

  // The soundings left out are counted beside the records written: one
  // without GGA records within the interval, one whose depth is empty.
  EXPECT_EQ(form->StatusPanels[0]->text(), "4 records written, 2 soundings dropped");
  EXPECT_EQ(lastMessage(), "4 records written to " + day +
                               "+SENSOR.log.csv.\n2 soundings left out: 1 without GGA records "
                               "around their time within the interval, 1 whose depth does not "
                               "read.");

  form->GoodFixKind->setCurrentText(",E,5,");
  // Comes last because it cuts the eight GNSS sentences down to two, and the processing above
  // needs them all.
  click("SpeedButton59");
  EXPECT_EQ(form->GPSCount->text(), "GPS Data Count: 2");
}

// Runs both conversions with nothing usable loaded. Each case must show exactly one message and
// leave the page, the grid and the earlier records as they were.
TEST_F(PagesTest, ConvertingEmptyPagesChangesNothingAndWritesNothing) {
  // The working folder is the test's own, to see that no file lands there.
  const QString working = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.string())));
  setGrid(form->utmDMS, {{"1", "41", "28", "5"}});
  // A copy, not a reference: a reference would follow each change to the grid, and the comparison
  // below could not fail.
  const StringGrid held = form->utmDMS->grid();
  form->TempMemo->setPlainText("earlier records");

  // The cases share one form, so their order matters: the one without a GNSS log has to run before
  // the one that loads it.
  struct Case {
    int page;
    const char *command;
    std::function<void()> load; // what is loaded before the command
    const char *message;
  } cases[] = {
      {8, "SpeedButtonHB", [] {},
       "There is nothing to convert: no line of the depth strings gives a position and a depth. "
       "Load them with \"Message\" first."},
      {8, "SpeedButtonHB", [this] { form->ODCMemo->setPlainText("ODC,M,A,unreadable\n"); },
       "There is nothing to convert: no line of the depth strings gives a position and a depth. "
       "Load them with \"Message\" first."},
      {7, "bConvertUTM", [] {},
       "No GNSS log is loaded: load the day's log with \"NMEA GGA\" first. Nothing was written."},
      {7, "bConvertUTM",
       [this] {
         files.answers = {write("day.log", readAll(kPostprocessData + "gnss.log"))};
         click("SpeedButton55");
       },
       "No sensor data is loaded: load the day's log with \"NMEA SENSOR\" first. Nothing was "
       "written."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    form->TabDatum->setCurrentIndex(c.page);
    c.load();
    // Cleared after load(), so that the count of one covers the command alone.
    messages.shown.clear();
    click(c.command);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_EQ(form->TabDatum->currentIndex(), c.page);
    EXPECT_EQ(form->utmDMS->grid(), held);
    EXPECT_EQ(form->TempMemo->toPlainText(), "earlier records");
    EXPECT_TRUE(form->bConvertUTM->isEnabled());
  }
  QDir::setCurrent(working);
  // The last case put day.log there itself; another name in the list would mean that a refused
  // command had written a file.
  EXPECT_EQ(QDir(QString::fromStdString(dir.string())).entryList(QDir::Files),
            QStringList{"day.log"});
}

// Checks the velocity table in its own window, then uses it for a run whose depths it does not
// cover. A first click on cSVP turns the table on and disables the single velocity field; the
// second click at the end reverses that.
TEST_F(PagesTest, VelocityTableWindowChecksAndStopsARunOutsideItsRange) {
  form->TabDatum->setCurrentIndex(7);
  QTest::mouseClick(form->cSVP, Qt::LeftButton);
  EXPECT_FALSE(form->SV->isEnabled());
  ASSERT_TRUE(w->fSV->isVisible());
  EXPECT_EQ(w->fSV->windowTitle(), "Sound Velocity Profile");

  // Blank and unreadable lines are dropped from the text kept. Without its \"x\" line the second
  // table goes from 0 straight to 2, so depth 1 is missing. The velocity 1299.99 is reported, yet
  // its line stays in the table.
  struct TableCase {
    const char *file;
    const char *message;
    const char *kept;
  } tables[] = {
      {"0\t1485.84\n1 1485.68\n\n2 1485.53\n", "All looking good.",
       "0\t1485.84\n1 1485.68\n2 1485.53"},
      {"0 1500\nx\n2 1500\n", "Depth 1m missing", "0 1500\n2 1500"},
      {"0 1500\n1 1299.99\n", "Check sound velocity at depth 1m.", "0 1500\n1 1299.99"},
  };
  // The table of the last case stays loaded and serves the run below, so a new case belongs before
  // it, or must be just as short.
  for (const TableCase &t : tables) {
    files.answers = {write("svp.txt", t.file)};
    w->fSV->SpeedButton55->click();
    w->fSV->Button1->click();
    EXPECT_EQ(lastMessage(), t.message);
    EXPECT_EQ(w->fSV->mSVP->toPlainText(), t.kept);
  }

  // The day's soundings reach 12.5 m; a two-line table cannot serve them.
  const QString day = tempPath("day.log");
  ASSERT_TRUE(QFile::copy(kPostprocessData + "gnss.log", day));
  files.answers = {day, kPostprocessData + "sounder.log"};
  form->SensorFormatString->setCurrentText("DPT");
  click("SpeedButton55");
  click("SpeedButton56");
  click("bConvertUTM");
  EXPECT_EQ(lastMessage(), "There are depths outside of SVP range");
  // The run stops without leaving a result file, and the button and progress bar return to their
  // idle state.
  EXPECT_FALSE(QFile::exists(day + "+SENSOR.log.csv"));
  EXPECT_TRUE(form->bConvertUTM->isEnabled());
  EXPECT_TRUE(form->progbar->isHidden());

  QTest::mouseClick(form->cSVP, Qt::LeftButton);
  EXPECT_TRUE(form->SV->isEnabled());
}

// Covers two separate outputs: depth strings converted into the geographic grid, and a projected
// grid saved together with a thinned copy.
TEST_F(PagesTest, DepthStringsFillTheGridAndTheProjectedGridSavesASpacedCopy) {
  form->TabDatum->setCurrentIndex(8);
  // Of these three lines two count as valid and one ends up as a record: the second is marked V
  // instead of A, and the third has no depth.
  files.answers = {write("odc.csv", "ODC,M,A,123456.0040.59.1234,N029.01.5678,E,12.34\n"
                                    "ODC,M,V,123457.0040.59.1234,N029.01.5678,E,12.34\n"
                                    "ODC,M,A,123458.0040.59.1234,N029.01.5678,E,\n")};
  click("SpeedButton61");
  EXPECT_EQ(form->ODCCount->text(), "Valid Data Count: 2");
  form->ODCTide->setText("0.35");
  click("SpeedButtonHB");
  EXPECT_EQ(form->TabDatum->currentIndex(), 2);
  // The tide is taken off the depth and the result is written as a negative height: 12.34 - 0.35 =
  // 11.99, shown as -11.99.
  EXPECT_EQ(form->TempMemo->toPlainText(), "40 59.1234 29 1.5678 -11.99");
  EXPECT_EQ(form->utmDMS->grid().rowCount(), 2);
  EXPECT_EQ(form->utmDMS->grid().cell(1, 1), "40 59.1234");
  EXPECT_EQ(form->utmDMS->grid().cell(3, 1), "-11.99");

  form->ODCTide->setText("abc");
  // The strings are still loaded, so the unreadable tide is what stops this run.
  click("SpeedButtonHB");
  EXPECT_EQ(lastMessage(), "'abc' is not a valid floating point value");

  // "Save with spacing": the grid file, then its spaced copy beside it.
  setGrid(form->utmEN, {{"1", "500000.000", "4500000.000", "-12.49"},
                        {"2", "500003.000", "4500004.000", "-12.50"},
                        {"3", "500006.000", "4500008.000", "-12.60"},
                        {"4", "500007.000", "4500008.000", "-12.61"},
                        {"5", "500012.000", "4500008.000", "-12.70"}});
  // With a spacing of 5, neighbouring points of this grid lie 5, 5, 1 and 5 apart, so the fourth
  // point is nearer to the third than the spacing asked for.
  form->cSpacing->setChecked(true);
  form->eSpacing->setText("5");
  // One answer is enough for both files: the copy's path is derived from it, with the spacing of 5
  // written into the name as 5.0m.
  files.answers = {tempPath("points.txt")};
  click("Save6");
  EXPECT_TRUE(QFile::exists(tempPath("points.txt")));
  EXPECT_EQ(readAll(tempPath("points.saced.5.0m.tvx.txt")),
            readAll(kPostprocessData + "expected_spaced.txt"));
}

} // namespace
} // namespace terravix
