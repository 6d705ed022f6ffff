// Cutting the fields of one sentence and reading their values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace gnss {

// Walks the fields of a sentence after its address field. A field runs to
// the next ","; a field that is empty, or missing because no "," follows,
// gives its default. Only a consumed field moves the cursor on.
class FieldCursor {
public:
  // Starts after the first "," of the sentence (at its start when it has
  // none).
  explicit FieldCursor(std::string_view sentence);

  std::string_view Field(std::string_view defaultText = {});
  // A field that ends at the next "," or, when there is none, at the "*" of
  // the checksum (the cursor then stays at the "*"), or at the end of a
  // sentence sent without a checksum.
  std::string_view FieldToCommaOrStar(std::string_view defaultText = {});
  // A field that ends at the "*" of the checksum, or at the end of a
  // sentence sent without one.
  std::string_view FieldToStar(std::string_view defaultText = {});
  void Skip(int count = 1) {
    while (count-- > 0)
      Field();
  }
  std::string_view Rest() const { return rest_; }
  // The number of "," still ahead.
  std::int32_t RemainingCommas();

private:
  std::string_view take(std::size_t length, std::size_t consumed, std::string_view defaultText);

  std::string_view rest_;
  std::int32_t commas_ = -1; // counted on first use, then kept up to date
};

// A decimal field: any character other than digits, "+", "-" and "." reads
// as 0; a text that still is no number (a lone sign, two points) is nothing.
std::optional<long double> ReadDecimalField(std::string_view text);
// A whole text that is one decimal number (sign, digits, point, exponent).
std::optional<long double> ReadNumber(std::string_view text);
// An integer as the platform's text-to-integer conversion reads it, within
// 32 bits.
std::optional<std::int32_t> ReadInteger(std::string_view text);

struct CoordinateField {
  std::int32_t Degree = 0;
  std::int32_t Minute = 0;
  long double Second = 0;
};
// d..dmm.mmmm; nothing for an empty or unreadable text.
std::optional<CoordinateField> ExtractCoord(std::string_view text);

struct TimeField {
  std::int32_t Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
// hhmmss.sss; the empty text is 00:00:00.000.
std::optional<TimeField> ExtractUTCTime(std::string_view text);

struct DateField {
  std::int32_t Year = 0, Month = 0, Day = 0;
};
// ddmmyy (years of the 2000s) or ddmmyyyy.
std::optional<DateField> ExtractUTCDate(std::string_view text);

} // namespace gnss
