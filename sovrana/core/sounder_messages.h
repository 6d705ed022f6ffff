// The sounder message types (`SounderMessageType`): what a sentence of each
// type must contain, which raw depths its scan format reads, the format the
// settings window proposes for it and whether the low-frequency depth frame
// is shown.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace sovrana {

enum class RawTargets {
  High,       // one value: the high-frequency depth
  Low,        // one value: the low-frequency depth
  HighAndLow, // two values, high first
};

enum class LowFrameVisibility { Hidden, Shown, Unchanged };

struct SounderMessageType {
  std::string_view name;      // as the list shows it, compared exactly
  std::string_view required1; // texts the sentence must contain ("" for none)
  std::string_view required2;
  RawTargets targets;
  std::size_t expectedCount;
  std::string_view format; // set when the type is chosen (empty for "OTHER": the
                           // operator types one)
  LowFrameVisibility lowFrame;
};

// The eight types in list order: "Marvesta SMT", "NMEA DPT", "NMEA DBT",
// "Marvesta XDR HI", "Marvesta XDR LO", "Marvesta XDR H/L", "ODC HI",
// "OTHER".
std::span<const SounderMessageType> SounderMessageTypes();

// The row of that exact (case-sensitive) name, or nothing.
const SounderMessageType *FindSounderMessageType(std::string_view name);

// Whether the sentence holds the type's required texts (case-sensitive).
bool SentenceMatchesType(std::string_view sentence, const SounderMessageType &type);

} // namespace sovrana
