// What bringing the logs to the disk costs a survey: one second of Sovrana's
// logging at the rates of a survey (GNSS GGA, HDT and VTG at 5 Hz into the
// GNSS NMEA log, soundings at 10 Hz into the sounder's NMEA log and the
// sounding log), each line appended as the program appends it, without
// syncs ("appends") and with the two batched syncs of the syncer's
// half-second window ("appends_synced"). Each iteration is one second of
// survey, so the process CPU time per iteration over one second is the share
// of a core; the difference between the two is the syncs' own. The logs are
// written beside the benchmark program (on the disk the build is on, not on
// a memory file system, where a sync would cost nothing).
#include "platform/io/log_syncer.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path LogFolder() {
  const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() /
                          ("log-syncer-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

void OneSecondOfSurvey(benchmark::State &state, bool synced) {
  const fs::path folder = LogFolder();
  const std::string gnss = (folder / "SVR_GNSS_V3.log").string();
  const std::string sounder = (folder / "SVR_SBES_V3.log").string();
  const std::string soundings = (folder / "Coordinates.csv").string();
  const std::string gga = "2014-03-05 140730000 $GPGGA,120000.00,4100.000000,N,02800.000000,E,4,"
                          "14,0.7,12.345,M,36.512,M,1.0,0001*4A\r\n";
  const std::string hdt = "2014-03-05 140730000 $GPHDT,45.0,T*0E\r\n";
  const std::string vtg = "2014-03-05 140730000 $GPVTG,45.0,T,45.0,M,9.72,N,18.00,K,D*2D\r\n";
  const std::string dpt = "2014-03-05 140730000 $SDDPT,5.00,0.0*7A\r\n";
  const std::string record = "2014-03-05 140730000,41.0001234567,28.0001234567,-5.52,-0.45,5.52,"
                             "0.45,5,0,NMEA DPT,1520.00,0.45,4,48.86,0.00,47.66\r\n";
  // A window longer than the run: the syncs are made where this loop asks.
  platform::io::LogSyncer syncer(std::chrono::hours(1));
  for (auto _ : state) {
    for (int half = 0; half < 2; ++half) {
      for (int epoch = 0; epoch < 5; ++epoch) {
        platform::io::AppendLogText(gnss, gga + hdt + vtg, syncer);
        for (int sounding = 0; sounding < 2; ++sounding) {
          platform::io::AppendLogText(sounder, dpt, syncer);
          platform::io::AppendLogText(soundings, record, syncer);
        }
      }
      if (synced) syncer.Flush();
    }
  }
  syncer.Flush();
  state.counters["syncs"] = static_cast<double>(syncer.SyncCount());
  fs::remove_all(folder);
}

void BM_SurveyLogs(benchmark::State &state) {
  OneSecondOfSurvey(state, state.range(0) != 0);
}
BENCHMARK(BM_SurveyLogs)
    ->ArgName("synced")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
