// The windows driven headless: conversion commands on point boxes and grids,
// grid files, the datum window, the clipboard, precision, the settings file
// and the tray. Expected coordinates come from PROJ's cct (cart, helmert with
// the coordinate-frame convention, tmerc).
#include "terravix_fixture.h"

#include "terravix/core/text_file.h"

#include "platform/profile/profile_file.h"
#include "platform/qt/recording_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

namespace terravix {
namespace {

using platform::qt::MessageResult;
using testing::kEd50;
using testing::kWgs84;
using Terravix = testing::TerravixWindowsTest;

TEST_F(Terravix, FirstStartShowsTheFirstPageWithEmptyTextsAndCaptions) {
  EXPECT_EQ(form->windowTitle(), "Marvesta Terravix Version 2.8.2");
  EXPECT_EQ(form->TabDatum->currentIndex(), 0);
  EXPECT_FALSE(form->CloseToTray1->isChecked());
  EXPECT_TRUE(tray.visible);
  // Edits from several pages and from the datum window are sampled in one loop, so the object name
  // is streamed to tell which of them held a text.
  for (QLineEdit *e : {form->North, form->ECEFX, form->Easting, form->CM, form->Datum5,
                       w->fd->TargetDatumName, w->fd->LOCf_1, form->AffFileName})
    EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
  EXPECT_EQ(form->La0->text(), "A0:");
  EXPECT_EQ(form->Lbb1->text(), "Scale:");
  // Grid cells are addressed column first, then row. Row 0 holds the headings, so this is the
  // heading of column 6, and the points start at row 1.
  EXPECT_EQ(form->helmStrGrd->grid().cell(6, 0), "Zloc");
  const std::pair<int, const char *> captions[] = {
      {0, "ECEF Trans"}, {2, "TM/UTM/GK Trans"}, {7, "Echovant"}, {8, "Depth"}};
  for (auto [index, caption] : captions)
    EXPECT_EQ(form->TabDatum->tabText(index), caption);
  // The menu command has to land on index 7, the page whose caption the table above pins. Moving a
  // page within the tabs therefore breaks both checks.
  form->GeoreferencigImage1->trigger();
  EXPECT_EQ(form->TabDatum->currentIndex(), 7);
}

TEST_F(Terravix, EcefPageRoundTripWithDatumALeftAndDatumBRight) {
  defineDatums();
  choose(form->Datum1, false);
  choose(form->Datum2, true);
  EXPECT_EQ(form->Datum1->text(), "WGS84");
  EXPECT_EQ(form->Datum2->text(), "ED50");
  EXPECT_EQ(form->Datum2->property("datumColour").toString(), "lime");
  // Angles are read as degrees, minutes and seconds parted by blanks, and the minus sign covers
  // the whole angle: 46 + 25/60 + 30.255/3600 = 46.42507083, and -(30 + 44/60 + 55.876/3600) =
  // -30.74885444. The way back below expects these two values.
  fill({form->North, form->East, form->Height}, {"46  25  30.255", "-30  44  55.876", "10.123"});
  click("SpeedButton1");
  auto ecef = numbers({form->ECEFX, form->ECEFY, form->ECEFZ});
  // The result is read back from edits that show three decimals, so rounding alone can put it
  // 0.0005 off. The tolerance of 0.0015 leaves room for that.
  EXPECT_NEAR(ecef[0], 3785152.8375, 0.0015);
  EXPECT_NEAR(ecef[1], -2251656.5324, 0.0015);
  EXPECT_NEAR(ecef[2], 4598084.2038, 0.0015);
  EXPECT_EQ(form->ECEFX->text().section('.', 1).size(), 3);
  // With the geographic side emptied, the checks after the reverse command cannot pass on text
  // left over from the input.
  fill({form->North, form->East, form->Height}, {"", "", ""});
  click("SpeedButton2");
  // Eight decimals of a degree round by up to 5e-9, and the command starts from ECEF texts that
  // are already rounded to the millimetre, hence 2e-8.
  EXPECT_NEAR(form->North->text().toDouble(), 46.42507083, 2e-8);
  EXPECT_NEAR(form->East->text().toDouble(), -30.74885444, 2e-8);
  EXPECT_EQ(form->Height->text(), "10.123");
  EXPECT_EQ(form->North->text().section('.', 1).size(), 8);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Terravix, DatumAndCartesianPointCommandsGoToTheOtherSidesDatum) {
  defineDatums();
  struct Case {
    QLineEdit *left, *right;
    const char *command;
    std::array<QLineEdit *, 3> from, to;
    std::array<const char *, 3> input;
    std::array<double, 3> expected;
    // Holds for the first two coordinates only. The third is a height or a Z in metres in these
    // cases and is compared to 0.0015 in the loop.
    double tolerance;
  } cases[] = {
      {form->Datum3,
       form->Datum4,
       "SpeedButton5",
       {form->North1, form->East1, form->Height1},
       {form->North2, form->East2, form->Height2},
       {"46  25  30.255", "-30  44  55.876", "10.123"},
       {46.426568950, -30.746950439, -79.877},
       2e-8},
      {form->Datum3,
       form->Datum4,
       "SpeedButton6",
       {form->North2, form->East2, form->Height2},
       {form->North1, form->East1, form->Height1},
       {"46.426568950", "-30.746950439", "-79.877483"},
       {46.42507083, -30.74885444, 10.123},
       2e-8},
      {form->Datum7,
       form->Datum8,
       "SpeedButton13",
       {form->ecefx2, form->ecefy2, form->ecefz2},
       {form->ecefx3, form->ecefy3, form->ecefz3},
       {"3785057.8603", "-2251770.3287", "4597950.3733"},
       {3785152.8375, -2251656.5324, 4598084.2038},
       0.0015},
      {form->Datum7,
       form->Datum8,
       "SpeedButton14",
       {form->ecefx3, form->ecefy3, form->ecefz3},
       {form->ecefx2, form->ecefy2, form->ecefz2},
       {"3785152.8375", "-2251656.5324", "4598084.2038"},
       {3785057.8603, -2251770.3287, 4597950.3733},
       0.0015},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.command);
    // A side counts as chosen once its edit holds the name of a defined datum. The names are
    // written straight into the edits here, without the choosing step of the test above.
    c.left->setText("WGS84");
    c.right->setText("ED50");
    for (std::size_t i = 0; i < 3; ++i)
      c.from[i]->setText(c.input[i]);
    click(c.command);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(c.to[i]->text().toDouble(), c.expected[i], i == 2 ? 0.0015 : c.tolerance);
  }
  // The recorder is not cleared between the cases, so this single check covers all four commands.
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Terravix, EveryGridCommandConvertsItsRowsAndShowsProgress) {
  defineDatums();
  std::vector<int> progress;
  // The progress bar emits valueChanged only when its value really changes, so an entry in the
  // vector means that a command moved the bar.
  QObject::connect(form->progbar, &QProgressBar::valueChanged,
                   [&](int v) { progress.push_back(v); });
  struct Case {
    QLineEdit *left, *right;
    GridView *source, *target;
    const char *command;
    std::vector<std::vector<std::string>> rows;
    // Picks the one coordinate of row 1 that is compared. Column 0 is the identifier and columns 1
    // to 3 are the coordinates.
    int column;
    double expected, tolerance;
  } cases[] = {
      // Datum A -> B on the datum page: latitude of the cct result.
      {form->Datum3,
       form->Datum4,
       form->datumTrGrid1,
       form->datumTrGrid2,
       "SpeedButton7",
       {{"P1", "46 25 30.255", "-30 44 55.876", "10.123"}, {}, {"P3", "41", "28.5", "0"}},
       1,
       46.426568950,
       2e-8},
      {form->Datum3,
       form->Datum4,
       form->datumTrGrid2,
       form->datumTrGrid1,
       "SpeedButton8",
       {{"P1", "46.426568950", "-30.746950439", "-79.877483352"}},
       1,
       46.42507083,
       2e-8},
      // Geographic -> ECEF on datum B.
      {form->Datum1,
       form->Datum2,
       form->ecefDMSgrd,
       form->ecefECEFgrd,
       "SpeedButton3",
       {{"P1", "46  25  30.255", "-30  44  55.876", "10.123"}},
       1,
       3785152.8375,
       0.0015},
      {form->Datum1,
       form->Datum2,
       form->ecefECEFgrd,
       form->ecefDMSgrd,
       "SpeedButton4",
       {{"P1", "3785152.838", "-2251656.532", "4598084.204"}},
       1,
       46.42507083,
       2e-8},
      // ECEF of datum A -> ECEF of datum B and back.
      {form->Datum7,
       form->Datum8,
       form->grdEcef2,
       form->grdEcef3,
       "SpeedButton15",
       {{"P1", "3785057.8603", "-2251770.3287", "4597950.3733"}},
       3,
       4598084.2038,
       0.0015},
      {form->Datum7,
       form->Datum8,
       form->grdEcef3,
       form->grdEcef2,
       "SpeedButton16",
       {{"P1", "3785152.8375", "-2251656.5324", "4598084.2038"}},
       1,
       3785057.8603,
       0.0015},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.command);
    c.left->setText("WGS84");
    c.right->setText("ED50");
    setGrid(c.source, c.rows);
    // Emptied before the click, so that steps recorded for an earlier command cannot satisfy the
    // check for this one.
    progress.clear();
    click(c.command);
    const StringGrid &out = c.target->grid();
    // The target takes the row count of the source, blank rows included, so a point keeps its row
    // number on both sides.
    ASSERT_EQ(out.rowCount(), c.source->grid().rowCount());
    EXPECT_EQ(out.cell(0, 1), "P1");
    EXPECT_NEAR(std::stod(std::string(out.cell(c.column, 1))), c.expected, c.tolerance);
    // Only the first case has more than one row. Its blank second row stays blank in the target
    // and does not end the run, since P3 still arrives in row 3.
    if (c.rows.size() > 1) {
      EXPECT_EQ(out.cell(0, 2), "");
      EXPECT_EQ(out.cell(1, 2), "");
      EXPECT_EQ(out.cell(0, 3), "P3");
    }
    EXPECT_FALSE(progress.empty());
    EXPECT_FALSE(form->progbar->isVisible());
  }
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Terravix, TransverseMercatorPageWithItsParametersAndRowRules) {
  defineDatums();
  form->Datum5->setText("WGS84");
  form->Datum6->setText("WGS84");
  fill({form->CM, form->RL, form->SF, form->FE, form->FN}, {"27", "0", "0.9996", "500000", "0"});
  // The longitude 28 30 is 28.5 degrees, 1.5 degrees east of the central meridian 27, so the
  // easting must exceed the false easting of 500000: 626154.332 is 126154.332 beyond it.
  fill({form->North3, form->East3, form->Height3}, {"41", "28 30", "untouched"});
  click("SpeedButton9");
  EXPECT_EQ(form->Easting->text(), "626154.332");
  EXPECT_EQ(form->Northing->text(), "4539840.583");
  fill({form->North3, form->East3}, {"", ""});
  click("SpeedButton10");
  EXPECT_EQ(form->North3->text(), "41.00000000");
  EXPECT_EQ(form->East3->text(), "28.50000000");
  // Height3 takes no part in the projection. Its text is no number, and yet neither command
  // complains about it or changes it.
  EXPECT_EQ(form->Height3->text(), "untouched");

  // Row 2 counts as empty despite its "0 0" and is passed over, and row 3 is still converted. The
  // last column is carried across as text, so "x" arrives unchanged where a conversion would have
  // to reject it.
  setGrid(form->utmDMS,
          {{"A", "41", "28.5", "12.5"}, {"", "0 0", "", ""}, {"C", "41", "28.5", "x"}});
  click("SpeedButton11");
  const StringGrid &en = form->utmEN->grid();
  EXPECT_EQ(en.cell(1, 1), "626154.332");
  EXPECT_EQ(en.cell(3, 1), "12.5");
  EXPECT_EQ(en.cell(0, 2), "");
  EXPECT_EQ(en.cell(3, 3), "x");
  // A missing northing ends the points on this side, so the complete row C after it is not
  // converted. The target held "C" in row 3 from the step before, and finding it blank afterwards
  // shows that the old rows were replaced.
  setGrid(form->utmEN, {{"A", "626154.332", "4539840.583", "h"},
                        {"B", "626154.332", "", ""},
                        {"C", "626154.332", "4539840.583", ""}});
  click("SpeedButton12");
  EXPECT_EQ(form->utmDMS->grid().cell(1, 1), "41.00000000");
  EXPECT_EQ(form->utmDMS->grid().cell(3, 1), "h");
  EXPECT_EQ(form->utmDMS->grid().cell(0, 3), ""); // stopped at row 2
}

