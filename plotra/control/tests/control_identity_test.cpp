// What a host sees of a fresh control: its interfaces, status, extent,
// property browsing and the general members.
#include "control_test_support.h"

#include "plotra/control/control_ui.h"
#include "plotra/control/plotra_class_ids.h"

#include "platform/com/ambient.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/ole.h"
#include "platform/com/persist.h"
#include "platform/com/task_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plotra {
namespace {

using platform::com::ComPtr;
using platform::com::ParseGuid;

// Each row is asked for through IPlotra, the pointer a host starts from, and the exact code is
// compared. A refused interface must answer E_NOINTERFACE and not some other failure.
TEST(ControlIdentity, AnswersItsInterfacesAndRefusesSafetyAndWindowlessActivation) {
  testing::ControlUnderTest made = testing::MakeControl();
  struct Case {
    const char *name;
    IID iid;
    HRESULT expected;
  };
  const Case cases[] = {
      {"IUnknown", IID_IUnknown, S_OK},
      {"IDispatch", IID_IDispatch, S_OK},
      {"IPlotra", IID_IPlotra, S_OK},
      {"IOleObject", IID_IOleObject, S_OK},
      {"IOleWindow", IID_IOleWindow, S_OK},
      {"IOleInPlaceObject", IID_IOleInPlaceObject, S_OK},
      {"IOleControl", IID_IOleControl, S_OK},
      {"IPersist", IID_IPersist, S_OK},
      {"IPersistStreamInit", IID_IPersistStreamInit, S_OK},
      {"IPersistPropertyBag", IID_IPersistPropertyBag, S_OK},
      {"IConnectionPointContainer", IID_IConnectionPointContainer, S_OK},
      {"IPerPropertyBrowsing", IID_IPerPropertyBrowsing, S_OK},
      {"ISpecifyPropertyPages", IID_ISpecifyPropertyPages, S_OK},
      {"ISupportErrorInfo", IID_ISupportErrorInfo, S_OK},
      // Never safe for untrusted callers: the control writes files.
      {"IObjectSafety", ParseGuid("{CB5BDC81-93C1-11CF-8F20-00805F2CD064}"), E_NOINTERFACE},
      {"IOleInPlaceObjectWindowless", ParseGuid("{1C2056CC-5EF4-101B-8BC8-00AA003E3B29}"),
       E_NOINTERFACE},
  };
  for (const Case &c : cases) {
    // Starts null and must stay null on a refusal, because the check below takes a non-null
    // pointer as a counted reference to use and release.
    void *p = nullptr;
    EXPECT_EQ(made.plotra->QueryInterface(c.iid, &p), c.expected) << c.name;
    if (p != nullptr) {
      // Every interface leads back to the one identity.
      IUnknown *identity = nullptr;
      // COM identity rests on this query: asked for IUnknown, every interface of one object must
      // give the same address. Pointers to other interfaces may differ, so p itself is not
      // compared.
      static_cast<IUnknown *>(p)->QueryInterface(IID_IUnknown,
                                                 reinterpret_cast<void **>(&identity));
      EXPECT_EQ(identity, made.control->GetUnknown()) << c.name;
      // Both queries added a reference, one for the identity and one for p, so both are released
      // here.
      identity->Release();
      static_cast<IUnknown *>(p)->Release();
    }
  }
}

// Covers the state before any host call: colour, extent, status bits and class id, and that
// activation fails without a site or parent window. The colour is read from the property and from
// the view, since each keeps its own copy.
TEST(ControlIdentity, AFreshControlIsWhiteTwoInchesSquareAndReportsItsStatusForEveryAspect) {
  testing::ControlUnderTest made = testing::MakeControl();
  OLE_COLOR color = 0;
  EXPECT_EQ(made.plotra->get_BackColor(&color), S_OK);
  EXPECT_EQ(color, 0xFFFFFFu);
  EXPECT_EQ(made.View().backgroundColor, 0xFFFFFFu);

  ComPtr<IOleObject> ole;
  ASSERT_EQ(made.plotra.As(&ole), S_OK);
  SIZEL extent{};
  EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  // Extents are in hundredths of a millimetre: 2 inches are 50.8 mm, which gives 5080.
  EXPECT_EQ(extent.cx, 5080);
  EXPECT_EQ(extent.cy, 5080);

  // The list includes 0 and all bits set, which are no single aspect, so the status must not
  // depend on the argument at all.
  for (DWORD aspect : {DVASPECT_CONTENT, DVASPECT_THUMBNAIL, DVASPECT_ICON, DVASPECT_DOCPRINT,
                       DWORD(0), DWORD(0xFFFFFFFF)}) {
    DWORD status = 0;
    EXPECT_EQ(ole->GetMiscStatus(aspect, &status), S_OK) << aspect;
    EXPECT_EQ(status, 131473u) << aspect;
  }
  EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, nullptr), E_POINTER);

  CLSID clsid{};
  EXPECT_EQ(ole->GetUserClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_Plotra);
  // Without a window of its own it cannot activate, never windowless.
  RECT position{0, 0, 100, 100};
  EXPECT_TRUE(
      FAILED(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, &position)));
}

