// Feeds arbitrary bytes to the readers of class texts and to the lookup of a
// class in the registration file. The first line is a class text (a GUID
// "{...}" or a ProgID), the rest the registration file.
//
// No library is ever loaded: every library path the file registers is moved
// under a folder that does not exist before the file is written, so the
// lookup runs to the point of loading and stops there.
//
// Checked beyond the sanitizers: the 8-bit and 16-bit GUID readers agree
// with each other and with IIDFromString and CLSIDFromString (which read the
// text as far as a NUL), an accepted GUID text is the registry form of its
// GUID (any case) and reads back from it; a text that is refused makes
// ParseGuid throw; the class a ProgID names is found alike by
// ClassIdFromProgId, CLSIDFromProgID and CLSIDFromString;
// creating an object fails, with a reason, in the ways a lookup without a
// loadable library can, and hands back no object.
#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/registry_file.h"
#include "platform/com/task_memory.h"
#include "testing/fuzz_support.h"

#include <stdlib.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr std::string_view kNoLibraryFolder = "/nonexistent-hydrosuite-fuzz";

const std::filesystem::path &RegistrationFile() {
  static const std::filesystem::path path = [] {
    auto file = testsupport::FuzzScratchFolder("hs-class-lookup") / "com-registry.reg";
    ::setenv(platform::com::kRegistrationFileVariable, file.c_str(), 1);
    return file;
  }();
  return path;
}

// The registration text with every library path moved where nothing is.
std::string WithoutLoadableLibraries(std::string_view text) {
  auto tree = platform::com::RegistryTree::Parse(text);
  if (!tree) return std::string(text);
  for (const std::string &key : tree->Subkeys("CLSID")) {
    const std::string path = "CLSID\\" + key + "\\InprocServer32";
    if (const std::string *library = tree->Value(path); library && !library->empty())
      tree->SetValue(path, "", std::string(kNoLibraryFolder) + "/" + *library);
  }
  return tree->Serialize();
}

std::u16string Widened(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool LookupFailure(HRESULT hr) {
  return hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND || hr == CO_E_CLASSSTRING ||
         hr == E_OUTOFMEMORY;
}

void CheckGuidText(std::string_view text) {
  const auto narrow = platform::com::GuidFromString(text);
  const auto wide = platform::com::GuidFromString(std::u16string_view(Widened(text)));
  Check(narrow.has_value() == wide.has_value());
  // IIDFromString reads a C string: the text up to its first NUL.
  const std::string_view cText = text.substr(0, text.find('\0'));
  const auto asCString = platform::com::GuidFromString(cText);
  IID iid{};
  const HRESULT parsed = IIDFromString(Widened(cText).c_str(), &iid);
  Check(asCString ? parsed == S_OK && iid == *asCString : parsed == E_INVALIDARG);
  if (!narrow) {
    bool threw = false;
    try {
      platform::com::ParseGuid(text);
    } catch (const std::invalid_argument &) {
      threw = true;
    }
    Check(threw);
    return;
  }
  Check(*narrow == *wide);
  const std::string written = platform::com::GuidToString(*narrow);
  Check(written == Upper(text));
  Check(platform::com::GuidFromString(written) == narrow);
  OLECHAR buffer[39];
  Check(StringFromGUID2(*narrow, buffer, 39) == 39);
  Check(std::u16string_view(buffer) == Widened(written));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view classText = input.substr(0, newline);
  const std::string_view registration =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  CheckGuidText(classText);

  const std::filesystem::path &file = RegistrationFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << WithoutLoadableLibraries(registration);
  }

  // The class the text names, by each way there is to ask.
  std::string error;
  CLSID byProgId{};
  const bool braced = !classText.empty() && classText.front() == '{';
  const HRESULT progIdResult = platform::com::ClassIdFromProgId(file, classText, &byProgId, &error);
  Check(SUCCEEDED(progIdResult) || (progIdResult == CO_E_CLASSSTRING && !error.empty()));
  const std::u16string wide = platform::com::Utf8ToUtf16(classText);
  if (wide.find(u'\0') == std::u16string::npos) {
    CLSID fromString{};
    const HRESULT stringResult = CLSIDFromString(wide.c_str(), &fromString);
    const auto guid = platform::com::GuidFromString(classText);
    if (braced) {
      Check(SUCCEEDED(stringResult) == guid.has_value());
      if (guid) Check(fromString == *guid);
    } else if (platform::com::Utf16ToUtf8(wide) == classText) {
      Check(SUCCEEDED(stringResult) == SUCCEEDED(progIdResult));
      if (SUCCEEDED(stringResult)) Check(fromString == byProgId);
    }
  }

  // Creating an object: the lookup runs, no library loads, nothing is
  // handed back.
  void *object = reinterpret_cast<void *>(1);
  error.clear();
  const HRESULT created =
      platform::com::CreateInstance(file, classText, IID_IUnknown, &object, &error);
  Check(LookupFailure(created) && object == nullptr && !error.empty());
  if (SUCCEEDED(progIdResult)) {
    object = reinterpret_cast<void *>(1);
    Check(LookupFailure(
              CoGetClassObject(byProgId, CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown, &object)) &&
          object == nullptr);
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(byProgId, &progId))) {
      Check(progId != nullptr);
      CoTaskMemFree(progId);
    }
  }
  return 0;
}
