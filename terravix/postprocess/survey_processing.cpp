#include "terravix/postprocess/survey_processing.h"

#include "terravix/postprocess/log_line.h"
#include "terravix/postprocess/log_time_search.h"
#include "terravix/postprocess/sound_velocity_table.h"

#include "platform/text/number_format.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace terravix::postprocess {
namespace {

using platform::text::formatFixed;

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

// Rounds to the nearest integer, halves to the even neighbour.
long long roundHalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  long long result = static_cast<long long>(floor);
  if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) ++result;
  return result;
}

// The GNSS log read once: the stamp of every line and the GGA record where
// the line holds one.
struct GnssLog {
  std::vector<std::optional<std::int64_t>> times;
  std::vector<std::optional<GgaRecord>> records;
  LogTimeSearch search;

  explicit GnssLog(std::span<const std::string> lines)
      : times(readTimes(lines)), records(readRecords(lines)), search(times) {}

  static std::vector<std::optional<std::int64_t>> readTimes(std::span<const std::string> lines) {
    std::vector<std::optional<std::int64_t>> times;
    times.reserve(lines.size());
    for (const auto &line : lines)
      times.push_back(readLogTime(line));
    return times;
  }
  static std::vector<std::optional<GgaRecord>> readRecords(std::span<const std::string> lines) {
    std::vector<std::optional<GgaRecord>> records;
    records.reserve(lines.size());
    for (const auto &line : lines)
      records.push_back(readGgaRecord(line));
    return records;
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

std::string degreesMinutesText(long double degrees) {
  const bool negative = std::signbit(degrees);
  const long double magnitude = std::fabs(degrees);
  long double whole = std::floor(magnitude);
  std::string minutes = formatFixed((magnitude - whole) * 60, 6);
  if (minutes == "60.000000") { // rounding carried into the next degree
    whole += 1;
    minutes = "0.000000";
  }
  std::string text;
  if (negative) text += '-';
  text += formatFixed(whole, 0);
  text += ' ';
  text += minutes;
  return text;
}

std::string recordLine(long double latitude, long double longitude, long double elevation,
                       double rawDepth, float velocity, long fixQuality,
                       std::string_view soundingLine, std::string_view ggaLine) {
  std::string line;
  line.reserve(64 + soundingLine.size() + ggaLine.size() + 64);
  line += degreesMinutesText(latitude);
  line += ' ';
  line += degreesMinutesText(longitude);
  line += ' ';
  line += formatFixed(elevation, 2);
  line += ' ';
  line += formatFixed(rawDepth, 2);
  line += ' ';
  line += formatFixed(velocity, 2);
  line += "  Fix ";
  line += std::to_string(fixQuality);
  line += ",Raw_SBES_Begin->,";
  line += soundingLine;
  line += ",<-Raw_SBES_End,Raw_GPS_Begin->,";
  line += ggaLine;
  line += ",<-Raw_GPS_End";
  return line;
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
  std::string &text = result.fileText;
  text.reserve(input.soundingLines.size() * 200 + 256);
  appendHeader(input, text);

  std::size_t searchFrom = 0;
  std::int64_t tS = 0;
  for (std::size_t i = 0; i < input.soundingLines.size(); ++i) {
    const std::string &sounding = input.soundingLines[i];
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
    appendLine(text, recordLine(latitude, longitude, elevation, *raw, *velocity, matched.fixQuality,
                                sounding, input.ggaLines[*j]));
    ++result.records;
  }
  return result;
}

} // namespace terravix::postprocess