// GetDisplayString has three outcomes here: E_NOTIMPL for a persisted property, which leaves the
// browser to format the value itself, a text for a property that can be read, and the read's own
// error for one that cannot.
TEST(ControlIdentity, PropertyBrowsersShowPersistedValuesThemselvesAndGetTextForTheOthers) {
  testing::ControlUnderTest made = testing::MakeControl();
  ComPtr<IPerPropertyBrowsing> browsing;
  ASSERT_EQ(made.plotra.As(&browsing), S_OK);
  // These are the dispatch ids of the 30 persisted properties, with BackColor last as -501. A
  // property that joins or leaves the persisted set changes this list too.
  const DISPID persisted[] = {4,   5,   6,   7,   51,  52,  53,  54,  90,  120,
                              121, 122, 123, 132, 151, 161, 163, 164, 165, 167,
                              175, 176, 177, 178, 180, 181, 182, 200, 207, -501};
  for (DISPID id : persisted) {
    BSTR text = nullptr;
    EXPECT_EQ(browsing->GetDisplayString(id, &text), E_NOTIMPL) << id;
    // The text must stay null on refusal, since nothing is freed in this loop.
    EXPECT_EQ(text, nullptr);
  }
  // ShapeType needs its shape number: reading it without one fails as the
  // dispatch call does.
  BSTR text = nullptr;
  EXPECT_EQ(browsing->GetDisplayString(1, &text), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(browsing->GetDisplayString(323, &text), S_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"3.100");
  // The returned string belongs to the caller, who frees it.
  SysFreeString(text);
  EXPECT_EQ(browsing->GetDisplayString(323, nullptr), E_POINTER);

  CLSID page{};
  EXPECT_EQ(browsing->MapPropertyToPage(DISPID_BACKCOLOR, &page), S_OK);
  EXPECT_EQ(page, CLSID_StockColorPage);
  ComPtr<ISpecifyPropertyPages> pages;
  ASSERT_EQ(made.plotra.As(&pages), S_OK);
  CAUUID list{};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_EQ(list.pElems[0], CLSID_StockColorPage);
  // GetPages allocates the array with the task allocator and hands it over, so the caller frees it
  // with CoTaskMemFree.
  CoTaskMemFree(list.pElems);
}

// A host's property-change sink that records and may refuse.
class ChangeSink final : public platform::com::ComObject<IPropertyNotifySink> {
public:
  // Requests and changes go into one list, so a test can check their order as well as their
  // number.
  std::vector<std::string> log;
  bool refuse = false;
  HRESULT OnChanged(DISPID id) override {
    log.push_back("changed " + std::to_string(id));
    return S_OK;
  }
  // The request is logged before it is answered, so a refused edit still shows in the log. S_FALSE
  // is the refusal.
  HRESULT OnRequestEdit(DISPID id) override {
    log.push_back("request " + std::to_string(id));
    return refuse ? S_FALSE : S_OK;
  }
};

// Follows one property through its whole change: compare with the old value, ask the sinks, store,
// copy into the view, mark it for redrawing, set the dirty flag and notify. Each part below stops
// that sequence at a different place.
TEST(GeneralMembers, BackColorAsksTheSinksStoresCopiesIntoTheViewAndTellsThem) {
  testing::ControlUnderTest made = testing::MakeControl();
  ComPtr<ChangeSink> sink = platform::com::MakeCom<ChangeSink>();
  DWORD cookie = 0;
  ASSERT_EQ(platform::com::AdviseConnection(made.plotra.Get(), IID_IPropertyNotifySink, sink.Get(),
                                            &cookie),
            S_OK);
  ComPtr<IPersistStreamInit> persist;
  ASSERT_EQ(made.plotra.As(&persist), S_OK);
  // IsDirty answers S_OK for dirty and S_FALSE for clean. Both count as success, so SUCCEEDED
  // cannot tell them apart and the exact code is compared.
  EXPECT_EQ(persist->IsDirty(), S_FALSE);

  // The same value changes nothing and tells nobody.
  EXPECT_EQ(made.plotra->put_BackColor(0xFFFFFF), S_OK);
  EXPECT_TRUE(sink->log.empty());

  sink->refuse = true;
  // A refused edit comes back as S_FALSE, which SUCCEEDED accepts. Only the request is logged, and
  // the view and the dirty flag stay as they were.
  EXPECT_EQ(made.plotra->put_BackColor(0x0000FF), S_FALSE);
  EXPECT_EQ(sink->log, (std::vector<std::string>{"request -501"}));
  EXPECT_EQ(made.View().backgroundColor, 0xFFFFFFu);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);

  sink->refuse = false;
  sink->log.clear();
  // Cleared first, so that the 1 found below can only come from the next put.
  made.View().redrawPending = 0;
  // This put goes through the dispatch interface with a signed integer, so it also covers the
  // conversion to a colour.
  EXPECT_EQ(platform::com::PutProperty(made.plotra.Get(), DISPID_BACKCOLOR, int(0x00FF00)), S_OK);
  // The request comes before the change notice. A sink must be able to refuse before anything is
  // stored.
  EXPECT_EQ(sink->log, (std::vector<std::string>{"request -501", "changed -501"}));
  OLE_COLOR color = 0;
  EXPECT_EQ(made.plotra->get_BackColor(&color), S_OK);
  EXPECT_EQ(color, 0x00FF00u);
  EXPECT_EQ(made.View().backgroundColor, 0x00FF00u);
  EXPECT_EQ(made.View().redrawPending, 1);
  EXPECT_EQ(persist->IsDirty(), S_OK);

  // Frozen events: the sinks hear nothing, the value still changes.
  ComPtr<IOleControl> control;
  ASSERT_EQ(made.plotra.As(&control), S_OK);
  sink->log.clear();
  control->FreezeEvents(TRUE);
  // The sink would refuse if it were asked, so S_OK from the put shows that it was not.
  sink->refuse = true;
  EXPECT_EQ(made.plotra->put_BackColor(0x123456), S_OK);
  control->FreezeEvents(FALSE);
  // Checked after the thaw, so notices held back and delivered late would show up as well.
  EXPECT_TRUE(sink->log.empty());
  EXPECT_EQ(made.View().backgroundColor, 0x123456u);
}

