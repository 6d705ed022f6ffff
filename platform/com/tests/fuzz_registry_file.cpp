// Feeds arbitrary bytes to the registration-file reader. A text it accepts
// must write back to a text that reads as the same tree.
#include "platform/com/registry_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  std::string error;
  const auto tree = platform::com::RegistryTree::Parse(text, &error);
  if (!tree) {
    if (error.empty()) __builtin_trap(); // a refusal always says why
    return 0;
  }
  const std::string written = tree->Serialize();
  const auto again = platform::com::RegistryTree::Parse(written, &error);
  if (!again || again->Serialize() != written) __builtin_trap();
  for (const std::string &key : tree->Subkeys("CLSID")) {
    const std::string path = "CLSID\\" + key + "\\InprocServer32";
    const std::string *library = tree->Value(path);
    if (library != nullptr && (again->Value(path) == nullptr || *again->Value(path) != *library))
      __builtin_trap();
  }
  return 0;
}
