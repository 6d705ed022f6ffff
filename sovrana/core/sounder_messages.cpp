/*
 * Holds the table of sounder message types and judges type names and scan formats against it.
 * Everything starts from a lookup by exact name. MessageTypeEntry and ScanFormatEntry refuse what
 * the operator types, while SounderFormatAtLoad never refuses a stored pair but settles which
 * format is in use and adds a note where the two do not fit.
 */
#include "sovrana/core/sounder_messages.h"

#include "sovrana/core/scan_numbers.h"

#include <array>

namespace sovrana {

namespace {
using enum RawTargets;
using enum LowFrameVisibility;

// In each row with a format, the count must equal the number of %lf fields without a star, and the
// targets must name as many depths, because the reader takes the values by position. Starred
// fields are matched and dropped: "%*8s,%*lf,%*8s,%lf" passes over the high depth and yields only
// the low one.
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
  // The pointer handed back leads into the constant table, so it stays valid for the whole run and
  // nobody has to free it.
  for (const SounderMessageType &type : kTypes)
    if (type.name == name) return &type;
  return nullptr;
}

// The texts may stand anywhere in the sentence and in either order. "OTHER" has two empty texts
// and so matches every sentence.
bool SentenceMatchesType(std::string_view sentence, const SounderMessageType &type) {
  if (!type.required1.empty() && sentence.find(type.required1) == std::string_view::npos)
    return false;
  if (!type.required2.empty() && sentence.find(type.required2) == std::string_view::npos)
    return false;
  return true;
}

std::optional<FieldError> MessageTypeEntry(std::string_view type) {
  if (FindSounderMessageType(type)) return std::nullopt;
  // The names are joined from the table itself, so the message follows any change to the list.
  std::string list;
  for (const SounderMessageType &t : kTypes)
    list += (list.empty() ? "" : ", ") + std::string(t.name);
  return FieldError{"cSBESMessage",
                    "SBES message type",
                    std::string(type),
                    FieldError::Problem::OutOfRange,
                    {"is none of the list: " + list + ".", "listede yok: " + list + "."}};
}

std::optional<FieldError> ScanFormatEntry(std::string_view typeName, std::string_view format) {
  const SounderMessageType *type = FindSounderMessageType(typeName);
  // An unknown type has no count to check a format against, so nothing is refused here;
  // MessageTypeEntry is the one that reports it.
  if (!type || IsAcceptedScanFormat(format, type->expectedCount)) return std::nullopt;
  const std::string count = std::to_string(type->expectedCount);
  return FieldError{"eSBESFormat",
                    "SBES format",
                    std::string(format),
                    FieldError::Problem::OutOfRange,
                    {"is no scan format for " + count +
                         " depth value(s): only literal text, %*Ns, %*lf and %lf are read.",
                     count + " derinlik değeri için bir tarama formatı değil: yalnız düz metin, "
                             "%*Ns, %*lf ve %lf okunur."}};
}

SounderFormatInUse SounderFormatAtLoad(std::string_view typeName, std::string_view format,
                                       bool turkish) {
  // The label is fixed in the language of the moment, while the detail carries both languages.
  const auto note = [&](std::string_view control, std::string_view englishLabel,
                        std::string_view turkishLabel, std::string_view text, std::string english,
                        std::string turkishText) {
    return FieldError{std::string(control),
                      std::string(turkish ? turkishLabel : englishLabel),
                      std::string(text),
                      FieldError::Problem::CannotBeUsed,
                      {std::move(english), std::move(turkishText)}};
  };
  const SounderMessageType *type = FindSounderMessageType(typeName);
  if (!type)
    return {std::string(format),
            note("cSBESMessage", "SBES message type", "SBES mesaj tipi", typeName,
                 "no sounder sentence is read until a type of the list is chosen, and each is "
                 "counted",
                 "listeden bir tip seçilene kadar iskandil cümleleri okunmaz ve sayılır")};
  // An empty format in the table means the stored text is the only one there is. It is handed back
  // even when refused, with the note, as there is nothing to put in its place.
  if (type->format.empty()) {
    if (IsAcceptedScanFormat(format, type->expectedCount)) return {std::string(format), {}};
    return {std::string(format),
            note("eSBESFormat", "SBES format", "SBES formatı", format,
                 "it is no scan format for one depth (only literal text, %*Ns, %*lf and %lf are "
                 "read): no sounder sentence is read until one is typed, and each is counted",
                 "bir derinlik için tarama formatı değil (yalnız düz metin, %*Ns, %*lf ve %lf "
                 "okunur): bir format girilene kadar iskandil cümleleri okunmaz ve sayılır")};
  }
  // The comparison is by exact text, so even a stray blank in the stored format leads to the note
  // below.
  if (format == type->format) return {std::string(format), {}};
  const std::string own(type->format), name(type->name);
  // A stored "%lf" for "NMEA DPT" gives back "%*6s,%lf", and the note shows the stored text.
  return {own, note("eSBESFormat", "SBES format", "SBES formatı", format,
                    name + " sentences are read with the type's own format " + own + " instead",
                    name + " cümleleri yerine tipin kendi formatı " + own + " ile okunur")};
}

} // namespace sovrana
