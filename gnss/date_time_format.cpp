/*
 * Formats a date and time by a format string, and builds such strings from the system's locale.
 * FromSystemLocale fetches the C library's strftime patterns and fromStrftime rewrites them in the
 * format letters, quoting what FormatDateTime would otherwise interpret. FormatDateTime walks the
 * format from left to right, taking numbers from the parts and separators and AM/PM texts from the
 * settings. A letter that fromStrftime emits must therefore have its case in FormatDateTime.
 */
#include "gnss/date_time_format.h"

#include <cctype>
#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace gnss {

namespace {

// Expects at <= text.size(), since the unsigned subtraction would wrap otherwise. Only text is
// lowered, so word must be passed in lower case.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

void appendNumber(std::string &out, unsigned value, int digits) {
  std::string text = std::to_string(value);
  if (int(text.size()) < digits) out.append(std::size_t(digits) - text.size(), '0');
  out += text;
}

// Turns the C library's strftime format of a locale into our letters.
std::string fromStrftime(std::string_view format, bool hasAmPm) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%' || i + 1 == format.size()) {
      // A quote is wrapped in the other kind of quote. Letters, / and : are quoted as well,
      // because FormatDateTime would read them as fields or separators: a bare / would come out as
      // DateSeparator.
      if (c == '"' || c == '\'')
        out += c == '"' ? "'\"'" : "\"'\"";
      else if (std::isalpha(static_cast<unsigned char>(c)) || c == '/' || c == ':')
        out += std::string("\"") + c + "\"";
      else
        out += c;
      continue;
    }
    char spec = format[++i];
    if (spec == 'E' || spec == 'O' || spec == '-') {
      if (i + 1 == format.size()) break;
      spec = format[++i];
    }
    switch (spec) {
    case 'd':
      out += "dd";
      break;
    case 'e':
      out += "d";
      break;
    case 'm':
      out += "mm";
      break;
    case 'y':
      out += "yy";
      break;
    case 'Y':
      out += "yyyy";
      break;
    case 'H':
      out += "hh";
      break;
    case 'I':
      out += "hh";
      hasAmPm = true;
      break;
    case 'M':
      out += "nn";
      break;
    case 'S':
      out += "ss";
      break;
    case 'p':
      out += "ampm";
      hasAmPm = false;
      break;
    case 'D':
      out += "mm\"/\"dd\"/\"yy";
      break;
    case 'F':
      out += "yyyy\"-\"mm\"-\"dd";
      break;
    case 'T':
      out += "hh\":\"nn\":\"ss";
      break;
    case 'R':
      out += "hh\":\"nn";
      break;
    case '%':
      out += '%';
      break;
    default:
      break;
    }
  }
  if (hasAmPm) out += " ampm";
  return out;
}

} // namespace

TFormatSettings TFormatSettings::FromSystemLocale() {
  TFormatSettings settings;
  // An environment naming an unusable locale makes newlocale fail; the C locale is tried next, and
  // the built-in defaults stay if that fails too.
  locale_t locale = newlocale(LC_TIME_MASK, "", locale_t(0));
  if (locale == locale_t(0)) locale = newlocale(LC_TIME_MASK, "C", locale_t(0));
  if (locale == locale_t(0)) return settings;
  // The texts are copied into strings before freelocale, because the pointers from nl_langinfo_l
  // belong to the locale object.
  std::string dateFormat = nl_langinfo_l(D_FMT, locale);
  std::string timeFormat = nl_langinfo_l(T_FMT, locale);
  std::string am = nl_langinfo_l(AM_STR, locale);
  std::string pm = nl_langinfo_l(PM_STR, locale);
  freelocale(locale);
  if (!dateFormat.empty()) settings.ShortDateFormat = fromStrftime(dateFormat, false);
  if (!timeFormat.empty()) settings.LongTimeFormat = fromStrftime(timeFormat, false);
  if (!am.empty()) settings.TimeAMString = am;
  if (!pm.empty()) settings.TimePMString = pm;
  return settings;
}

std::string FormatDateTime(std::string_view format, const TDateTimeParts &when,
                           const TFormatSettings &settings) {
  // A 12-hour clock applies to the whole format when it holds a marker.
  bool twelveHour = false;
  for (std::size_t i = 0; i < format.size(); ++i)
    if (startsWithNoCase(format, i, "am/pm") || startsWithNoCase(format, i, "a/p") ||
        startsWithNoCase(format, i, "ampm"))
      twelveHour = true;

  std::string out;
  bool afterHour = false;
  std::size_t i = 0;
  // Counts how often letter repeats from i on, in either case, without moving i; the i += n that
  // ends the loop does that.
  auto run = [&](char letter) {
    std::size_t n = 0;
    while (i + n < format.size() &&
           std::tolower(static_cast<unsigned char>(format[i + n])) == letter)
      ++n;
    return n;
  };
  while (i < format.size()) {
    char c = format[i];
    char lower = char(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"' || c == '\'') {
      std::size_t end = format.find(c, i + 1);
      // A literal without its closing quote runs to the end of the format; i then lands past the
      // end and the loop stops.
      if (end == std::string_view::npos) end = format.size();
      out.append(format.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    // Markers are tested before the single letters, or the m in ampm would be taken for a month.
    if (startsWithNoCase(format, i, "am/pm") || startsWithNoCase(format, i, "ampm") ||
        startsWithNoCase(format, i, "a/p")) {
      bool pm = when.Hour >= 12;
      if (startsWithNoCase(format, i, "a/p")) {
        out += pm ? 'p' : 'a';
        i += 3;
      } else {
        bool long_ = startsWithNoCase(format, i, "ampm");
        out += long_ ? (pm ? settings.TimePMString : settings.TimeAMString)
                     : std::string(pm ? "pm" : "am");
        i += long_ ? 4 : 5;
      }
      continue;
    }
    std::size_t n = 0;
    switch (lower) {
    case 'y':
      n = run('y');
      if (n <= 2)
        appendNumber(out, when.Year % 100, 2);
      else
        appendNumber(out, when.Year, 4);
      break;
    case 'm':
      n = run('m');
      // At 09:05, hh:mm gives 09:05 because the m run follows an hour, while the mm of yyyy-mm is
      // the month. Three or more m give the month number even after an hour.
      if (afterHour && n <= 2)
        appendNumber(out, when.Minute, int(n));
      else
        appendNumber(out, when.Month, n >= 2 ? 2 : 1);
      break;
    case 'd':
      n = run('d');
      appendNumber(out, when.Day, n >= 2 ? 2 : 1);
      break;
    case 'h': {
      n = run('h');
      unsigned hour = when.Hour;
      if (twelveHour) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        hour %= 12;
        if (hour == 0) hour = 12;
      }
      appendNumber(out, hour, n >= 2 ? 2 : 1);
      break;
    }
    case 'n':
      n = run('n');
      appendNumber(out, when.Minute, n >= 2 ? 2 : 1);
      break;
    case 's':
      n = run('s');
      appendNumber(out, when.Second, n >= 2 ? 2 : 1);
      break;
    case 'z':
      n = run('z');
      appendNumber(out, when.Millisecond, n >= 3 ? 3 : 1);
      break;
    case '/':
      out += settings.DateSeparator;
      n = 1;
      break;
    case ':':
      out += settings.TimeSeparator;
      n = 1;
      break;
    default:
      out += c;
      n = 1;
      break;
    }
    // "m" right after an hour (separators between do not count) is minutes.
    if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 'n' ||
        lower == 's' || lower == 'z')
      afterHour = lower == 'h';
    i += n;
  }
  return out;
}

} // namespace gnss
