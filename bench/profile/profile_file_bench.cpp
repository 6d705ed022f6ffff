// Settings files of about 50 MB that no program wrote, as an outside
// checker or a damaged disk hands them over: one line of 50 MB without a
// line end, 50 million empty lines, millions of tiny keys in the section
// looked in, one value of 50 MB, millions of sections. Both programs read
// every key from the file anew, so a load reads the file once per key.
// Each must be answered in time proportional to the file (at least 50 MB/s
// for the file read once) and in memory proportional to what it holds.
// bytes_per_second is the file's size over the time of the whole load.
#include "bench/support/hostile_text.h"
#include "bench/support/peak_memory.h"
#include "platform/profile/profile_file.h"
#include "sovrana/core/device_settings.h"
#include "sovrana/core/vessel_shape_settings.h"
#include "terravix/core/settings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::profile::ProfileFile;

constexpr std::size_t kSize = 50'000'000;

std::string oneLine() {
  return bench_support::OneLine(kSize, 'x');
}
std::string emptyLines() {
  return bench_support::EmptyLines(kSize);
}
std::string tinyKeys() {
  return bench_support::RepeatedText(kSize, "a=1\r\n", "[VESSEL_SHAPE]\r\n");
}
std::string hugeValue() {
  std::string text = "[VESSEL_SHAPE]\r\nNumber of circles=";
  text.append(kSize, '7').append("\r\n");
  return text;
}
std::string manySections() {
  return bench_support::RepeatedText(kSize, "[s]\n");
}

// The text of each case, written once to a file in the temporary folder.
template <std::string (*Make)()> struct CaseFile {
  std::filesystem::path path;
  std::size_t bytes = 0;
  CaseFile() {
    const std::string text = Make();
    bytes = text.size();
    path = std::filesystem::temp_directory_path() /
           ("hs_profile_bench_" + std::to_string(::getpid()) + "_" +
            std::to_string(reinterpret_cast<std::uintptr_t>(Make)) + ".ini");
    std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
  }
  ~CaseFile() { std::filesystem::remove(path); }
};
template <std::string (*Make)()> const CaseFile<Make> &caseFile() {
  static const CaseFile<Make> file;
  return file;
}

// A copy of the case's file for a bench that writes into it, so that the
// shared file stays as its case made it for the benches that read it.
template <std::string (*Make)()> struct WrittenCopy {
  std::filesystem::path path = caseFile<Make>().path.string() + ".written";
  std::size_t bytes = caseFile<Make>().bytes;
  WrittenCopy() {
    std::filesystem::copy_file(caseFile<Make>().path, path,
                               std::filesystem::copy_options::overwrite_existing);
  }
  WrittenCopy(const WrittenCopy &) = delete;
  WrittenCopy &operator=(const WrittenCopy &) = delete;
  ~WrittenCopy() { std::filesystem::remove(path); }
};

// One key looked up in the text, as every read does after reading the
// file.
template <std::string (*Make)()> void FindProfileValue(benchmark::State &state) {
  static const std::string text = Make();
  for (auto _ : state) {
    std::string value;
    benchmark::DoNotOptimize(
        platform::profile::findProfileValue(text, "VESSEL_SHAPE", "Number of circles", value));
  }
  bench_support::ReportFileRead(state, text.size());
}

// Sovrana's vessel shape: five keys read from the file.
template <std::string (*Make)()> void SovranaVesselShape(benchmark::State &state) {
  const auto &file = caseFile<Make>();
  const ProfileFile settings(file.path);
  for (auto _ : state)
    benchmark::DoNotOptimize(sovrana::LoadVesselShapeTexts(settings));
  bench_support::ReportFileRead(state, file.bytes);
}

// Terravix's show step: every key of its settings read from the file.
template <std::string (*Make)()> void TerravixSettings(benchmark::State &state) {
  const auto &file = caseFile<Make>();
  const ProfileFile settings(file.path);
  for (auto _ : state)
    benchmark::DoNotOptimize(terravix::readGeoSettings(settings));
  bench_support::ReportFileRead(state, file.bytes);
}

