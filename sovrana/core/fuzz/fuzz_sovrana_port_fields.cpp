// The device settings' conversions of texts the settings file holds: none
// may fail on any text, and a converted value stays in its range.
#include "sovrana/core/device_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  (void)sovrana::WholeNumberText(text);
  (void)sovrana::TruthValueText(text);
  (void)sovrana::LineFlagText(text);
  (void)sovrana::StopBitsText(text);
  (void)sovrana::HandSetLockWord(text);
  if (const auto bits = sovrana::DataBitsText(text); bits && (*bits < 5 || *bits > 8)) std::abort();
  if (const auto priority = sovrana::PriorityText(text);
      priority && (*priority < 0 || *priority >= int(sovrana::kPriorityNames.size())))
    std::abort();
  sovrana::GeodeticFieldTexts fields;
  fields.edSMA = std::string(text);
  (void)sovrana::CheckGeodeticFields(fields);
  return 0;
}
