/*
 * Checks the texts, paths, folders, log lines, window placements and settings keys that a run of
 * the program depends on from its start. Dates and times are fixed values built by `at`, not read
 * from the clock, so the expected strings can be exact. The result of DayFoldersFor is handed on
 * to the file-name functions, CreateDataFolders and EventsLog, so a change to its layout shows up
 * in several tests. Tests that write to the disk do so inside a TempFolder of their own and share
 * no state.
 */
#include "sovrana/core/auto_event.h"
#include "sovrana/core/date_texts.h"
#include "sovrana/core/day_folders.h"
#include "sovrana/core/events_log.h"
#include "sovrana/core/placement.h"
#include "sovrana/core/settings_file.h"
#include "sovrana/core/text_files.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace sovrana;
using sovrana::testing::fileBytes;
using sovrana::testing::TempFolder;

// Time parts left out are zero, so a call with a date alone means exactly midnight, which is an
// edge case for DateTimeText.
gnss::TDateTimeParts at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  gnss::TDateTimeParts p;
  p.Year = y;
  p.Month = mo;
  p.Day = d;
  p.Hour = h;
  p.Minute = mi;
  p.Second = s;
  p.Millisecond = ms;
  return p;
}

TEST(DateAndTimeTexts, FollowTheProgramsFixedFormats) {
  EXPECT_EQ(DateText(at(2014, 3, 5)), "2014-03-05");
  EXPECT_EQ(DateText(at(2014, 11, 15)), "2014-11-15");
  // Seconds are cut off, not rounded: 59 seconds past 09:05 still gives 0905.
  EXPECT_EQ(TimeText(at(2014, 3, 5, 9, 5, 59)), "0905");
  EXPECT_EQ(TimeText(at(2014, 3, 5, 23, 59)), "2359");
  EXPECT_EQ(TimeText(at(2014, 3, 5)), "0000");
  // Hour, minute, second and a three-digit millisecond run together: 14, 25, 01 and 123 give
  // 142501123.
  EXPECT_EQ(DateTimeText(at(2014, 3, 5, 14, 25, 1, 123)), "2014-03-05 142501123");
  // The platform's date-time text leaves out a time of exactly midnight.
  EXPECT_EQ(DateTimeText(at(2014, 3, 5)), "2014-03-05");
  // A single millisecond past midnight brings the whole time back, with every part filled up with
  // zeros.
  EXPECT_EQ(DateTimeText(at(2014, 3, 5, 0, 0, 0, 1)), "2014-03-05 000000001");
}

TEST(DayFolders, KeepTheStartDateWhileDailyFilesTakeTodaysDate) {
  const DayFolders f = DayFoldersFor("/home/surveyor", "2014-03-05");
  EXPECT_EQ(f.DayFolder, "/home/surveyor/SOV/2014-03-05");
  EXPECT_EQ(f.DayProjectFolder, "/home/surveyor/SOV/2014-03-05/SOV");
  EXPECT_EQ(f.DayLogFolder, "/home/surveyor/SOV/2014-03-05/LOG");
  EXPECT_EQ(f.DaySvpFolder, "/home/surveyor/SOV/2014-03-05/SVP");
  // This name is settled by DayFoldersFor itself, so the coordinates file keeps the start date,
  // unlike the logs below, which take a date at each call.
  EXPECT_EQ(f.CoordinatesFile, "/home/surveyor/SOV/2014-03-05/LOG/2014-03-05 Coordinates.csv");
  // A run started at 23:50 writes its events log of 00:10 inside the start
  // date's folder, under the new date.
  EXPECT_EQ(EventsLogFile(f, "2014-03-06"),
            "/home/surveyor/SOV/2014-03-05/LOG/2014-03-06 Events.log");
  EXPECT_EQ(OffsetsFile(f, "2014-03-06"),
            "/home/surveyor/SOV/2014-03-05/LOG/2014-03-06 Offsets.log");
  EXPECT_EQ(GnssLogFile(f, "2014-03-05").filename(), "2014-03-05 SVR_GNSS_V3.log");
  EXPECT_EQ(SounderLogFile(f, "2014-03-05").filename(), "2014-03-05 SVR_SBES_V3.log");
  // The time goes into the name in the four-digit form that TimeText returns, so 14:07 is 1407.
  EXPECT_EQ(ProjectFile(f, "2014-03-05", "1407"),
            "/home/surveyor/SOV/2014-03-05/SOV/2014-03-05 1407.sov");
}

TEST(CreateDataFolders, MakesTheMissingFoldersAndNamesTheOneThatCannotBeMade) {
  TempFolder home;
  const DayFolders f = DayFoldersFor(home.path(), "2014-03-05");
  // The temporary home is still empty, so the SOV folder and the day folder above these three have
  // to be made as well.
  EXPECT_TRUE(CreateDataFolders(f).ok);
  for (const auto &folder : {f.DayProjectFolder, f.DayLogFolder, f.DaySvpFolder})
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  // A file put in beforehand shows that a second call leaves the content of existing folders
  // alone.
  std::ofstream(f.DayLogFolder / "kept.txt") << "x";
  EXPECT_TRUE(CreateDataFolders(f).ok); // all there: nothing changes
  EXPECT_EQ(fileBytes(f.DayLogFolder / "kept.txt"), "x");

  // A file where the day folder should be stops the steps at that folder.
  const DayFolders blocked = DayFoldersFor(home.path(), "2014-03-06");
  // The SOV folder exists from the first call, which is why this plain file can be created;
  // without that parent the stream would fail silently and nothing would block the day folder.
  std::ofstream(blocked.DayFolder) << "not a folder";
  const FolderResult result = CreateDataFolders(blocked);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.failedFolder, blocked.DayFolder);
  // The message shows the folder with a slash added at its end, while failedFolder holds the path
  // without one.
  EXPECT_EQ(result.message, "Cannot create log folder " + blocked.DayFolder.string() +
                                "/. Check if you are authorized create folder at this address.");
}

