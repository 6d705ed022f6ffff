// The latency watch: the map loop's tick durations and their colour against
// the operator's tolerance.
#pragma once

#include "sovrana/core/colours.h"

#include <string>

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

} // namespace sovrana
