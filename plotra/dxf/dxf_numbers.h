// Numbers of DXF group values, read and written without the process
// locale: '.' is the decimal point whatever the user's number format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plotra {

// Read as atoi and strtod read them in the C locale: leading blanks
// skipped, trailing text ignored, 0 when there is no number. Integers
// beyond the 32-bit range saturate.
std::int32_t DxfInt(std::string_view value);
double DxfReal(std::string_view value);

// A real as "%.6f" writes it in the C locale ("-0.000000" for a small
// negative value, "nan" and "inf" for values that are no numbers), into
// `buf` of `size` (at least 400) bytes; answers the length.
std::size_t FormatFixedSix(double value, char *buf, std::size_t size);

// The decimal digits of `value` at `out` (at least 20 bytes); answers the
// end of what was written.
char *WriteDecimal(char *out, std::uint64_t value);

} // namespace plotra
