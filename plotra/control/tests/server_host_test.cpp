// A host that knows the control only by its class: it registers
// libplotra.so into a registration file of its own, creates the control by
// class identifier and by ProgID, talks to it through its interfaces and
// events, and lets it go. Nothing here includes Plotra's headers.
#include "platform/com/activation.h"
#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/event_sink.h"
#include "platform/com/ole.h"
#include "platform/com/persist.h"
#include "platform/com/registry_file.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::com::ComPtr;
using platform::com::ParseGuid;

// The control's identifiers as a host writes them down.
constexpr CLSID kPlotraClass = ParseGuid("{7C654ADE-493C-4372-8BCD-8370FFAE3E1C}");
// The interface the sinks are connected for; connecting and disconnecting must name the same one.
constexpr IID kEventsIid = ParseGuid("{3C9BC5BD-25AF-4FDA-AEBC-026A94C975BC}");
constexpr IID kPlotraIid = ParseGuid("{04052BFC-7DEA-4B8C-8AAE-52AD7DE387E6}");

// Gives each test an empty registration file in a temporary folder and the control's library,
// loaded at run time. A test must call DllRegisterServer itself before it can create anything.
class ServerHost : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/plotra-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    registry_ = folder_ / "com-registry.reg";
    // This has to come before any entry point is called, so that registration goes into the
    // temporary file.
    ASSERT_EQ(setenv("HYDROSUITE_COM_REGISTRY", registry_.c_str(), 1), 0);
    // RTLD_LOCAL keeps the library's symbols out of the test program, leaving dlsym and COM as the
    // ways in. RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test.
    library_ = dlopen(PLOTRA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
  }
  void TearDown() override {
    unsetenv("HYDROSUITE_COM_REGISTRY");
    std::filesystem::remove_all(folder_);
  }

  // Fits only entry points that take no arguments and return an HRESULT. A name the library does
  // not export gives E_UNEXPECTED, so the caller's check fails instead of a null pointer being
  // called.
  HRESULT CallEntry(const char *name) {
    auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(library_, name));
    if (entry == nullptr) return E_UNEXPECTED;
    return entry();
  }

  // Reads the file anew on each call, so the text reflects the latest registration. A file that
  // cannot be opened gives an empty string.
  std::string RegistryText() const {
    std::ifstream in(registry_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder_;
  std::filesystem::path registry_;
  // Loading the library again for the next test yields the same instance, so its static state
  // carries over from test to test.
  void *library_ = nullptr; // never closed: a server is not unloaded
};

TEST_F(ServerHost, RegistrationWritesTheControlItsProgIdsAndThePropertyPages) {
  ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
  const std::string text = RegistryText();
  // A plain text search: it shows that each string was written somewhere, not under which key.
  // 131473 is the decimal status that GetMiscStatus reports in the next test.
  for (const char *expected :
       {"Plotra.Plotra.1", "Plotra.Plotra", "Plotra CAD Control 3.1", "Apartment", "131473",
        "{7C654ADE-493C-4372-8BCD-8370FFAE3E1C}", "Vectrel.LayerActionPage.1",
        "Vectrel.LayerBrushPage.1", "Vectrel.LayerSearchPage.1", "Vectrel.ShapeGeneralPage.1",
        "Vectrel.ShapePointPage.1", "LayerActionPage Class", "LayerBrushPage Class",
        "LayerSearchPage Class", "ShapeGeneralPage Class", "ShapePointPage Class",
        PLOTRA_LIBRARY_PATH}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  // The ProgIDs with and without a version must both lead to the same class.
  CLSID byProgId{};
  EXPECT_EQ(CLSIDFromProgID(u"Plotra.Plotra", &byProgId), S_OK);
  EXPECT_EQ(byProgId, kPlotraClass);
  EXPECT_EQ(CLSIDFromProgID(u"Plotra.Plotra.1", &byProgId), S_OK);
  EXPECT_EQ(byProgId, kPlotraClass);

  ASSERT_EQ(CallEntry("DllUnregisterServer"), S_OK);
  // This text is also the start of the versioned ProgID, so one search covers both.
  EXPECT_EQ(RegistryText().find("Plotra.Plotra"), std::string::npos);
  ComPtr<IUnknown> control;
  // The library is still loaded at this point, so the refusal comes from the missing registration.
  EXPECT_EQ(CoCreateInstance(kPlotraClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void **>(control.ReleaseAndGetAddressOf())),
            REGDB_E_CLASSNOTREG);
}

TEST_F(ServerHost, CreatesTheControlByClassAndByProgIdConnectsSinksAndLetsItGo) {
  ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
  CLSID byProgId{};
  ASSERT_EQ(CLSIDFromProgID(u"Plotra.Plotra.1", &byProgId), S_OK);
  for (const CLSID &clsid : {kPlotraClass, byProgId}) {
    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void **>(control.ReleaseAndGetAddressOf())),
              S_OK);
    for (const IID &iid : {kPlotraIid, IID_IOleObject, IID_IOleInPlaceObject, IID_IOleControl,
                           IID_IPersistStreamInit, IID_IPersistPropertyBag,
                           IID_IConnectionPointContainer, IID_IPerPropertyBrowsing}) {
      void *p = nullptr;
      EXPECT_EQ(control->QueryInterface(iid, &p), S_OK);
      // Every successful QueryInterface adds a reference. Keeping one would hold the control
      // alive, and the checks on the sink and on unloading below would fail.
      if (p != nullptr) static_cast<IUnknown *>(p)->Release();
    }
    void *safety = nullptr;
    // A refused interface adds no reference, so there is nothing to release here.
    EXPECT_EQ(control->QueryInterface(ParseGuid("{CB5BDC81-93C1-11CF-8F20-00805F2CD064}"), &safety),
              E_NOINTERFACE);
    ComPtr<IOleObject> ole;
    ASSERT_EQ(control.As(&ole), S_OK);
    DWORD status = 0;
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 131473u);

    // The sink is made for its reference count alone; this test calls nothing on the control that
    // should raise an event.
    auto sink = platform::com::MakeCom<platform::com::DispatchEventSink>(
        kEventsIid, [](DISPID, std::span<const VARIANT>) { return E_FAIL; });
    DWORD cookie = 0;
    ASSERT_EQ(platform::com::AdviseConnection(control.Get(), kEventsIid, sink.Get(), &cookie),
              S_OK);
    // The control goes with its last reference, sink still connected; the
    // sink is let go with it.
    control = nullptr;
    // This pointer refers to the same control, so both must be cleared before it can go. The
    // sink's count of 1 is then the test's own reference, the connection's having been released.
    ole = nullptr;
    EXPECT_EQ(sink->RefCount(), 1u);
  }
  // Every control is gone: the library may be unloaded.
  EXPECT_EQ(CallEntry("DllCanUnloadNow"), S_OK);
}

