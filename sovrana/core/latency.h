// The latency watch: the map loop's tick durations and their colour against
// the operator's tolerance.
#pragma once

#include "sovrana/core/colours.h"
#include "sovrana/core/field_error.h"

#include <optional>
#include <string>
#include <string_view>

namespace sovrana {

struct LatencyWatch {
  long long MeasuredTickCount = 0;
  long long CurrentLatency = 0; // ms
  double AverageLatency = 0;    // ms, running mean

  // One measured tick.
  void add(long long milliseconds);
  // The edits' texts: the current value as an integer, the mean with one decimal.
  std::string currentText() const;
  std::string averageText() const;
};

// Green when the latency is below the tolerance, red from the tolerance on
// (tolerance 500: 499 green, 500 red).
Colour LatencyColour(long long currentMilliseconds, long long toleranceMilliseconds);

// The tolerance when the settings file holds none (or no integer).
inline constexpr long long kDefaultLatencyTolerance = 500;

// The tolerance as the settings file holds it (empty when the key is
// missing): its whole number, or the default with the note that names the
// field ("Tolerence"), quotes the text and says that 500 ms is used instead.
struct ToleranceAtLoad {
  long long milliseconds = kDefaultLatencyTolerance;
  std::optional<FieldError> note;
};
ToleranceAtLoad LatencyToleranceAtLoad(std::string_view stored);

// The tolerance typed: a whole number, or the refusal naming the field.
FieldResult<std::int64_t> LatencyToleranceEntry(std::string_view text);

} // namespace sovrana
