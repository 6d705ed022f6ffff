// A value that the operator typed (or that the settings file holds) and that
// cannot be used, named by its field, so that the window can say which field
// to correct and put the focus there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sovrana {

// A text in each of the program's two languages, kept until a message is
// composed in the language of that moment.
struct LanguageTexts {
  std::string english, turkish;
  const std::string &in(bool inTurkish) const { return inTurkish ? turkish : english; }
  bool operator==(const LanguageTexts &) const = default;
};

struct FieldError {
  std::string control; // the control's name ("eSpace")
  std::string label;   // its label as the operator sees it ("Spacing")
  std::string text;    // the text that was refused
  enum class Problem {
    NotANumber,
    NotAWholeNumber,
    NotPositive,
    OutOfRange,
    Empty,        // nothing typed where the map needs a value
    UsedInstead,  // cannot be used as it stands; `detail` is what is used instead
    CannotBeUsed, // cannot be used as it stands; `detail` says what happens instead
    Other
  } problem = Problem::NotANumber;
  // For OutOfRange: what is allowed; for UsedInstead: the value used; for
  // CannotBeUsed: what the program does instead; for Other: the whole
  // message.
  LanguageTexts detail;

  // The message for the operator in the language of the moment.
  std::string message(bool turkish) const;
  bool operator==(const FieldError &) const = default;
};

template <typename T> using FieldResult = std::variant<T, FieldError>;

// The whole text (blanks around it ignored) as a finite decimal number.
std::optional<double> ParseDecimal(std::string_view text);

// For a text that is no number but would be one with a point for its comma
// ("0,5"): the sentence, to follow a refusal, that numbers take a point;
// empty for any other text. Every refusal of a number says it, so that the
// operator who typed a decimal comma learns why.
std::string DecimalCommaHint(std::string_view text, bool turkish);

// The text as a number, or the field's error.
FieldResult<double> NumberField(std::string_view text, std::string_view control,
                                std::string_view label);

// The text as a whole number (decimal, or hexadecimal after "0x"), or the
// field's error.
FieldResult<std::int64_t> IntegerField(std::string_view text, std::string_view control,
                                       std::string_view label);

} // namespace sovrana
