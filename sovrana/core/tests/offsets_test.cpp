/*
 * Runs a survey's offset texts through the code that checks them, prints them as a report and
 * lists them as settings, and tests the check on the clock text. The tests of those three start
 * from the same valid set in surveyDay(); the check cases then alter their own copy and compare
 * the first error reported, while the report and settings tests use the set as it stands. No test
 * leaves state behind for another, so their order does not matter.
 */
#include "sovrana/core/offsets.h"

#include <gtest/gtest.h>

namespace {

using namespace sovrana;

// A set that passes CheckOffsets: A + C is 1.20 + 2.32 = 3.52, within 0.02 of B at 3.50. The
// report and settings tests repeat these texts literally, so a change here must be made there too.
OffsetTexts surveyDay() {
  OffsetTexts f;
  f.OffsetA = "1.20";
  f.OffsetB = "3.50";
  f.OffsetC = "2.32";
  f.SV = "1520";
  f.TideHt = "0.35";
  f.Location = "Haliç";
  f.SurveyBoat = "Marmara 3";
  f.Surveyor = "A. Yılmaz";
  f.time = "2014-03-05 142501123";
  return f;
}

TEST(OffsetsChecks, StopAtTheFirstFieldInError) {
  struct Case {
    // A lambda without captures converts to this plain function pointer, so each row can carry its
    // own edit of the valid set.
    void (*change)(OffsetTexts &);
    const char *focus; // nullptr: passes
    // Null in the rows that pass; the loop leaves those rows before it uses this text.
    const char *english;
  };
  // The rows pin the limits from both sides. With B at 3.0, A + C = 3.025 passes and 3.0251 fails;
  // sound velocity passes at 1300 and 1700 themselves and fails at 1299.9 and 1700.1. Text with no
  // number at its start, such as "x" or "-", gets the "Recheck" message, while text that starts
  // with a number but is not wholly one is quoted back in the message.
  const Case cases[] = {
      {[](OffsetTexts &) {}, nullptr, nullptr},
      {[](OffsetTexts &f) { f.OffsetC = "2.40"; }, "OffsetA",
       "Measurements contains error: A + C must be close enough to B."},
      {[](OffsetTexts &f) { f.OffsetA = "1.0", f.OffsetB = "3.0", f.OffsetC = "2.025"; }, nullptr,
       nullptr},
      {[](OffsetTexts &f) { f.OffsetA = "1.0", f.OffsetB = "3.0", f.OffsetC = "2.0251"; },
       "OffsetA", "Measurements contains error: A + C must be close enough to B."},
      {[](OffsetTexts &f) { f.SV = "1300"; }, nullptr, nullptr},
      {[](OffsetTexts &f) { f.SV = "1700"; }, nullptr, nullptr},
      {[](OffsetTexts &f) { f.SV = "1299.9"; }, "SV", "Error in Sound Velocity (SV) value"},
      {[](OffsetTexts &f) { f.SV = "1700.1"; }, "SV", "Error in Sound Velocity (SV) value"},
      {[](OffsetTexts &f) { f.OffsetA = ""; }, "OffsetA", "Failed! Recheck offset A"},
      {[](OffsetTexts &f) { f.OffsetB = "x"; }, "OffsetB", "Failed! Recheck offset B"},
      {[](OffsetTexts &f) { f.TideHt = "-"; }, "TideHt", "Failed! Recheck tide height"},
      {[](OffsetTexts &f) { f.Surveyor = ""; }, "Surveyor",
       "Failed! Name of surveyor cannot be missing"},
      {[](OffsetTexts &f) { f.Surveyor = " "; }, nullptr, nullptr}, // blanks count as a name
      {[](OffsetTexts &f) { f.OffsetA = "  1.20"; }, nullptr, nullptr},
      // Begins with a number, but the whole text is none.
      {[](OffsetTexts &f) { f.OffsetB = "3.50m"; }, "OffsetB",
       "Offset B: '3.50m' is not a valid floating point value"},
      // Every offset is read whole, the tide too: past what the records can
      // carry, after a number, or with a decimal comma.
      {[](OffsetTexts &f) { f.TideHt = "1e999"; }, "TideHt",
       "Tide Ht: '1e999' is not a valid floating point value"},
      {[](OffsetTexts &f) { f.TideHt = "0.35 m"; }, "TideHt",
       "Tide Ht: '0.35 m' is not a valid floating point value"},
      {[](OffsetTexts &f) { f.TideHt = "0,35"; }, "TideHt",
       "Tide Ht: '0,35' is not a valid floating point value. Numbers take a point as the decimal "
       "separator (0.35)."},
      {[](OffsetTexts &f) { f.OffsetC = "-1e400"; }, "OffsetC",
       "Offset C: '-1e400' is not a valid floating point value"},
  };
  for (const Case &c : cases) {
    // A fresh copy for each row, so that one row's edit cannot cause the next row's error.
    OffsetTexts f = surveyDay();
    c.change(f);
    const auto failure = CheckOffsets(f, false);
    if (!c.focus) {
      // The message is streamed only if the expectation fails, which is when there is a failure to
      // read it from.
      EXPECT_FALSE(failure) << failure->message;
      continue;
    }
    // Ends the test if there is no failure, since the two lines below dereference it.
    ASSERT_TRUE(failure) << c.english;
    EXPECT_EQ(failure->focus, c.focus);
    EXPECT_EQ(failure->message, c.english);
  }
  // The second argument set to true selects the Turkish messages; the field labels inside them
  // change too, as "Su Kotu" for "Tide Ht" shows.
  OffsetTexts noBoat = surveyDay();
  noBoat.SurveyBoat = "";
  EXPECT_EQ(CheckOffsets(noBoat, true)->message, "Başarısız! Ölçme aracının adı boş olamaz");
  OffsetTexts farTide = surveyDay();
  farTide.TideHt = "1e999";
  EXPECT_EQ(CheckOffsets(farTide, true)->message,
            "Su Kotu: '1e999' geçerli bir ondalık sayı değil");
}

// Labels are filled with dots to one width per language, 34 characters in English and 44 in
// Turkish, followed by a tab and "=". The width counts characters, not bytes: "Ölçen" gets as many
// dots as "Zaman", though its accented letters take more bytes in UTF-8.
TEST(OffsetsReport, PadsItsLabelsWithDotsInEitherLanguage) {
  const OffsetTexts f = surveyDay();
  EXPECT_EQ(OffsetsReport(f, false, false),
            "\n\nSovrana - offsets essential for post processing"
            "\nTime..............................\t=2014-03-05 142501123"
            "\nSurvey Location...................\t=Haliç"
            "\nSurvey Boat.......................\t=Marmara 3"
            "\nTransducer Draft (A)..............\t=1.20"
            "\nTransducer - Antenna Offset (B)...\t=3.50"
            "\nAntenna Height Above Water (C)....\t=2.32"
            "\nSound Velocity....................\t=1520"
            "\nTide Height.......................\t=0.35"
            "\nSurveyor..........................\t=A. Yılmaz");
  // With both flags set the labels are Turkish and the sound velocity line says that a profile was
  // used instead of showing 1520.
  EXPECT_EQ(OffsetsReport(f, true, true),
            "\n\nSovrana - veri işleme için gerekli değerler"
            "\nZaman.......................................\t=2014-03-05 142501123"
            "\nYer.........................................\t=Haliç"
            "\nÖlçme botu..................................\t=Marmara 3"
            "\nTransduser su kesimi (A)....................\t=1.20"
            "\nTransduser ile GPS anteni arası mesafe (B)..\t=3.50"
            "\nSudan antene olan mesafe (C)................\t=2.32"
            "\nSes hızı....................................\t=Ses hızı profili kullanıldı"
            "\nSu kotu.....................................\t=0.35"
            "\nÖlçen.......................................\t=A. Yılmaz");
}

TEST(OffsetsSettings, AreWrittenInOrderWithPaddedKeys) {
  const auto values = OffsetsSettings(surveyDay());
  // Asserted rather than expected, because the lines below index up to values[8].
  ASSERT_EQ(values.size(), 9u);
  EXPECT_EQ(values[0].key, "Offset A     ");
  EXPECT_EQ(values[5].key, "Time         ");
  EXPECT_EQ(values[5].value, "2014-03-05 142501123");
  // Shorter keys are padded with blanks to 13 characters; this one has 14 and so gets none.
  EXPECT_EQ(values[8].key, "SurveyLocation");
  EXPECT_EQ(values[8].value, "Haliç");
}

// The time of day has to be run together, as in 142501123; a text with 14:25:01 is reported as
// changed.
TEST(ClockFormat, WarnsWhenTheClockShowsAColon) {
  EXPECT_FALSE(ClockFormatChanged("2014-03-05 142501123"));
  EXPECT_TRUE(ClockFormatChanged("05.03.2014 14:25:01"));
}

} // namespace
