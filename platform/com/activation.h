// Creating objects by class: the registration file names the library of a
// class; the library is loaded and its class factory asked for the object.
//
// Libraries are loaded with RTLD_NOW | RTLD_LOCAL, only from an absolute
// path that names a regular file (following links), once per process, and
// never unloaded: an object, a BSTR or an event sink of a library may
// outlive any count the library could keep, and unloading code that Qt or
// the C++ run time still refer to is not worth the memory it frees.
// DllCanUnloadNow is therefore never called.
//
// There are no apartments and no marshalling: objects are called directly
// on the thread that uses them, which for the suite's apartment-threaded
// controls must be the thread that created them.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

#include <filesystem>
#include <string>
#include <string_view>

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER =
    CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// The entry points of an in-process server (see server.h).
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID, REFIID, LPVOID *);
using LPFNCANUNLOADNOW = HRESULT (*)();
using LPFNREGISTERSERVER = HRESULT (*)();

// The class object (class factory) of a registered class, from the
// registration file at platform::com::RegistrationFilePath(). Only
// in-process servers exist: a context without CLSCTX_INPROC_SERVER gives
// REGDB_E_CLASSNOTREG. See platform::com::GetClassObject for the results.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                         LPVOID *ppv);

// A new object of a registered class. Aggregation is not supported
// (CLASS_E_NOAGGREGATION). See platform::com::CreateInstance.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID *ppv);

// The class of a ProgID (its CLSID key, or that of the ProgID its CurVer
// names). CO_E_CLASSSTRING when it is not registered or the registration
// file cannot be read; E_INVALIDARG for null pointers.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);

// The ProgID of a class, in a new text the caller frees with CoTaskMemFree.
// REGDB_E_CLASSNOTREG when the class has none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR *lplpszProgID);

// A class given as "{...}" or as a ProgID. CO_E_CLASSSTRING for a
// malformed GUID text or an unknown ProgID.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);

namespace platform::com {

// The class object of a class registered in `registrationFile`, asked for
// `riid`. Results:
//   REGDB_E_CLASSNOTREG  the file is missing, unreadable or malformed, or
//                        does not register the class (InprocServer32);
//   CO_E_DLLNOTFOUND     the registered path is not absolute or names no
//                        regular file;
//   CO_E_ERRORINDLL      the library does not load or lacks DllGetClassObject;
//   whatever DllGetClassObject answers (CLASS_E_CLASSNOTAVAILABLE, ...).
// `error` receives a sentence for the user on failure.
HRESULT GetClassObject(const std::filesystem::path &registrationFile, REFCLSID clsid, REFIID riid,
                       void **ppv, std::string *error = nullptr);

// A new object: GetClassObject for IClassFactory, then CreateInstance.
HRESULT CreateInstance(const std::filesystem::path &registrationFile, REFCLSID clsid, REFIID riid,
                       void **ppv, std::string *error = nullptr);

// The same for a class given as "{...}" or as a ProgID
// (CO_E_CLASSSTRING when it is neither).
HRESULT CreateInstance(const std::filesystem::path &registrationFile, std::string_view classText,
                       REFIID riid, void **ppv, std::string *error = nullptr);

// The class of a ProgID in `registrationFile` (CO_E_CLASSSTRING).
HRESULT ClassIdFromProgId(const std::filesystem::path &registrationFile, std::string_view progId,
                          CLSID *clsid, std::string *error = nullptr);

// Loads a server library (with the checks above) and calls its
// DllRegisterServer, or DllUnregisterServer with `unregister`: the work of a
// registration tool. CO_E_DLLNOTFOUND, CO_E_ERRORINDLL (also for a missing
// entry point), or what the entry point answers.
HRESULT CallServerRegistration(const std::filesystem::path &library, bool unregister,
                               std::string *error = nullptr);

} // namespace platform::com
