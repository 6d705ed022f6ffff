// Feeds arbitrary patterns and inputs through the scanner and the number
// texts: the first line of the data is the pattern, the rest the input.
#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view all(reinterpret_cast<const char *>(data), size);
  auto newline = all.find('\n');
  std::string_view pattern = all.substr(0, newline);
  std::string_view input =
      newline == std::string_view::npos ? std::string_view() : all.substr(newline + 1);

  if (auto compiled = platform::text::ScanPattern::compile(pattern)) {
    std::array<platform::text::ScanValue, 4> values{};
    compiled->scan(input, values);
    std::array<long double, 4> numbers{};
    compiled->scanNumbers(input, numbers);
  }
  std::array<long double, 18> numbers{};
  std::size_t count = platform::text::scanBlankSeparated(input, numbers);
  for (std::size_t i = 0; i < count; ++i) {
    platform::text::formatGeneral(numbers[i]);
    platform::text::formatFixed(numbers[i], static_cast<int>(i));
  }
  platform::text::parseInteger(input);
  platform::text::parseNumber(input);
  return 0;
}
