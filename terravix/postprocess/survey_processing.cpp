#include "terravix/postprocess/survey_processing.h"

#include "terravix/postprocess/log_line.h"
#include "terravix/postprocess/log_time_search.h"
#include "terravix/postprocess/sound_velocity_table.h"

#include "platform/text/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

namespace terravix::postprocess {
namespace {

struct Settings {
  std::int64_t halfWindow = 0;
  float soundVelocity = 0;
  long double draft = 0, tide = 0;
};

// The class library's conversion messages.
std::string notInteger(const std::string &text) {
  return "'" + text + "' is not a valid integer value";
}
std::string notFloat(const std::string &text) {
  return "'" + text + "' is not a valid floating point value";
}

std::optional<Settings> readSettings(const ProcessingInput &input, std::string &message) {
  Settings settings;
  const auto interval = platform::text::parseInteger(input.gpsInterval);
  if (!interval) {
    message = notInteger(input.gpsInterval);
    return std::nullopt;
  }
  settings.halfWindow = *interval / 2;
  const std::pair<const std::string *, long double *> numbers[] = {{&input.draft, &settings.draft},
                                                                   {&input.tide, &settings.tide}};
  for (const auto &[text, target] : numbers) {
    const auto value = platform::text::parseNumber(*text);
    if (!value) {
      message = notFloat(*text);
      return std::nullopt;
    }
    *target = *value;
  }
  const auto velocity = platform::text::parseNumber(input.soundVelocity);
  if (!velocity) {
    message = notFloat(input.soundVelocity);
    return std::nullopt;
  }
  settings.soundVelocity = static_cast<float>(*velocity);
  return settings;
}

void appendLine(std::string &text, std::string_view line) {
  text += line;
  text += "\r\n";
}

// Appends a piece to the processed text. Each growth of its memory is
// mapped afresh, so once a few thousand soundings have shown how many bytes
// a sounding gives, the text grows by what they foretell for the soundings
// still to come (`done` and `left`; `recordBytes` written so far) and a
// little more, rather than by doubling: a day's text is not given hundreds
// of megabytes more than it takes, and a day whose soundings find no fix
// takes no more than its header. It still grows by a quarter at least, so a
// day whose later soundings give more than its first is copied only a few
// times.
void appendText(ProcessedText &text, std::string_view piece, std::size_t recordBytes,
                std::size_t done, std::size_t left) {
  constexpr std::size_t kForetellFrom = 4096, kSlack = std::size_t(1) << 20;
  const std::size_t at = text.size();
  if (text.capacity() - at < piece.size()) {
    std::size_t grown = text.capacity() + text.capacity() / 4;
    if (done >= kForetellFrom) {
      const auto foretold =
          static_cast<std::size_t>(static_cast<double>(recordBytes) / static_cast<double>(done) *
                                   static_cast<double>(left) * 1.03);
      grown = std::max(grown, at + piece.size() + foretold + kSlack);
    }
    text.reserve(std::max(grown, at + piece.size()));
  }
  // Made without being zeroed (the allocator's default) and copied over.
  text.resize(at + piece.size());
  std::memcpy(text.data() + at, piece.data(), piece.size());
}

// Rounds to the nearest integer, halves to the even neighbour.
long long roundHalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  long long result = static_cast<long long>(floor);
  if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) ++result;
  return result;
}

template <typename T> using Table = std::vector<T, platform::io::HugePageAllocator<T>>;

// The GNSS log read once: the stamp of every line and the GGA record where
// the line holds one (a day's tables are tens of megabytes, on huge pages).
struct GnssLog {
  Table<std::optional<std::int64_t>> times;
  Table<std::optional<GgaRecord>> records;
  LogTimeSearch search;

  explicit GnssLog(std::span<const std::string_view> lines)
      : times(lines.size()), records(lines.size()), search(readLines(lines)) {}