TEST_F(Terravix, PointCommandThatCannotRunClearsTheOtherSideAndSaysWhy) {
  defineDatums();
  struct Case {
    // The third case types a digit one followed by a capital letter O. The message quotes the
    // text, so that such a slip can be spotted.
    const char *height;      // Height1
    const char *inverseFlat; // datum B's
    // The loop sets the names and never takes them away itself, so the case without chosen sides
    // has to stand first in the table.
    bool chooseSides;        // both sides name a datum
    const char *message;
  } cases[] = {
      {"10", "297", false, kDatumNotChosenMessage.data()},
      {"", "297", true, "Height is empty."},
      {"1O", "297", true, "Height \"1O\" is not a number."},
      {"10", "abc", true, "Datum B [Green], Inverse flattening \"abc\" is not a number."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    // This edit belongs to datum B. In the last case the coordinates are good and the fault lies
    // in the datum's own figures, so the message has to name the datum as well as the field.
    w->fd->LOCf_1->setText(c.inverseFlat);
    if (c.chooseSides) {
      form->Datum3->setText("WGS84");
      form->Datum4->setText("ED50");
    }
    fill({form->North1, form->East1, form->Height1}, {"41", "28", c.height});
    // An earlier answer is planted in the target because it must not stay beside input it does not
    // belong to. With blank edits the check below would prove nothing.
    fill({form->North2, form->East2, form->Height2}, {"an", "earlier", "answer"});
    messages.shown.clear();
    click("SpeedButton5");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.toStdString(), c.message);
    for (QLineEdit *e : {form->North2, form->East2, form->Height2})
      EXPECT_EQ(e->text(), "");
    EXPECT_EQ(form->Height1->text(), c.height); // the typed text stays for correction
  }
}