TEST(AppendAutoEvent, StartsANewLogWithAnEmptyLineAndEndsLinesWithCrLf) {
  TempFolder home;
  EventsLog events(DayFoldersFor(home.path(), "2014-03-05"));
  // The record begins with a bare line feed, whereas the file compared below holds CR LF there, so
  // the conversion is done between the record and the disk.
  EXPECT_EQ(AutoEventRecord("GPS is idle!", at(2014, 3, 5, 14, 25, 1, 123)),
            "\nAuto Event:\t2014-03-05 142501123\tGPS is idle!");
  // The day's folders are made for the first line.
  ASSERT_TRUE(events
                  .append(AutoEventLine("Connected to GPS on COM3", at(2014, 3, 5, 14, 25, 1, 123)),
                          "2014-03-05")
                  .written);
  ASSERT_TRUE(
      events.append(AutoEventLine("GPS is idle!", at(2014, 3, 5, 14, 26, 0, 5)), "2014-03-05")
          .written);
  // Each entry opens with its line break instead of ending with one, so the second append needs no
  // separator and the last entry has no break after it.
  EXPECT_EQ(fileBytes(home / "SOV" / "2014-03-05" / "LOG" / "2014-03-05 Events.log"),
            "\r\nAuto Event:\t2014-03-05 142501123\tConnected to GPS on COM3"
            "\r\nAuto Event:\t2014-03-05 142600005\tGPS is idle!");
}

TEST(FormPlacement, KeepsEveryWindowReachable) {
  struct Case {
    FormPlacement in;
    FormPlacement out;
  };
  // Each coordinate is judged alone: one below 0, or equal to or beyond the screen's size, becomes
  // 0 and the other stays. On a screen 1920 wide, 1919 is kept but 1920 goes to 0; in the last
  // case only the -1 changes. The size passes through as it is.
  const Case cases[] = {
      {{-20, 5000, 300, 200}, {0, 0, 300, 200}}, // the 1080-pixel screen of the example
      {{1919, 1079, 10, 10}, {1919, 1079, 10, 10}},
      {{1920, 1080, 10, 10}, {0, 0, 10, 10}},
      {{100, -1, 10, 10}, {100, 0, 10, 10}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ClampPlacement(c.in, 1920, 1080), c.out);
}

TEST(FormPlacement, RestoresTheSizeOnlyWhenAsked) {
  TempFolder folder;
  platform::profile::ProfileFile settings(folder / "Sovrana.INI");
  // The saved position is off the screen in both directions, so loading has to correct it, and the
  // saved size differs from the designed one to show which of the two was taken.
  ASSERT_TRUE(SaveFormPlacement(settings, "fCanvas", {-20, 5000, 640, 480}));
  const FormPlacement designed{7, 8, 300, 100};
  EXPECT_EQ(LoadFormPlacement(settings, "fCanvas", designed, true, 1920, 1080),
            (FormPlacement{0, 0, 640, 480}));
  EXPECT_EQ(LoadFormPlacement(settings, "fCanvas", designed, false, 1920, 1080),
            (FormPlacement{0, 0, 300, 100}));
  // A window without a section opens at the top-left corner.
  EXPECT_EQ(LoadFormPlacement(settings, "Navset", designed, true, 1920, 1080),
            (FormPlacement{0, 0, 300, 100}));
}

TEST(SettingsFile, LivesBesideTheProgramUnlessNamedOrUnwritable) {
  TempFolder folder;
  const auto program = folder / "sovrana";
  EXPECT_EQ(LocateSettingsFile(program, "/elsewhere/test.ini", folder / "cfg").path,
            "/elsewhere/test.ini");
  const SettingsLocation beside = LocateSettingsFile(program, "", folder / "cfg");
  EXPECT_EQ(beside.path, folder / "sovrana.INI");
  EXPECT_FALSE(beside.fallback);
  // The program's folder does not exist, so the file moves to the configuration folder but keeps
  // the program's name with .INI added. The null pointer means that no file was named.
  const SettingsLocation moved =
      LocateSettingsFile("/no/such/folder/sovrana", nullptr, folder / "cfg");
  EXPECT_EQ(moved.path, folder / "cfg" / "sovrana.INI");
  EXPECT_TRUE(moved.fallback);
  // The test never makes this folder itself; LocateSettingsFile has to create it for the fallback
  // to be usable.
  EXPECT_TRUE(std::filesystem::is_directory(folder / "cfg"));
}

TEST(SettingsKeys, ArePaddedAsTheirSectionsWriteThem) {
  EXPECT_EQ(PortSettingsKey("Port No"), "Port No        ");
  EXPECT_EQ(PortSettingsKey("Port No").size(), 15u);
  EXPECT_EQ(OffsetsSettingsKey("SV"), "SV           ");
  // A name that already fills the width gets no spaces and is not cut.
  EXPECT_EQ(OffsetsSettingsKey("SurveyLocation"), "SurveyLocation");
  EXPECT_EQ(kLastFileSavedKey, "Last File Saved       ");
  TempFolder folder;
  platform::profile::ProfileFile settings(folder / "s.INI");
  ASSERT_TRUE(settings.writeString("FILE", kLastFileSavedKey, "/a/b.sov"));
  // Written with padding and read without it: spaces at the end of a key do not count in the
  // lookup.
  EXPECT_EQ(settings.readString("FILE", "Last File Saved"), "/a/b.sov");
}

} // namespace
