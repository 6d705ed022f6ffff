// The library keeps no shared mutable state and reads nothing from the
// process locale: the same call gives the same text on any thread and under a
// locale with ',' as decimal separator.
#include "geodetic/geodetic.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace geodetic;

// Each half is a semi-major axis and flattening followed by seven numbers, 18 numbers in one text.
const std::string kPair = "6378388 0.00336700336700337 -1.2 0.81 -0.24 0.37 -87 -98 -121 "
                          "6378137 0.00335281066474748 0 0 0 0 0 0 0";
const std::string kUtm = "27 0 0.9996 500000 0";
const std::string kEllipsoids = "6378137 0.00335281066474748 6378388 0.00336700336700337";

// Answers six calls in a fixed order. The salt becomes the first decimal of the latitude, so salt
// 3 gives the point "41.3 28.5"; it reaches the TransformDatum and GeographicToGrid texts, while
// the other four answers are the same for each salt. The locale test picks out index 1, the
// GeodeticToECEF text, so a reordering here must be followed there.
std::vector<std::string> results(int salt) {
  const std::string point = "41." + std::to_string(salt) + " 28.5";
  return {
      FormatAngle(ParseDMS("-41 30 36.25"), "DMS", 4, 6),
      GeodeticToECEF(41.25L, 28.5L, 100.5L, 6378137, 0.00335281066474748L),
      TransformDatum("BLH", point + " 10", kPair, kTerravixDefaultDecimals),
      TransformDatumECEF("XYZ", "4208830.5 2285000.25 4184000.75", kPair, kSovranaDecimals),
      GeographicToGrid(point, kPair, kUtm, kEllipsoids, GridEllipsoid::SecondPair),
      GridToGeographic("512345.5 4543210.25", kPair, kUtm, kEllipsoids, GridEllipsoid::FirstPair,
                       kTerravixDefaultDecimals),
  };
}

TEST(Environment, SameTextsOnEveryThread) {
  std::vector<std::vector<std::string>> expected;
  for (int salt = 0; salt < 8; ++salt)
    expected.push_back(results(salt));
  // One slot per thread, sized before the threads start: each thread writes its own element and
  // just reads expected, so no lock is needed. The counts are read after the joins.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round)
        for (int salt = 0; salt < 8; ++salt)
          if (results(salt) != expected[salt]) ++mismatches[t];
    });
  for (auto &thread : threads)
    thread.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(Environment, AlternatingParameterSetsGiveEachItsOwnTexts) {
  // More parameter sets than a thread keeps, in turn and back and forth:
  // every answer is the one its own parameters give on a fresh thread.
  std::vector<std::string> pairs, tms;
  for (int k = 0; k < 6; ++k) {
    pairs.push_back("6378388 0.00336700336700337 -1.2 0.81 -0.24 0.37 -87 -98 -" +
                    std::to_string(100 + k) + " 6378137 0.00335281066474748 0 0 0 0 0 0 0");
    tms.push_back(std::to_string(20 + k) + " 0 0.9996 500000 0");
  }
  auto answer = [&](int k) {
    return TransformDatum("BLH", "41.5 28.5 10", pairs[k], kTerravixDefaultDecimals) + "|" +
           GeographicToTM("41.5 28.5", tms[k], kEllipsoids, GridEllipsoid::FirstPair);
  };
  // Each reference comes from a new thread that is joined before the next one starts, so nothing a
  // thread keeps from an earlier set can reach it.
  std::vector<std::string> fresh(6);
  for (int k = 0; k < 6; ++k)
    std::thread([&, k] { fresh[k] = answer(k); }).join();
  // If a set answered like set 0, a mix-up between the two would pass unnoticed in the loop below.
  for (int k = 1; k < 6; ++k)
    ASSERT_NE(fresh[k], fresh[0]);
  // Runs on one thread and mixes quick returns (0, 1, 0, 1), an immediate repeat (2, 2) and full
  // sweeps up and down, so sets are asked for again after few and after many others.
  const int order[] = {0, 1, 0, 1, 2, 3, 4, 5, 0, 5, 2, 2, 4, 1, 3, 0, 5, 4, 3, 2, 1, 0};
  for (int k : order)
    EXPECT_EQ(answer(k), fresh[k]) << k;
}

TEST(Environment, TextsDoNotDependOnTheLocale) {
  const auto before = results(3);
  const char *chosen = nullptr;
  // A failed setlocale returns null and leaves the locale as it was, so the skip below has nothing
  // to restore.
  for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "tr_TR.UTF-8", "tr_TR.utf8"})
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  if (!chosen) HS_SKIP_MISSING("no locale with a decimal comma is installed");
  const auto after = results(3);
  const long double parsed = ParseDMS("12.5");
  // The locale belongs to the whole process, so it is put back before the checks, and a failing
  // one cannot leave it set for later tests.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(after, before) << chosen;
  EXPECT_EQ(parsed, 12.5L) << chosen;
  // Equal texts alone would also pass if both held a comma; this rules that out for the ECEF text.
  EXPECT_EQ(before[1].find(','), std::string::npos);
}

} // namespace