// A source that is merely empty is treated differently from one that cannot be converted: the
// target keeps its content here, while the test before this one expects it to be cleared.
TEST_F(Terravix, CommandsOfAnEmptySideChangeNothingOnTheOtherSide) {
  defineDatums();
  const ConversionPage pages[] = {ConversionPage::Ecef, ConversionPage::Datum,
                                  ConversionPage::TransverseMercator, ConversionPage::Cartesian};
  for (int p = 0; p < 4; ++p) {
    const TGeoForm::PageSides &s = form->sides(pages[p]);
    (form->*s.leftDatum)->setText("WGS84");
    (form->*s.rightDatum)->setText("ED50");
    for (const Direction d : {Direction::LeftToRight, Direction::RightToLeft}) {
      const bool ltr = d == Direction::LeftToRight;
      // The buttons run in fours in the order of the pages array: point left to right, point right
      // to left, then the two grid commands. The datum page has p = 1, which gives 5 and 6 for
      // points and 7 and 8 for grids.
      const int first = 4 * p + (ltr ? 1 : 2); // the point command; the grid command is 2 on
      // The point command: the source edits blank, the target holding a point.
      for (auto edit : ltr ? s.leftPoint : s.rightPoint)
        if (edit) (form->*edit)->setText(" ");
      // The point arrays may hold null member pointers, and applying one of those to the form is
      // undefined behaviour, so the entries are tested before use here and in the loops around it.
      for (auto edit : ltr ? s.rightPoint : s.leftPoint)
        if (edit) (form->*edit)->setText("kept");
      messages.shown.clear();
      click(("SpeedButton" + std::to_string(first)).c_str());
      ASSERT_EQ(messages.shown.size(), 1u) << first;
      // The source edits hold a single space, which has to count as empty just as no text does.
      EXPECT_EQ(messages.shown[0].text.toStdString(), nothingToConvertMessage(d, false));
      for (auto edit : ltr ? s.rightPoint : s.leftPoint) {
        if (edit) {
          EXPECT_EQ((form->*edit)->text(), "kept") << first;
        }
      }

      // The grid command: a source of identifiers without coordinates, as
      // a renumbered empty grid holds, and a target holding a loaded file.
      GridView *source = form->*(ltr ? s.leftGrid : s.rightGrid);
      GridView *target = form->*(ltr ? s.rightGrid : s.leftGrid);
      setGrid(source, {{"1", "", " ", ""}, {"2", "", "", ""}});
      setGrid(target, {{"P1", "41", "28", "10"}});
      // This is a copy, not a reference. A reference would follow the target through the click and
      // the comparison would be of the grid with itself.
      const StringGrid held = target->grid();
      messages.shown.clear();
      click(("SpeedButton" + std::to_string(first + 2)).c_str());
      ASSERT_EQ(messages.shown.size(), 1u) << first + 2;
      EXPECT_EQ(messages.shown[0].text.toStdString(), nothingToConvertMessage(d, true));
      EXPECT_EQ(target->grid(), held) << first + 2;
    }
  }
}

