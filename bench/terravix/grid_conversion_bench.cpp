// Converting a 100,000-row grid: the grid command alone (its rows carry
// numbers between the library's steps, and through the text functions for
// comparison), PROJ's cct over the same points, and the command through the
// main window with its progress bar (offscreen).
//
// "ns_per_row" is the figure to compare; cct's is its processor time over
// the points minus its start-up (bench/support/cct_timing.h).
#include "terravix/core/conversions.h"
#include "terravix/windows/terravix_windows.h"

#include "bench/support/cct_timing.h"
#include "platform/qt/recording_dialogs.h"
#include "platform/text/number_format.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

// Data rows only: geographicGrid() adds one more for the header, and points() holds exactly this
// many, so the grid and cct work on the same points.
constexpr int kRows = 100000;

// After the name come the ellipsoid's axis and reciprocal flattening, then scale, three rotations
// and three shifts. kProjDatum repeats the same numbers by hand under +s, +rx to +rz and +x to +z,
// so a change here must be made there too, or the two figures no longer compare the same work.
const terravix::DatumDefinition kA{"ED50",  "6378388", "297", "-1.2", "0.3",
                                   "-0.25", "1.1",     "-84", "-103", "-127"};
// kProjDatum applies this datum's numbers with +inv, since the path runs from A to the common
// frame and from there back out to B.
const terravix::DatumDefinition kB{"LOCAL", "6378137", "298.257222101", "2.5",   "-0.8",
                                   "1.2",   "-0.6",    "12.5",          "-33.1", "7.25"};

// Datum A to datum B, as a PROJ pipeline; cct reads and writes degrees.
const std::vector<std::string> kProjDatum = {"+proj=pipeline",
                                             "+step",
                                             "+proj=cart",
                                             "+a=6378388",
                                             "+rf=297",
                                             "+step",
                                             "+proj=helmert",
                                             "+convention=coordinate_frame",
                                             "+exact",
                                             "+x=-84",
                                             "+y=-103",
                                             "+z=-127",
                                             "+rx=0.3",
                                             "+ry=-0.25",
                                             "+rz=1.1",
                                             "+s=-1.2",
                                             "+step",
                                             "+inv",
                                             "+proj=helmert",
                                             "+convention=coordinate_frame",
                                             "+exact",
                                             "+x=12.5",
                                             "+y=-33.1",
                                             "+z=7.25",
                                             "+rx=-0.8",
                                             "+ry=1.2",
                                             "+rz=-0.6",
                                             "+s=2.5",
                                             "+step",
                                             "+inv",
                                             "+proj=cart",
                                             "+a=6378137",
                                             "+rf=298.257222101"};

// Works on a copy, so kProjDatum stays usable by itself. The projection follows the datum steps
// directly and so uses B's ellipsoid; its meridian, scale and false easting are those of setup().
std::vector<std::string> projDatumAndTmerc() {
  std::vector<std::string> operation = kProjDatum;
  operation.insert(operation.end(), {"+step", "+proj=tmerc", "+approx", "+lon_0=27", "+k=0.9996",
                                     "+x_0=500000", "+a=6378137", "+rf=298.257222101"});
  return operation;
}

// Built on the first call and kept for the whole run, so references into it stay good.
const std::vector<bench::CctPoint> &points() {
  static const std::vector<bench::CctPoint> all = [] {
    // The fixed seed gives every benchmark in a run, and every run of the same build, the same
    // points.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> lat(35, 43), lon(24, 30), h(-50, 2500);
    std::vector<bench::CctPoint> p;
    // Braces evaluate left to right, so each point draws latitude, longitude and height in that
    // order. Ordinary call arguments would leave the order open.
    for (int i = 0; i < kRows; ++i)
      p.push_back({lat(random), lon(random), h(random)});
    return p;
  }();
  return all;
}

// The points as a surveyor's grid holds them: degrees, minutes and seconds
// to 4 decimals, heights to the millimetre.
std::string dms(double degrees) {
  // The casts cut toward zero, so degrees must not be negative, or the minutes and seconds would
  // carry a sign as well. The points lie between 24 and 43. For example 41.508 gives 41, then
  // 30.48 minutes, then 28.8 seconds: "41 30 28.8000".
  const int d = static_cast<int>(degrees);
  const double minutes = (degrees - d) * 60;
  const int m = static_cast<int>(minutes);
  std::string text = std::to_string(d);
  text += ' ';
  text += std::to_string(m);
  text += ' ';
  text += platform::text::formatFixed((minutes - m) * 60, 4);
  return text;
}

terravix::StringGrid geographicGrid() {
  terravix::StringGrid g(4, kRows + 1);
  terravix::SetGridHeader(g, "No Latitude  Longitude Height");
  for (int r = 1; r <= kRows; ++r) {
    // Row 0 is the header, so row 1 holds point 0 and row 100000 holds point 99999.
    const bench::CctPoint &p = points()[static_cast<std::size_t>(r - 1)];
    std::string id = "P"; // appended: GCC 12 warns of an overlap in "P" + text
    id += std::to_string(r);
    g.setCell(0, r, id);
    g.setCell(1, r, dms(p.latitude));
    g.setCell(2, r, dms(p.longitude));
    g.setCell(3, r, platform::text::formatFixed(p.height, 3));
  }
  return g;
}

// The two names must equal the first fields of kA and kB. The tm values stand in the order in
// which BM_WindowGrid fills CM, RL, SF, FE and FN, with the same numbers.
terravix::ConversionSetup setup() {
  terravix::ConversionSetup s;
  s.datums = {kA, kB};
  s.leftDatumName = "ED50";
  s.rightDatumName = "LOCAL";
  s.tm = {"27", "0", "0.9996", "500000", "0"};
  return s;
}

