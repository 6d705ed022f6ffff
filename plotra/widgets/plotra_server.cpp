// The entry points of libplotra.so as an in-process server: the class
// factory of the drawing control and its registration in the per-user
// registration file.
#include "plotra/control/plotra_class_ids.h"
#include "plotra/control/plotra_control.h"
#include "plotra/widgets/plotra_control_ui.h"

#include "platform/com/class_factory.h"
#include "platform/com/registry_file.h"
#include "platform/com/server.h"

#include <array>
#include <new>

namespace {

// Called through the class table to make one control and hand out the requested interface. The
// output is nulled first, so a failed creation leaves no stale pointer behind.
HRESULT CreatePlotra(REFIID riid, void **ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  try {
    // The local reference keeps the control alive during QueryInterface and is dropped on return,
    // leaving the caller's reference to own it.
    platform::com::ComPtr<plotra::CPlotra> control =
        platform::com::MakeCom<plotra::CPlotra>(&plotra::PlotraControlUi::Process());
    return control->QueryInterface(riid, ppv);
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

const std::array<platform::com::ClassObjectEntry, 1> kClasses = {{{CLSID_Plotra, &CreatePlotra}}};

// Both directions build the same class and type library data and differ only in the final call.
// The function-level try turns exceptions into HRESULTs, since one that escaped a noexcept
// function would end the process.
HRESULT Register(bool add) noexcept try {
  // The table's address lies inside this library, which is how the module's path is found.
  const std::filesystem::path library = platform::com::ModulePathOf(&kClasses);
  if (library.empty()) return E_UNEXPECTED;
  const auto classes = plotra::PlotraClassRegistrations(library);
  const auto typeLibrary = plotra::PlotraTypeLibraryRegistration(library);
  const std::filesystem::path file = platform::com::RegistrationFilePath();
  return add ? platform::com::RegisterServer(file, classes, &typeLibrary)
             : platform::com::UnregisterServer(file, classes, &typeLibrary);
} catch (const std::bad_alloc &) {
  return E_OUTOFMEMORY;
} catch (...) {
  return E_UNEXPECTED;
}

} // namespace

HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID *ppv) {
  return platform::com::GetClassObjectFromTable(kClasses, rclsid, riid, ppv);
}

HRESULT DllCanUnloadNow() {
  return platform::com::ModuleCanUnloadNow();
}

HRESULT DllRegisterServer() {
  return Register(true);
}

HRESULT DllUnregisterServer() {
  return Register(false);
}