TEST_F(Terravix, AGridCommandThatConvertsNoRowKeepsTheOtherGrid) {
  // Source grids that hold text but no row the command converts: "0 0"
  // rows, which the geographic side takes for empty; a first grid row
  // without a northing, where the grid's points end; cells that are no
  // numbers, which are named.
  defineDatums();
  fill({form->CM, form->RL, form->SF, form->FE, form->FN}, {"27", "0", "0.9996", "500000", "0"});
  const struct {
    const char *what;
    ConversionPage page;
    Direction direction;
    std::vector<std::vector<std::string>> rows;
    // Left empty, it stands for the text of nothingToConvertMessage for the case's direction. Only
    // the cases with unreadable numbers spell out their own.
    std::string message = ""; // empty: that there is nothing to convert
  } cases[] = {
      {"zero rows",
       ConversionPage::TransverseMercator,
       Direction::LeftToRight,
       {{"1", "0", "0", ""}, {"2", "0", "0", ""}}},
      {"a first row without a northing",
       ConversionPage::TransverseMercator,
       Direction::RightToLeft,
       {{"1", "500000", "", ""}, {"2", "500000", "4500000", ""}}},
      {"no numbers",
       ConversionPage::TransverseMercator,
       Direction::RightToLeft,
       {{"1", "abc", "def", ""}},
       "Row 1 (point \"1\") of the grid: Easting \"abc\" is not a number."},
      {"no numbers",
       ConversionPage::Cartesian,
       Direction::LeftToRight,
       {{"1", "abc", "def", "ghi"}},
       "Row 1 (point \"1\") of the grid: X \"abc\" is not a number."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const TGeoForm::PageSides &s = form->sides(c.page);
    (form->*s.leftDatum)->setText("WGS84");
    (form->*s.rightDatum)->setText("ED50");
    const bool ltr = c.direction == Direction::LeftToRight;
    GridView *source = form->*(ltr ? s.leftGrid : s.rightGrid);
    GridView *target = form->*(ltr ? s.rightGrid : s.leftGrid);
    setGrid(source, c.rows);
    setGrid(target, {{"P1", "41", "28", "10"}});
    const StringGrid held = target->grid();
    messages.shown.clear();
    const int page = c.page == ConversionPage::TransverseMercator ? 2 : 3;
    // With the numbering in fours, page 2 from right to left gives 4 * 2 + 4 = 12, and page 3 from
    // left to right gives 4 * 3 + 3 = 15.
    click(("SpeedButton" + std::to_string(4 * page + (ltr ? 3 : 4))).c_str());
    ASSERT_EQ(messages.shown.size(), 1u);
    // Only the first unreadable cell is named. Row 1 also holds "def", but the single message
    // stops at "abc".
    EXPECT_EQ(messages.shown[0].text.toStdString(),
              c.message.empty() ? nothingToConvertMessage(c.direction, true) : c.message);
    EXPECT_EQ(target->grid(), held);
  }
}

TEST_F(Terravix, AngleTogglesCycleAndPrecisionAppliesAtOnce) {
  fill({form->North, form->East}, {"46.4250708333", "-30.7488544444"});
  const char *cycle[][2] = {{"46  25.504250", "-30  44.931267"},
                            {"46  25  30.2550", "-30  44  55.8760"},
                            {"46.42507083", "-30.74885444"}};
  // One button steps through three notations and ends where it began: 0.4250708333 * 60 gives
  // 25.504250 minutes, 0.504250 * 60 gives 30.2550 seconds, and the third click returns to degrees
  // with eight decimals.
  for (auto &expected : cycle) {
    click("BitBtn1");
    EXPECT_EQ(form->North->text(), expected[0]);
    EXPECT_EQ(form->East->text(), expected[1]);
  }
  w->FormUnits->UDeg->setValue(10);
  // Three clicks make a full round, so the text is in degrees again, now with ten decimals. The
  // digits lost at eight decimals come back because the seconds are rounded to 30.2550 on the way.
  click("BitBtn1");
  click("BitBtn1");
  click("BitBtn1");
  EXPECT_EQ(form->North->text(), "46.4250708333"); // through seconds with 4 decimals
  w->FormUnits->UDeg->setValue(12);
  EXPECT_EQ(w->FormUnits->UDeg->value(), 10); // decimals stay within 0 to 10

  setGrid(form->utmDMS, {{"1", "40 30 36", "29 15 0", "5"}});
  // Item views receive mouse events on their viewport, so the double click goes there and not to
  // the grid widget. It turns 40 30 36 into 40 + 30/60 + 36/3600 = 40.51.
  QTest::mouseDClick(form->utmDMS->viewport(), Qt::LeftButton);
  EXPECT_EQ(form->utmDMS->grid().cell(1, 1), "40.510000000");
}

TEST_F(Terravix, AMegabyteIdentifierIsKeptWholeAndShownByItsStart) {
  // The view would lay a megabyte cell out at every repaint (seconds each);
  // it shows the start, and the grid and the saved file keep the whole.
  const std::string id = "\xC4\x9E" + std::string(1 << 20, 'x');
  auto input = dir / "points.txt";
  writeTextFile(input, id + " 4201000.5 2168000.25 4339000\r\n");
  files.answers = {QString::fromStdString(input.string())};
  click("SpeedButton26");
  ASSERT_EQ(form->ecefECEFgrd->grid().cell(0, 1), id);
  // The model counts only the point rows and takes the row first: index(0, 0) is cell(0, 1) of the
  // grid, and index(0, 1) below is cell(1, 1).
  const QString shown = form->ecefECEFgrd->model()
                            .data(form->ecefECEFgrd->model().index(0, 0), Qt::DisplayRole)
                            .toString();
  // The cut is measured in UTF-8 bytes, not in characters. The identifier begins with a character
  // of two bytes, so counting characters would show one too many before the ellipsis.
  EXPECT_EQ(shown,
            QString::fromStdString(id.substr(0, GridModel::kShownCellBytes)) + QChar(0x2026));
  EXPECT_EQ(form->ecefECEFgrd->model()
                .data(form->ecefECEFgrd->model().index(0, 1), Qt::DisplayRole)
                .toString(),
            "4201000.5");
  files.answers = {QString::fromStdString((dir / "saved.txt").string())};
  click("Save2");
  EXPECT_NE(readTextFile(dir / "saved.txt").find(id + "\t4201000.5"), std::string::npos);
}

TEST_F(Terravix, GridFilesOpenSaveRenumberPurgeAndColumnMoves) {
  auto input = dir / "points.txt";
  // The number of fields decides how a line is read. The first line has eight, with three for each
  // angle, and the second has four, with the angles in decimal degrees.
  writeTextFile(input, "1 40 30 20.5 29 10 5.25 112.3\r\n2 40.5 77.2 3\r\n");
  files.answers = {QString::fromStdString(input.string())};
  click("SpeedButton28");
  EXPECT_EQ(files.opened.back().title, "OPEN ASCII FILE");
  EXPECT_EQ(form->StatusPanels[2]->text().toStdString(), input.string());
  // A reference to the live grid, so the checks further down see the renumbering and the purge
  // without fetching it again.
  const StringGrid &g = form->datumTrGrid1->grid();
  ASSERT_EQ(g.rowCount(), 3);
  EXPECT_EQ(g.cell(1, 1), "40 30 20.5");
  EXPECT_EQ(g.cell(2, 1), "29 10 5.25");
  EXPECT_EQ(g.cell(3, 1), "112.3");
  ASSERT_EQ(messages.shown.size(), 1u); // longitude 77.2 on the last line
  // The message is only a warning. The row with longitude 77.2 stays in the grid and is written
  // out by the save below.
  EXPECT_TRUE(messages.shown[0].text.startsWith("The coordinates seems are not geographical."));

  auto output = dir / "saved";
  files.answers = {QString::fromStdString(output.string())};
  click("Save3");
  EXPECT_TRUE(files.saved.back().confirmOverwrite);
  // The name was given without an ending and .txt is added to it. In the file a tab follows each
  // cell, the last one included, so the lines end in tab, carriage return and line feed.
  EXPECT_EQ(readTextFile(dir / "saved.txt"),
            "No\tLatitude\tLongitude\tHeight\t\r\n1\t40 30 20.5\t29 10 5.25\t112.3\t\r\n"
            "2\t40.5\t77.2\t3\t\r\n");

  // Answers are used up in order: the first renumbering is declined and leaves "A" standing, the
  // second is accepted and puts "1" back.
  messages.answers = {MessageResult::No, MessageResult::Yes};
  form->datumTrGrid1->edit([](StringGrid &s) { s.setCell(0, 1, "A"); });
  click("SpeedButton69");
  EXPECT_EQ(g.cell(0, 1), "A");
  click("SpeedButton69");
  EXPECT_EQ(g.cell(0, 1), "1");
  EXPECT_EQ(messages.shown.back().text, "Do you really want to renumarate the point numbers?");

  // Moving a header section moves the contents and not the headings: 500 and 4000 change places,
  // while column 1 is still headed Easting.
  setGrid(form->utmEN, {{"1", "500", "4000", "7"}});
  // Dragging the easting column one place to the right in the header.
  form->utmEN->horizontalHeader()->moveSection(1, 2);
  EXPECT_EQ(form->utmEN->horizontalHeader()->visualIndex(1), 1); // the view keeps its order
  EXPECT_EQ(form->utmEN->grid().cell(1, 0), "Easting");
  EXPECT_EQ(form->utmEN->grid().cell(1, 1), "4000");
  EXPECT_EQ(form->utmEN->grid().cell(2, 1), "500");
  EXPECT_EQ(form->utmEN->grid().cell(3, 0), "Elevation");

  messages.answers = {MessageResult::No};
  form->PurgeTransformationCells1->trigger();
  EXPECT_EQ(g.rowCount(), 3);
  messages.answers = {MessageResult::Yes};
  form->PurgeAllConversionTables1->trigger();
  // A purged table is not left without rows. It goes back to the heading row and nine blank ones,
  // whatever it held before.
  EXPECT_EQ(g.rowCount(), 10);
  EXPECT_EQ(g.cell(0, 1), "");
  EXPECT_EQ(form->utmEN->grid().cell(1, 0), "Easting");
}

TEST_F(Terravix, DatumWindowFilesResetTheSidesAndRefuseShortFiles) {
  defineDatums();
  form->Datum1->setText("WGS84");
  auto saved = dir / "a.datum";
  files.answers = {QString::fromStdString((dir / "a").string())};
  click("Datum1Save");
  EXPECT_EQ(files.saved.back().fileName, "WGS84");
  EXPECT_EQ(files.saved.back().title, "Save Datum As");
  files.answers = {QString::fromStdString(saved.string())};
  form->OpenTargetDatum1->trigger(); // into datum B, window not shown
  EXPECT_FALSE(w->fd->isVisible());
  // datum(false) is datum B and datum(true) is datum A. The file was saved from datum A, so both
  // datums are WGS84 from here on.
  EXPECT_EQ(w->fd->datum(false), kWgs84);
  // Loading a datum withdraws the choices on the pages, including the WGS84 set in Datum1 above,
  // because a name chosen earlier may no longer match the figures behind it.
  for (QLineEdit *name : form->datumNameEdits()) {
    EXPECT_EQ(name->text(), "[CLICK TO SELECT DATUM]");
    EXPECT_EQ(name->property("datumColour").toString(), "red");
  }
  auto shortFile = dir / "short.datum";
  // Three lines are too few for a datum. The file must be turned down before anything is taken
  // from it, so datum A is expected unchanged below.
  writeTextFile(shortFile, "X\r\n1\r\n2\r\n");
  files.answers = {QString::fromStdString(shortFile.string())};
  form->OpenSourceDatum1->trigger();
  EXPECT_EQ(w->fd->datum(true), kWgs84);
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_TRUE(messages.shown.back().text.contains("not a datum file"));

  form->Datum1->setText("WGS84");
  QTest::keyClicks(w->fd->SourceDatumName, "x"); // typing turns letters to upper case
  EXPECT_EQ(w->fd->SourceDatumName->text(), "WGS84X");
  EXPECT_EQ(form->Datum1->text(), "[CLICK TO SELECT DATUM]");
  // Takes the extra letter away again, so that both datums carry the same name for the last step.
  QTest::keyClick(w->fd->SourceDatumName, Qt::Key_Backspace);

  messages.shown.clear();
  // The fixture records the window that is to run modally and control comes back here, which lets
  // the test press the button itself.
  form->DatumTransformation1->trigger();
  EXPECT_EQ(modal.ran.back(), w->fd);
  QTest::mouseClick(w->fd->BitBtn1, Qt::LeftButton); // both names "WGS84"
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, Tfd::kSameNamesMessage);
  // Equal names bring up a message but do not hold the window open.
  EXPECT_FALSE(w->fd->isVisible());
}

