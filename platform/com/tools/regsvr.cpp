// hs-regsvr: registers the COM classes of in-process server libraries (or
// with -u removes them) by calling their DllRegisterServer or
// DllUnregisterServer, which write the per-user registration file.
#include "platform/com/activation.h"
#include "platform/com/registry_file.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

// Returns 0 if every library succeeded, 1 if at least one failed and 2 for a call without
// libraries. The -u switch may stand anywhere and applies to all libraries, because the arguments
// are collected before work starts.
int main(int argc, char **argv) {
  bool unregister = false;
  std::vector<std::filesystem::path> libraries;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-u")
      unregister = true;
    else
      libraries.emplace_back(argument);
  }
  if (libraries.empty()) {
    std::cerr << "Usage: hs-regsvr [-u] LIBRARY...\n"
                 "Registers the COM classes of in-process server libraries (with -u: removes\n"
                 "them) in the registration file "
              << platform::com::RegistrationFilePath().string() << ".\n";
    return 2;
  }
  int failures = 0;
  for (const auto &library : libraries) {
    // Relative arguments are resolved against the current directory, so the server is called with,
    // and the messages show, a full path.
    const std::filesystem::path path = std::filesystem::absolute(library).lexically_normal();
    std::string error;
    const HRESULT hr = platform::com::CallServerRegistration(path, unregister, &error);
    if (SUCCEEDED(hr)) {
      std::cout << (unregister ? "Unregistered " : "Registered ") << path.string() << "\n";
      // One failing library does not stop the others; failures are only counted.
      continue;
    }
    // "0x", eight digits and the terminator take 11 characters, so 16 are enough.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", unsigned(hr));
    std::cerr << (unregister ? "Unregistering " : "Registering ") << path.string() << " failed ("
              << code << ")" << (error.empty() ? "" : ": " + error) << "\n";
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
