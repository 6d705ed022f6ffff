/*
 * Rates convert both ways through one table whose index is the enumeration value, while port names
 * are checked character by character.
 */
#include "gnss/serial/serial_types.h"

#include <cctype>

namespace gnss {

namespace {

// Order and count must match TBaudRate up to brCustom: index 11 is br009600, 9600 baud.
constexpr std::int32_t kRates[] = {75,     110,    134,    150,    300,    600,   1200,  1800,
                                   2400,   4800,   7200,   9600,   14400,  19200, 38400, 57600,
                                   115200, 128000, 230400, 256000, 460800, 921600};

std::string_view trimmed(std::string_view text) {
  // Cuts control characters too; without the unsigned cast, bytes from 0x80 could compare as
  // negative and be cut.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  return text;
}

} // namespace

std::int32_t TableBaudRate(TBaudRate value) {
  return value >= br000075 && value < brCustom ? kRates[value] : 0;
}

TBaudRate IntToBaudRate(std::int32_t baud) {
  for (int i = 0; i < brCustom; ++i)
    if (kRates[i] == baud) return static_cast<TBaudRate>(i);
  return brCustom;
}

TCommPort StringToCommPort(std::string_view text) {
  text = trimmed(text);
  // "COM" plus one to three digits: the indexes below stay valid and n cannot exceed 999.
  if (text.size() < 4 || text.size() > 6) return spCustom;
  // A leading zero is refused, so "COM07" is not port 7.
  if (std::toupper(static_cast<unsigned char>(text[0])) != 'C' ||
      std::toupper(static_cast<unsigned char>(text[1])) != 'O' ||
      std::toupper(static_cast<unsigned char>(text[2])) != 'M' || text[3] == '0')
    return spCustom;
  int n = 0;
  for (char c : text.substr(3)) {
    if (c < '0' || c > '9') return spCustom;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 254 ? CommPortNumber(n) : spCustom;
}

} // namespace gnss