TEST_F(Terravix, ClipboardCopiesAndPastesTextsUnchanged) {
  fill({form->Easting, form->Northing}, {"500000.000", "4000000.000"});
  click("SpeedButton36"); // copy from the Transverse Mercator box
  click("SpeedButton39"); // paste into the ECEF box
  // Texts are pasted by position, whatever they mean, so an easting lands in X. The Transverse
  // Mercator box supplies two values and the third place receives a single space.
  EXPECT_EQ(form->ECEFX->text(), "500000.000");
  EXPECT_EQ(form->ECEFZ->text(), " ");
  fill({form->North, form->East, form->Height}, {"46 25", "30", ""});
  // The copied height is empty, which stops the whole paste although two texts are present. The
  // space from the two-value box above did not have that effect.
  click("SpeedButton38");
  click("SpeedButton47"); // Edit3 empty: nothing pasted
  EXPECT_EQ(form->ecefx3->text(), "");
}

TEST_F(Terravix, SettingsSurviveCloseAndShowAndTheTrayKeepsTheProgram) {
  defineDatums();
  form->Datum3->setText("ED50");
  form->North1->setText("46 25 30");
  form->TabDatum->setCurrentIndex(5);
  form->CloseToTray1->trigger(); // checks the item and stores it
  EXPECT_EQ(platform::profile::ProfileFile(settingsPath()).readString("CloseToTray", "CloseToTray"),
            "1");
  setGrid(form->datumTrGrid1, {{"1", "2", "3", "4"}});
  // While the item is checked and a tray exists, closing is refused and the window is only hidden,
  // which is why close() returns false.
  EXPECT_FALSE(form->close());
  EXPECT_FALSE(form->isVisible());
  ASSERT_EQ(tray.balloons.size(), 1u);
  EXPECT_EQ(tray.balloons[0].first, "Terravix");
  form->Show1->trigger();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(tray.visible);
  EXPECT_EQ(form->datumTrGrid1->grid().cell(0, 1), ""); // grids come back empty
  EXPECT_EQ(form->North1->text(), "46 25 30");
  EXPECT_EQ(form->Datum3->text(), "ED50");
  // The colour follows the datum and not the side of the page: Datum3 is a left edit, yet it shows
  // lime because ED50 is datum B.
  EXPECT_EQ(form->Datum3->property("datumColour").toString(), "lime");

  form->Exit1->trigger(); // ends the program although the item is checked
  EXPECT_FALSE(form->isVisible());
  // Starts the program again on the settings just stored, so the checks below read what was
  // written to the file and not what was left in memory.
  start();
  EXPECT_TRUE(form->CloseToTray1->isChecked());
  EXPECT_EQ(form->TabDatum->currentIndex(), 5);
  EXPECT_EQ(w->fd->datum(false), kEd50);
  EXPECT_EQ(form->North1->text(), "46 25 30");

  tray.hasTray = false; // no notification area: closing really closes
  tray.balloons.clear();
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(tray.balloons.empty());
}

