// The processing run of a survey day: every sounding of the echo-sounder log
// is matched by time to the GNSS log, its position interpolated, its depth
// corrected for sound velocity, draft and tide, and written as one record of
// the processed sounding file.
#pragma once

#include "platform/io/huge_pages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terravix::postprocess {

struct ProcessingInput {
  std::span<const std::string_view> ggaLines;      // the filtered GNSS log
  std::span<const std::string_view> soundingLines; // the filtered sounder log
  std::span<const std::string> velocityTable;      // read only with useVelocityTable
  std::string gpsInterval = "1000";                // ms; half of it is the matching window
  std::string soundVelocity = "1500.00";           // m/s
  std::string draft = "0.00";                      // m
  std::string tide = "0.00";                       // m
  bool useVelocityTable = false;
  std::string messageType; // "SMT", "DPT" or "DBT"; any other reads no depth
  std::string processedOn; // date and time of the run, as the header shows it
};

// The processed file's text. A day's is hundreds of megabytes, written in
// one pass: its memory is on huge pages, not taken a 4 KiB page at a time.
using ProcessedText = std::vector<char, platform::io::HugePageAllocator<char>>;

struct ProcessingResult {
  enum class Status { Written, NotANumber, OutsideVelocityTable };
  Status status = Status::Written;
  std::string message;              // message box text unless Written
  ProcessedText fileText;           // the processed sounding file, CR LF lines
  std::size_t records = 0;          // record lines after the six header lines
  std::size_t unreadableDepths = 0; // soundings skipped: depth did not read
  std::size_t unmatched = 0;        // soundings without usable GNSS records

  std::string_view text() const { return {fileText.data(), fileText.size()}; }
};

inline constexpr std::size_t kProcessedHeaderLines = 6;

using ProcessingProgress = std::function<void(std::size_t soundingIndex)>;

ProcessingResult processSurveyLogs(const ProcessingInput &input,
                                   const ProcessingProgress &progress = {});

// The file's name: the GNSS log's full name followed by "+SENSOR.log.csv".
std::string processedFileName(std::string_view gpsLogPath);

// Decimal degrees as whole degrees and minutes ("-12 30.000000"): the sign
// stands on the degrees, also for "-0", so an angle reader taking the sign
// from the degrees gets it back.
std::string degreesMinutesText(long double degrees);
// The same text appended to `text`, without a text of its own.
void appendDegreesMinutes(std::string &text, long double degrees);

// The line of one record, appended to `text`: position, elevation, raw
// depth, velocity, fix quality and the two raw log lines.
void appendRecordLine(std::string &text, long double latitude, long double longitude,
                      long double elevation, double rawDepth, float velocity, long fixQuality,
                      std::string_view soundingLine, std::string_view ggaLine);

} // namespace terravix::postprocess
