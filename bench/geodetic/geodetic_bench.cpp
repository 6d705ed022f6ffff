// Points per second of the projection and of the datum transformation,
// numbers in and texts out, and of a datum grid's rows (cells in, cells out),
// against PROJ's cct on the same points in the same run.
//
// cct is timed as a whole process over a file of the points, minus the time
// of the same process over one point, so its start-up does not count; its
// figure includes reading and writing the texts, as ours does. The time is
// the processor time of the process (user and system), comparable with the
// processor time of ours on a busy machine.
#include "geodetic/angles.h"
#include "geodetic/datum_transform.h"
#include "geodetic/grid_rows.h"
#include "geodetic/transverse_mercator.h"

#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include "bench/support/cct_timing.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using platform::text::formatGeneral;

constexpr int kPoints = 100000; // a large grid
const std::string kTmParameters = "27 0 0.9996 500000 0";
const std::string kEllipsoids = "6378137 0.00335281066474748 6378388 0.00336700336700337";
const std::string kDatumPair = "6378388 0.00336700336700337 -1.2 0.81 -0.24 0.37 -87 -98 -121 "
                               "6378137 0.00335281066474748 0.3 -0.1 0.2 0.05 1.5 -2.5 3.5";
// The same operations as PROJ pipelines.
const std::vector<std::string> kProjTmerc = {
    "+proj=tmerc", "+approx",   "+a=6378137", "+f=0.00335281066474748",
    "+lon_0=27",   "+k=0.9996", "+x_0=500000"};
const std::vector<std::string> kProjDatum = {"+proj=pipeline",
                                             "+step",
                                             "+proj=cart",
                                             "+a=6378388",
                                             "+f=0.00336700336700337",
                                             "+step",
                                             "+proj=helmert",
                                             "+convention=coordinate_frame",
                                             "+exact",
                                             "+x=-87",
                                             "+y=-98",
                                             "+z=-121",
                                             "+rx=0.81",
                                             "+ry=-0.24",
                                             "+rz=0.37",
                                             "+s=-1.2",
                                             "+step",
                                             "+inv",
                                             "+proj=helmert",
                                             "+convention=coordinate_frame",
                                             "+exact",
                                             "+x=1.5",
                                             "+y=-2.5",
                                             "+z=3.5",
                                             "+rx=-0.1",
                                             "+ry=0.2",
                                             "+rz=0.05",
                                             "+s=0.3",
                                             "+step",
                                             "+inv",
                                             "+proj=cart",
                                             "+a=6378137",
                                             "+f=0.00335281066474748"};

struct Point {
  double lat, lon, h;
};

const std::vector<Point> &points() {
  static const std::vector<Point> all = [] {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> lat(35, 43), lon(24, 30), h(-50, 2500);
    std::vector<Point> p;
    for (int i = 0; i < kPoints; ++i)
      p.push_back({lat(random), lon(random), h(random)});
    return p;
  }();
  return all;
}

void BM_GeographicToTM(benchmark::State &state) {
  const auto &all = points(); // made before the clock runs
  std::size_t written = 0;
  for (auto _ : state)
    for (const auto &p : all) {
      const std::string text = formatGeneral(p.lat) + " " + formatGeneral(p.lon);
      written += geodetic::GeographicToTM(text, kTmParameters, kEllipsoids,
                                          geodetic::GridEllipsoid::FirstPair)
                     .size();
    }
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GeographicToTM)->Unit(benchmark::kMillisecond);

void BM_TransformDatumBLH(benchmark::State &state) {
  const auto &all = points(); // made before the clock runs
  std::size_t written = 0;
  for (auto _ : state)
    for (const auto &p : all) {
      const std::string text =
          formatGeneral(p.lat) + " " + formatGeneral(p.lon) + " " + formatGeneral(p.h);
      written +=
          geodetic::TransformDatum("BLH", text, kDatumPair, geodetic::kTerravixDefaultDecimals)
              .size();
    }
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TransformDatumBLH)->Unit(benchmark::kMillisecond);

