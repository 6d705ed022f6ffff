// A tiny in-process server for the creation tests: one class with a
// property, a method and an event, exported the way a real server does it
// (built with hidden visibility; only the four entry points leave it).
#include "platform/com/com.h"
#include "platform/com/server.h"

#include "test_server_ids.h"

namespace {

using namespace platform::com;

// An automation object whose state is one number. A property put stores it in value_ and then
// announces it through events_, which clients reach through the connection point container.
class TestWidget final : public ComObject<IDispatch, ConnectionPointContainerImpl> {
public:
  // The container lists only the points registered with it, so the event source is added before a
  // client can ask for it.
  TestWidget() { RegisterConnectionPoint(events_); }

  // A count of zero tells callers that there is no type information, which agrees with GetTypeInfo
  // refusing.
  HRESULT GetTypeInfoCount(UINT *n) override {
    if (n == nullptr) return E_POINTER;
    *n = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID, DISPID *ids) override {
    static constexpr DispatchName kNames[] = {{u"Value", kValueId}, {u"Add", kAddId}};
    return GetIDsOfNamesFromTable(kNames, riid, names, count, ids);
  }
  // The identifier and the flags select the branch together, so kValueId serves both reading and
  // writing. A pair that matches no branch ends in DISP_E_MEMBERNOTFOUND.
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *params, VARIANT *result,
                 EXCEPINFO *, UINT *argErr) override {
    if (params == nullptr) return E_INVALIDARG;
    if (id == kValueId && (flags & DISPATCH_PROPERTYGET)) {
      if (result == nullptr) return E_POINTER;
      result->vt = VT_I4;
      result->lVal = value_;
      return S_OK;
    }
    if (id == kValueId && (flags & DISPATCH_PROPERTYPUT)) {
      Variant v;
      // The value is coerced to VT_I4 before anything changes. If that fails, value_ keeps its old
      // number and no event fires.
      const HRESULT hr = GetPropertyPutValue(params, VT_I4, &v, argErr);
      if (FAILED(hr)) return hr;
      value_ = v.lVal;
      // Fired after the store, so a handler that reads Value back gets the new number.
      events_.Fire(kChangedEventId, value_);
      return S_OK;
    }
    if (id == kAddId && (flags & DISPATCH_METHOD)) {
      if (params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
      Variant a, b;
      // DispGetParam counts from the first argument as written, although DISPPARAMS stores
      // arguments in reverse. The second is read only if the first converts, so argErr describes
      // the first failure.
      HRESULT hr = DispGetParam(params, 0, VT_I4, &a, argErr);
      if (SUCCEEDED(hr)) hr = DispGetParam(params, 1, VT_I4, &b, argErr);
      if (FAILED(hr)) return hr;
      // A caller that ignores the sum may pass no result. Reading Value, in contrast, demands one.
      if (result != nullptr) {
        VariantClear(result);
        result->vt = VT_I4;
        result->lVal = a.lVal + b.lVal;
      }
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

private:
  ConnectionPoint events_{GetUnknown(), kTestEventsIid};
  LONG value_ = 0;
};

const ClassObjectEntry kClasses[] = {{kTestWidgetClsid, &CreateComInstance<TestWidget>}};

ClassRegistration Registration() {
  ClassRegistration r;
  r.clsid = kTestWidgetClsid;
  r.description = "HydroSuite Test Widget";
  // The address of a function in this library identifies the library itself, not the program that
  // loaded it.
  r.libraryPath = ModulePathOf(reinterpret_cast<const void *>(&DllGetClassObject));
  r.progId = "HydroSuite.TestWidget.1";
  r.versionIndependentProgId = "HydroSuite.TestWidget";
  r.control = true;
  r.miscStatus = 0x20191;
  r.typeLibrary = kTestTypeLibrary;
  r.version = "1.0";
  return r;
}

TypeLibraryRegistration TypeLibrary() {
  TypeLibraryRegistration t;
  t.libid = kTestTypeLibrary;
  t.description = "HydroSuite Test Library";
  t.libraryPath = ModulePathOf(reinterpret_cast<const void *>(&DllGetClassObject));
  t.interfaces = {{kTestEventsIid, "_TestEvents"}};
  return t;
}

} // namespace

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID *ppv) {
  return GetClassObjectFromTable(kClasses, rclsid, riid, ppv);
}

HRESULT DllCanUnloadNow() {
  return ModuleCanUnloadNow();
}

// Registering and unregistering build their descriptions from the same two functions, so both name
// the same identifiers.
HRESULT DllRegisterServer() {
  const ClassRegistration classes[] = {Registration()};
  const TypeLibraryRegistration library = TypeLibrary();
  return RegisterServer(RegistrationFilePath(), classes, &library);
}

HRESULT DllUnregisterServer() {
  const ClassRegistration classes[] = {Registration()};
  const TypeLibraryRegistration library = TypeLibrary();
  return UnregisterServer(RegistrationFilePath(), classes, &library);
}
