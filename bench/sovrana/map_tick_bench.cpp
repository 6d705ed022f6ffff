// One tick of the map timer as the main window runs it, on the real drawing
// control, with a day's track already on the track layers: the vessel
// redrawn, a track mark laid, the view kept on the vessel (follow mode) and
// the automatic grid redrawn for the view. Measured with 0 to 500,000 marks
// on the map, since a surveyor's day adds to them all the time and the tick
// must stay well inside a frame.
//
// Arg 0: marks on the map. Arg 1: 0 the tick alone; 1 the tick and the
// repaint of the shown main window that it causes.
// Counters: tick_ms and repaint_ms split an iteration; first_*_ms time the
// first calls after the marks were added (a view read, a pan, a tick).
//
// BM_FirstTickAfterOpen: the first tick after "Open..." has read a project
// holding a day's track while acquisition runs, with the same two
// arguments. The tick pans the view from the project's window to the
// vessel, lays a track mark and gives the project's track layer the pen of
// the navigation settings (which it has not had), and draws the grid anew.
// Counters: open_ms (the
// project read and the standard layers), open_repaint_ms (the paint the
// event loop makes of the opened map, shown window only), first_tick_ms,
// first_repaint_ms, and second_tick_ms with second_repaint_ms for the tick
// after it.
#include "bench/support/file_opened_once.h"
#include "map_fields.h"
#include "sovrana/main/main_state.h"
#include "sovrana/main/main_window.h"
#include "sovrana/main/project_files.h"
#include "sovrana/main/sovrana_program.h"
#include "sovrana/plotra_client/plotra_map.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/theme_window.h"
#include "sovrana/windows/vessel_shape_window.h"
#include "temp_folder.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/com/activation.h"
#include "platform/qt/recording_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace sovrana;

class StylesThatAccept : public StyleManager {
public:
  bool apply(const QString &, QString &) override { return true; }
};

// The program's windows over the control, registered into a registration
// file in a fresh folder of its own.
struct Program {
  std::filesystem::path dir;
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  platform::qt::RecordingModalRunner modal;
  StylesThatAccept styles;
  std::unique_ptr<SovranaProgram> program;
  TFNav *main = nullptr;

