// The sounder message types (`SounderMessageType`): what a sentence of each
// type must contain, which raw depths its scan format reads, the format the
// settings window proposes for it and whether the low-frequency depth frame
// is shown.
#pragma once

#include "sovrana/core/field_error.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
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

// The message type and scan format as loaded from the settings file, and
// the format the sounder's sentences are read with from the start: a known
// type reads with its own format (the one its choice sets, and that the
// real-time panel sets again ten seconds after start), so that a stored
// format of another text (a typo) cannot read the first sentences and not
// the later ones; "OTHER" reads with the stored format. `note` names what
// cannot be used (a type that is none of the list, a format of another
// text, an "OTHER" format the scanner refuses) and says what happens
// instead, in the language of the moment.
// What the operator types, refused when it cannot be used, naming the
// field: a message type that is none of the list; a scan format the
// scanner refuses for the type's count of depths.
std::optional<FieldError> MessageTypeEntry(std::string_view type);
std::optional<FieldError> ScanFormatEntry(std::string_view type, std::string_view format);

struct SounderFormatInUse {
  std::string format;
  std::optional<FieldError> note;
};
SounderFormatInUse SounderFormatAtLoad(std::string_view type, std::string_view format,
                                       bool turkish);

} // namespace sovrana