TEST_F(Terravix, ProjectionBoxBlinksThenKeepsItsParametersWhenClosed) {
  EXPECT_TRUE(form->TimerUTM->isActive());
  // The timer's handler is called directly, so the test need not wait for real time to pass.
  // Twenty calls are enough to use up the blinking.
  for (int i = 0; i < 20; ++i)
    form->TimerUTMTimer();
  EXPECT_FALSE(form->TimerUTM->isActive());
  EXPECT_TRUE(form->GrPar->styleSheet().contains("color: black"));

  fill({form->CM, form->RL, form->SF, form->FE, form->FN}, {"27 30", "0", "0.9996", "500000", "0"});
  QTest::mouseDClick(form->GrPar, Qt::LeftButton);
  EXPECT_TRUE(form->grParOpen());
  EXPECT_TRUE(form->CM->isEnabled());
  QTest::mouseDClick(form->GrPar, Qt::LeftButton);
  EXPECT_FALSE(form->CM->isEnabled());
  // Opened only after the second double click, since closing the box is what stores the
  // parameters. The angle is kept as typed, "27 30" and not 27.5.
  platform::profile::ProfileFile file(settingsPath());
  EXPECT_EQ(file.readString("UTM", "CentralMeridian"), "27 30");
  // The key has to be spelled exactly as the program writes it. A different spelling would look up
  // another key and miss the stored value.
  EXPECT_EQ(file.readString("UTM", "ReferenceLatidute"), "0");
}

