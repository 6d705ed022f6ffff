#include "sovrana/core/sounder_messages.h"

#include <array>

namespace sovrana {

namespace {
using enum RawTargets;
using enum LowFrameVisibility;

constexpr std::array<SounderMessageType, 8> kTypes{{
    {"Marvesta SMT", "SMT", "", High, 1, "%*8s,%lf", Hidden},
    {"NMEA DPT", "DPT", "", High, 1, "%*6s,%lf", Hidden},
    {"NMEA DBT", "DBT", "", High, 1, "%*6s,%*lf,%*1s,%lf", Hidden},
    {"Marvesta XDR HI", "XDHI", "", High, 1, "%*8s,%lf", Hidden},
    {"Marvesta XDR LO", "XDHI", "XDLO", Low, 1, "%*8s,%*lf,%*8s,%lf", Shown},
    {"Marvesta XDR H/L", "XDHI", "XDLO", HighAndLow, 2, "%*8s,%lf,%*8s,%lf", Shown},
    {"ODC HI", ",B,", "", High, 1, "%*42s,%lf", Hidden},
    {"OTHER", "", "", High, 1, "", Unchanged},
}};
} // namespace

std::span<const SounderMessageType> SounderMessageTypes() {
  return kTypes;
}

const SounderMessageType *FindSounderMessageType(std::string_view name) {
  for (const SounderMessageType &type : kTypes)
    if (type.name == name) return &type;
  return nullptr;
}

bool SentenceMatchesType(std::string_view sentence, const SounderMessageType &type) {
  if (!type.required1.empty() && sentence.find(type.required1) == std::string_view::npos)
    return false;
  if (!type.required2.empty() && sentence.find(type.required2) == std::string_view::npos)
    return false;
  return true;
}

} // namespace sovrana
