/*
 * Creates objects through a stored function pointer and finds the factory for a class by searching
 * a table.
 */
#include "platform/com/class_factory.h"

namespace platform::com {

HRESULT ClassFactory::CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  // The output is already null here, so a refused caller never sees a stale pointer.
  if (pUnkOuter != nullptr) return CLASS_E_NOAGGREGATION;
  return create_(riid, ppvObject);
}

HRESULT ClassFactory::LockServer(BOOL fLock) {
  ModuleLockServer(fLock != FALSE);
  return S_OK;
}

HRESULT GetClassObjectFromTable(std::span<const ClassObjectEntry> classes, REFCLSID clsid,
                                REFIID riid, void **ppv) noexcept {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  for (const ClassObjectEntry &entry : classes)
    if (entry.clsid == clsid) {
      try {
        // The temporary ComPtr drops its reference after QueryInterface, leaving the caller's as
        // the only one; if the query fails, the factory is destroyed.
        return MakeCom<ClassFactory>(entry.create)->QueryInterface(riid, ppv);
      } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
      }
    }
  return CLASS_E_CLASSNOTAVAILABLE;
}

} // namespace platform::com