// Stands in for the user interface: it counts About boxes and keeps a copy of each property sheet
// request instead of opening windows. ShowPropertySheet also calls back into the control to record
// what a page would read at that moment.
class RecordingUi final : public ControlUi {
public:
  struct Sheet {
    std::u16string caption;
    // Not counted, and kept only to compare its address with the control's identity.
    IUnknown *object;
    std::vector<CLSID> pages;
    // The request as the pages read it back while the sheet is open.
    SHORT type;
    LONG data;
  };
  int aboutBoxes = 0;
  std::vector<Sheet> sheets;
  // Not owned. It must be set before a call that opens a sheet, because ShowPropertySheet uses it
  // without a check. The test that opens no sheet leaves it null.
  IPlotra *plotra = nullptr;
  QWidget *CreateControlWindow(QWidget *, CCadView &) override { return nullptr; }
  HRESULT ShowAboutBox() override {
    ++aboutBoxes;
    return S_OK;
  }
  HRESULT ShowPropertySheet(QWidget *, std::u16string_view caption, IUnknown *object,
                            std::span<const CLSID> pages) override {
    // The caption and the pages arrive as views, so they are copied to outlast the call.
    Sheet sheet{std::u16string(caption), object, {pages.begin(), pages.end()}, 0, 0};
    // Read during the call, which shows that the control stores the request before it opens the
    // sheet and not after.
    plotra->get_HiddenViewDialogType(&sheet.type);
    plotra->get_HiddenViewDialogData(&sheet.data);
    sheets.push_back(sheet);
    return S_OK;
  }
};