  Program() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sovbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    ::setenv("HYDROSUITE_COM_REGISTRY", (dir / "com-registry.reg").c_str(), 1);
    std::string error;
    if (platform::com::CallServerRegistration(PLOTRA_LIBRARY_PATH, false, &error) != S_OK) {
      std::fprintf(stderr, "cannot register the drawing control: %s\n", error.c_str());
      std::abort();
    }
    const std::filesystem::path home = dir / "home";
    std::filesystem::create_directories(home);
    WindowEnvironment env{messages, files, dir / "Sovrana.INI", DayFoldersFor(home, "2014-03-05")};
    env.now = [] { return gnss::TDateTimeParts{2014, 3, 5, 14, 7, 30, 0}; };
    program = std::make_unique<SovranaProgram>(
        ProgramServices{env, modal, styles, dir / "bin" / "sovrana"});
    main = &program->FNav();
    testing::SetMapFields(program->windows());
    OpenStandardLayers(main->fcad, main->state, StandardLayerOrder::ShowStep);
    main->state.CurrentLatitude = 41.0;
    main->state.CurrentLongitude = 28.5;
    main->state.PositionKnown = true;
    main->state.GnssCurrent = true;
    gnss::TGPSPosition &fix = main->ZGPS1.GetPosition();
    fix.FFix = 4;
    fix.FHeading = 0;
    fix.FCourse = 0;
    fix.FSatellite_Count = 12;
  }
  ~Program() {
    program.reset();
    ::unsetenv("HYDROSUITE_COM_REGISTRY");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// A day's track about the vessel: survey lines 20 m apart over a 4 km
// square, a mark every metre, mostly fixed, some float, a few without fix.
void LayTrack(PlotraMap &map, double e0, double n0, int marks) {
  const short fixLayer = map.LayerFindByName(QStringLiteral("track_fix"));
  const short floatLayer = map.LayerFindByName(QStringLiteral("track_float"));
  const short noFixLayer = map.LayerFindByName(QStringLiteral("track_nofix"));
  std::mt19937 rng(19);
  std::uniform_real_distribution<double> jitter(-0.5, 0.5);
  std::uniform_int_distribution<int> quality(0, 99);
  constexpr int kPerLine = 4000;
  for (int i = 0; i < marks; ++i) {
    const int line = i / kPerLine, along = i % kPerLine;
    const double e = e0 - 2000 + (line % 2 == 0 ? along : kPerLine - along) + jitter(rng);
    const double n = n0 - 2000 + 20.0 * (line % 200) + jitter(rng);
    const int q = quality(rng);
    map.DrawPoint(e, n, q < 85 ? fixLayer : q < 97 ? floatLayer : noFixLayer);
  }
}

// The map with the grid on, following the vessel, which the first tick
// places, and a day's track about it.
void StartWithTrack(TFNav &main, int marks) {
  main.cGrid->setChecked(true);
  main.state.FollowVessel = true;
  main.tMapTimer();
  LayTrack(main.fcad, main.state.CurrentEasting, main.state.CurrentNorthing, marks);
}

QApplication &App() {
  static int argc = 1;
  static char name[] = "sovrana_map_tick_bench";
  static char *argv[] = {name, nullptr};
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

void BM_MapTick(benchmark::State &state) {
  App();
  const int marks = int(state.range(0));
  const bool paint = state.range(1) == 1;
  Program p;
  TFNav &main = *p.main;
  StartWithTrack(main, marks);
  // The first tick after the marks were added is timed apart, split into a
  // read of the view, a pan of it and the tick itself: the control does
  // deferred work on the first call that needs its index.
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  const auto t0 = Clock::now();
  benchmark::DoNotOptimize(main.fcad.GetWorldLeft());
  const auto t1 = Clock::now();
  main.fcad.WorldPan(0, 0);
  const auto t2 = Clock::now();
  main.tMapTimer();
  const auto t3 = Clock::now();
  state.counters["first_read_ms"] = ms(t1 - t0);
  state.counters["first_pan_ms"] = ms(t2 - t1);
  state.counters["first_tick_ms"] = ms(t3 - t2);
  if (paint) {
    main.resize(1280, 800);
    main.show();
    QApplication::processEvents();
  }
  int step = 0;
  double tickMs = 0, repaintMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The vessel moves a metre north a tick; the grid is asked for anew.
    main.state.CurrentLatitude = 41.0 + 1e-5 * (++step % 100);
    main.state.GridRedrawRequest = true;
    state.ResumeTiming();
    const auto a = Clock::now();
    main.tMapTimer();
    const auto b = Clock::now();
    if (paint) QApplication::processEvents();
    tickMs += ms(b - a);
    repaintMs += ms(Clock::now() - b);
  }
  // The split of a tick and its repaint, per iteration.
  state.counters["tick_ms"] = tickMs / double(state.iterations());
  state.counters["repaint_ms"] = repaintMs / double(state.iterations());
  if (paint) main.hide();
  state.counters["marks"] = marks;
  state.SetLabel(paint ? "tick and repaint" : "tick");
}
BENCHMARK(BM_MapTick)
    ->ArgsProduct({{0, 50000, 200000, 500000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A project of a day's track about the vessel.
bool WriteProject(int marks, const std::string &path) {
  Program p;
  TFNav &main = *p.main;
  StartWithTrack(main, marks);
  main.fcad.CadClearShapes(main.state.GridLayer); // as the automatic save does
  return main.fcad.CadSave(QString::fromStdString(path), -1);
}

// Such a project, written once per mark count
// into a folder of its own (removed at exit).
const std::filesystem::path &SavedProject(int marks) {
  static std::map<int, std::filesystem::path> saved;
  static const sovrana::testing::TempFolder folder;
  auto [it, added] = saved.try_emplace(marks);
  if (!added) return it->second;
  it->second = folder / ("track-" + std::to_string(marks) + ".sov");
  if (!WriteProject(marks, it->second.string())) std::abort();
  return it->second;
}

// The open of `project` and the first two ticks after it, each iteration in
// a new program.
void FirstTicksAfterOpening(benchmark::State &state, const std::filesystem::path &project,
                            bool paint) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  double openMs = 0, openRepaintMs = 0, tickMs = 0, repaintMs = 0, secondTickMs = 0,
         secondRepaintMs = 0;
  for (auto _ : state) {
    Program p;
    TFNav &main = *p.main;
    main.cGrid->setChecked(true);
    main.state.FollowVessel = true;
    if (paint) {
      main.resize(1280, 800);
      main.show();
      QApplication::processEvents();
      // The show step reads the windows' settings (none here): the map
      // fields again.
      testing::SetMapFields(p.program->windows());
    }
    main.tMapTimer(); // acquisition runs: the vessel is placed, the track started
    if (paint) QApplication::processEvents();
    p.files.answers.push_back(QString::fromStdString(project.string()));
    const auto t0 = Clock::now();
    main.Open1Click();
    const auto t1 = Clock::now();
    if (paint) QApplication::processEvents();
    main.state.GridRedrawRequest = true;
    const auto t2 = Clock::now();
    main.tMapTimer();
    const auto t3 = Clock::now();
    if (paint) QApplication::processEvents();
    const auto t4 = Clock::now();
    main.state.CurrentLatitude += 1e-5; // a metre north
    main.tMapTimer();
    const auto t5 = Clock::now();
    if (paint) QApplication::processEvents();
    const auto t6 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t4 - t2).count());
    openMs += ms(t1 - t0);
    openRepaintMs += ms(t2 - t1);
    tickMs += ms(t3 - t2);
    repaintMs += ms(t4 - t3);
    secondTickMs += ms(t5 - t4);
    secondRepaintMs += ms(t6 - t5);
    if (paint) main.hide();
  }
  const double n = double(state.iterations());
  state.counters["open_ms"] = openMs / n;
  state.counters["open_repaint_ms"] = openRepaintMs / n;
  state.counters["first_tick_ms"] = tickMs / n;
  state.counters["first_repaint_ms"] = repaintMs / n;
  state.counters["second_tick_ms"] = secondTickMs / n;
  state.counters["second_repaint_ms"] = secondRepaintMs / n;
  state.SetLabel(paint ? "first tick and repaint after open" : "first tick after open");
}

void BM_FirstTickAfterOpen(benchmark::State &state) {
  App();
  const int marks = int(state.range(0));
  FirstTicksAfterOpening(state, SavedProject(marks), state.range(1) == 1);
  state.counters["marks"] = marks;
}
BENCHMARK(BM_FirstTickAfterOpen)
    ->ArgsProduct({{50000, 500000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A project of 500,000 marks opened once in a new process, as a surveyor
// opens one: HS_BENCH_PROJECT names it (a first run writes it when it is
// absent). Argument: 1 with the repaint.
void BM_FirstTickAfterOpeningOnce(benchmark::State &state) {
  App();
  constexpr int kMarks = 500000;
  const std::string project = bench_support::FileOpenedOnce(
      "HS_BENCH_PROJECT", [](const std::string &p) { return WriteProject(kMarks, p); });
  if (project.empty()) {
    state.SkipWithError("HS_BENCH_PROJECT names no project there was to open");
    return;
  }
  FirstTicksAfterOpening(state, project, state.range(0) == 1);
  state.counters["marks"] = kMarks;
}
BENCHMARK(BM_FirstTickAfterOpeningOnce)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// What Sovrana holds once it has closed a large drawing, against what it
// held before it opened one (the program shown at 1280 x 800, 1 s idle):
// a DXF file of 1,000,000 lines opened, saved as a project and closed by
// File > New; then, three times, that project opened, opened again over
// itself, painted and closed the way the argument names: File > New (0) or
// another, small project opened over it (1). Resident memory is read from
// /proc after 2 s idle; the counters are MB above the figure before.
std::int64_t ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE) / 1000000;
}

void Idle(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void BM_ResidentAfterClosingALargeDrawing(benchmark::State &state) {
  App();
  const bool overWithAnother = state.range(0) == 1;
  for (auto _ : state) {
    Program p;
    TFNav &main = *p.main;
    main.resize(1280, 800);
    main.show();
    const std::filesystem::path dxf = p.dir / "lines.dxf", large = p.dir / "large.sov",
                                small = p.dir / "small.sov";
    {
      std::ofstream out(dxf, std::ios::binary);
      out << "0\nSECTION\n2\nENTITIES\n";
      for (int i = 0; i < 1000000; ++i)
        out << "0\nLINE\n8\nSoundings\n10\n"
            << 400000 + i % 1000 << "\n20\n"
            << 4500000 + i / 1000 << "\n11\n"
            << 400000 + i % 1000 << ".5\n21\n"
            << 4500000 + i / 1000 << ".75\n";
      out << "0\nENDSEC\n0\nEOF\n";
    }
    if (!main.fcad.CadSave(QString::fromStdString(small.string()), -1)) std::abort();
    Idle(1000);
    const std::int64_t before = ResidentMb();
    const auto newDrawing = [&] {
      p.messages.answers.push_back(platform::qt::MessageResult::Yes);
      main.New1Click();
    };
    const auto open = [&](const std::filesystem::path &path) {
      p.files.answers.push_back(QString::fromStdString(path.string()));
      main.Open1Click();
      QApplication::processEvents();
    };
    // Under a limit of address space (ulimit -v) the control may refuse the
    // file or the project for want of memory: the refusal is the outcome,
    // reported as the run's error, and the program goes on to close.
    try {
      if (!main.fcad.DXFLoad(QString::fromStdString(dxf.string()))) {
        state.SkipWithError("DXFLoad refused the DXF file of 1,000,000 lines");
      } else {
        QApplication::processEvents();
        if (!main.fcad.CadSave(QString::fromStdString(large.string()), -1))
          throw std::runtime_error("CadSave of the large project failed");
        newDrawing();
        Idle(2000);
        state.counters["dxf_closed"] = double(ResidentMb() - before);
        for (int cycle = 1; cycle <= 3; ++cycle) {
          open(large);
          open(large);
          if (overWithAnother) {
            open(small);
          } else {
            newDrawing();
          }
          QApplication::processEvents();
          Idle(2000);
          state.counters["cycle" + std::to_string(cycle)] = double(ResidentMb() - before);
        }
      }
    } catch (const std::exception &refused) {
      state.SkipWithError(refused.what());
      newDrawing();
      QApplication::processEvents();
    }
    state.counters["before_MB"] = double(before);
    main.hide();
  }
  state.SetLabel(overWithAnother ? "another drawing opened over it" : "File > New");
}
BENCHMARK(BM_ResidentAfterClosingALargeDrawing)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  App();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
