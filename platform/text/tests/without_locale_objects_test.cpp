// The number reader when the C library cannot make a locale object, as when
// memory runs out: this program's newlocale always fails. Texts that only
// the exact conversion decides must still read correctly rounded.
#include "platform/text/number_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <locale.h>
#include <string>

extern "C" locale_t newlocale(int, const char *, locale_t) {
  errno = ENOMEM;
  return locale_t(0);
}

namespace platform::text {
namespace {

TEST(NumberReaders, ReadTextsOnlyTheExactConversionDecidesWithoutALocaleObject) {
  // 1 + 2^-64 is half-way between 1 and the next value, 1 + 2^-63: written
  // out in full it ties to the even 1, anything beyond it rounds up.
  const std::string halfWay = "1.0000000000000000000542101086242752217003726400434970855712890625";
  const long double next = 1 + std::ldexp(1.0L, -63);
  struct Case {
    std::string text;
    long double value;
  } cases[] = {
      {halfWay, 1},
      {halfWay + "000000000000000000001", next},
      {"-" + halfWay + "1", -next},
      // A point and four thousand zeros before the first digit.
      {"0.00" + std::string(4000, '0') + "1e4010", 1e7L},
  };
  for (const Case &c : cases) {
    std::size_t length = 0;
    const auto value = readNumberPrefix(c.text, length);
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
    EXPECT_EQ(length, c.text.size()) << c.text;
  }
}

} // namespace
} // namespace platform::text
