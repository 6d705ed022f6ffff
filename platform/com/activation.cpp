/*
 * Turns a class, given as a GUID or a ProgID, into an object by way of a registration file and a
 * shared library. A ProgID is first resolved to a CLSID; the CLSID's InprocServer32 value gives
 * the library path, LoadServerLibrary gives its handle, and DllGetClassObject gives the factory
 * that makes the object. The functions in the namespace take the file's path and an optional error
 * text; the global Co and CLSID functions check their arguments and mostly forward to them with
 * RegistrationFilePath(). The one state shared between calls is the table of loaded libraries,
 * guarded by a mutex.
 */
#include "platform/com/activation.h"

#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"
#include "platform/com/registry_file.h"
#include "platform/com/task_memory.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <new>
#include <sys/stat.h>

namespace platform::com {

namespace {

// Callers may pass null when they want no text. On success nothing is written, so a caller's
// string keeps what it held.
void SetError(std::string *error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// Loads a server library once per process and keeps it loaded.
HRESULT LoadServerLibrary(const std::filesystem::path &path, void **handle, std::string *error) {
  // dlopen would resolve a relative path against the current directory, or search the system's
  // library paths for a bare name; an absolute path names one file whatever the process's state.
  if (!path.is_absolute()) {
    SetError(error, "the library path \"" + path.string() + "\" is not absolute");
    return CO_E_DLLNOTFOUND;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetError(error, "the library " + path.string() + " is missing or not a regular file");
    return CO_E_DLLNOTFOUND;
  }
  // The table is keyed by the resolved path, so two links to one file share an entry and a single
  // dlopen.
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) {
    SetError(error, "the library " + path.string() + " cannot be resolved");
    return CO_E_DLLNOTFOUND;
  }
  static std::mutex mutex;
  static std::map<std::string, void *> loaded;
  // Held across dlopen, so two threads asking for the same library at once end up with one entry.
  // The library's initialisers run under this lock and must not come back here on the same thread.
  const std::lock_guard<std::mutex> lock(mutex);
  if (auto it = loaded.find(resolved); it != loaded.end()) {
    *handle = it->second;
    return S_OK;
  }
  // RTLD_NOW makes an unresolved function fail here, with a message, and not at a later call.
  // RTLD_LOCAL keeps one server's symbols from resolving another's, as servers export the same
  // entry point names.
  void *h = ::dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    const char *why = ::dlerror();
    SetError(error,
             "the library " + path.string() + " does not load: " + (why ? why : "unknown error"));
    return CO_E_ERRORINDLL;
  }
  loaded.emplace(resolved, h);
  *handle = h;
  return S_OK;
}

// Null means the library lacks the function; callers test for that before they call it.
void *EntryPoint(void *library, const char *name) {
  ::dlerror();
  return ::dlsym(library, name);
}

// For example, "A.B" is looked up as "A.B\CLSID"; failing that, "A.B\CurVer" may hold "A.B.1", and
// "A.B.1\CLSID" decides. CurVer is followed once, so names that refer to each other cannot loop. A
// CLSID value that is present but malformed ends the search without trying CurVer.
std::optional<GUID> ClassOfProgId(const RegistryTree &tree, std::string_view progId) {
  const std::string key(progId);
  // A backslash would make the name a path to some deeper key of the tree; CurVer's value is held
  // to the same rule.
  if (key.empty() || key.find('\\') != std::string::npos) return std::nullopt;
  if (const std::string *clsid = tree.Value(key + "\\CLSID")) return GuidFromString(*clsid);
  // A version-independent ProgID without a class of its own names its
  // current version.
  const std::string *current = tree.Value(key + "\\CurVer");
  if (current == nullptr || current->find('\\') != std::string::npos) return std::nullopt;
  if (const std::string *clsid = tree.Value(*current + "\\CLSID")) return GuidFromString(*clsid);
  return std::nullopt;
}

} // namespace

