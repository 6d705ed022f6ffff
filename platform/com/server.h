// The entry points of an in-process server library, declared with default
// visibility, so that a library built with -fvisibility=hidden still exports
// them: the server includes this header and defines the four functions.
//
//   #include "platform/com/server.h"
//   HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID *ppv) {
//     return platform::com::GetClassObjectFromTable(kClasses, clsid, iid, ppv);
//   }
//   HRESULT DllCanUnloadNow() { return platform::com::ModuleCanUnloadNow(); }
//   HRESULT DllRegisterServer() {
//     ClassRegistration control{...};
//     control.libraryPath = platform::com::ModulePathOf(&DllRegisterServer);
//     return platform::com::RegisterServer(platform::com::RegistrationFilePath(), ...);
//   }
//
// A server that links platform_com statically should keep that copy to
// itself (-Wl,--exclude-libs,ALL or hidden visibility for its objects), so
// that only these four names leave the library.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <filesystem>

#define HS_COM_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

HS_COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID *ppv);
HS_COM_SERVER_EXPORT HRESULT DllCanUnloadNow();
HS_COM_SERVER_EXPORT HRESULT DllRegisterServer();
HS_COM_SERVER_EXPORT HRESULT DllUnregisterServer();

namespace platform::com {

// The absolute path of the loaded library (or program) that contains
// `address`, such as the address of one of its functions; empty when it
// cannot be found.
std::filesystem::path ModulePathOf(const void *address);

} // namespace platform::com
