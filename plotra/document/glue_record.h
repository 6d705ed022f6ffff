#pragma once
// One glue or unglue report, queued while connection points are glued or
// released and handed to the host afterwards (FlowGlue / FlowUnglue).

#include <cstdint>

namespace plotra {

struct GlueRecord {
  std::int32_t femaleShape = -1;
  std::uint16_t femalePoint = 0xFFFF;
  std::int32_t maleShape = -1;
  std::uint16_t malePoint = 0xFFFF;
  friend bool operator==(const GlueRecord &, const GlueRecord &) = default;
};

} // namespace plotra
