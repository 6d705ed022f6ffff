// Feeds arbitrary blocks, as the port search reads them at one rate, to its
// tally, with the framing settings taken from the input's first byte.
#include "gnss/serial/detection_tally.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char *>(data), size);
  if (input.empty()) return 0;
  const std::uint8_t settings = std::uint8_t(input[0]);
  input.remove_prefix(1);
  static constexpr std::string_view kPrefixes[] = {"$", "", "!!", "\r"};
  static constexpr std::string_view kTerminators[] = {"\r\n", "\r", "\n", "*"};
  const std::string_view prefix = kPrefixes[settings & 3];
  const std::string_view terminator = kTerminators[(settings >> 2) & 3];
  gnss::TDetectionTally tally(prefix, terminator), again(prefix, terminator);

  // Each block is a length byte and that many bytes (fewer at the end).
  int blocks = 0;
  bool found = false;
  while (!input.empty()) {
    const std::size_t length = std::min<std::size_t>(std::uint8_t(input[0]), input.size() - 1);
    const std::string_view block = input.substr(1, length);
    input.remove_prefix(1 + length);
    tally.Take(block);
    again.Take(block);
    ++blocks;
    // Each block counts at most once of each kind, a device once found
    // stays found, and the tally holds nothing but its two counts.
    if (tally.SentenceHits() > blocks || tally.FramingHits() > blocks) __builtin_trap();
    if (found && !tally.Found()) __builtin_trap();
    found = tally.Found();
    if (tally.SentenceHits() != again.SentenceHits() || tally.FramingHits() != again.FramingHits())
      __builtin_trap();
  }
  return 0;
}
