#include "sovrana/core/latency.h"

#include "platform/text/number_format.h"

namespace sovrana {

void LatencyWatch::add(long long milliseconds) {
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

} // namespace sovrana
