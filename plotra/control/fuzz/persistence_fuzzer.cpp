// The readers of the control's saved state, over arbitrary bytes: the first
// byte chooses the stream reader or the property-bag reader. For the bag
// the rest is a list of entries, each a name chosen by one byte and a value
// in the stream layout. Whatever reads back is put through a recording
// control's setters.
#include "plotra/automation/recording_plotra.h"
#include "plotra/control/control_persistence.h"

#include "platform/com/memory_stream.h"
#include "platform/com/property_bag.h"
#include "platform/com/stream_io.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using platform::com::ComPtr;
using platform::com::MakeCom;

namespace {

void Apply(const plotra::PersistedState &state) {
  ComPtr<plotra::automation::RecordingPlotra> target =
      MakeCom<plotra::automation::RecordingPlotra>();
  (void)plotra::ApplyPersistedState(target.Get(), state, plotra::PersistedState{});
}

std::u16string NameOf(std::uint8_t choice) {
  const auto properties = plotra::PersistedProperties();
  const std::size_t count = properties.size() + 3;
  const std::size_t i = choice % count;
  if (i == properties.size()) return u"_cx";
  if (i == properties.size() + 1) return u"_cy";
  if (i == properties.size() + 2) return u"Unknown";
  return std::u16string(properties[i].name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const bool bag = (data[0] & 1) != 0;
  ComPtr<platform::com::MemoryStream> stream =
      MakeCom<platform::com::MemoryStream>(std::span<const std::uint8_t>(data + 1, size - 1));
  plotra::PersistedState state;
  if (!bag) {
    if (SUCCEEDED(plotra::ReadPersistedState(stream.Get(), state))) Apply(state);
    return 0;
  }
  ComPtr<platform::com::PropertyBag> entries = MakeCom<platform::com::PropertyBag>();
  for (int n = 0; n < 64; ++n) {
    std::uint8_t choice = 0;
    ULONG got = 0;
    if (FAILED(stream->Read(&choice, 1, &got)) || got != 1) break;
    platform::com::Variant value;
    if (FAILED(platform::com::ReadVariantFromStream(stream.Get(), &value))) break;
    entries->Set(NameOf(choice), value);
  }
  if (SUCCEEDED(plotra::ReadPersistedState(entries.Get(), nullptr, state))) Apply(state);
  return 0;
}