// The tests share one control, so each step resets or overwrites what it checks. Refresh and
// AboutBox are called by their standard dispatch ids, -550 and -552.
TEST(GeneralMembers, RefreshAboutBoxVersionAndTheHiddenDialogRequest) {
  RecordingUi ui;
  testing::ControlUnderTest made = testing::MakeControl(&ui);
  made.View().redrawPending = 0;
  EXPECT_EQ(platform::com::InvokeMethod(made.plotra.Get(), -550), S_OK);
  EXPECT_EQ(made.View().redrawPending, 1);

  EXPECT_EQ(platform::com::InvokeMethod(made.plotra.Get(), -552), S_OK);
  EXPECT_EQ(ui.aboutBoxes, 1);

  BSTR version = nullptr;
  // The control has no client site yet, and the version can be read in that state.
  EXPECT_EQ(made.plotra->get_ControlVersion(&version), S_OK);
  EXPECT_EQ(std::u16string(version), u"3.100");
  SysFreeString(version);

  // The version is for run time only: a container in design mode is refused.
  ComPtr<platform::com::ClientSite> site = platform::com::MakeCom<platform::com::ClientSite>();
  // The site is in design mode before the control receives it, so the result does not depend on
  // when the control reads the ambient value.
  site->SetAmbient(DISPID_AMBIENT_USERMODE, platform::com::Variant(false));
  ComPtr<IOleObject> ole;
  ASSERT_EQ(made.plotra.As(&ole), S_OK);
  ASSERT_EQ(ole->SetClientSite(site.Get()), S_OK);
  EXPECT_EQ(made.plotra->get_ControlVersion(&version), CTL_E_GETNOTSUPPORTED);
  ole->SetClientSite(nullptr);

  // Both start at -1, so the zeros below prove that the getters wrote them.
  SHORT type = -1;
  LONG data = -1;
  EXPECT_EQ(made.plotra->get_HiddenViewDialogType(&type), S_OK);
  EXPECT_EQ(made.plotra->get_HiddenViewDialogData(&data), S_OK);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(data, 0);
  // Stored unchecked.
  EXPECT_EQ(made.plotra->put_HiddenViewDialogType(-7), S_OK);
  EXPECT_EQ(made.plotra->put_HiddenViewDialogData(123456789), S_OK);
  EXPECT_EQ(made.plotra->get_HiddenViewDialogType(&type), S_OK);
  EXPECT_EQ(made.plotra->get_HiddenViewDialogData(&data), S_OK);
  EXPECT_EQ(type, -7);
  EXPECT_EQ(data, 123456789);
}

