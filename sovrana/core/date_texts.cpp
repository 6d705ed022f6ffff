/*
 * Formats moments as text and steps them back in time. DateText and TimeText build their digits
 * directly, while DateTimeText goes through the shared formats of SovranaFormats.
 */
#include "sovrana/core/date_texts.h"

namespace sovrana {

namespace {
// Pads but never cuts: 5 gives "05", 123 stays "123".
std::string twoDigits(unsigned value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}
} // namespace

const gnss::TFormatSettings &SovranaFormats() {
  // Built once, on the first call, and shared by reference afterwards.
  static const gnss::TFormatSettings formats = [] {
    gnss::TFormatSettings f;
    f.ShortDateFormat = "YYYY-MM-DD";
    f.LongTimeFormat = "hhnnsszzz";
    f.DateSeparator = ':';
    f.TimeSeparator = ':';
    return f;
  }();
  return formats;
}

std::string DateText(const gnss::TDateTimeParts &when) {
  return std::to_string(when.Year) + "-" + twoDigits(when.Month) + "-" + twoDigits(when.Day);
}

std::string TimeText(const gnss::TDateTimeParts &when) {
  return twoDigits(when.Hour) + twoDigits(when.Minute);
}

std::string DateTimeText(const gnss::TDateTimeParts &when) {
  const gnss::TFormatSettings &formats = SovranaFormats();
  std::string text = gnss::FormatDateTime(formats.ShortDateFormat, when, formats);
  // One millisecond past midnight is enough to bring the time back, as "000000001".
  if (when.Hour != 0 || when.Minute != 0 || when.Second != 0 || when.Millisecond != 0) {
    text += ' ';
    text += gnss::FormatDateTime(formats.LongTimeFormat, when, formats);
  }
  return text;
}

gnss::TDateTimeParts Earlier(const gnss::TDateTimeParts &when, std::chrono::milliseconds by) {
  const std::optional<gnss::TDateTime> value = gnss::TryEncodeDateTime(when);
  if (by.count() <= 0 || !value) return when;
  // The encoded value counts in days: 43,200,000 ms is 0.5, half a day back.
  return gnss::DecodeDateTime(*value - static_cast<double>(by.count()) / 86'400'000.0);
}

} // namespace sovrana