  // Fills both tables (a GGA record carries its line's stamp) and answers
  // the stamps. A day's log is read in parts side by side on the cores, each
  // line on its own; a part that gets no thread is read on the caller's.
  std::span<const std::optional<std::int64_t>> readLines(std::span<const std::string_view> lines) {
    const auto readPart = [&](std::size_t from, std::size_t to) {
      for (std::size_t j = from; j < to; ++j) {
        records[j] = readGgaRecord(lines[j]);
        times[j] = records[j] ? std::optional(records[j]->time) : readLogTime(lines[j]);
      }
    };
    constexpr std::size_t kLinesPerPart = 65536, kMostParts = 4;
    const std::size_t parts = std::clamp<std::size_t>(
        lines.size() / kLinesPerPart, 1,
        std::min<std::size_t>(kMostParts, std::max(1u, std::thread::hardware_concurrency())));
    const auto bound = [&](std::size_t part) { return lines.size() * part / parts; };
    // Room for every thread before the first starts: a list growing under
    // running threads could fail, and threads left running end the program.
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    std::size_t started = 1;
    try {
      for (; started < parts; ++started)
        threads.emplace_back(readPart, bound(started), bound(started + 1));
    } catch (const std::system_error &) {
    }
    readPart(0, bound(1));
    for (std::size_t part = started; part < parts; ++part)
      readPart(bound(part), bound(part + 1));
    for (auto &thread : threads)
      thread.join();
    return times;
  }

  // The two records around a sounding matched to line j: the line before j
  // when j is not earlier than the sounding, the line after it otherwise.
  // Nothing when that line is missing or either line is no GGA record.
  std::optional<std::pair<const GgaRecord *, const GgaRecord *>> bracket(std::size_t j,
                                                                         std::int64_t tS) const {
    const bool before = tS - *times[j] <= 0;
    if ((before && j == 0) || (!before && j + 1 >= times.size())) return std::nullopt;
    const auto &a = records[before ? j - 1 : j];
    const auto &b = records[before ? j : j + 1];
    if (!a || !b) return std::nullopt;
    return std::pair{&*a, &*b};
  }
};

// The position at time tS between two records. Two records of one time give
// no rate to interpolate with: the sounding takes the matched record's
// position instead of a fraction over a vanishing time span.
std::pair<long double, long double> interpolate(const GgaRecord &a, const GgaRecord &b,
                                                const GgaRecord &matched, std::int64_t tS) {
  const auto span = static_cast<long double>(b.time - a.time);
  if (span == 0) return {matched.latitude, matched.longitude};
  const long double r = static_cast<long double>(tS - a.time) / span;
  return {a.latitude + r * (b.latitude - a.latitude),
          a.longitude + r * (b.longitude - a.longitude)};
}

// The sound velocity of a sounding: the single value, or the table line of
// the depth rounded to whole metres (halves to even); nothing when the table
// has no line for that depth.
std::optional<float> velocityFor(const ProcessingInput &input, const Settings &settings,
                                 double rawDepth) {
  if (!input.useVelocityTable) return settings.soundVelocity;
  // A depth beyond the whole numbers has no line in any table, and rounding
  // it to one would be undefined.
  if (!(std::fabs(rawDepth) < 0x1p62)) return std::nullopt;
  return soundVelocityAtDepth(input.velocityTable, roundHalfEven(rawDepth));
}

void appendHeader(const ProcessingInput &input, std::string &text) {
  appendLine(text, "Marvesta Echovant Automated Processing");
  appendLine(text, "Processed on: " + input.processedOn);
  appendLine(text, "Tide Height: " + input.tide);
  appendLine(text, "Transducer Draft: " + input.draft);
  appendLine(text, input.useVelocityTable ? std::string("Sound Velocity: SV Profile Used")
                                          : "Sound Velocity: " + input.soundVelocity);
  appendLine(text, "Time: UTC");
}

} // namespace