// The share of the number texts alone: the four numbers that
// BM_GeographicToTM formats per point (two in, two out).
void BM_FormatGeneralFourPerPoint(benchmark::State &state) {
  const auto &all = points(); // made before the clock runs
  std::size_t written = 0;
  for (auto _ : state)
    for (const auto &p : all)
      for (double v : {p.lat, p.lon, p.lat * 12345.678, p.lon * 98765.4321})
        written += formatGeneral(v).size();
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FormatGeneralFourPerPoint)->Unit(benchmark::kMillisecond);

// A datum grid's rows as Terravix's grid command converts them: the
// latitude and longitude cells in degrees, minutes and seconds, the height
// cell as typed; the target cells written with the precision's decimals.
struct Row {
  std::string latitude, longitude, height;
};

const std::vector<Row> &rows() {
  static const std::vector<Row> all = [] {
    std::vector<Row> r;
    for (const auto &p : points()) {
      auto dms = [](double degrees) {
        const int d = static_cast<int>(degrees);
        const double minutes = (degrees - d) * 60;
        const int m = static_cast<int>(minutes);
        return std::to_string(d) + " " + std::to_string(m) + " " +
               platform::text::formatFixed((minutes - m) * 60, 4);
      };
      r.push_back({dms(p.lat), dms(p.lon), platform::text::formatFixed(p.h, 3)});
    }
    return r;
  }();
  return all;
}

// Through the text function, as the grid command did: the point text
// written, the answer read back, the cells written.
void BM_DatumGridRow_TextFunction(benchmark::State &state) {
  const auto decimals = geodetic::kTerravixDefaultDecimals;
  const auto &grid = rows();
  std::size_t written = 0;
  for (auto _ : state)
    for (const auto &row : grid) {
      const std::string point = formatGeneral(geodetic::ParseDMS(row.latitude)) + " " +
                                formatGeneral(geodetic::ParseDMS(row.longitude)) + " " + row.height;
      const std::string answer = geodetic::TransformDatum("BLH", point, kDatumPair, decimals);
      long double numbers[4];
      if (platform::text::scanBlankSeparated(answer, numbers) != 3) continue;
      for (int i = 0; i < 3; ++i)
        written += platform::text::formatFixed(numbers[i], i < 2 ? decimals.angle : decimals.height)
                       .size();
    }
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_DatumGridRow_TextFunction)->Unit(benchmark::kMillisecond);

// With numbers between the steps: the same cells written.
void BM_DatumGridRow_Numbers(benchmark::State &state) {
  const auto decimals = geodetic::kTerravixDefaultDecimals;
  const auto converter = geodetic::DatumRows::create(kDatumPair, decimals);
  const auto &grid = rows();
  std::size_t written = 0;
  for (auto _ : state)
    for (const auto &row : grid) {
      const auto latitude = geodetic::pointNumber(geodetic::ParseDMS(row.latitude));
      const auto longitude = geodetic::pointNumber(geodetic::ParseDMS(row.longitude));
      const auto height = geodetic::readPointNumber(row.height);
      if (!latitude || !longitude || !height) continue;
      const auto result = converter->geodetic({*latitude, *longitude, *height});
      if (!result) continue;
      written += platform::text::formatFixed(result->latitude, decimals.angle).size() +
                 platform::text::formatFixed(result->longitude, decimals.angle).size() +
                 platform::text::formatFixed(result->height, decimals.height).size();
    }
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_DatumGridRow_Numbers)->Unit(benchmark::kMillisecond);

void runCct(benchmark::State &state, const std::vector<std::string> &operation) {
  std::vector<bench::CctPoint> cctPoints;
  for (const auto &p : points())
    cctPoints.push_back({p.lat, p.lon, p.h});
  bench::runCct(state, operation, cctPoints);
}

void BM_ProjTmerc(benchmark::State &state) {
  runCct(state, kProjTmerc);
}
BENCHMARK(BM_ProjTmerc)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ProjDatumPipeline(benchmark::State &state) {
  runCct(state, kProjDatum);
}
BENCHMARK(BM_ProjDatumPipeline)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
