// Feeds arbitrary bytes to the reader of saved properties. Every value it
// accepts must write back to exactly the bytes it was read from, and must
// survive conversion to each scalar type.
#include "platform/com/memory_stream.h"
#include "platform/com/stream_io.h"
#include "platform/com/variant.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace platform::com;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ComPtr<MemoryStream> input = MakeCom<MemoryStream>(std::vector<std::uint8_t>(data, data + size));
  const VARTYPE targets[] = {VT_I1, VT_I2, VT_I4,   VT_I8,   VT_UI1,   VT_UI2,  VT_UI4,  VT_UI8,
                             VT_R4, VT_R8, VT_BOOL, VT_BSTR, VT_ERROR, VT_NULL, VT_EMPTY};
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t start = input->Position();
    Variant value;
    if (FAILED(ReadVariantFromStream(input.Get(), &value))) break;
    ComPtr<MemoryStream> output = MakeCom<MemoryStream>();
    if (FAILED(WriteVariantToStream(output.Get(), value))) __builtin_trap();
    const std::vector<std::uint8_t> read(data + start, data + input->Position());
    if (output->Bytes() != read) __builtin_trap();
    for (VARTYPE vt : targets) {
      Variant converted;
      const HRESULT hr = VariantChangeType(&converted, &value, VARIANT_ALPHABOOL, vt);
      if (SUCCEEDED(hr) && converted.vt != vt) __builtin_trap();
    }
  }
  return 0;
}