void appendDegreesMinutes(std::string &text, long double degrees) {
  const bool negative = std::signbit(degrees);
  const long double magnitude = std::fabs(degrees);
  const long double whole = std::floor(magnitude);
  const std::size_t at = text.size();
  if (negative) text += '-';
  platform::text::appendFixed(text, whole, 0);
  text += ' ';
  platform::text::appendFixed(text, (magnitude - whole) * 60, 6);
  if (std::string_view(text).ends_with(" 60.000000")) { // rounding carried into the next degree
    text.resize(at);
    if (negative) text += '-';
    platform::text::appendFixed(text, whole + 1, 0);
    text += " 0.000000";
  }
}

std::string degreesMinutesText(long double degrees) {
  std::string text;
  appendDegreesMinutes(text, degrees);
  return text;
}

void appendRecordLine(std::string &line, long double latitude, long double longitude,
                      long double elevation, double rawDepth, float velocity, long fixQuality,
                      std::string_view soundingLine, std::string_view ggaLine) {
  using platform::text::appendFixed;
  appendDegreesMinutes(line, latitude);
  line += ' ';
  appendDegreesMinutes(line, longitude);
  line += ' ';
  appendFixed(line, elevation, 2);
  line += ' ';
  appendFixed(line, rawDepth, 2);
  line += ' ';
  appendFixed(line, velocity, 2);
  line += "  Fix ";
  char quality[24];
  line.append(quality, std::to_chars(quality, quality + sizeof quality, fixQuality).ptr);
  line += ",Raw_SBES_Begin->,";
  line += soundingLine;
  line += ",<-Raw_SBES_End,Raw_GPS_Begin->,";
  line += ggaLine;
  line += ",<-Raw_GPS_End";
}

std::string processedFileName(std::string_view gpsLogPath) {
  return std::string(gpsLogPath) + "+SENSOR.log.csv";
}

ProcessingResult processSurveyLogs(const ProcessingInput &input,
                                   const ProcessingProgress &progress) {
  ProcessingResult result;
  const auto settings = readSettings(input, result.message);
  if (!settings) {
    result.status = ProcessingResult::Status::NotANumber;
    return result;
  }
  const SounderMessage message = sounderMessageFromText(input.messageType);
  const GnssLog gnss(input.ggaLines);
  ProcessedText &text = result.fileText;
  std::string line; // each record in turn, in memory used over again
  appendHeader(input, line);
  appendText(text, line, 0, 0, 0);
  const std::size_t headerBytes = text.size();

  std::size_t searchFrom = 0;
  std::int64_t tS = 0;
  for (std::size_t i = 0; i < input.soundingLines.size(); ++i) {
    const std::string_view sounding = input.soundingLines[i];
    if (auto time = readLogTime(sounding)) tS = *time;
    if (progress) progress(i);
    const auto j = gnss.search.match(searchFrom, tS, settings->halfWindow);
    if (!j) {
      ++result.unmatched;
      continue;
    }
    searchFrom = *j;
    const auto pair = gnss.bracket(*j, tS);
    if (!pair) {
      ++result.unmatched;
      continue;
    }
    const auto raw = readSoundingDepth(sounding, message);
    if (!raw) {
      ++result.unreadableDepths;
      continue;
    }
    const auto velocity = velocityFor(input, *settings, *raw);
    if (!velocity) {
      ProcessingResult stopped;
      stopped.status = ProcessingResult::Status::OutsideVelocityTable;
      stopped.message = "There are depths outside of SVP range";
      return stopped;
    }
    const GgaRecord &matched = *gnss.records[*j];
    const auto [latitude, longitude] = interpolate(*pair->first, *pair->second, matched, tS);
    const long double elevation =
        (settings->tide - settings->draft) - *raw * static_cast<long double>(*velocity) / 1500;
    line.clear();
    appendRecordLine(line, latitude, longitude, elevation, *raw, *velocity, matched.fixQuality,
                     sounding, input.ggaLines[*j]);
    line += "\r\n";
    appendText(text, line, text.size() - headerBytes, i + 1, input.soundingLines.size() - i - 1);
    ++result.records;
  }
  return result;
}

} // namespace terravix::postprocess
