// Throughput of FeedGPSReceiver on a mixed log of real captures, with every
// event connected to an empty handler: sentences per second and bytes per
// second, in reader-sized blocks and as one block.
#include "mixed_log.h"

#include "gnss/gps_receiver.h"

#include <benchmark/benchmark.h>

namespace {

// Feeds one in-memory log to a receiver again and again, with handlers that do nothing, so calling
// the events is part of the measured time. The handlers are connected first, and the one for
// OnNewCommand is then replaced by a counter; in the opposite order the count would stay at zero.
// Each pass ends with a track reset.
void connectEmptyHandlers(gnss::TVoskCustomGPSReceiver &r) {
  using R = gnss::TVoskCustomGPSReceiver;
  r.OnReceive = [](R &, std::string_view) {};
  r.OnNewCommand = [](R &, std::string_view) {};
  r.OnUnknownCommand = [](R &, std::string_view) {};
  r.OnPosition2DChange = [](R &, long double, long double) {};
  r.OnPosition3DChange = [](R &, long double, long double, long double) {};
  r.OnLatitudeChange = [](R &, std::int32_t, std::int32_t, long double, gnss::TCardinalPoint) {};
  r.OnLongitudeChange = [](R &, std::int32_t, std::int32_t, long double, gnss::TCardinalPoint) {};
  r.OnAltitudeChange = [](R &, long double) {};
  r.OnSpeedChange = [](R &, long double) {};
  r.OnHeadingChange = [](R &, long double) {};
  r.OnCourseChange = [](R &, long double) {};
  r.OnSatelliteReceive = [](R &, const gnss::TSatellite &) {};
  r.OnSatellitesReceive = [](R &) {};
  r.OnArrival = [](R &, const gnss::TWayPoint *, bool, bool) {};
  r.OnWayPointReceive = [](R &, const gnss::TWayPoint &) {};
  r.OnActiveRouteReceive = [](R &) {};
}

void feedMixedLog(benchmark::State &state) {
  std::vector<std::string> lines = mixedLogLines();
  // An absent folder also gives an empty list, so the benchmark is skipped with a message.
  if (lines.empty()) {
    state.SkipWithError("no receiver captures under HS_SHARED_DIR/testdata/nmea");
    return;
  }
  // The lines come without their endings, so CR LF is put back.
  std::string log;
  for (const std::string &line : lines)
    log += line + "\r\n";
  // Never zero here, as the log is not empty; a zero step would loop forever.
  const std::size_t block = state.range(0) == 0 ? log.size() : std::size_t(state.range(0));
  gnss::TVoskCustomGPSReceiver receiver;
  connectEmptyHandlers(receiver);
  std::size_t accepted = 0;
  receiver.OnNewCommand = [&](auto &, std::string_view) { ++accepted; };
  for (auto _ : state) {
    // substr shortens the last block: 10,000 bytes in blocks of 4096 go in as 4096, 4096 and 1808.
    for (std::size_t pos = 0; pos < log.size(); pos += block)
      receiver.FeedGPSReceiver(std::string_view(log).substr(pos, block));
    receiver.ResetTrack();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(lines.size()));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(log.size()));
  state.counters["sentences"] = double(lines.size());
  // The count covers all passes, so it is divided by them; max avoids dividing by zero.
  state.counters["accepted_per_pass"] =
      double(accepted) / double(std::max<std::int64_t>(1, state.iterations()));
}

} // namespace

// 4096 bytes: the reader's port buffer; 0: the whole log as one block.
BENCHMARK(feedMixedLog)->Arg(4096)->Arg(0)->Unit(benchmark::kMillisecond);
