// The library against PROJ (proj_trans) and GeographicLib in one process, on
// the same 1,000,000 points (latitudes 35 to 43, longitudes 24 to 30, heights
// -50 to 2500 m), each side with its text handling:
//   - texts in and out: ours through the text functions; the peers read the
//     same point texts with std::from_chars and write their results with
//     std::to_chars (15 significant digits for grid coordinates, 8/8/3
//     decimals for geographic ones, as ours);
//   - the numeric cores alone, numbers in and out.
// Each benchmark runs over all points; "ns_per_point" is the figure to read.
#include "geodetic/datum_pair.h"
#include "geodetic/datum_transform.h"
#include "geodetic/parameter_texts.h"
#include "geodetic/tm_projection.h"
#include "geodetic/transverse_mercator.h"

#include "platform/text/number_format.h"

#include <GeographicLib/TransverseMercator.hpp>
#include <benchmark/benchmark.h>
#include <proj.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::text::formatGeneral;

// Runs one seeded set of points through the three libraries and reports a time per point for each.
// The inputs and the peers' set-up objects are built on first use and fetched before a benchmark's
// timed loop, so their cost is not counted. Text benchmarks add up output lengths and core
// benchmarks add up coordinates; DoNotOptimize keeps that total alive, so the compiler cannot drop
// the work. The parameters are written out separately for each library and must be changed
// together, or the sides stop computing the same operation.
constexpr int kPoints = 1000000;
// 27, 0.9996 and 500000 come back as lon_0, k and x_0 in the PROJ strings and as literals in the
// GeographicLib calls.
const std::string kTmParameters = "27 0 0.9996 500000 0";
// FirstPair selects 6378137 and its flattening, the ellipsoid given to both peers; the second pair
// plays no part in these runs.
const std::string kEllipsoids = "6378137 0.00335281066474748 6378388 0.00336700336700337";
// Each half holds an ellipsoid, then scale, three rotations and three shifts. PROJ names the same
// values in another order: -1.2 is +s, 0.81 -0.24 0.37 are +rx +ry +rz, and -87 -98 -121 are +x +y
// +z.
const std::string kDatumPair = "6378388 0.00336700336700337 -1.2 0.81 -0.24 0.37 -87 -98 -121 "
                               "6378137 0.00335281066474748 0.3 -0.1 0.2 0.05 1.5 -2.5 3.5";
// +approx selects PROJ's faster series, which loses accuracy sooner away from the central
// meridian; the points stay within 3 degrees of it.
const char *kProjTmercApprox = "+proj=tmerc +approx +a=6378137 +f=0.00335281066474748 +lon_0=27 "
                               "+k=0.9996 +x_0=500000";
const char *kProjTmerc = "+proj=tmerc +a=6378137 +f=0.00335281066474748 +lon_0=27 +k=0.9996 "
                         "+x_0=500000";
// Goes from geographic to geocentric on the first ellipsoid, through the first Helmert shift into
// the common frame, then back out through the inverse of the second shift and the inverse of cart.
// Without +inv on the last two steps the second datum would be applied in the wrong direction.
const char *kProjDatum =
    "+proj=pipeline +step +proj=cart +a=6378388 +f=0.00336700336700337 "
    "+step +proj=helmert +convention=coordinate_frame +exact +x=-87 +y=-98 +z=-121 +rx=0.81 "
    "+ry=-0.24 +rz=0.37 +s=-1.2 "
    "+step +inv +proj=helmert +convention=coordinate_frame +exact +x=1.5 +y=-2.5 +z=3.5 "
    "+rx=-0.1 +ry=0.2 +rz=0.05 +s=0.3 "
    "+step +inv +proj=cart +a=6378137 +f=0.00335281066474748";

struct Point {
  double lat, lon, h;
};

struct Inputs {
  std::vector<Point> points;
  std::vector<std::string> latLon;   // "lat lon"
  std::vector<std::string> latLonH;  // "lat lon h"
  std::vector<std::string> dmsCells; // latitude, longitude as degree-minute-second cells
};

