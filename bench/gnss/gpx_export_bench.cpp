// Extending a GPX file found under the export's name: a real track file and
// hostile ones of about 50 MB (one text of 50 MB, millions of empty
// elements, elements nested deep). Each must be answered in time
// proportional to the file and in memory proportional to what it holds;
// bytes_per_second is the existing file's size over the time. A day's
// track is the file a surveyor's export meets every day. Each case
// runs with the fast reader where it is certain and with Qt's reader only,
// one after the other.
#include "bench/support/hostile_text.h"
#include "bench/support/peak_memory.h"
#include "bench/support/text_file.h"
#include "gnss/gps_receiver.h"
#include "gnss/qt/gpx_export.h"
#include "gnss/qt/gpx_export_reading.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

constexpr std::size_t kSize = 50'000'000;

std::string longText() {
  return "<gpx><trk><name>" + bench_support::OneLine(kSize, 'x') + "</name></trk></gpx>";
}
std::string emptyElements() {
  return bench_support::RepeatedText(kSize, "<a/>", "<gpx>", "</gpx>");
}
// Elements nested `depth` deep (200,000 levels make a file of 1.4 MB).
template <int depth> std::string nested() {
  return bench_support::RepeatedText(5 + 3 * depth, "<a>", "<gpx>") +
         bench_support::RepeatedText(4 * depth, "</a>", "", "</gpx>");
}
// A track file as the export writes it: one segment of `points` points, or
// of about 50 MB (300,000 points) for 0.
std::string track(const std::string &encoding, int points = 0) {
  std::string text = "<?xml version=\"1.0\" encoding=\"" + encoding +
                     "\" standalone=\"yes\"?>\n"
                     "<gpx version=\"1.1\" creator=\"Vosk Soft\">\n  <trk>\n    <trkseg>\n";
  for (int i = 0; points > 0 ? i < points : text.size() < kSize; ++i)
    text += "      <trkpt lon=\"29.0083333333333\" lat=\"-41.5" + std::to_string(i) +
            "\">\n        <ele>45.6</ele>\n        <time>2020-03-05T07:08:09Z</time>\n"
            "        <hdop>0.8</hdop>\n        <vdop>1.2</vdop>\n        <pdop>1.4</pdop>\n"
            "      </trkpt>\n";
  return text + "    </trkseg>\n  </trk>\n</gpx>\n";
}
std::string realTrack() {
  return track("ISO-8859-1");
}
// A day's track at a point a second (86,400 points, about 15 MB).
std::string dayTrack() {
  return track("ISO-8859-1", 86400);
}
// The same bytes declared UTF-8, which Qt's reader decodes faster.
std::string realTrackUtf8() {
  return track("UTF-8");
}

template <std::string (*Make)(), gnss::GpxReading reading>
void ExtendGpxFile(benchmark::State &state) {
  static int argc = 1;
  static char name[] = "bench";
  static char *argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  const std::string text = Make();
  bench_support::TextFileInTempDir file(text, "track.gpx");
  gnss::TVoskCustomGPSReceiver receiver;
  auto *point = new gnss::TGPSPosition();
  point->FLatitude_Degree = 41;
  point->FYear = 2026;
  receiver.Track().Add(point);
  std::string outcome = "extended";
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(file.path.toStdString(), std::ios::binary | std::ios::trunc)
        .write(text.data(), std::streamsize(text.size()));
    state.ResumeTiming();
    try {
      gnss::ExportTrackToGpx(receiver, file.path.toStdString(), reading);
    } catch (const gnss::EVoskGPSReceiverException &e) {
      outcome = e.what();
    }
  }
  state.SetLabel(outcome);
  bench_support::ReportFileRead(state, file.bytes);
}

constexpr auto kFast = gnss::GpxReading::FastWhereCertain;
constexpr auto kQt = gnss::GpxReading::QtReaderOnly;

#define GPX_CASE(Make)                                                                             \
  BENCHMARK_TEMPLATE(ExtendGpxFile, Make, kQt)->Unit(benchmark::kMillisecond)->Iterations(1);      \
  BENCHMARK_TEMPLATE(ExtendGpxFile, Make, kFast)->Unit(benchmark::kMillisecond)->Iterations(1)
GPX_CASE(dayTrack);
GPX_CASE(realTrack);
GPX_CASE(realTrackUtf8);
GPX_CASE(longText);
GPX_CASE(emptyElements);
GPX_CASE(nested<5000>);
GPX_CASE(nested<10000>);
GPX_CASE(nested<200000>);

} // namespace