// One key written into the file: the text read, the key put in, the file
// replaced (a copy of the case's file, made before the timing).
template <std::string (*Make)()> void WriteOneKey(benchmark::State &state) {
  const WrittenCopy<Make> file;
  ProfileFile settings(file.path);
  for (auto _ : state)
    benchmark::DoNotOptimize(settings.writeString("VESSEL_SHAPE", "Arrow length to bow", "100"));
  bench_support::ReportFileRead(state, file.bytes);
}

// Terravix's close step: every key of its settings written into the file (a
// copy of the case's file, made before the timing).
template <std::string (*Make)()> void TerravixCloseStep(benchmark::State &state) {
  const WrittenCopy<Make> file;
  ProfileFile settings(file.path);
  const terravix::GeoSettings values = terravix::readGeoSettings(settings);
  for (auto _ : state)
    benchmark::DoNotOptimize(terravix::writeGeoSettings(settings, values));
  bench_support::ReportFileRead(state, file.bytes);
}

// The text keys of Sovrana's device settings window (both ports and the
// geodetic parameters), as its load asks for them.
std::vector<platform::profile::ProfileKey> deviceSettingsKeys() {
  std::vector<platform::profile::ProfileKey> keys;
  for (const char *section : {sovrana::kGpsPortSection, sovrana::kSensorPortSection})
    for (const sovrana::PortField &field : sovrana::PortFields())
      keys.push_back({section, field.key});
  for (const sovrana::GeodeticField &field : sovrana::GeodeticFields())
    keys.push_back({sovrana::kGeodeticSection, field.key});
  return keys;
}

// A window's load as it was: one reading of the file per key.
template <std::string (*Make)()> void WindowLoadKeyByKey(benchmark::State &state) {
  const auto &file = caseFile<Make>();
  const ProfileFile settings(file.path);
  const auto keys = deviceSettingsKeys();
  for (auto _ : state)
    for (const platform::profile::ProfileKey &k : keys)
      benchmark::DoNotOptimize(settings.readString(k.section, k.key));
  bench_support::ReportFileRead(state, file.bytes);
}

// The same load in one reading of the file.
template <std::string (*Make)()> void WindowLoadInOneReading(benchmark::State &state) {
  const auto &file = caseFile<Make>();
  const ProfileFile settings(file.path);
  const auto keys = deviceSettingsKeys();
  for (auto _ : state) {
    const platform::profile::ProfileReading reading(settings, keys);
    for (const platform::profile::ProfileKey &k : keys)
      benchmark::DoNotOptimize(reading.readString(k.section, k.key));
  }
  bench_support::ReportFileRead(state, file.bytes);
}

#define HOSTILE_CASES(Bench)                                                                       \
  BENCHMARK_TEMPLATE(Bench, oneLine)->Unit(benchmark::kMillisecond)->Iterations(1);                \
  BENCHMARK_TEMPLATE(Bench, emptyLines)->Unit(benchmark::kMillisecond)->Iterations(1);             \
  BENCHMARK_TEMPLATE(Bench, tinyKeys)->Unit(benchmark::kMillisecond)->Iterations(1);               \
  BENCHMARK_TEMPLATE(Bench, hugeValue)->Unit(benchmark::kMillisecond)->Iterations(1);              \
  BENCHMARK_TEMPLATE(Bench, manySections)->Unit(benchmark::kMillisecond)->Iterations(1)

HOSTILE_CASES(FindProfileValue);
HOSTILE_CASES(SovranaVesselShape);
HOSTILE_CASES(TerravixSettings);
HOSTILE_CASES(WriteOneKey);
HOSTILE_CASES(TerravixCloseStep);
HOSTILE_CASES(WindowLoadKeyByKey);
HOSTILE_CASES(WindowLoadInOneReading);

} // namespace
