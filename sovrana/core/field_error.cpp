/*
 * Reads typed text as numbers and words the refusal when that fails. NumberField and IntegerField
 * return either the value or a FieldError carrying the control, label and refused text.
 * FieldError::message later composes the sentence in the language asked for, so a stored error can
 * follow a change of language. DecimalCommaHint uses ParseDecimal again to decide whether a comma
 * was the only obstacle.
 */
#include "sovrana/core/field_error.h"

#include "platform/text/number_format.h"

#include <cmath>

namespace sovrana {

std::string FieldError::message(bool turkish) const {
  const std::string quoted = "'" + text + "'";
  switch (problem) {
  case Problem::NotANumber:
    return (turkish ? label + ": " + quoted + " geçerli bir sayı değil."
                    : label + ": " + quoted + " is not a valid number.") +
           DecimalCommaHint(text, turkish);
  case Problem::NotAWholeNumber:
    return (turkish ? label + ": " + quoted + " geçerli bir tam sayı değil."
                    : label + ": " + quoted + " is not a valid whole number.") +
           DecimalCommaHint(text, turkish);
  case Problem::NotPositive:
    return turkish ? label + ": " + quoted + " sıfırdan büyük olmalıdır."
                   : label + ": " + quoted + " must be greater than 0.";
  case Problem::OutOfRange:
    // The detail completes the sentence after the quoted text, so it has to be worded as a
    // continuation, without the label.
    return label + ": " + quoted + " " + detail.in(turkish);
  case Problem::Empty:
    return turkish ? label + ": değer girilmemiş; haritada teknenin gösterilmesi için gereklidir."
                   : label + ": no value; the map needs it to show the vessel.";
  case Problem::UsedInstead:
    return turkish
               ? label + ": " + quoted + " kullanılamıyor; yerine " + detail.turkish +
                     " kullanılıyor."
               : label + ": " + quoted + " cannot be used; " + detail.english + " is used instead.";
  case Problem::CannotBeUsed:
    return (turkish ? label + ": " + quoted + " kullanılamıyor; " + detail.turkish + "."
                    : label + ": " + quoted + " cannot be used; " + detail.english + ".") +
           DecimalCommaHint(text, turkish);
  case Problem::Other:
    // Here the detail is the whole message; neither label nor refused text is added.
    return detail.in(turkish);
  }
  // Reached only if problem holds a value outside the enumeration.
  return label;
}

std::optional<double> ParseDecimal(std::string_view text) {
  const auto value = platform::text::parseNumber(text);
  if (!value) return std::nullopt;
  const double d = static_cast<double>(*value);
  // A number too large for a double would become infinite, so it is refused like text that is no
  // number.
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::string DecimalCommaHint(std::string_view text, bool turkish) {
  if (text.find(',') == std::string_view::npos) return {};
  std::string pointed(text);
  for (char &c : pointed)
    if (c == ',') c = '.';
  // Replacing the commas must yield a number, otherwise the advice would mislead: "0,5" becomes
  // "0.5" and gets the hint, "abc,d" becomes "abc.d" and gets none.
  if (!ParseDecimal(pointed)) return {};
  return turkish ? " Sayılarda ondalık ayırıcı nokta olmalıdır (" + pointed + ")."
                 : " Numbers take a point as the decimal separator (" + pointed + ").";
}

FieldResult<double> NumberField(std::string_view text, std::string_view control,
                                std::string_view label) {
  if (const auto value = ParseDecimal(text)) return *value;
  // The detail stays empty because the message for this problem uses only the label and the text.
  return FieldError{std::string(control),
                    std::string(label),
                    std::string(text),
                    FieldError::Problem::NotANumber,
                    {}};
}

FieldResult<std::int64_t> IntegerField(std::string_view text, std::string_view control,
                                       std::string_view label) {
  if (const auto value = platform::text::parseInteger(text)) return *value;
  return FieldError{std::string(control),
                    std::string(label),
                    std::string(text),
                    FieldError::Problem::NotAWholeNumber,
                    {}};
}

} // namespace sovrana
