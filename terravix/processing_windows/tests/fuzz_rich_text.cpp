// Feeds arbitrary bytes to the rich-text reader, and the writer's output of
// them back to it: a written report must always read back.
#include "terravix/processing_windows/rich_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  (void)terravix::report::fromRichText(bytes);
  if (!terravix::report::fromRichText(terravix::report::toRichText(bytes))) std::abort();
  return 0;
}