// The static is filled by the first caller and shared by the later benchmarks, so they all read
// identical points and texts.
const Inputs &inputs() {
  static const Inputs all = [] {
    Inputs in;
    std::mt19937 random(42);
    std::uniform_real_distribution<double> lat(35, 43), lon(24, 30), h(-50, 2500);
    for (int i = 0; i < kPoints; ++i) {
      // The three draws share one generator, and braces fix their order as latitude, longitude,
      // height; another order would give other points.
      const Point p{lat(random), lon(random), h(random)};
      in.points.push_back(p);
      in.latLon.push_back(formatGeneral(p.lat) + " " + formatGeneral(p.lon));
      // Extends the text just pushed, so the latLon line must come first: "41.5 27.25" becomes
      // "41.5 27.25 100".
      in.latLonH.push_back(in.latLon.back() + " " + formatGeneral(p.h));
    }
    return in;
  }();
  return all;
}

void perPoint(benchmark::State &state) {
  state.counters["ns_per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPoints * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The peers' text handling.
int readDoubles(std::string_view text, double *out, int count) {
  const char *p = text.data(), *end = text.data() + text.size();
  int n = 0;
  while (n < count) {
    // std::from_chars does not skip leading blanks itself, so without this loop the second number
    // would fail.
    while (p < end && (*p == ' ' || *p == '\t'))
      ++p;
    auto [next, error] = std::from_chars(p, end, out[n]);
    if (error != std::errc()) break;
    p = next;
    ++n;
  }
  return n;
}

void appendGeneral(std::string &text, double v) {
  char buffer[40];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
  // std::to_chars writes no terminating zero; result.ptr marks the end of the digits.
  text.append(buffer, result.ptr);
}

void appendFixed(std::string &text, double v, int decimals) {
  // Ample for the degrees and heights written here: 41.00012345 takes 11 characters. Far larger
  // values in fixed notation would need a bigger buffer.
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  text.append(buffer, result.ptr);
}

struct Proj {
  // Members are initialized in the order of declaration, so the context must stay above the three
  // operations created in it.
  PJ_CONTEXT *context = proj_context_create();
  PJ *tmercApprox = proj_create(context, kProjTmercApprox);
  PJ *tmerc = proj_create(context, kProjTmerc);
  PJ *datum = proj_create(context, kProjDatum);
};

Proj &proj() {
  // Created once and kept until the process ends, so the handles stay valid for every benchmark.
  static Proj *p = new Proj;
  return *p;
}

const GeographicLib::TransverseMercator &geographicLib() {
  // Takes only the ellipsoid and the scale; the central meridian goes into each Forward call and
  // the false easting is added by the caller.
  static const GeographicLib::TransverseMercator tm(6378137, 0.00335281066474748, 0.9996);
  return tm;
}

// GeographicToTM, texts in and out.

void BM_TextTM_Ours(benchmark::State &state) {
  const auto &in = inputs();
  std::size_t written = 0;
  for (auto _ : state)
    for (const auto &text : in.latLon)
      written += geodetic::GeographicToTM(text, kTmParameters, kEllipsoids,
                                          geodetic::GridEllipsoid::FirstPair)
                     .size();
  benchmark::DoNotOptimize(written);
  perPoint(state);
}
// The pass count is fixed at two, so each run converts 2,000,000 points however fast the library
// is.
BENCHMARK(BM_TextTM_Ours)->Unit(benchmark::kMillisecond)->Iterations(2);

void textProj(benchmark::State &state, PJ *P) {
  const auto &in = inputs();
  std::size_t written = 0;
  for (auto _ : state)
    for (const auto &text : in.latLon) {
      double n[2];
      if (readDoubles(text, n, 2) != 2) continue;
      // PROJ wants longitude first and in radians, while the text has latitude first in degrees,
      // hence n[1] before n[0].
      const PJ_COORD c =
          proj_trans(P, PJ_FWD, proj_coord(proj_torad(n[1]), proj_torad(n[0]), 0, 0));
      std::string out;
      appendGeneral(out, c.xy.x);
      out += ' ';
      appendGeneral(out, c.xy.y);
      written += out.size();
    }
  benchmark::DoNotOptimize(written);
  perPoint(state);
}
void BM_TextTM_ProjApprox(benchmark::State &state) {
  textProj(state, proj().tmercApprox);
}
BENCHMARK(BM_TextTM_ProjApprox)->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_TextTM_ProjDefault(benchmark::State &state) {
  textProj(state, proj().tmerc);
}
BENCHMARK(BM_TextTM_ProjDefault)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TextTM_GeographicLib(benchmark::State &state) {
  const auto &in = inputs();
  const auto &tm = geographicLib();
  std::size_t written = 0;
  for (auto _ : state)
    for (const auto &text : in.latLon) {
      double n[2];
      if (readDoubles(text, n, 2) != 2) continue;
      double x, y;
      tm.Forward(27, n[0], n[1], x, y);
      std::string out;
      // Forward measures x from the central meridian, so the false easting is added here to write
      // the same coordinate as the others.
      appendGeneral(out, x + 500000);
      out += ' ';
      appendGeneral(out, y);
      written += out.size();
    }
  benchmark::DoNotOptimize(written);
  perPoint(state);
}
BENCHMARK(BM_TextTM_GeographicLib)->Unit(benchmark::kMillisecond)->Iterations(2);

// The TM numeric cores.

void BM_CoreTM_Ours(benchmark::State &state) {
  const auto &in = inputs();
  // Parameters are read once, outside the loop, whereas the text benchmark passes them as texts
  // for every point. Both results are dereferenced at once, so the constants must remain readable.
  const geodetic::TransverseMercator tm(
      *geodetic::readGridEllipsoid(kEllipsoids, geodetic::GridEllipsoid::FirstPair),
      *geodetic::readTMParameters(kTmParameters));
  long double sum = 0;
  for (auto _ : state)
    for (const auto &p : in.points) {
      const auto g = tm.forward(p.lat, p.lon);
      sum += g.easting + g.northing;
    }
  benchmark::DoNotOptimize(sum);
  perPoint(state);
}
BENCHMARK(BM_CoreTM_Ours)->Unit(benchmark::kMillisecond)->Iterations(2);

// The estimate with its bounds that decides the written digits (the exact
// computation behind it for the rare undecided one).
void BM_CoreTM_OursEstimate(benchmark::State &state) {
  const auto &in = inputs();
  const geodetic::TransverseMercator tm(
      *geodetic::readGridEllipsoid(kEllipsoids, geodetic::GridEllipsoid::FirstPair),
      *geodetic::readTMParameters(kTmParameters));
  long double sum = 0;
  for (auto _ : state)
    for (const auto &p : in.points) {
      const auto g = tm.estimateForward(p.lat, p.lon);
      // The bounds go into the sum too, so that computing them stays part of the measured work.
      sum += g->point.easting + g->point.northing + g->eastingBound + g->northingBound;
    }
  benchmark::DoNotOptimize(sum);
  perPoint(state);
}
BENCHMARK(BM_CoreTM_OursEstimate)->Unit(benchmark::kMillisecond)->Iterations(2);

void coreProj(benchmark::State &state, PJ *P) {
  const auto &in = inputs();
  double sum = 0;
  for (auto _ : state)
    for (const auto &p : in.points) {
      // The conversion to radians is timed as part of PROJ's core, because the shared points are
      // in degrees.
      const PJ_COORD c =
          proj_trans(P, PJ_FWD, proj_coord(proj_torad(p.lon), proj_torad(p.lat), 0, 0));
      sum += c.xy.x + c.xy.y;
    }
  benchmark::DoNotOptimize(sum);
  perPoint(state);
}
void BM_CoreTM_ProjApprox(benchmark::State &state) {
  coreProj(state, proj().tmercApprox);
}
BENCHMARK(BM_CoreTM_ProjApprox)->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_CoreTM_ProjDefault(benchmark::State &state) {
  coreProj(state, proj().tmerc);
}
BENCHMARK(BM_CoreTM_ProjDefault)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CoreTM_GeographicLib(benchmark::State &state) {
  const auto &in = inputs();
  const auto &tm = geographicLib();
  double sum = 0;
  for (auto _ : state)
    for (const auto &p : in.points) {
      double x, y;
      tm.Forward(27, p.lat, p.lon, x, y);
      // The false easting is left out here; it would add one addition per point.
      sum += x + y;
    }
  benchmark::DoNotOptimize(sum);
  perPoint(state);
}
BENCHMARK(BM_CoreTM_GeographicLib)->Unit(benchmark::kMillisecond)->Iterations(2);

// TransformDatum "BLH", texts in and out.

void BM_TextDatum_Ours(benchmark::State &state) {
  const auto &in = inputs();
  std::size_t written = 0;
  for (auto _ : state)
    for (const auto &text : in.latLonH)
      written +=
          geodetic::TransformDatum("BLH", text, kDatumPair, geodetic::kTerravixDefaultDecimals)
              .size();
  benchmark::DoNotOptimize(written);
  perPoint(state);
}
BENCHMARK(BM_TextDatum_Ours)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TextDatum_ProjPipeline(benchmark::State &state) {
  const auto &in = inputs();
  PJ *P = proj().datum;
  std::size_t written = 0;
  for (auto _ : state)
    for (const auto &text : in.latLonH) {
      double n[3];
      if (readDoubles(text, n, 3) != 3) continue;
      const PJ_COORD c =
          proj_trans(P, PJ_FWD, proj_coord(proj_torad(n[1]), proj_torad(n[0]), n[2], 0));
      std::string out;
      // The pipeline ends in radians with longitude first, so the angles are converted to degrees
      // and latitude is written before longitude.
      appendFixed(out, proj_todeg(c.lpz.phi), 8);
      out += '\t';
      appendFixed(out, proj_todeg(c.lpz.lam), 8);
      out += '\t';
      appendFixed(out, c.lpz.z, 3);
      written += out.size();
    }
  benchmark::DoNotOptimize(written);
  perPoint(state);
}
BENCHMARK(BM_TextDatum_ProjPipeline)->Unit(benchmark::kMillisecond)->Iterations(2);

// The datum numeric cores.

void BM_CoreDatum_Ours(benchmark::State &state) {
  const auto &in = inputs();
  // Built once from the pair's text, so only the transformation itself is timed.
  const geodetic::DatumTransformation t(
      *geodetic::readDatumPair(kDatumPair, geodetic::PairPrecision::Double));
  long double sum = 0;
  for (auto _ : state)
    for (const auto &p : in.points) {
      const auto g = t.firstToSecond({p.lat, p.lon, p.h});
      sum += g->latitude + g->longitude + g->height;
    }
  benchmark::DoNotOptimize(sum);
  perPoint(state);
}
BENCHMARK(BM_CoreDatum_Ours)->Unit(benchmark::kMillisecond)->Iterations(2);

// The estimate that decides the written digits (the exact computation
// behind it for the rare undecided one).
void BM_CoreDatum_OursEstimate(benchmark::State &state) {
  const auto &in = inputs();
  const geodetic::DatumTransformation t(
      *geodetic::readDatumPair(kDatumPair, geodetic::PairPrecision::Double));
  long double sum = 0;
  for (auto _ : state)
    for (const auto &p : in.points) {
      const auto g = t.estimateFirstToSecond({p.lat, p.lon, p.h});
      // Only the estimated point is summed, which is enough to keep the call from being dropped.
      sum += g->point.latitude + g->point.longitude + g->point.height;
    }
  benchmark::DoNotOptimize(sum);
  perPoint(state);
}
BENCHMARK(BM_CoreDatum_OursEstimate)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CoreDatum_ProjPipeline(benchmark::State &state) {
  const auto &in = inputs();
  PJ *P = proj().datum;
  double sum = 0;
  for (auto _ : state)
    for (const auto &p : in.points) {
      const PJ_COORD c =
          proj_trans(P, PJ_FWD, proj_coord(proj_torad(p.lon), proj_torad(p.lat), p.h, 0));
      // Radians and metres are mixed on purpose: the sum only consumes the results and has no
      // meaning of its own.
      sum += c.lpz.phi + c.lpz.lam + c.lpz.z;
    }
  benchmark::DoNotOptimize(sum);
  perPoint(state);
}
BENCHMARK(BM_CoreDatum_ProjPipeline)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