TEST_F(Terravix, PagesSplitEvenlyAndHelpCommandsOpenTheDocument) {
  form->resize(1001, 531);
  // Lets pending resize and layout events be delivered before the widths are read.
  QApplication::processEvents();
  EXPECT_EQ(form->EcefPanel1->width(), form->ECEF->width() / 2);
  EXPECT_EQ(form->TMPanel1->width(), form->ECEF->width() / 2);
  // The handler is called with a page index directly, so the help number is checked without
  // switching the page.
  form->TabDatumChange(3);
  EXPECT_EQ(form->HelpContext, 60);
  // The help document lies under the working folder.
  const QString working = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.string())));
  // Built from the current folder after the change and not from dir, because the system may report
  // another path for it when dir leads through a symbolic link.
  const QString expected = QDir::current().absoluteFilePath("help/TVX_EN.pdf");
  form->Contents1->trigger();
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "The help document was not found. It was looked for at " + expected + ".");
  std::filesystem::create_directories(dir / "help");
  writeTextFile(dir / "help" / "TVX_EN.pdf", "%PDF-1.4\n");
  form->Contents1->trigger();
  // The working folder belongs to the whole process, so it is put back before the remaining
  // checks. Later tests would otherwise run in this test's folder.
  QDir::setCurrent(working);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], expected);
  form->About1->trigger();
  EXPECT_EQ(modal.ran.back(), w->formAbout);
}

} // namespace
} // namespace terravix