TEST_F(ServerHost, TwoSinksHearADrawnShapeInConnectionOrderThoughTheFirstFails) {
  ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
  ComPtr<IDispatch> control;
  ASSERT_EQ(CoCreateInstance(kPlotraClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void **>(control.ReleaseAndGetAddressOf())),
            S_OK);
  // Declared after the control, so it is destroyed before it. The sinks write into it, which is
  // why they are disconnected at the end of the test.
  std::vector<std::string> heard;
  auto makeSink = [&heard](std::string name, HRESULT answer) {
    // The name and the answer are captured by value because they are parameters that end with this
    // call, while the list is shared by reference.
    return platform::com::MakeCom<platform::com::DispatchEventSink>(
        kEventsIid, [&heard, name, answer](DISPID id, std::span<const VARIANT> args) {
          // An entry holds the sink, the event number and the argument count, such as "second 11
          // 2".
          heard.push_back(name + " " + std::to_string(id) + " " + std::to_string(args.size()));
          return answer;
        });
  };
  auto failing = makeSink("failing", E_FAIL);
  auto second = makeSink("second", S_OK);
  DWORD first = 0;
  DWORD other = 0;
  ASSERT_EQ(platform::com::AdviseConnection(control.Get(), kEventsIid, failing.Get(), &first),
            S_OK);
  ASSERT_EQ(platform::com::AdviseConnection(control.Get(), kEventsIid, second.Get(), &other), S_OK);
  // Drawing a line on a new layer adds a shape and reports it
  // (ShapeNumberAdded, 11, with the shape's type and number).
  DISPID layerOpen = 0;
  DISPID drawLine = 0;
  ASSERT_EQ(platform::com::GetDispatchId(control.Get(), u"LayerOpen", &layerOpen), S_OK);
  ASSERT_EQ(platform::com::GetDispatchId(control.Get(), u"DrawLine", &drawLine), S_OK);
  platform::com::Variant layer;
  const HRESULT opened = platform::com::InvokeMethod(control.Get(), layerOpen,
                                                     {platform::com::Variant(u"lines")}, &layer);
  ASSERT_EQ(opened, S_OK);
  platform::com::Variant number;
  // The layer is passed on just as LayerOpen returned it, so the test needs no knowledge of its
  // type.
  const HRESULT line = platform::com::InvokeMethod(
      control.Get(), drawLine, {0.0, 0.0, 10.0, 10.0, platform::com::Variant(layer)}, &number);
  ASSERT_EQ(line, S_OK);
  // At least two, since further events may follow. The shape event must still come first, so
  // opening the layer may not raise one of its own.
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], "failing 11 2");
  // The E_FAIL from the first sink neither keeps the event from the second nor reaches the caller:
  // DrawLine returned S_OK.
  EXPECT_EQ(heard[1], "second 11 2");
  EXPECT_EQ(platform::com::UnadviseConnection(control.Get(), kEventsIid, first), S_OK);
  EXPECT_EQ(platform::com::UnadviseConnection(control.Get(), kEventsIid, other), S_OK);
}

} // namespace
