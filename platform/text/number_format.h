// Locale-independent number texts.
//
// Every number that the suite writes into a file, a coordinate text or a
// display goes through these functions, never through printf or streams, so
// that a process locale with ',' as decimal separator cannot change a text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// The general format: 15 significant digits, trailing zeros dropped, '.' as
// decimal separator. Fixed notation for 1e-5 <= |x| < 1e15, otherwise
// scientific with a bare exponent ("1E-6", "1.5E20"). Ties round away from
// zero. Zero (also minus zero) is "0"; non-finite values are "NAN", "INF" and
// "-INF".
std::string formatGeneral(long double value);

// Fixed notation with exactly `decimals` digits after the point (0 gives no
// point), no thousands separator, '-' before negative values unless every
// written digit is 0. Ties round away from zero. `decimals` is clamped to
// 0..30.
std::string formatFixed(long double value, int decimals);

// The text formatFixed gives every number within `bound` of
// `value`, or std::nullopt when they do not all give one text (or the
// interval leaves the range the check covers). A computation that knows its
// result only to within a bound writes it this way, and takes its exact path
// when the answer is std::nullopt.
std::optional<std::string> formatFixedWithin(long double value, long double bound, int decimals);
// Appends that text and answers true, or leaves `text` as it is.
bool appendFixedWithin(std::string &text, long double value, long double bound, int decimals);

// The same for the general format: appends the text formatGeneral gives
// every number within `bound` of `value` and answers true, or leaves `text`
// as it is when they do not all give one text. Decided for magnitudes from
// 1e-5 to 1e15 (the fixed notation) only.
bool appendGeneralWithin(std::string &text, long double value, long double bound);

// The numbers those texts hold, as readNumberPrefix reads them back, without
// writing the texts: for callers that pass a result on as a number but must
// see exactly what a reader of the text would. Not-a-number for a text that
// holds none ("NAN", "INF").
long double fixedValue(long double value, int decimals);
std::optional<long double> fixedValueWithin(long double value, long double bound, int decimals);
long double generalValue(long double value);
std::optional<long double> generalValueWithin(long double value, long double bound);
// The number readDoublePrefix (scanf's "%lf") reads from the general text.
std::optional<double> generalDouble(long double value);

// The same texts appended to `text`, without a text of their own.
void appendGeneral(std::string &text, long double value);

// Whether `text` is itself the general text of the number it reads (an
// optional minus, at most 15 significant digits in fixed notation, no
// leading or trailing zero that the format drops): a reader that holds the
// text of a number may then copy it instead of writing the number anew.
// False for some general texts too (the scientific ones).
bool isGeneralText(std::string_view text);
void appendFixed(std::string &text, long double value, int decimals);

// An integer text as the profile and edit conversions read it: blanks
// around it ignored, an optional sign, decimal digits, or hexadecimal after
// "0x", "0X" or "$". Anything else, or a value outside 64 bits, is no number.
std::optional<std::int64_t> parseInteger(std::string_view text);

// A whole text that is one decimal number (blanks around it ignored):
// [sign] digits [. digits] [e [sign] digits]. Anything else is no number.
std::optional<long double> parseNumber(std::string_view text);

// The longest decimal number at the start of `text` (no leading blanks
// skipped); the number of characters it takes is stored in `length`.
// Nothing read gives std::nullopt, and so does a number that rounds beyond
// the extended range; one that rounds below its least subnormal reads as a
// zero of the number's sign. The value is the correctly rounded one
// (nearest, ties to even), subnormals included, however many digits the
// text has. Which of the three it is follows the size of the number, not
// how it is written ("1" and 5,000 zeros "e-10" is beyond the range).
std::optional<long double> readNumberPrefix(std::string_view text, std::size_t &length);

// How many characters the decimal number at the start of `text` takes, as
// readNumberPrefix reads it, whatever its value (0 when no number starts
// it): a reader can then tell a number beyond the range, which reads as
// none, from a text that holds no number.
std::size_t numberTextLength(std::string_view text);

// The same number rounded once to double, as scanf's "%lf" stores it: beyond
// the double range no number, below it a zero of the number's sign, double
// subnormals as they round.
std::optional<double> readDoublePrefix(std::string_view text, std::size_t &length);

// The conversions without their fast paths, for comparisons.
namespace exact {
std::string formatGeneral(long double value);
std::string formatFixed(long double value, int decimals);
} // namespace exact

} // namespace platform::text
