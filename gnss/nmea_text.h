// Text helpers of the NMEA decoder and the sentence checksum.
//
// Sentences are narrow 8-bit text. Positions given to SafeCopy count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gnss {

// ASCII upper case; other bytes stay as they are.
std::string UpperCase(std::string_view text);
inline char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
// True when the text upper-cased is exactly `upper`.
bool EqualsUpperCased(std::string_view text, std::string_view upper);

// Without blanks and control characters (bytes up to 32) at both ends.
std::string_view TrimBlanksAndControls(std::string_view text);

// The Count characters from position Index (counted from 1) when all of them
// exist; otherwise Default. A range running past the end gives Default,
// never a shortened piece.
std::string_view SafeCopy(std::string_view Text, std::int64_t Index, std::int64_t Count,
                          std::string_view Default);

std::int32_t CommasCount(std::string_view text);

// Exact equality; never equal when either is not a number.
bool CompareFloats(long double a, long double b);

// Each "." becomes `decimalSeparator`; digits, "-" and "+" remain; any other
// character makes the whole result "0", and so does an empty result.
std::string ReplaceDecimalSeparator(std::string_view text, char decimalSeparator = '.');
// Each `decimalSeparator` becomes "."; otherwise as above.
std::string ReplaceDecimalSeparatorEng(std::string_view text, char decimalSeparator = '.');

// Padded on the left with `fill` to `length`, or cut to its first `length`
// characters.
std::string MaxLenStr(std::string_view text, std::int32_t length, char fill);

// Exclusive-or of the characters after the first `prefixLength` ones up to
// the first "*" (or the end).
std::int32_t NmeaCheckSum(std::string_view sentence, std::size_t prefixLength);
// True when the hexadecimal text after the first "*" (read as 0 when empty)
// equals the checksum of what stands before it; every failure is false.
bool NmeaCheckSumMatches(std::string_view sentence, std::size_t prefixLength);
// True when the sentence ends in a checksum field: "*" and two hexadecimal
// digits (in either case).
bool CarriesNmeaCheckSum(std::string_view sentence);
// Two upper-case hexadecimal digits.
std::string HexByte(std::int32_t value);

} // namespace gnss
