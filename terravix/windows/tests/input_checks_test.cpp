// Bad or incomplete input met by the windows: mistyped point and parameter
// edits refused with the field named, grid commands that keep their target
// when they cannot finish, files that are no coordinate files, datums that
// would not open again, and the help document that is not there.
#include "terravix_fixture.h"

#include "terravix/core/coordinate_file.h"
#include "terravix/core/text_file.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace terravix {
namespace {

using Checks = testing::TerravixWindowsTest;

// Begins with a blank because each case puts it straight after the quoted text. It is a plain
// pointer, so the cases wrap the part before it in std::string: two char pointers cannot be added.
const char *kNotAnAngle =
    " is not an angle: type degrees, minutes and seconds as numbers separated by blanks.";

// Starts every test from a state in which the commands have what they need, so a test can spoil
// one value and know that the message comes from it.
class InputChecks : public Checks {
protected:
  // Both datums usable, every side naming one, the projection set.
  void SetUp() override {
    // Comes first: it creates w and form, which the calls below use.
    Checks::SetUp();
    defineDatums();
    // After defineDatums, since a change in the datum window takes the names off the sides again.
    nameSides();
    fill({form->CM, form->RL, form->SF, form->FE, form->FN}, {"27", "0", "0.9996", "500000", "0"});
  }
  // Writes the names straight into the edits instead of clicking through choose(), so it can be
  // repeated after each change of a datum. The left edit of each pair gets datum A's name and the
  // right one datum B's, matching kWgs84 and kEd50.
  void nameSides() {
    for (auto [left, right] : {std::pair{form->Datum1, form->Datum2},
                               {form->Datum3, form->Datum4},
                               {form->Datum5, form->Datum6},
                               {form->Datum7, form->Datum8}}) {
      left->setText("WGS84");
      right->setText("ED50");
    }
  }
  // Messages pile up over the clicks of a test, so clear messages.shown before a click whose
  // message is read here. A wrong count fails the test without stopping it, hence the guard:
  // back() on an empty vector would be undefined.
  std::string onlyMessage() {
    EXPECT_EQ(messages.shown.size(), 1u);
    return messages.shown.empty() ? std::string() : messages.shown.back().text.toStdString();
  }
};

// Each case types one bad value among good ones and expects a single message that quotes it.
// Several are near misses that a lenient reader would take in part: "4O" ends in the letter O and
// would pass as 4, "41,5" as 41 and "40-30-15" as 40.
TEST_F(InputChecks, PointEditsMustHoldWhollyTheirNumbersOnEveryPage) {
  // from and texts run in parallel: texts[i] is typed into from[i], so texts needs at least as
  // many entries as from. The to edits are the side the command would fill.
  struct Case {
    const char *command;
    std::vector<QLineEdit *> from, to;
    std::vector<const char *> texts;
    std::string message;
  } cases[] = {
      {"SpeedButton1",
       {form->North, form->East, form->Height},
       {form->ECEFX, form->ECEFY, form->ECEFZ},
       {"abc", "28", "10"},
       std::string("Latitude \"abc\"") + kNotAnAngle},
      {"SpeedButton1",
       {form->North, form->East, form->Height},
       {form->ECEFX, form->ECEFY, form->ECEFZ},
       {"41", "200", "10"},
       "Longitude \"200\" lies outside -180 to 180 degrees."},
      {"SpeedButton2",
       {form->ECEFX, form->ECEFY, form->ECEFZ},
       {form->North, form->East, form->Height},
       {"4O", "2251656.5", "4598084.2"},
       "X \"4O\" is not a number."},
      {"SpeedButton5",
       {form->North1, form->East1, form->Height1},
       {form->North2, form->East2, form->Height2},
       {"40°30'15\"", "28", "10"},
       std::string("Latitude \"40°30'15\"\"") + kNotAnAngle},
      {"SpeedButton5",
       {form->North1, form->East1, form->Height1},
       {form->North2, form->East2, form->Height2},
       {"40:30:15", "28", "10"},
       std::string("Latitude \"40:30:15\"") + kNotAnAngle},
      {"SpeedButton6",
       {form->North2, form->East2, form->Height2},
       {form->North1, form->East1, form->Height1},
       {"40-30-15", "28", "10"},
       std::string("Latitude \"40-30-15\"") + kNotAnAngle},
      {"SpeedButton6",
       {form->North2, form->East2, form->Height2},
       {form->North1, form->East1, form->Height1},
       {"N40", "28", "10"},
       std::string("Latitude \"N40\"") + kNotAnAngle},
      {"SpeedButton5",
       {form->North1, form->East1, form->Height1},
       {form->North2, form->East2, form->Height2},
       {"41,5", "28", "10"},
       std::string("Latitude \"41,5\"") + kNotAnAngle},
      {"SpeedButton5",
       {form->North1, form->East1, form->Height1},
       {form->North2, form->East2, form->Height2},
       {"", "28", "10"},
       "Latitude is empty."},
      {"SpeedButton5",
       {form->North1, form->East1, form->Height1},
       {form->North2, form->East2, form->Height2},
       {"95", "28", "10"},
       "Latitude \"95\" lies outside -90 to 90 degrees."},
      {"SpeedButton9",
       {form->North3, form->East3},
       {form->Easting, form->Northing},
       {"41", "28 3O"},
       std::string("Longitude \"28 3O\"") + kNotAnAngle},
      {"SpeedButton10",
       {form->Easting, form->Northing},
       {form->North3, form->East3},
       {"626154.332", "abc"},
       "Northing \"abc\" is not a number."},
      {"SpeedButton13",
       {form->ecefx2, form->ecefy2, form->ecefz2},
       {form->ecefx3, form->ecefy3, form->ecefz3},
       {"3785057.8603", "-2251770.3287", "4597950,3733"},
       "Z \"4597950,3733\" is not a number."},
      {"SpeedButton5",
       {form->North1, form->East1, form->Height1},
       {form->North2, form->East2, form->Height2},
       {"41", "28", "1e999"},
       "Height \"1e999\" lies beyond the range of numbers."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    for (std::size_t i = 0; i < c.from.size(); ++i)
      c.from[i]->setText(c.texts[i]);
    // Without this mark an edit that was empty all along would pass the check below. "old" must be
    // gone after the refusal, so that no earlier result stands beside input it does not belong to.
    for (QLineEdit *e : c.to)
      e->setText("old");
    messages.shown.clear();
    click(c.command);
    EXPECT_EQ(onlyMessage(), c.message);
    for (QLineEdit *e : c.to)
      EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    // What was typed stays exactly as it was, good values included, so that it can be corrected in
    // place.
    for (std::size_t i = 0; i < c.from.size(); ++i)
      EXPECT_EQ(c.from[i]->text(), c.texts[i]);
  }
}

TEST_F(InputChecks, ParametersAreCheckedBeforePointOrGridIsConverted) {
  // Both commands of a case convert in the same direction, one for a point and one for a grid:
  // SpeedButton9 and SpeedButton11 both take latitude and longitude to easting and northing. Both
  // must give the same message.
  struct Case {
    QLineEdit *edit;
    const char *text;
    const char *pointCommand, *gridCommand;
    std::string message;
  } cases[] = {
      {form->CM, "abc", "SpeedButton9", "SpeedButton11",
       std::string("Central Meridian \"abc\"") + kNotAnAngle},
      {form->RL, "95", "SpeedButton10", "SpeedButton12",
       "Reference Latidute \"95\" lies outside -90 to 90 degrees."},
      {form->SF, "0", "SpeedButton9", "SpeedButton11",
       "Scale Factor \"0\" must be greater than 0."},
      {w->fd->WGSa, "", "SpeedButton1", "SpeedButton3",
       "Datum A [Blue], Semi major axis is empty."},
      {w->fd->LOCf_1, "1", "SpeedButton14", "SpeedButton16",
       "Datum B [Green], Inverse flattening \"1\" must be greater than 1."},
      {w->fd->LOCdz, "", "SpeedButton5", "SpeedButton7", "Datum B [Green], Z Shift is empty."},
  };
  // Good points on every side: a refused command empties its other side.
  auto fillPoints = [this] {
    fill({form->North, form->East, form->Height}, {"41", "28", "10"});
    fill({form->North1, form->East1, form->Height1}, {"41", "28", "10"});
    fill({form->North3, form->East3}, {"41", "28"});
    fill({form->Easting, form->Northing}, {"626154.332", "4539840.583"});
    fill({form->ecefx2, form->ecefy2, form->ecefz2}, {"3785057.8", "-2251770.3", "4597950.4"});
    fill({form->ecefx3, form->ecefy3, form->ecefz3}, {"3785152.8", "-2251656.5", "4598084.2"});
  };
  // The numbers are in range as angles and as lengths alike, so a grid that serves as the source
  // gives no cause for a message of its own.
  const std::vector<std::vector<std::string>> held{{"kept", "1", "2", "3"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    const QString before = c.edit->text();
    c.edit->setText(c.text);
    nameSides(); // a change in the datum window unnames the sides
    // Needed anew for each case, because the refusal before it emptied edits: SpeedButton9 in the
    // first case clears Easting and Northing, which SpeedButton10 reads in the second.
    fillPoints();
    messages.shown.clear();
    click(c.pointCommand);
    EXPECT_EQ(onlyMessage(), c.message);
    // The grid command says the same and leaves its target as it was.
    for (GridView *g : form->conversionGrids())
      setGrid(g, held);
    messages.shown.clear();
    click(c.gridCommand);
    EXPECT_EQ(onlyMessage(), c.message);
    for (GridView *g : form->conversionGrids()) {
      // Two rows are the header and the one held row.
      EXPECT_EQ(g->grid().rowCount(), 2) << g->objectName().toStdString();
      EXPECT_EQ(g->grid().cell(0, 1), "kept") << g->objectName().toStdString();
    }
    // Put back so that the next case has one wrong parameter only; with two, the message would
    // depend on which is checked first.
    c.edit->setText(before);
    nameSides();
  }
  // Empty seven parameters.
  w->fd->setDatum(false, {"ED50", "6378388", "297", "", "", "", "", "", "", ""});
  // setDatum changed the datum window, so the sides need their names again.
  nameSides();
  fillPoints();
  messages.shown.clear();
  click("SpeedButton13");
  // Seven fields are empty but one message appears, for the first of them in the definition's
  // order: the scale, which follows the inverse flattening.
  EXPECT_EQ(onlyMessage(), "Datum B [Green], Scale Difference is empty.");
  // fillPoints had put 3785152.8 here, so an empty edit shows that the command cleared it.
  EXPECT_EQ(form->ecefx3->text(), "");
}

// A grid read from a file or typed into holds a value its column cannot
// take: the grid command says which row, point and field, and converts
// nothing (a row that does not convert would otherwise be left empty, with
// no word).
TEST_F(InputChecks, AGridCellOutsideItsRangeStopsTheGridCommandNamingItsRowAndField) {
  // source and target are pointers to members, so the table can name grids without a form;
  // form->*c.source yields the grid. The first cell of a row is the point's identifier. Rows in
  // the messages count from 1 below the header, so rows[1] is "Row 2". An angle of 1e999 is
  // reported against its limits in degrees, a length of 1e999 against the range of numbers.
  struct Case {
    const char *command;
    GridView *TGeoForm::*source;
    GridView *TGeoForm::*target;
    std::vector<std::vector<std::string>> rows;
    std::string message;
  } cases[] = {
      {"SpeedButton7",
       &TGeoForm::datumTrGrid1,
       &TGeoForm::datumTrGrid2,
       {{"P1", "41", "28", "10"}, {"P2", "1e999", "28", "10"}},
       "Row 2 (point \"P2\") of the grid: Latitude \"1e999\" lies outside -90 to 90 degrees."},
      {"SpeedButton11",
       &TGeoForm::utmDMS,
       &TGeoForm::utmEN,
       {{"A", "41", "200"}},
       "Row 1 (point \"A\") of the grid: Longitude \"200\" lies outside -180 to 180 degrees."},
      {"SpeedButton12",
       &TGeoForm::utmEN,
       &TGeoForm::utmDMS,
       {{"B", "626154.332", "4539840.583"}, {"C", "626154.332", "45398.4O"}},
       "Row 2 (point \"C\") of the grid: Northing \"45398.4O\" is not a number."},
      {"SpeedButton15",
       &TGeoForm::grdEcef2,
       &TGeoForm::grdEcef3,
       {{"Q1", "3785057.8", "-2251770.3", "1e99999"}},
       "Row 1 (point \"Q1\") of the grid: Z \"1e99999\" lies beyond the range of numbers."},
      // Numbers beyond the range of numbers, which the library reads as
      // none: their rows converted to nothing while the others replaced
      // the target.
      {"SpeedButton3",
       &TGeoForm::ecefDMSgrd,
       &TGeoForm::ecefECEFgrd,
       {{"P1", "41", "28", "10"}, {"P2", "41", "28", "1e999"}, {"P3", "41", "28", "10"}},
       "Row 2 (point \"P2\") of the grid: Height \"1e999\" lies beyond the range of numbers."},
      {"SpeedButton16",
       &TGeoForm::grdEcef3,
       &TGeoForm::grdEcef2,
       {{"Q1", "3785152.8", "-2251656.5", "4598084.2"},
        {"Q2", "3785152.8", "-2251656.5", "-1e999"}},
       "Row 2 (point \"Q2\") of the grid: Z \"-1e999\" lies beyond the range of numbers."},
      // A number within the range that still gives no point.
      {"SpeedButton12",
       &TGeoForm::utmEN,
       &TGeoForm::utmDMS,
       {{"B", "626154.332", "4539840.583"}, {"C", "1e30", "4539840.583"}},
       "Row 2 (point \"C\") of the grid: The conversion gave no result for this point."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    setGrid(form->*c.source, c.rows);
    setGrid(form->*c.target, {{"kept", "1", "2", "3"}});
    // Taken before the click and for the whole grid, so that a change in a cell other than the
    // first is noticed too. The brackets are needed because -> binds tighter than ->*.
    const std::string held = gridFileText((form->*c.target)->grid());
    messages.shown.clear();
    click(c.command);
    EXPECT_EQ(onlyMessage(), c.message);
    EXPECT_EQ(gridFileText((form->*c.target)->grid()), held);
    // The progress bar must be gone even when the command stops early.
    EXPECT_FALSE(form->progbar->isVisible());
  }
  // Every cell good: the grid converts.
  setGrid(form->datumTrGrid1, {{"P1", "41", "28", "10"}});
  // The last case's message is still in the list and would fail the check for none.
  messages.shown.clear();
  click("SpeedButton7");
  // The text after << is evaluated only when the check fails, so onlyMessage() adds no failure of
  // its own on success.
  EXPECT_TRUE(messages.shown.empty()) << onlyMessage();
  EXPECT_EQ(form->datumTrGrid2->grid().cell(0, 1), "P1");
}

// The scale is a proper number, so the failure comes from the conversion and not from the checks
// of the edits: 1 + (-1000000 / 1000000) = 0, and a transformation that multiplies by 0 cannot be
// undone.
TEST_F(InputChecks, GridCommandThatFailsPartWayKeepsItsTargetGrid) {
  // A scale of -1,000,000 ppm leaves the datum's transformation without an
  // inverse: the first row already fails.
  w->fd->LOCm->setText("-1000000");
  nameSides();
  setGrid(form->datumTrGrid1, {{"P1", "41", "28", "10"}, {"P2", "41.5", "28.5", "10"}});
  setGrid(form->datumTrGrid2, {{"Q1", "40", "27", "1"}, {"Q2", "39", "26", "2"}});
  // A copy, not a reference: a reference to the live grid would compare it with itself.
  const StringGrid before = form->datumTrGrid2->grid();
  // Created after the grids are filled, so only resets caused by the command are counted.
  QSignalSpy resetStarted(&form->datumTrGrid2->model(), &QAbstractItemModel::modelAboutToBeReset);
  QSignalSpy resetEnded(&form->datumTrGrid2->model(), &QAbstractItemModel::modelReset);
  click("SpeedButton7");
  EXPECT_EQ(onlyMessage(), "the seven parameters give a transformation without inverse");
  EXPECT_EQ(form->datumTrGrid2->grid(), before);
  // Only the balance matters here, as the command may fail before it begins a reset. A reset begun
  // and not ended would leave attached views waiting on the model.
  EXPECT_EQ(resetStarted.count(), resetEnded.count());
  // The model counts the points without the header: two here, while the grid itself has three
  // rows.
  EXPECT_EQ(form->datumTrGrid2->model().rowCount(), 2);
  EXPECT_FALSE(form->progbar->isVisible());

  // A change of a grid that throws still ends the model's reset.
  resetStarted.clear();
  resetEnded.clear();
  EXPECT_THROW(form->datumTrGrid2->edit([](StringGrid &) { throw std::runtime_error("x"); }),
               std::runtime_error);
  // Exactly one of each, since equal counts alone would also hold if no reset had begun. The edit
  // begins the reset before it runs the function and ends it while the exception leaves.
  EXPECT_EQ(resetStarted.count(), 1);
  EXPECT_EQ(resetEnded.count(), 1);

  // The command that succeeds replaces the target.
  w->fd->LOCm->setText("-1.2");
  nameSides();
  // Same source grid, only the scale is back to ED50's value, so the earlier failure was due to
  // the scale alone. It also shows that the target still takes changes after the edit that threw.
  click("SpeedButton7");
  EXPECT_EQ(form->datumTrGrid2->grid().cell(0, 1), "P1");
  EXPECT_EQ(form->datumTrGrid2->grid().cell(0, 2), "P2");
}

// The two angles are treated as one: both are rewritten or neither is. A single bad or empty angle
// is reported, while two blank ones mean there is nothing to do.
TEST_F(InputChecks, AngleToggleRewritesOnlyWholeAngles) {
  fill({form->North, form->East}, {"40°30'15\"", "28"});
  click("BitBtn1");
  EXPECT_EQ(onlyMessage(), std::string("Latitude \"40°30'15\"\"") + kNotAnAngle);
  EXPECT_EQ(form->North->text(), "40°30'15\"");
  // The longitude is good by itself, yet stays as typed because the latitude was refused.
  EXPECT_EQ(form->East->text(), "28");
  fill({form->North, form->East}, {"46.5", ""});
  messages.shown.clear();
  click("BitBtn1");
  EXPECT_EQ(onlyMessage(), "Longitude is empty.");
  EXPECT_EQ(form->East->text(), "");
  // A lone blank counts as empty, so this is an empty pair and not half a point.
  fill({form->North, form->East}, {"", " "});
  messages.shown.clear();
  click("BitBtn1"); // nothing to rewrite
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(InputChecks, FilesThatAreNoCoordinateFilesLeaveTheGridAndSayWhy) {
  // %1 in message stands for the file's path. The binary content is given with its length, 10,
  // because it holds zero bytes at which a plain literal would end; its literal is split after
  // \x7f because the E that follows would be read as another hex digit. Its one line break makes
  // the 2 lines reported. In saved.txt the heading line counts as skipped but causes no message.
  struct Case {
    const char *file;
    std::string content;
    bool replaced;
    std::string message; // empty: none
    const char *status;
  } cases[] = {
      {"points.csv", "id,x,y,z\nP1,1,2,3\n", false,
       "Nothing was read from %1: 0 points read from 2 lines; 2 lines skipped: 2 without numbers "
       "separated by blanks or tabs (lines 1 and 2).",
       "0 points read, 2 lines skipped"},
      {"notes.txt", "Survey notes\nno coordinates here\n", false,
       "Nothing was read from %1: 0 points read from 2 lines; 2 lines skipped: 2 without numbers "
       "separated by blanks or tabs (lines 1 and 2).",
       "0 points read, 2 lines skipped"},
      {"program.bin",
       std::string("\x7f"
                   "ELF\0\x02\x01\n\0\0",
                   10),
       false,
       "Nothing was read from %1: 0 points read from 2 lines; 2 lines skipped: 2 without numbers "
       "separated by blanks or tabs (lines 1 and 2). The file holds binary data: it is not a text "
       "file of coordinates.",
       "0 points read, 2 lines skipped"},
      {"short.txt", "P1 1 2 3\nP2 4 5\nP3 7 8 9\n", true,
       "Not every line of %1 was read: 2 points read from 3 lines; 1 line skipped: 1 without the "
       "columns this grid takes (an identifier and X, Y, Z, or X, Y, Z; line 2).",
       "2 points read, 1 line skipped"},
      {"saved.txt", "No\tX\tY\tZ\t\r\nP1\t1\t2\t3\t\r\n", true, "", "1 point read, 1 line skipped"},
      // A number no conversion can take: its line is named and left out.
      {"huge.txt", "P1 1 2 3\nP2 4 5 1e999\nP3 7 8 9\n", true,
       "Not every line of %1 was read: 2 points read from 3 lines; 1 line skipped: 1 with a value "
       "beyond the range of numbers (line 2, point \"P2\": Z \"1e999\").",
       "2 points read, 1 line skipped"},
      {"hugest.txt", "P1 1 2 1e99999\n", false,
       "Nothing was read from %1: 0 points read from 1 line; 1 line skipped: 1 with a value beyond "
       "the range of numbers (line 1, point \"P1\": Z \"1e99999\").",
       "0 points read, 1 line skipped"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    setGrid(form->ecefECEFgrd, {{"kept", "1", "2", "3"}});
    const auto path = dir / c.file;
    writeTextFile(path, c.content);
    files.answers = {QString::fromStdString(path.string())};
    messages.shown.clear();
    click("SpeedButton26");
    EXPECT_EQ(form->ecefECEFgrd->grid().cell(0, 1) != "kept", c.replaced);
    EXPECT_EQ(form->ecefECEFgrd->grid().cell(1, 0), "X"); // the header stays
    if (c.message.empty()) {
      EXPECT_TRUE(messages.shown.empty());
    } else {
      // The path is put in at run time, because the folder's name contains the process number.
      EXPECT_EQ(onlyMessage(),
                QString::fromStdString(c.message).arg(path.string().c_str()).toStdString());
    }
    // Checked for every file, since the status gives the counts even when no message appears.
    EXPECT_EQ(form->StatusPanels[0]->text(), c.status);
  }
}

TEST_F(InputChecks, DatumIsSavedOnlyWhenItWouldOpenAgain) {
  struct Case {
    QLineEdit *edit;
    const char *text;
    const char *message;
  } cases[] = {
      {w->fd->WGSa, "", "This datum is not saved: Datum A [Blue], Semi major axis is empty."},
      {w->fd->WGSm, "abc",
       "This datum is not saved: Datum A [Blue], Scale Difference \"abc\" is not a number."},
      {w->fd->WGSf_1, "1",
       "This datum is not saved: Datum A [Blue], Inverse flattening \"1\" must be greater than 1."},
      {w->fd->WGSdz, " ", "This datum is not saved: Datum A [Blue], Z Shift is empty."},
  };
  // One path serves all cases: it must stay absent through every refusal, and the good save at the
  // end is then the first to create it.
  const auto path = dir / "a.datum";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    const QString before = c.edit->text();
    c.edit->setText(c.text);
    // Assigned and not appended, so an answer that a refused save never asked for cannot pile up.
    files.answers = {QString::fromStdString(path.string())};
    messages.shown.clear();
    click("Datum1Save");
    EXPECT_EQ(onlyMessage(), c.message);
    // Not even an empty or partly written file may remain.
    EXPECT_FALSE(std::filesystem::exists(path));
    // Besides leaving one fault per case, this brings datum A back to kWgs84, which the last check
    // relies on.
    c.edit->setText(before);
  }
  files.answers = {QString::fromStdString(path.string())};
  click("Datum1Save");
  // Reads the file back and compares each text with what was set, so saving must keep the fields
  // as typed, 298.257223563 without rounding for example.
  EXPECT_EQ(readDatumFile(path), testing::kWgs84);
}

} // namespace
} // namespace terravix
