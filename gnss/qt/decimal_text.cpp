#include "gnss/qt/decimal_text.h"

#include "platform/text/number_format.h"

namespace gnss {

std::string DecimalText(long double value) {
  std::string text = platform::text::formatGeneral(value);
  if (text.find_first_of("eE") == std::string::npos) return text;
  // 15 decimals after the point keep every digit the general form had for
  // the coordinates and heights in question; trailing zeros are dropped.
  text = platform::text::formatFixed(value, 15);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

} // namespace gnss
