/*
 * Checks that WriteSettings applies a list of section, key and value writes to an INI file and
 * tells by its result whether one was lost. Each test works in a folder of its own, then looks at
 * the outcome through ProfileFile, which looks up keys, or through the raw bytes, which also show
 * order and leftovers.
 */
#include "sovrana/core/settings_writes.h"

#include "platform/profile/profile_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

using namespace sovrana;
using sovrana::testing::fileBytes;
using sovrana::testing::TempFolder;

TEST(WriteSettings, WritesEveryKeyInOneReplacementKeepingTheRestOfTheFile) {
  TempFolder folder;
  const auto path = folder / "Sovrana.INI";
  std::ofstream(path, std::ios::binary)
      << "[LANGUAGE]\r\nTR=1\r\n[LOCK SETTINGS]\r\nLock Settings=0\r\n";
  const std::vector<SettingWrite> writes{{"LOCK SETTINGS", "Lock Settings", "1"},
                                         {"GYRO", "Gyro Enabled", "0"},
                                         {"GPS1 COMUNICATION SETTINGS", "Port No        ", "COM3"},
                                         {"GPS1 COMUNICATION SETTINGS", "Baud Rate      ", "9600"}};
  EXPECT_TRUE(WriteSettings(path, writes));
  const platform::profile::ProfileFile settings(path);
  EXPECT_EQ(settings.readString("LANGUAGE", "TR"), "1");
  EXPECT_EQ(settings.readString("LOCK SETTINGS", "Lock Settings"), "1");
  EXPECT_EQ(settings.readString("GYRO", "Gyro Enabled"), "0");
  const std::string text = fileBytes(path);
  // The raw text shows the blanks before '=' kept, and the two new keys in the order of the list.
  EXPECT_LT(text.find("Port No        =COM3"), text.find("Baud Rate      =9600"));
  EXPECT_EQ(text.find("Lock Settings=0"), std::string::npos) << "updated in place";
}

TEST(WriteSettings, LeavesOutAWriteThatWouldAddLinesOfItsOwn) {
  TempFolder folder;
  const auto path = folder / "Sovrana.INI";
  // Written as it stands, the first value would open a section [X] holding Y=1. Only that write is
  // dropped: the next one still lands.
  const std::vector<SettingWrite> writes{
      {"ECHOSOUNDER_OFFSETS", "Surveyor     ", "A\r\n[X]\r\nY=1"},
      {"ECHOSOUNDER_OFFSETS", "Offset A     ", "1.20"}};
  EXPECT_FALSE(WriteSettings(path, writes));
  const platform::profile::ProfileFile settings(path);
  EXPECT_EQ(settings.readString("ECHOSOUNDER_OFFSETS", "Offset A"), "1.20");
  EXPECT_FALSE(settings.hasKey("ECHOSOUNDER_OFFSETS", "Surveyor"));
  EXPECT_FALSE(settings.hasKey("X", "Y"));
}

TEST(WriteSettings, AFileThatCannotBeReadIsNotReplaced) {
  TempFolder folder;
  const auto path = folder / "Sovrana.INI";
  // A directory in the file's place makes the read fail.
  std::filesystem::create_directory(path);
  const std::vector<SettingWrite> writes{{"GYRO", "Gyro Enabled", "1"}};
  EXPECT_FALSE(WriteSettings(path, writes));
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

} // namespace
