/*
 * Pins the texts written for event marks, the distance and bearing measured from a clicked point,
 * and the turn-taking that fills the ends of a run line. The record, label and measuring functions
 * depend on their arguments alone, while RunlinePick remembers between presses which end comes
 * next, so the order of its calls matters.
 */
#include "sovrana/core/event_marks.h"

#include <gtest/gtest.h>

namespace {

using namespace sovrana;

TEST(EventMarkRecord, CarriesNumberTimePositionDepthsAndHeading) {
  gnss::TDateTimeParts when;
  when.Year = 2014;
  when.Month = 3;
  when.Day = 5;
  when.Hour = 14;
  when.Minute = 25;
  when.Second = 1;
  when.Millisecond = 123;
  // The time is run together without separators, 14:25:01.123 as 142501123. Numbers are rounded to
  // one decimal, -3.26 to -3.3, but the depths are texts copied unchanged, so the colons of the
  // second follow straight on the label's own.
  EXPECT_EQ(EventMarkRecord({7, 512345.71, 4567890.06, "13.00", "::::::::::", -3.26}, when),
            "\nEvent No:7,\tDate & Time:2014-03-05 142501123,\tEasting:512345.7,"
            "\tNorthing:4567890.1,\tTrue Depth:13.00,\tTrue Depth:::::::::::,\tHeading:-3.3");
  // Before the first map tick: 0, 0 and the initial heading of 1e-9.
  EXPECT_NE(EventMarkRecord({1, 0, 0, "", "", 1e-9}, when).find("Easting:0.0,\tNorthing:0.0"),
            std::string::npos);
  EXPECT_EQ(EventLabelFont("10"), "Txt,10,N");
  EXPECT_EQ(NextEventNumber(0), 1);
}

TEST(DistanceAndBearing, AreMeasuredFromTheClickedPoint) {
  struct Case {
    double x, y;
    const char *distance, *bearing;
  };
  // Bearings run clockwise from the positive y axis and stay positive: due west is 270, not -90.
  // The reference point itself gives 0.
  const Case cases[] = {
      {1100, 1100, "Distance: 141.42", "Bearing: 45.00"},
      {1000, 900, "Distance: 100.00", "Bearing: 180.00"},
      {900, 1000, "Distance: 100.00", "Bearing: 270.00"},
      {1100, 1000, "Distance: 100.00", "Bearing: 90.00"},
      {1000, 1100, "Distance: 100.00", "Bearing: 0.00"},
      {1000, 1000, "Distance: 0.00", "Bearing: 0.00"},
      {900, 900, "Distance: 141.42", "Bearing: 225.00"},
  };
  for (const Case &c : cases) {
    const MeasureTexts t = MeasureFromReference(1000, 1000, c.x, c.y, false);
    EXPECT_EQ(t.distance, c.distance) << c.x << "," << c.y;
    EXPECT_EQ(t.bearing, c.bearing) << c.x << "," << c.y;
  }
  EXPECT_EQ(MeasureFromReference(1000, 1000, 1100, 1100, true).bearing, "Doğrultu: 45.00");
  EXPECT_EQ(DistanceLabel(0, true), "Mesafe: 0.00");
  EXPECT_FALSE(ReferenceSet(0, 0));
  // A northing of 0 is enough for the point to count as not set, whatever the easting.
  EXPECT_FALSE(ReferenceSet(1000, 0));
  EXPECT_TRUE(ReferenceSet(1000, 1));
  EXPECT_EQ(CursorEastingLabel(1234.565), "E:1234.57");
}

TEST(RunlinePick, AlternatesBetweenStartAndEndPoints) {
  using Fill = RunlinePick::Fill;
  // The third true press opens a new pair. That is why the following false press still yields the
  // end points, while false with no pair open yields nothing.
  RunlinePick pick;
  EXPECT_EQ(pick.press(false), Fill::Nothing);
  EXPECT_EQ(pick.press(true), Fill::StartPoints);
  EXPECT_EQ(pick.press(true), Fill::EndPoints);
  EXPECT_EQ(pick.press(true), Fill::StartPoints);
  // The window closed between the two presses: the next press completes the pair.
  EXPECT_EQ(pick.press(false), Fill::EndPoints);
  EXPECT_EQ(pick.press(false), Fill::Nothing);
}

} // namespace
