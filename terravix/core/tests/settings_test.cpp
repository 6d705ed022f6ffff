/*
 * Checks that the program's settings survive a trip through an INI file, under which section and
 * key names they are stored, and where that file is placed. The fixture gives each test a
 * temporary folder of its own and removes it afterwards. A settings object filled with distinct
 * values goes through the writers and is read back, both key by key and as a whole. Files with
 * missing or odd content show the fallbacks.
 */
#include "terravix/core/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace terravix {
namespace {

using platform::profile::ProfileFile;

class SettingsFile : public ::testing::Test {
protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tvx_settings_" + std::to_string(::getpid()));
  std::filesystem::path path = dir / "terravix.INI";
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override {
    std::error_code ec;
    // A folder without write permission could not be emptied, so the owner's rights are restored
    // first. The error code keeps a failed cleanup from throwing.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }
};

// Gives each text a value of its own, v1, v2 and so on, so that two keys mixed up by a writer or
// reader make the comparison fail.
GeoSettings filled() {
  GeoSettings s;
  int n = 0;
  auto next = [&n] { return "v" + std::to_string(++n); };
  for (const TextKey &k : closeStepTextKeys())
    k.value(s) = next();
  // The projection parameters are not among the close step's text keys and have to be filled
  // separately.
  s.tm = {next(), next(), next(), next(), next()};
  s.activePageIndex = 5;
  s.closeToTray = true;
  return s;
}

TEST_F(SettingsFile, EveryKeyRoundTripsUnderItsOwnName) {
  ProfileFile file(path);
  GeoSettings s = filled();
  // The file keeps the rotation under Similarity/Scale and the scale under Similarity/Rotation;
  // the two words make the crossing visible in the table below.
  s.similarityRotation = "rotation";
  s.similarityScale = "scale";
  s.blueDatum.inverseFlattening = "298.257223563";
  s.greenDatum.name = "ED50";
  s.tm.referenceLatitude = "0 30";
  // The index follows the order of the DatumNames keys, from ECEF_Left at 0 to XYZTr_Right at 7,
  // so 5 is UTMPr_Right.
  s.datumNames[5] = "ED50";
  s.tmGrid[1] = "4539840.583";
  s.sensorStringFormat = " 3 ";
  // The close step's key list has no UTM or CloseToTray entries; these have writers of their own,
  // which must run as well before the whole object can compare equal.
  ASSERT_TRUE(writeGeoSettings(file, s));
  ASSERT_TRUE(WriteTMParameters(file, s.tm));
  ASSERT_TRUE(writeCloseToTray(file, true));

  // Read back under the exact names, misspellings included.
  const struct {
    const char *section, *key, *value;
  } named[] = {
      {"Similarity", "Scale", "rotation"},
      {"Similarity", "Rotation", "scale"},
      {"BlueDatum", "InverseFlatening", "298.257223563"},
      {"GreenDatum", "DatumName", "ED50"},
      {"UTM", "ReferenceLatidute", "0 30"},
      {"DatumNames", "UTMPr_Right", "ED50"},
      {"TransformedValues", "UTMTNorthing", "4539840.583"},
      {"PageControl", "ActivePageIndex", "5"},
      {"CloseToTray", "CloseToTray", "1"},
  };
  for (const auto &k : named)
    EXPECT_EQ(file.readString(k.section, k.key), k.value) << k.section << "/" << k.key;

  GeoSettings read = readGeoSettings(file);
  s.sensorStringFormat = "3"; // blanks around a value do not come back
  EXPECT_EQ(read, s);
}

// Values are found by section and key name, so renaming a key would leave what users' files
// already hold unread. The joined text pins both the spelling and the order, with a blank after
// each entry, the last included.
TEST_F(SettingsFile, KeyNamesAndOrderOfTheCloseStep) {
  std::string names;
  for (const TextKey &k : closeStepTextKeys())
    names += std::string(k.section) + "/" + k.key + " ";
  EXPECT_EQ(names,
            "Affine/FileName Affine/A0 Affine/A1 Affine/A2 Affine/B0 Affine/B1 Affine/B2 "
            "Similarity/FileName Similarity/Xso Similarity/Yso Similarity/Scale "
            "Similarity/Rotation "
            "BlueDatum/DatumName BlueDatum/SemiMajorAxis BlueDatum/InverseFlatening "
            "BlueDatum/ScaleDifference BlueDatum/XRotation BlueDatum/YRotation "
            "BlueDatum/ZRotation BlueDatum/XShift BlueDatum/YShift BlueDatum/ZShift "
            "GreenDatum/DatumName GreenDatum/SemiMajorAxis GreenDatum/InverseFlatening "
            "GreenDatum/ScaleDifference GreenDatum/XRotation GreenDatum/YRotation "
            "GreenDatum/ZRotation GreenDatum/XShift GreenDatum/YShift GreenDatum/ZShift "
            "DatumNames/ECEF_Left DatumNames/ECEF_Right DatumNames/DatumTr_Left "
            "DatumNames/DatumTr_Right DatumNames/UTMPr_Left DatumNames/UTMPr_Right "
            "DatumNames/XYZTr_Left DatumNames/XYZTr_Right "
            "TransformedValues/ECEFLat0 TransformedValues/ECEFLon0 TransformedValues/ECEFHei0 "
            "TransformedValues/ECEFX0 TransformedValues/ECEFY0 TransformedValues/ECEFZ0 "
            "TransformedValues/DatumTLat1 TransformedValues/DatumTLon1 "
            "TransformedValues/DatumTHei1 TransformedValues/DatumTLat2 "
            "TransformedValues/DatumTLon2 TransformedValues/DatumTHei2 "
            "TransformedValues/UTMTLat0 TransformedValues/UTMTLon0 TransformedValues/UTMTHei0 "
            "TransformedValues/UTMTEasting TransformedValues/UTMTNorthing "
            "TransformedValues/XYZTX1 TransformedValues/XYZTY1 TransformedValues/XYZTZ1 "
            "TransformedValues/XYZTX2 TransformedValues/XYZTY2 TransformedValues/XYZTZ2 "
            "Echovant/SensorStringFormat Echovant/ZeroDepthClean ");
}

TEST_F(SettingsFile, MissingFileGivesDefaultsAndIntegersFallBackToZero) {
  ProfileFile file(path);
  EXPECT_EQ(readGeoSettings(file), GeoSettings{});
  // The file appears only after the same ProfileFile object has been read once, so an earlier miss
  // must not be remembered. The temporary stream closes at the end of this statement, before the
  // next read.
  std::ofstream(path) << "[PageControl]\nActivePageIndex=abc\n[CloseToTray]\nCloseToTray=7\n";
  GeoSettings s = readGeoSettings(file);
  // Text that is no integer gives 0, while 7 counts as true just like the 1 that the writer
  // stores.
  EXPECT_EQ(s.activePageIndex, 0);
  EXPECT_TRUE(s.closeToTray);
}

TEST_F(SettingsFile, LocationBesideTheProgramFromTheEnvironmentOrInTheFallbackFolder) {
  auto program = dir / "bin" / "terravix";
  std::filesystem::create_directories(program.parent_path());
  auto fallback = dir / "config";
  // A path from the environment is returned as it stands and comes before the program's own
  // folder.
  EXPECT_EQ(LocateSettingsFile(program, "/tmp/elsewhere.ini", fallback).path, "/tmp/elsewhere.ini");
  // An empty environment value counts as not set, as does the null pointer further down.
  SettingsLocation beside = LocateSettingsFile(program, "", fallback);
  EXPECT_EQ(beside.path, dir / "bin" / "terravix.INI");
  EXPECT_FALSE(beside.fallback);
  // A program folder that cannot take the file (here: one that does not
  // exist, which even root cannot write into).
  SettingsLocation moved = LocateSettingsFile(dir / "gone" / "terravix", nullptr, fallback);
  EXPECT_TRUE(moved.fallback);
  EXPECT_EQ(moved.path, fallback / "terravix.INI");
  // The test never creates this folder, so the call itself must have done so.
  EXPECT_TRUE(std::filesystem::is_directory(fallback));
}

} // namespace
} // namespace terravix