// The rate divides by the seconds taken and the inversion turns it over. Ten iterations in 0.5 s
// give 10 * 100000 * 1e-9 = 0.001, a rate of 0.002, and inverted 500 ns per row.
void perRow(benchmark::State &state) {
  state.counters["ns_per_row"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRows * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// The conversion is a template argument, so both variants share one set-up and differ only in the
// call being timed.
template <auto convert> void coreGrid(benchmark::State &state) {
  const auto page = static_cast<terravix::ConversionPage>(state.range(0));
  const terravix::StringGrid geographic = geographicGrid(); // made before the clock runs
  const terravix::ConversionSetup s = setup();
  terravix::StringGrid source = geographic;
  // This uses convertGrid even when the texts variant is measured, so both start the way back from
  // an identical grid.
  if (state.range(1) == 1) // the grid side: the projected grid of the points
    terravix::convertGrid(page, terravix::Direction::LeftToRight, s, geographic, source);
  const auto direction = static_cast<terravix::Direction>(state.range(1));
  for (auto _ : state) {
    // A new target each time, so filling an empty grid, and freeing it, is part of the measured
    // time.
    terravix::StringGrid target;
    convert(page, direction, s, source, target, {});
    benchmark::DoNotOptimize(target);
  }
  perRow(state);
}

void BM_CoreGrid(benchmark::State &state) {
  coreGrid<terravix::convertGrid>(state);
}
void BM_CoreGridThroughTexts(benchmark::State &state) {
  coreGrid<terravix::convertGridThroughTexts>(state);
}
constexpr int kDatum = static_cast<int>(terravix::ConversionPage::Datum);
constexpr int kTm = static_cast<int>(terravix::ConversionPage::TransverseMercator);
BENCHMARK(BM_CoreGrid)
    ->ArgNames({"page", "right_to_left"})
    ->Args({kDatum, 0})
    ->Args({kTm, 0})
    ->Args({kTm, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreGridThroughTexts)
    ->ArgNames({"page", "right_to_left"})
    ->Args({kDatum, 0})
    ->Args({kTm, 0})
    ->Args({kTm, 1})
    ->Unit(benchmark::kMillisecond);

// Divides by 99,999 points, one fewer than perRow(), which therefore cannot be used here.
void cctPerRow(benchmark::State &state, const std::vector<std::string> &operation) {
  bench::runCct(state, operation, points());
  state.counters["ns_per_row"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * (kRows - 1) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_CctDatum(benchmark::State &state) {
  cctPerRow(state, kProjDatum);
}
// With manual time the rate behind ns_per_row rests on the times reported to the state, not on
// this process's own clock.
BENCHMARK(BM_CctDatum)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_CctDatumAndTmerc(benchmark::State &state) {
  cctPerRow(state, projDatumAndTmerc());
}
BENCHMARK(BM_CctDatumAndTmerc)->UseManualTime()->Unit(benchmark::kMillisecond);

QApplication &application() {
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char arg0[] = "bench_terravix_grids";
  static char *argv[] = {arg0, nullptr};
  // Qt reads the platform when the application is constructed, so this has to come first. A
  // platform already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

// The grid command as the user runs it: the source grid in its view, the
// progress bar shown and repainted, the target view refilled.
void BM_WindowGrid(benchmark::State &state) {
  // Qt needs the application before the first widget is made.
  application();
  const auto page = static_cast<terravix::ConversionPage>(state.range(0));
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  platform::qt::RecordingModalRunner modal;
  platform::qt::RecordingTrayIcon tray;
  const auto ini = std::filesystem::temp_directory_path() / "bench_terravix.INI";
  terravix::WindowServices services{messages, files, modal, &tray, ini, {}};
  terravix::TerravixWindows windows(services);
  terravix::TGeoForm &form = *windows.GeoForm;
  form.show();
  windows.fd->setDatum(true, kA);
  windows.fd->setDatum(false, kB);
  const bool tm = page == terravix::ConversionPage::TransverseMercator;
  (tm ? form.Datum5 : form.Datum3)->setText("ED50");
  (tm ? form.Datum6 : form.Datum4)->setText("LOCAL");
  // The first entry fixes the element type, which lets the others be plain braces.
  for (auto [edit, text] : {std::pair{form.CM, "27"},
                            {form.RL, "0"},
                            {form.SF, "0.9996"},
                            {form.FE, "500000"},
                            {form.FN, "0"}})
    edit->setText(text);
  terravix::GridView *source = tm ? form.utmDMS : form.datumTrGrid1;
  terravix::GridView *target = tm ? form.utmEN : form.datumTrGrid2;
  // Filled before the loop, so making the texts and loading the source view are not timed.
  source->model().setGrid(geographicGrid());
  int progressSteps = 0;
  QObject::connect(form.progbar, &QProgressBar::valueChanged, [&](int) { ++progressSteps; });
  for (auto _ : state) {
    form.convertGrid(page, terravix::Direction::LeftToRight);
    // Handles the events still queued, so that pending repaints count towards the time.
    QApplication::processEvents();
  }
  // An empty last row or a message box means the command stopped early, which would otherwise pass
  // for a fast result.
  if (target->grid().cell(1, kRows).empty() || messages.shown.size() != 0)
    state.SkipWithError("the grid was not converted");
  state.counters["progress_steps"] = progressSteps / static_cast<double>(state.iterations());
  perRow(state);
  std::filesystem::remove(ini);
}
BENCHMARK(BM_WindowGrid)->Arg(kDatum)->Arg(kTm)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