// Runs a table of requests against one drawing with one opened layer and one line. A request is
// stored and its sheet opened only if the layer or shape exists. Otherwise the call still
// succeeds, reports false and leaves the earlier request in place.
TEST(GeneralMembers, ViewDialogShowOpensTheLayerOrShapeSheetOnlyForWhatTheDrawingHolds) {
  RecordingUi ui;
  testing::ControlUnderTest made = testing::MakeControl(&ui);
  // Set before the first request, since the recorder reads the request back through this pointer.
  ui.plotra = made.plotra.Get();
  SHORT layer = 0;
  BSTR name = SysAllocString(u"Soundings");
  ASSERT_EQ(made.plotra->LayerOpen(name, &layer), S_OK);
  SysFreeString(name);
  LONG shape = 0;
  ASSERT_EQ(made.plotra->DrawLine(0, 0, 10, 10, layer, &shape), S_OK);
  ASSERT_GT(shape, 0);

  // The vectors are compared element by element, so the order of the pages counts too.
  const std::vector<CLSID> layerPages{CLSID_LayerActionPage, CLSID_BrushPage,
                                      CLSID_LayerSearchPage};
  const std::vector<CLSID> shapePages{CLSID_ShapeGeneralPage, CLSID_BrushPage,
                                      CLSID_ShapePointPage};
  struct Case {
    const char *name;
    SHORT type;
    LONG data;
    bool opens;
    std::u16string caption;
    // The request stored afterwards.
    SHORT storedType;
    LONG storedData;
  };
  // The rows run in order on the same control, and a refused row expects the request left by the
  // last one that opened. The refused layers therefore keep type 1 with the opened layer, and
  // types 3 and 0 keep type 2 with the shape. Moving a row changes what the later ones must
  // expect.
  const Case cases[] = {
      {"the buffer layer", 1, 0, true, u"Layer", 1, 0},
      {"an opened layer", 1, layer, true, u"Layer", 1, layer},
      {"a layer past the last", 1, layer + 1, false, u"", 1, layer},
      {"a negative layer", 1, -1, false, u"", 1, layer},
      {"a drawn shape", 2, shape, true, u"Shape", 2, shape},
      {"a shape the drawing lacks", 2, shape + 100, false, u"", 2, shape},
      {"type 3", 3, 1, false, u"", 2, shape},
      {"type 0", 0, 0, false, u"", 2, shape},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ui.sheets.clear();
    // Starts true, so a false result must have been written by the call.
    VARIANT_BOOL shown = VARIANT_TRUE;
    EXPECT_EQ(made.plotra->ViewDialogShow(c.type, c.data, &shown), S_OK);
    EXPECT_EQ(shown, c.opens ? VARIANT_TRUE : VARIANT_FALSE);
    // Stops the test on a wrong count, because the checks below index the first sheet.
    ASSERT_EQ(ui.sheets.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(ui.sheets[0].caption, c.caption);
      EXPECT_EQ(ui.sheets[0].object, made.control->GetUnknown());
      EXPECT_EQ(ui.sheets[0].pages, c.type == 1 ? layerPages : shapePages);
      EXPECT_EQ(ui.sheets[0].type, c.type);
      EXPECT_EQ(ui.sheets[0].data, c.data);
    }
    SHORT type = -1;
    LONG data = -1;
    made.plotra->get_HiddenViewDialogType(&type);
    made.plotra->get_HiddenViewDialogData(&data);
    EXPECT_EQ(type, c.storedType);
    EXPECT_EQ(data, c.storedData);
  }

  // A control without a user interface has nothing to show the sheet with.
  testing::ControlUnderTest bare = testing::MakeControl();
  VARIANT_BOOL shown = VARIANT_TRUE;
  // Layer 0 was accepted above, so this failure comes from the absent user interface and not from
  // the request. The result is still set to false.
  EXPECT_EQ(bare.plotra->ViewDialogShow(1, 0, &shown), E_FAIL);
  EXPECT_EQ(shown, VARIANT_FALSE);
}

} // namespace
} // namespace plotra