HRESULT GetClassObject(const std::filesystem::path &registrationFile, REFCLSID clsid, REFIID riid,
                       void **ppv, std::string *error) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // Building keys and messages allocates; running out of memory becomes a result code here, as
  // callers of a COM function expect no exception.
  try {
    std::string problem;
    const std::optional<RegistryTree> tree = ReadRegistrationFile(registrationFile, &problem);
    if (!tree) {
      SetError(error, "the registration file cannot be used: " + problem);
      return REGDB_E_CLASSNOTREG;
    }
    const std::string *library = tree->Value("CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
    if (library == nullptr) {
      SetError(error, "the class " + GuidToString(clsid) + " is not registered in " +
                          registrationFile.string());
      return REGDB_E_CLASSNOTREG;
    }
    void *handle = nullptr;
    const HRESULT hr = LoadServerLibrary(*library, &handle, error);
    if (FAILED(hr)) return hr;
    auto getClassObject =
        reinterpret_cast<LPFNGETCLASSOBJECT>(EntryPoint(handle, "DllGetClassObject"));
    if (getClassObject == nullptr) {
      SetError(error, "the library " + *library + " has no DllGetClassObject");
      return CO_E_ERRORINDLL;
    }
    // *ppv was set to null above, so every failure before this call leaves it null; from here the
    // library fills it in.
    const HRESULT result = getClassObject(clsid, riid, ppv);
    if (FAILED(result))
      SetError(error,
               "the library " + *library + " does not provide the class " + GuidToString(clsid));
    return result;
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CreateInstance(const std::filesystem::path &registrationFile, REFCLSID clsid, REFIID riid,
                       void **ppv, std::string *error) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // The factory is released on return. The new object can outlive it, because the library's code
  // stays loaded.
  ComPtr<IClassFactory> factory;
  HRESULT hr = GetClassObject(registrationFile, clsid, IID_IClassFactory,
                              reinterpret_cast<void **>(factory.ReleaseAndGetAddressOf()), error);
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(nullptr, riid, ppv);
  if (FAILED(hr)) SetError(error, "the class " + GuidToString(clsid) + " did not create an object");
  return hr;
}

HRESULT ClassIdFromProgId(const std::filesystem::path &registrationFile, std::string_view progId,
                          CLSID *clsid, std::string *error) {
  if (clsid == nullptr) return E_INVALIDARG;
  try {
    std::string problem;
    const std::optional<RegistryTree> tree = ReadRegistrationFile(registrationFile, &problem);
    if (!tree) {
      SetError(error, "the registration file cannot be used: " + problem);
      // An unreadable file gives CO_E_CLASSSTRING here but REGDB_E_CLASSNOTREG in GetClassObject,
      // so the result of the text form of CreateInstance depends on which form the class was given
      // in.
      return CO_E_CLASSSTRING;
    }
    const std::optional<GUID> found = ClassOfProgId(*tree, progId);
    if (!found) {
      SetError(error, "the ProgID \"" + std::string(progId) + "\" is not registered");
      return CO_E_CLASSSTRING;
    }
    *clsid = *found;
    return S_OK;
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CreateInstance(const std::filesystem::path &registrationFile, std::string_view classText,
                       REFIID riid, void **ppv, std::string *error) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  CLSID clsid{};
  // An opening brace settles the form: malformed GUID text fails at once and is not tried as a
  // ProgID. A ProgID needs the registration file twice, here for the CLSID and again in
  // GetClassObject for the library.
  if (!classText.empty() && classText.front() == '{') {
    const std::optional<GUID> parsed = GuidFromString(classText);
    if (!parsed) {
      SetError(error, "\"" + std::string(classText) + "\" is not a class identifier");
      return CO_E_CLASSSTRING;
    }
    clsid = *parsed;
  } else {
    const HRESULT hr = ClassIdFromProgId(registrationFile, classText, &clsid, error);
    if (FAILED(hr)) return hr;
  }
  return CreateInstance(registrationFile, clsid, riid, ppv, error);
}

HRESULT CallServerRegistration(const std::filesystem::path &library, bool unregister,
                               std::string *error) {
  try {
    void *handle = nullptr;
    const HRESULT hr = LoadServerLibrary(library, &handle, error);
    if (FAILED(hr)) return hr;
    const char *name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<LPFNREGISTERSERVER>(EntryPoint(handle, name));
    if (entry == nullptr) {
      SetError(error, "the library " + library.string() + " has no " + name);
      return CO_E_ERRORINDLL;
    }
    // The entry point's own result is returned as it is, and `error` gets no text for a failure of
    // it.
    return entry();
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

} // namespace platform::com

using platform::com::RegistrationFilePath;

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID, REFIID riid, LPVOID *ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // One bit decides: CLSCTX_ALL (0x17) contains 0x1 and passes, while CLSCTX_LOCAL_SERVER (0x4)
  // alone does not.
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  return platform::com::GetClassObject(RegistrationFilePath(), rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                         LPVOID *ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  // Tested before the context, so an outer object gives CLASS_E_NOAGGREGATION whatever the
  // context.
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  if ((dwClsContext & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  return platform::com::CreateInstance(RegistrationFilePath(), rclsid, riid, ppv);
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (lpszProgID == nullptr || lpclsid == nullptr) return E_INVALIDARG;
  return platform::com::ClassIdFromProgId(RegistrationFilePath(),
                                          platform::com::Utf16ToUtf8(lpszProgID), lpclsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR *lplpszProgID) {
  if (lplpszProgID == nullptr) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  try {
    const auto tree = platform::com::ReadRegistrationFile(RegistrationFilePath());
    if (!tree) return REGDB_E_CLASSNOTREG;
    const std::string *progId =
        tree->Value("CLSID\\" + platform::com::GuidToString(clsid) + "\\ProgID");
    if (progId == nullptr) return REGDB_E_CLASSNOTREG;
    const std::u16string text = platform::com::Utf8ToUtf16(*progId);
    // The size counts the terminator: a ProgID of 5 units takes 6 units, 12 bytes, and the copy
    // below takes the terminator from c_str(). The block comes from CoTaskMemAlloc because the
    // caller frees it with CoTaskMemFree.
    auto *out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (out == nullptr) return E_OUTOFMEMORY;
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
    *lplpszProgID = out;
    return S_OK;
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (lpsz == nullptr || pclsid == nullptr) return E_INVALIDARG;
  const std::u16string_view text(lpsz);
  // As in the text form of CreateInstance, text with an opening brace never falls back to a
  // ProgID. *pclsid is written only once parsing has succeeded.
  if (!text.empty() && text.front() == u'{') {
    const auto parsed = platform::com::GuidFromString(text);
    if (!parsed) return CO_E_CLASSSTRING;
    *pclsid = *parsed;
    return S_OK;
  }
  return CLSIDFromProgID(lpsz, pclsid);
}
