// Class factories: how a server hands out new objects of its classes.
//
// A server lists its creatable classes in a table and answers
// DllGetClassObject from it:
//
//   const ClassObjectEntry kClasses[] = {
//     {CLSID_Thing, &CreateComInstance<Thing>},
//   };
//   HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID *ppv) {
//     return GetClassObjectFromTable(kClasses, clsid, iid, ppv);
//   }
#pragma once

#include "platform/com/com_object.h"
#include "platform/com/unknown.h"

#include <span>

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) = 0;
  virtual HRESULT LockServer(BOOL fLock) = 0;
};
using LPCLASSFACTORY = IClassFactory *;

inline constexpr IID IID_IClassFactory =
    platform::com::ParseGuid("{00000001-0000-0000-C000-000000000046}");
DECLARE_COM_INTERFACE(IClassFactory, IUnknown, IID_IClassFactory)

namespace platform::com {

// Makes a new object and asks it for an interface (CreateComInstance<T>).
using CreateFunction = HRESULT (*)(REFIID riid, void **ppv);

// A class factory for one class. Aggregation is not supported
// (CLASS_E_NOAGGREGATION); LockServer counts towards ModuleCanUnloadNow.
class ClassFactory final : public ComObject<IClassFactory> {
public:
  explicit ClassFactory(CreateFunction create) : create_(create) {}

  HRESULT CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) override;
  HRESULT LockServer(BOOL fLock) override;

private:
  CreateFunction create_;
};

struct ClassObjectEntry {
  const CLSID &clsid;
  CreateFunction create;
};

// DllGetClassObject over a table: a new ClassFactory for the class, asked
// for `riid`. CLASS_E_CLASSNOTAVAILABLE for a class not in the table,
// E_POINTER, E_OUTOFMEMORY.
HRESULT GetClassObjectFromTable(std::span<const ClassObjectEntry> classes, REFCLSID clsid,
                                REFIID riid, void **ppv) noexcept;

} // namespace platform::com
