/*
 * Takes the sound-velocity window through its four stages: BitBtn1 loads a cast into the raw memo,
 * bRawToSVV picks out rounded depth and velocity, bSVVtoAveragedSV makes one row a metre down to
 * eMaxDepth, and bAveragedSVtoSVP turns those into the profile and enables saving. Answers for
 * file dialogs and message boxes are queued before the click that asks for them. Windows made one
 * after another share the test's folder, so settings and stage files written by one are read by
 * the next at its creation. Other tests cover the memo helpers, stored settings and both
 * languages.
 */
#include "sovrana/windows/sound_velocity_window.h"

#include "window_fixture.h"

#include "sovrana/core/text_files.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <fstream>
#include <memory>

namespace sovrana {
namespace {

class SoundVelocityTest : public testing::WindowTest {
protected:
  // Each call stands for a new start of the program on the same folder. The callbacks write into
  // events, so a test can check which were called, in what order and with what caption.
  std::unique_ptr<TfSVP> make() {
    SvpBindings bindings;
    bindings.saveProject = [this] { events.push_back("save project"); };
    bindings.profileUseChanged = [this](bool editEnabled, const QString &caption) {
      events.push_back(std::string(editEnabled ? "edit on, " : "edit off, ") +
                       caption.toStdString());
    };
    return std::make_unique<TfSVP>(services(), dir / "Sovrana", bindings);
  }
  // Writes the text byte for byte, so CRLF ends stay, and queues the path as the file dialog's
  // next answer; call it before clicking BitBtn1. A second call overwrites the same file.
  std::filesystem::path cast(const std::string &text) {
    const auto path = dir / "cast.txt";
    std::ofstream(path, std::ios::binary) << text;
    files.answers.push_back(QString::fromStdString(path.string()));
    return path;
  }
  std::vector<std::string> events;
};

TEST(MemoLines, AFinalLineBreakAddsNoLineAndEmptyRowsSurviveTheRoundTrip) {
  // A text widget needs the application object, which a plain TEST has no fixture to create.
  testing::application();
  QPlainTextEdit memo;
  // No lines and one empty line differ only by the final line break, so the round trip must keep
  // the first two cases apart.
  const Lines cases[] = {{}, {""}, {"", "", ""}, {"12,1500.000,1", "", "14,1501.00,0"}};
  for (const Lines &lines : cases) {
    SetMemoLines(memo, lines);
    EXPECT_EQ(MemoLines(memo), lines);
  }
  memo.setPlainText("a\nb"); // typed without a final line break
  EXPECT_EQ(MemoLines(memo), (Lines{"a", "b"}));
}

// Lines that a stage or cast may hold and that the memo's document treats
// apart: byte order marks opening a line, bytes that are no UTF-8, a CR
// before the line end or inside a line, the line and paragraph separators,
// no-break spaces and Turkish letters.
Lines awkwardLines() {
  // The literals are split where the next character is a hex digit: written together, \xBF and 0
  // would be read as one longer escape.
  return {"\xEF\xBB\xBF"
          "0,1500.000",
          "1,1501.000\xEF\xBB\xBF",
          "\xEF\xBB\xBF"
          "2,1502.000",
          "3,15\xC3",
          "\xFF\xFE",
          "ends in CR\r",
          "a\rb",
          "\r",
          "",
          "x\xE2\x80\xA8y",
          "p\xE2\x80\xA9q",
          "no\xC2\xA0"
          "break",
          "Ölçüm şişesi ğ"};
}

// The plain text parted at its line feeds, a final one adding no line.
Lines plainTextLines(const QString &text) {
  Lines lines;
  if (text.isEmpty()) return lines;
  const QStringList parts = text.split(QLatin1Char('\n'));
  // Splitting one line with its line feed gives that line and an empty part, which the shorter
  // bound leaves out.
  for (qsizetype i = 0; i < parts.size() - (text.endsWith(QLatin1Char('\n')) ? 1 : 0); ++i)
    lines.push_back(parts[i].toStdString());
  return lines;
}

TEST(MemoLines, AStageShowsAndReadsBackAsTheLinesSetAsOneTextAlwaysDid) {
  testing::application();
  // A few lines (a block each) and thousands (shown in runs of lines), each
  // awkward line among them.
  Lines many;
  for (int i = 0; i < 20000; ++i)
    many.push_back(std::to_string(i % 600) + ",1500." + std::to_string(i % 1000));
  const Lines awkward = awkwardLines();
  // With 13 awkward lines the last goes to index 12 * 1531 = 18372. The 20000 rows leave room for
  // 14 such lines; a fifteenth would fall at 21434, outside the vector.
  for (std::size_t i = 0; i < awkward.size(); ++i)
    many[i * 1531] = awkward[i];
  for (const Lines &lines : {awkward, many}) {
    QString text;
    for (const std::string &line : lines)
      text += QString::fromUtf8(line.data(), qsizetype(line.size())) + QLatin1Char('\n');
    QPlainTextEdit expected;
    expected.setPlainText(text);
    QPlainTextEdit memo;
    SetMemoLines(memo, lines);
    EXPECT_EQ(memo.toPlainText(), expected.toPlainText()) << lines.size();
    // The comparison is with the document's own text rather than with lines, because toPlainText
    // turns a no-break space into a space and both separators into line feeds.
    EXPECT_EQ(MemoLines(memo), plainTextLines(expected.toPlainText())) << lines.size();
    // Filling a stage must leave no undo step, as setPlainText does, or undo could take the stage
    // away again.
    EXPECT_FALSE(memo.document()->isModified());
    EXPECT_FALSE(memo.document()->isUndoAvailable());
  }
}

TEST_F(SoundVelocityTest, ACastBecomesTheProfileArrowByArrowAndSaveWritesTheFourStages) {
  auto w = make();
  events.clear();
  cast("2026-12-14T10:00:00 1500,0.2\r\n"
       "2026-12-14T10:00:01 1510,1.1\r\n"
       "2026-12-14T10:00:02 1530,2.0\r\n");
  w->eMaxDepth->setText("2");
  w->BitBtn1->click();
  EXPECT_EQ(MemoLines(*w->mRawSVData).size(), 3u);
  EXPECT_FALSE(w->bSaveClose->isEnabled());
  w->bRawToSVV->click();
  EXPECT_EQ(MemoLines(*w->mRawSVExtracted), (Lines{"0,1500.000", "1,1510.000", "2,1530.000"}));
  w->bSVVtoAveragedSV->click();
  EXPECT_EQ(MemoLines(*w->mSortedAveragedSV),
            (Lines{"0,1500.000,1", "1,1510.000,1", "2,1530.000,1"}));
  w->bAveragedSVtoSVP->click();
  // Each row is the mean of all rows from the surface down to its depth: (1500 + 1510) / 2 =
  // 1505.00 and (1500 + 1510 + 1530) / 3 = 1513.33.
  EXPECT_EQ(w->profileLines(), (Lines{"1500.00", "1505.00", "1513.33"}));
  ASSERT_TRUE(w->bSaveClose->isEnabled());
  w->cUseSVP->click(); // the operator puts the new profile in use
  EXPECT_EQ(events, std::vector<std::string>{"edit off, SVP Profile Used"});
  events.clear();
  w->show();
  w->bSaveClose->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(events, std::vector<std::string>{"save project"});
  EXPECT_EQ(fileText(dir / "SovranamSVPColumn.ini"), "1500.00\r\n1505.00\r\n1513.33\r\n");
  EXPECT_EQ(fileText(dir / "Sovrana mSortedAveragedSV.ini"),
            "0,1500.000,1\r\n1,1510.000,1\r\n2,1530.000,1\r\n");
  EXPECT_EQ(read("SVP", "eMaxDepth"), "2");

  // The next start reads the stages back, and the profile is in use at once
  // as it was ticked when the window closed.
  auto again = make();
  EXPECT_EQ(again->profileLines(), (Lines{"1500.00", "1505.00", "1513.33"}));
  EXPECT_EQ(MemoLines(*again->mRawSVData).size(), 3u);
  EXPECT_TRUE(again->profileInUse());
}

TEST_F(SoundVelocityTest, StagesOfThousandsOfLinesAreSavedAsTheyWereRead) {
  std::string text;
  for (int i = 0; i < 30000; ++i)
    text += std::to_string(i % 600) + "," + std::to_string(1400 + i % 200) + ".000,1\r\n";
  // A blank row and a row with letters outside ASCII end the text, so the save must keep both byte
  // for byte.
  text += "\r\n\xC3\x96l\xC3\xA7\xC3\xBCm\r\n";
  const auto files = SvpStageFiles(dir / "Sovrana");
  for (const auto &path : files)
    std::ofstream(path, std::ios::binary) << text;
  auto w = make();
  w->show();
  w->bSaveClose->setEnabled(true);
  w->bSaveClose->click();
  for (const auto &path : files)
    EXPECT_EQ(fileText(path), text) << path;
}

TEST_F(SoundVelocityTest, AFileThatCannotBeReadOrHoldsAnOverlongLineLeavesEveryStageAsItWas) {
  auto w = make();
  cast("2026-12-14T10:00:00 1500,0.2\r\n"
       "2026-12-14T10:00:01 1510,1.1\r\n");
  w->eMaxDepth->setText("1");
  w->BitBtn1->click();
  w->bRawToSVV->click();
  w->bSVVtoAveragedSV->click();
  w->bAveragedSVtoSVP->click();
  const SvpStages before = w->stages();
  ASSERT_FALSE(before.profile.empty());
  // A folder chosen by mistake is no cast, nor a file with one line of
  // megabytes, which the memo would take minutes to lay out.
  const auto longLine = dir / "long line.txt";
  // The second line is one character over the limit. The good line before it would show up in the
  // raw stage if a failed load kept what it had read so far.
  std::ofstream(longLine, std::ios::binary) << "2026-12-14T10:00:02 1520,1.5\r\n"
                                            << std::string(kMaxTextLineLength + 1, '7');
  const struct {
    std::filesystem::path chosen;
    std::string reason;
  } cases[] = {{dir, "could not be read: "},
               {longLine, "holds a line longer than 4096 characters"}};
  for (const auto &c : cases) {
    files.answers.push_back(QString::fromStdString(c.chosen.string()));
    messages.shown.clear();
    w->BitBtn1->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(lastMessage().find(c.reason), std::string::npos) << lastMessage();
    EXPECT_TRUE(lastMessage().ends_with(c.chosen.string())) << lastMessage();
    EXPECT_EQ(w->stages().raw, before.raw);
    EXPECT_EQ(w->stages().extracted, before.extracted);
    EXPECT_EQ(w->stages().averaged, before.averaged);
    EXPECT_EQ(w->stages().profile, before.profile);
  }
  // Saved, and found at the next start with such a line: that stage alone
  // is left empty, and named.
  w->show();
  w->bSaveClose->click();
  // Index 1 is the extracted stage; the files run in stage order: raw, extracted, averaged,
  // profile.
  const auto stageFiles = SvpStageFiles(dir / "Sovrana");
  std::filesystem::copy_file(longLine, stageFiles[1],
                             std::filesystem::copy_options::overwrite_existing);
  // Cleared before make(), because the window reads the stage files and reports on them while it
  // is created.
  messages.shown.clear();
  auto again = make();
  EXPECT_EQ(again->stages().raw, before.raw);
  EXPECT_TRUE(again->stages().extracted.empty());
  EXPECT_EQ(again->stages().profile, before.profile);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(lastMessage(), LineTooLongText(false) + stageFiles[1].string());
}

// The extracted stage loads empty because its file has an overlong line. Saving that empty stage
// would wipe the file, so the save passes it over until bRawToSVV fills the stage.
TEST_F(SoundVelocityTest, ASaveLeavesAStageFileThatCouldNotBeReadUntilItsStageIsFilledAgain) {
  const auto stageFiles = SvpStageFiles(dir / "Sovrana");
  const std::string unreadable = "0,1500.000\r\n" + std::string(kMaxTextLineLength + 1, '7');
  std::ofstream(stageFiles[0], std::ios::binary) << "2026-12-14T10:00:00 1500,0.2\r\n";
  std::ofstream(stageFiles[1], std::ios::binary) << unreadable;
  std::ofstream(stageFiles[2], std::ios::binary) << "0,1500.000,1\r\n";
  std::ofstream(stageFiles[3], std::ios::binary) << "1500.00\r\n";
  {
    auto w = make();
    w->show();
    w->bSaveClose->setEnabled(true);
    w->bSaveClose->click();
    EXPECT_EQ(fileText(stageFiles[1]), unreadable);
    EXPECT_EQ(fileText(stageFiles[3]), "1500.00\r\n");
  }
  // Filled again from the stage before it, the stage is saved.
  auto w = make();
  w->show();
  w->eMaxDepth->setText("2");
  w->bRawToSVV->click();
  w->bSaveClose->setEnabled(true);
  w->bSaveClose->click();
  EXPECT_EQ(fileText(stageFiles[1]), "0,1500.000\r\n");
}

TEST_F(SoundVelocityTest, AVelocityOutOfRangeIsReportedAndOkSkipsItWhileCancelStops) {
  auto w = make();
  cast(
      "A 1512.3471,12.5\nB 1620,3.0\nC 1350,4\nno numbers here\nD 1600,5\nE 1349.99,6\nF 1500,7\n");
  w->BitBtn1->click();
  messages.answers = {platform::qt::MessageResult::Ok, platform::qt::MessageResult::Ok};
  w->bRawToSVV->click();
  // 12.5 rounds up to 13, velocities get three decimals, and the line without numbers is passed
  // over with no message.
  EXPECT_EQ(MemoLines(*w->mRawSVExtracted),
            (Lines{"13,1512.347", "4,1350.000", "5,1600.000", "7,1500.000"}));
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text.toStdString(),
            "Value exceeds SV range! Please correct 1620 value at line 2 in source file. This "
            "line will be skipped.");
  EXPECT_EQ(messages.shown[0].buttons, platform::qt::MessageButtons::OkCancel);
  messages.shown.clear();
  messages.answers = {platform::qt::MessageResult::Cancel};
  turkish = true;
  w->bRawToSVV->click();
  EXPECT_EQ(MemoLines(*w->mRawSVExtracted), (Lines{"13,1512.347"}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(lastMessage().find("satır 2"), std::string::npos) << lastMessage();
}

TEST_F(SoundVelocityTest, AnEmptyZeroDepthRowStopsTheProfileWithItsMessage) {
  auto w = make();
  w->eMaxDepth->setText("3");
  SetMemoLines(*w->mRawSVExtracted, {"1,1510.000", "2,1520.000"});
  w->bSVVtoAveragedSV->click();
  // Rows 0 to 3 for a maximum of 3. Depth 0 has no sample and nothing above it to copy, so it
  // stays blank; depth 3 repeats the last velocity, with two decimals and a sample count of 0.
  EXPECT_EQ(MemoLines(*w->mSortedAveragedSV),
            (Lines{"", "1,1510.000,1", "2,1520.000,1", "3,1520.00,0"}));
  w->bAveragedSVtoSVP->click();
  EXPECT_EQ(lastMessage(), "SV value at 0 depth cannot be blank. Consider manually adding a value "
                           "for 0 depth.Example 0,1500.");
  // Four empty rows, one for each depth, not a row holding the number 4.
  EXPECT_EQ(w->profileLines(), Lines(4));
  EXPECT_FALSE(w->bSaveClose->isEnabled());
}

TEST_F(SoundVelocityTest, AMaxDepthThatIsNoWholeNumberIsNamedAndTheStagesStay) {
  auto w = make();
  SetMemoLines(*w->mRawSVExtracted, {"0,1500.000"});
  SetMemoLines(*w->mSVPColumn, {"1500.00"});
  // A fraction, an empty field, a negative number and a number too large are all refused; both
  // buttons read the field, hence two messages for each text.
  for (const char *text : {"20.5", "", "-1", "99999"}) {
    messages.shown.clear();
    w->eMaxDepth->setText(text);
    w->bSVVtoAveragedSV->click();
    w->bAveragedSVtoSVP->click();
    ASSERT_EQ(messages.shown.size(), 2u) << text;
    EXPECT_NE(lastMessage().find("Max Depth"), std::string::npos) << lastMessage();
  }
  EXPECT_EQ(w->profileLines(), Lines{"1500.00"});
  EXPECT_TRUE(MemoLines(*w->mSortedAveragedSV).empty());
}

// Changes the column in four ways, by code, typing, the last stage and clearing, and checks after
// each that profileLines() is not left with older rows.
TEST_F(SoundVelocityTest, TheProfileEachSoundingReadsFollowsEveryChangeOfTheColumn) {
  auto w = make();
  SetMemoLines(*w->mSVPColumn, {"1500.00", "1501.00"});
  EXPECT_EQ(w->profileLines(), (Lines{"1500.00", "1501.00"}));
  // SetMemoLines leaves a final line break, so typing at the end starts the third row.
  w->mSVPColumn->moveCursor(QTextCursor::End); // the operator types a metre more
  QTest::keyClicks(w->mSVPColumn, "1502.00");
  EXPECT_EQ(w->profileLines(), (Lines{"1500.00", "1501.00", "1502.00"}));
  w->eMaxDepth->setText("1");
  SetMemoLines(*w->mSortedAveragedSV, {"0,1490.000,1", "1,1490.000,1"});
  w->bAveragedSVtoSVP->click();
  EXPECT_EQ(w->profileLines(), (Lines{"1490.00", "1490.00"}));
  w->mSVPColumn->clear();
  EXPECT_TRUE(w->profileLines().empty());
}

TEST_F(SoundVelocityTest, SettingsAreReadAtCreationAndWrittenAtClosing) {
  settings().writeString("SVP", "cUseSVP", "0");
  settings().writeString("SVP", "eSearchString", "%lf;%lf");
  settings().writeString("SVP", "rSVFirst", "0");
  settings().writeString("SVP", "rDFirst", "1");
  auto w = make();
  EXPECT_FALSE(w->profileInUse());
  EXPECT_TRUE(events.empty()); // the click step runs only for a ticked box
  EXPECT_EQ(w->eSearchString->text(), "%lf;%lf");
  EXPECT_EQ(w->eMaxDepth->text(), "200");
  EXPECT_TRUE(w->rDFirst->isChecked());
  EXPECT_FALSE(w->rSVFirst->isChecked());
  // Depth first: the first number is the depth.
  cast("x 2.4,1490\n");
  w->BitBtn1->click();
  w->eSearchString->setText("%*s %lf,%lf"); // a word skip needs its width
  w->bRawToSVV->click();
  EXPECT_NE(lastMessage().find("'%*s %lf,%lf'"), std::string::npos) << lastMessage();
  EXPECT_EQ(MemoLines(*w->mRawSVData).size(), 1u);
  // With a width the skip takes x, then 2.4 is the depth and rounds to 2, and 1490 is the
  // velocity.
  w->eSearchString->setText("%*9s %lf,%lf");
  w->bRawToSVV->click();
  EXPECT_EQ(MemoLines(*w->mRawSVExtracted), Lines{"2,1490.000"});
  w->cUseSVP->click();
  // Closing without bSaveClose also writes the settings.
  w->close();
  EXPECT_EQ(read("SVP", "cUseSVP"), "1");
  EXPECT_EQ(read("SVP", "eSearchString"), "%*9s %lf,%lf");
  EXPECT_EQ(read("SVP", "rSVFirst"), "0");
  EXPECT_EQ(read("SVP", "rDFirst"), "1");
}

TEST_F(SoundVelocityTest, AMissingProfileChoiceMeansTheSingleSoundVelocity) {
  auto w = make(); // a first start: no "cUseSVP" stored, and no profile lines
  EXPECT_FALSE(w->profileInUse());
  EXPECT_TRUE(events.empty());
  w->close();
  EXPECT_EQ(read("SVP", "cUseSVP"), "0");
}

TEST_F(SoundVelocityTest, TheProfileBoxSetsTheOffsetsWindowInTheLanguageOfTheMoment) {
  settings().writeString("SVP", "cUseSVP", "1");
  auto w = make(); // stored ticked: the offsets window is told at once
  EXPECT_EQ(events, std::vector<std::string>{"edit off, SVP Profile Used"});
  events.clear();
  w->cUseSVP->click();
  // The flag changes between two clicks on one window: the caption is chosen at the click, not
  // when the window is made.
  turkish = true;
  w->cUseSVP->click();
  EXPECT_EQ(events, (std::vector<std::string>{"edit on, Single SV Used",
                                              "edit off, Ses Hızı Profili Devrede"}));
}

TEST_F(SoundVelocityTest, DefaultsAndADoubleClickRestoreTheFormat) {
  auto w = make();
  w->eSearchString->setText("x");
  w->eMaxDepth->setText("5");
  w->rDFirst->setChecked(true);
  w->Defaults1->trigger();
  EXPECT_EQ(w->eSearchString->text(), "%*23s %lf,%lf");
  EXPECT_EQ(w->eMaxDepth->text(), "200");
  EXPECT_TRUE(w->rSVFirst->isChecked());
  w->eSearchString->setText("y");
  QTest::mouseDClick(w->eSearchString, Qt::LeftButton);
  EXPECT_EQ(w->eSearchString->text(), "%*23s %lf,%lf");
  // Cancelling the file dialog changes nothing.
  SetMemoLines(*w->mSVPColumn, {"1500.00"});
  w->BitBtn1->click();
  EXPECT_EQ(w->profileLines(), Lines{"1500.00"});
  EXPECT_EQ(files.opened.back().filter, "Sound Velocity File [*.*]|*.*");
}

TEST_F(SoundVelocityTest, EachLanguageColumnReachesEveryTargetAndTheCastDialogsFilter) {
  auto w = make();
  EXPECT_EQ(ApplyLanguageColumn(*w, "fSVP", true), QStringList());
  EXPECT_EQ(w->windowTitle(), "Ses Hızı Profili");
  // No file is queued, so nothing is loaded; the click serves to record the filter the dialog was
  // opened with.
  w->BitBtn1->click();
  EXPECT_EQ(files.opened.back().filter, "Ses hızı profili dosyası [*.*]|*.*");
  EXPECT_EQ(ApplyLanguageColumn(*w, "fSVP", false), QStringList());
  w->BitBtn1->click();
  EXPECT_EQ(files.opened.back().filter, "Sound Velocity File [*.*]|*.*");
}

} // namespace
} // namespace sovrana
