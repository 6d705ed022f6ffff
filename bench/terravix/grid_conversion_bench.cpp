// Converting a 100,000-row grid: the grid command alone, and through the
// main window with its progress bar (offscreen).
#include "terravix/core/conversions.h"
#include "terravix/windows/terravix_windows.h"

#include "platform/qt/recording_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr int kRows = 100000;

const terravix::DatumDefinition kA{"ED50",  "6378388", "297", "-1.2", "0.3",
                                   "-0.25", "1.1",     "-84", "-103", "-127"};
const terravix::DatumDefinition kB{"LOCAL", "6378137", "298.257222101", "2.5",   "-0.8",
                                   "1.2",   "-0.6",    "12.5",          "-33.1", "7.25"};

terravix::StringGrid geographicGrid() {
  terravix::StringGrid g(4, kRows + 1);
  terravix::SetGridHeader(g, "No Latitude  Longitude Height");
  for (int r = 1; r <= kRows; ++r) {
    std::string id = "P", latitude = "40 ", longitude = "27 ";
    id += std::to_string(r);
    latitude += std::to_string(r % 60);
    latitude += " 12.345";
    longitude += std::to_string((r / 60) % 60);
    longitude += " 54.321";
    g.setCell(0, r, id);
    g.setCell(1, r, latitude);
    g.setCell(2, r, longitude);
    g.setCell(3, r, std::to_string(r % 2000));
  }
  return g;
}

terravix::ConversionSetup setup() {
  terravix::ConversionSetup s;
  s.datums = {kA, kB};
  s.leftDatumName = "ED50";
  s.rightDatumName = "LOCAL";
  s.tm = {"27", "0", "0.9996", "500000", "0"};
  return s;
}

void BM_CoreDatumGrid(benchmark::State &state) {
  const terravix::StringGrid source = geographicGrid();
  const terravix::ConversionSetup s = setup();
  for (auto _ : state) {
    terravix::StringGrid target;
    terravix::convertGrid(terravix::ConversionPage::Datum, terravix::Direction::LeftToRight, s,
                          source, target);
    benchmark::DoNotOptimize(target);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CoreDatumGrid)->Unit(benchmark::kMillisecond);

QApplication &application() {
  static int argc = 1;
  static char arg0[] = "bench_terravix_grids";
  static char *argv[] = {arg0, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

// The grid command as the user runs it: the source grid in its view, the
// progress bar shown and repainted, the target view refilled.
void BM_WindowGrid(benchmark::State &state) {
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
  for (auto [edit, text] : {std::pair{form.CM, "27"},
                            {form.RL, "0"},
                            {form.SF, "0.9996"},
                            {form.FE, "500000"},
                            {form.FN, "0"}})
    edit->setText(text);
  terravix::GridView *source = tm ? form.utmDMS : form.datumTrGrid1;
  terravix::GridView *target = tm ? form.utmEN : form.datumTrGrid2;
  source->model().setGrid(geographicGrid());
  int progressSteps = 0;
  QObject::connect(form.progbar, &QProgressBar::valueChanged, [&](int) { ++progressSteps; });
  for (auto _ : state) {
    form.convertGrid(page, terravix::Direction::LeftToRight);
    QApplication::processEvents();
  }
  if (target->grid().cell(1, kRows).empty() || messages.shown.size() != 0)
    state.SkipWithError("the grid was not converted");
  state.counters["progress_steps"] = progressSteps / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRows);
  std::filesystem::remove(ini);
}
BENCHMARK(BM_WindowGrid)
    ->Arg(static_cast<int>(terravix::ConversionPage::Datum))
    ->Arg(static_cast<int>(terravix::ConversionPage::TransverseMercator))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
