/*
 * Tests the generators that turn text fields into survey lines on a plane, either across a base
 * line or parallel to it. Each generator returns a variant holding either the whole list of lines,
 * with the base line last, or a FieldError naming the control at fault. The tests therefore check
 * which alternative is held, or take it directly with std::get, which throws if it is the other
 * one.
 */
#include "sovrana/core/run_lines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace sovrana;

double length(const PlaneLine &l) {
  return std::hypot(l.to.x - l.from.x, l.to.y - l.from.y);
}

// Fixes the base line's start at (1000, 2000) and leaves its end, the spacing and the reach to
// each side to the caller. The values stay text so that the error cases can pass malformed ones.
PerpendicularFields perpendicular(const char *e2, const char *n2, const char *space = "10",
                                  const char *dist = "100") {
  return {"1000", "2000", e2, n2, space, dist};
}

TEST(PerpendicularRunlines, CrossTheBaseLineAtEverySpacing) {
  // A 95 m base line due east: nine cross lines at 10 .. 90 m, each 200 m
  // long from its right-hand (south) end to its left-hand end, then the base line.
  auto result = GeneratePerpendicular(perpendicular("1095", "2000"));
  ASSERT_TRUE(std::holds_alternative<std::vector<PlaneLine>>(result));
  const auto &lines = std::get<std::vector<PlaneLine>>(result);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], (PlaneLine{{1010, 1900}, {1010, 2100}}));
  EXPECT_EQ(lines[8], (PlaneLine{{1090, 1900}, {1090, 2100}}));
  EXPECT_EQ(lines[9], (PlaneLine{{1000, 2000}, {1095, 2000}}));

  // 100 m with spacing 10: the tenth line passes through the end point.
  const auto full =
      std::get<std::vector<PlaneLine>>(GeneratePerpendicular(perpendicular("1060", "2080")));
  // The base line runs 60 east and 80 north, so it is 100 m long: ten cross lines at 10 to 100 m,
  // plus the base line.
  ASSERT_EQ(full.size(), 11u);
  // A cross line is centred on the base line, so its two ends add up to twice the crossing point.
  EXPECT_NEAR(full[9].from.x + full[9].to.x, 2 * 1060, 1e-9);
  EXPECT_NEAR(full[9].from.y + full[9].to.y, 2 * 2080, 1e-9);
  EXPECT_NEAR(length(full[3]), 200, 1e-9);

  // Coinciding points: only the base line, of length 0.
  EXPECT_EQ(
      std::get<std::vector<PlaneLine>>(GeneratePerpendicular(perpendicular("1000", "2000"))).size(),
      1u);
}

TEST(ParallelRunlines, PairOffOnBothSidesFromTheInsideOut) {
  // Count 50 at 10 m gives 50 pairs and the base line, 101 lines. Pair k takes indexes 2k - 2
  // (right) and 2k - 1 (left), so index 98 is the right-hand line of pair 50, at 500 m.
  ParallelFields f{"0", "0", "0", "1000", "50", "10"};
  const auto lines = std::get<std::vector<PlaneLine>>(GenerateParallel(f));
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0], (PlaneLine{{10, 0}, {10, 1000}})); // right of a line due north: east
  EXPECT_EQ(lines[1], (PlaneLine{{-10, 0}, {-10, 1000}}));
  EXPECT_EQ(lines[98], (PlaneLine{{500, 0}, {500, 1000}}));
  EXPECT_EQ(lines[100], (PlaneLine{{0, 0}, {0, 1000}}));
  f.eCount = "2.5";
  EXPECT_EQ(std::get<std::vector<PlaneLine>>(GenerateParallel(f)).size(), 7u);
}

TEST(RunlineFields, AreCheckedBeforeTheMapIsTouched) {
  struct Case {
    PerpendicularFields fields;
    const char *control;
    FieldError::Problem problem;
  };
  // The "20O0" row has a letter O among the digits. The last row has valid numbers, but about 1e9
  // m at 0.001 m spacing would ask for some 1e12 lines, so the spacing is refused as out of range.
  const Case perpendicularCases[] = {
      {perpendicular("1095", "2000", "0"), "eSpace", FieldError::Problem::NotPositive},
      {perpendicular("1095", "2000", "-10"), "eSpace", FieldError::Problem::NotPositive},
      {perpendicular("1095", "2000", "ten"), "eSpace", FieldError::Problem::NotANumber},
      {perpendicular("1095", "2000", "10", ""), "eDist", FieldError::Problem::NotANumber},
      {perpendicular("1095", "20O0"), "eN2", FieldError::Problem::NotANumber},
      {perpendicular("1e9", "2000", "0.001"), "eSpace", FieldError::Problem::OutOfRange},
  };
  for (const Case &c : perpendicularCases) {
    const auto result = GeneratePerpendicular(c.fields);
    // Asserted because std::get<FieldError> below would throw if lines had been generated.
    ASSERT_TRUE(std::holds_alternative<FieldError>(result)) << c.control;
    EXPECT_EQ(std::get<FieldError>(result).control, c.control);
    EXPECT_EQ(std::get<FieldError>(result).problem, c.problem);
  }
  struct ParallelCase {
    ParallelFields fields;
    const char *control;
  };
  // The "nan" row matters because every ordering comparison with NaN is false, so a test for "not
  // above 0" written as count <= 0 would let it through.
  const ParallelCase parallelCases[] = {
      {{"0", "0", "0", "1000", "0", "10"}, "eCount"},
      {{"0", "0", "0", "1000", "-1", "10"}, "eCount"},
      {{"0", "0", "0", "1000", "nan", "10"}, "eCount"},
      {{"0", "0", "0", "1000", "50", "0"}, "eDistance"},
      {{"0", "0", "0", "1000", "1e12", "10"}, "eCount"},
      {{"5", "5", "5", "5", "50", "10"}, "eE22"}, // no base line to be parallel to
  };
  for (const ParallelCase &c : parallelCases) {
    const auto result = GenerateParallel(c.fields);
    ASSERT_TRUE(std::holds_alternative<FieldError>(result)) << c.control;
    EXPECT_EQ(std::get<FieldError>(result).control, c.control);
  }
  // The English message uses the field's label and quotes the text as typed, not the control's
  // name.
  EXPECT_EQ(
      std::get<FieldError>(GenerateParallel({"0", "0", "0", "1000", "0", "10"})).message(false),
      "Count: '0' must be greater than 0.");
}

} // namespace
