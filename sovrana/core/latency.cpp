/*
 * Tracks tick durations as a latest value and a running mean, and obtains the tolerance they are
 * coloured against. The mean is updated from the count alone, so no past ticks are stored. Stored
 * text falls back to a default with a note, while typed text goes through the integer field check.
 */
#include "sovrana/core/latency.h"

#include "platform/text/number_format.h"

namespace sovrana {

void LatencyWatch::add(long long milliseconds) {
  // Raised first because the new count is the divisor: after 10, a tick of 20 gives (1 * 10 + 20)
  // / 2 = 15.
  ++MeasuredTickCount;
  CurrentLatency = milliseconds;
  AverageLatency = (static_cast<double>(MeasuredTickCount - 1) * AverageLatency +
                    static_cast<double>(milliseconds)) /
                   static_cast<double>(MeasuredTickCount);
}

std::string LatencyWatch::currentText() const {
  return std::to_string(CurrentLatency);
}

std::string LatencyWatch::averageText() const {
  return platform::text::formatFixed(AverageLatency, 1);
}

Colour LatencyColour(long long current, long long tolerance) {
  return current < tolerance ? kGreen : kRed;
}

namespace {
constexpr const char *kToleranceControl = "eLatencyTol";
constexpr const char *kToleranceLabel = "Tolerence"; // the window's caption in both languages
} // namespace

ToleranceAtLoad LatencyToleranceAtLoad(std::string_view stored) {
  // A missing key is normal, so the default applies without a note.
  if (stored.empty()) return {};
  if (const auto value = platform::text::parseInteger(stored)) return {*value, std::nullopt};
  const std::string instead = std::to_string(kDefaultLatencyTolerance) + " ms";
  return {kDefaultLatencyTolerance, FieldError{kToleranceControl,
                                               kToleranceLabel,
                                               std::string(stored),
                                               FieldError::Problem::UsedInstead,
                                               {instead, instead}}};
}

FieldResult<std::int64_t> LatencyToleranceEntry(std::string_view text) {
  return IntegerField(text, kToleranceControl, kToleranceLabel);
}

} // namespace sovrana
