/*
 * Exercises the embedding of a control from both sides: a ControlHost that attaches, resizes and
 * destroys one, and direct calls such as a container makes with a ClientSite. FakeControl sits at
 * the other end and appends a line to its log in its hooks, so the tests compare whole sequences
 * of calls, not only results. Reference counts read at the end show that host and site have let
 * the control go. The last test covers the pixel to HIMETRIC conversion with which the expected
 * extents are computed.
 */
#include "com_test_util.h"

#include "platform/com/qt_control_host.h"
#include "platform/com/qt_ole_control.h"
#include "platform/com/qt_window_handle.h"

#include <string>
#include <vector>

namespace platform::com {
namespace {

constexpr CLSID kFakeClsid = ParseGuid("{7C6B5A49-3827-4615-A4B3-C2D1E0F9A8B7}");
// 131473 in decimal, the number GetMiscStatus has to give back below. A control with this status
// gets its site before InitNew or Load, whereas status 0 turns that order round.
constexpr DWORD kControlStatus = 0x20191;

// A control whose window is a plain widget; it records what happens to it.
class FakeControl : public ComObject<QtOleControl, IPersistStreamInit> {
public:
  explicit FakeControl(DWORD status = kControlStatus) : status_(status) {}
  std::vector<std::string> log;
  RECT activatedAt{};
  LONG loaded = 0;

  HRESULT GetClassID(CLSID *id) override { return *id = kFakeClsid, S_OK; }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(LPSTREAM stream) override {
    // Logged before the read, so a load that fails still shows up in the sequence.
    log.push_back("Load");
    Variant v;
    // Only a VT_I4 is accepted. On failure loaded stays 0 and the error goes back to the caller,
    // which has to abandon the control.
    const HRESULT hr = ReadVariantFromStream(stream, &v, VT_I4);
    if (SUCCEEDED(hr)) loaded = v.lVal;
    return hr;
  }
  HRESULT Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
  HRESULT GetSizeMax(ULARGE_INTEGER *) override { return E_NOTIMPL; }
  HRESULT InitNew() override {
    log.push_back("InitNew");
    return S_OK;
  }

protected:
  const CLSID &ControlClassId() const override { return kFakeClsid; }
  DWORD ControlMiscStatus() const override { return status_; }
  QWidget *CreateControlWidget(QWidget *parent) override {
    log.push_back("widget");
    return new QWidget(parent);
  }
  void OnInPlaceActivated(const RECT &position) override {
    activatedAt = position;
    // The mode is read at the moment of activation, so the entry shows which ambient value the
    // control saw then.
    log.push_back(InDesignMode() ? "activated in design mode" : "activated");
  }
  void OnInPlaceDeactivating() override { log.push_back("deactivating"); }
  void OnAmbientChanged(DISPID id) override { log.push_back("ambient " + std::to_string(id)); }
  // ClientSite() is asked inside the hook, so the entry tells whether a site has just been set or
  // taken away.
  void OnClientSiteChanged() override { log.push_back(ClientSite() ? "site" : "no site"); }

private:
  DWORD status_;
};

using Log = std::vector<std::string>;

// Writing leaves the stream positioned behind the data. Without going back to the start, Load
// would find nothing to read.
HRESULT Seek0(IStream *stream) {
  LARGE_INTEGER start;
  start.QuadPart = 0;
  return stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

// A registration file of the test's own, empty.
struct TempFolderRegistration {
  // Declared before environment because that member's initialiser uses the folder's path; members
  // are constructed in the order of declaration.
  testing::TempFolder folder;
  testing::ScopedEnvironment environment{kRegistrationFileVariable,
                                         (folder / "com-registry.reg").string()};
};

// A RECT holds edges while QRect takes a width and a height: {5, 6, 105, 56} becomes 100 by 50 at
// (5, 6).
QRect ToQRect(const RECT &r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

TEST(ControlHost, EmbedsAControlInItsOwnWindowAndFollowsItsSize) {
  // Lives outside the block so that its reference count can still be read after the window and the
  // host are destroyed.
  ComPtr<FakeControl> control = MakeCom<FakeControl>();
  {
    QWidget window;
    auto *host = new ControlHost(&window);
    host->setGeometry(10, 20, 300, 200);
    window.show();
    ASSERT_EQ(host->AttachControl(control->GetUnknown()), S_OK);
    EXPECT_EQ(control->log, (Log{"site", "InitNew", "widget", "activated"}))
        << "a control that asks for its site first gets it before InitNew";
    QWidget *widget = control->ControlWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), host);
    // Relative to the host, so the host's own offset of (10, 20) must not appear here.
    EXPECT_EQ(widget->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(ToQRect(control->activatedAt), QRect(0, 0, 300, 200));
    EXPECT_TRUE(widget->isVisible());
    HWND handle = nullptr;
    ASSERT_EQ(control->GetWindow(&handle), S_OK);
    EXPECT_EQ(WidgetFromHwnd(handle), widget);
    SIZEL extent = control->Extent();
    // Computed from the host's own resolution, since the result depends on the screen the test
    // runs on.
    EXPECT_EQ(extent.cx, PixelsToHimetric(300, host->logicalDpiX()));
    EXPECT_EQ(extent.cy, PixelsToHimetric(200, host->logicalDpiY()));

    host->resize(400, 150);
    EXPECT_EQ(widget->geometry(), QRect(0, 0, 400, 150));
    EXPECT_EQ(control->Extent().cx, PixelsToHimetric(400, host->logicalDpiX()));

    control->log.clear();
    EXPECT_FALSE(control->InDesignMode());
    host->SetAmbientProperty(DISPID_AMBIENT_USERMODE, Variant(false));
    // -709 is the numeric value of DISPID_AMBIENT_USERMODE.
    EXPECT_EQ(control->log, Log{"ambient -709"});
    EXPECT_TRUE(control->InDesignMode());
    host->SetAmbientProperty(DISPID_AMBIENT_USERMODE, Variant(0));
    EXPECT_FALSE(control->InDesignMode()) << "only a VT_BOOL false means design mode";

    EXPECT_GT(control->RefCount(), 1u);
    control->log.clear();
    host->DestroyControl();
    // The control hears of the deactivation while it still has its site; the site is withdrawn
    // afterwards.
    EXPECT_EQ(control->log, (Log{"deactivating", "no site"}));
    EXPECT_EQ(control->ControlWidget(), nullptr);
    EXPECT_EQ(host->findChildren<QWidget *>().size(), 0) << "the control's window is gone";
  }
  EXPECT_EQ(control->RefCount(), 1u) << "the host let the control go";
}

TEST(ControlHost, InitialisesBeforeGivingTheSiteOrLoadsASavedState) {
  ComPtr<FakeControl> plain = MakeCom<FakeControl>(0);
  ControlHost host;
  host.resize(50, 40);
  ASSERT_EQ(host.AttachControl(plain->GetUnknown()), S_OK);
  EXPECT_EQ(plain->log, (Log{"InitNew", "site", "widget", "activated"}));

  ComPtr<FakeControl> saved = MakeCom<FakeControl>();
  ComPtr<MemoryStream> state = MakeCom<MemoryStream>();
  ASSERT_EQ(WriteVariantToStream(state.Get(), Variant(1234)), S_OK);
  ASSERT_EQ(Seek0(state.Get()), S_OK);
  ASSERT_EQ(host.AttachControl(saved->GetUnknown(), state.Get()), S_OK);
  EXPECT_EQ(plain->log.back(), "no site") << "attaching another control closes the first";
  EXPECT_EQ(saved->log, (Log{"site", "Load", "widget", "activated"}));
  EXPECT_EQ(saved->loaded, 1234);

  ComPtr<FakeControl> broken = MakeCom<FakeControl>();
  // Two bytes cannot hold the four-byte integer that Load asks for, so the read fails.
  ComPtr<MemoryStream> truncated = MakeCom<MemoryStream>(std::vector<std::uint8_t>{0x03, 0x00});
  EXPECT_EQ(host.AttachControl(broken->GetUnknown(), truncated.Get()), E_FAIL);
  // The failure comes before any window is made, and the site already given is taken back. The
  // host ends up empty; it does not return to the control it had before.
  EXPECT_EQ(broken->log, (Log{"site", "Load", "no site"}));
  EXPECT_EQ(host.Control(), nullptr);
  EXPECT_EQ(broken->RefCount(), 1u);

  ComPtr<MemoryStream> notAControl = MakeCom<MemoryStream>();
  EXPECT_EQ(host.AttachControl(notAControl->GetUnknown()), E_NOINTERFACE);

  // Has to exist before CreateControl, so that the class is looked up in an empty registration
  // file and not in the user's.
  TempFolderRegistration none;
  std::string error;
  EXPECT_EQ(host.CreateControl(kFakeClsid, nullptr, &error), REGDB_E_CLASSNOTREG);
  EXPECT_NE(error.find("is not registered"), std::string::npos) << error;
}

TEST(OleControl, AnswersTheEmbeddingCallsOfAContainer) {
  ComPtr<FakeControl> control = MakeCom<FakeControl>();
  ComPtr<ClientSite> site = MakeCom<ClientSite>();
  QWidget parent;
  const RECT position{5, 6, 105, 56};
  // Starts as a non-null value, so the null found afterwards proves that a failing GetWindow
  // clears its output.
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(control->GetWindow(&window), E_FAIL);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(control->SetObjectRects(&position, &position), OLE_E_NOT_INPLACEACTIVE);
  EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, nullptr, &position),
            E_INVALIDARG);
  EXPECT_EQ(
      control->DoVerb(OLEIVERB_OPEN, nullptr, site.Get(), 0, HwndFromWidget(&parent), &position),
      E_NOTIMPL);
  // An unknown positive verb is answered with OLEOBJ_S_INVALIDVERB, which is a success code, and
  // the control has its window afterwards at the given position.
  EXPECT_EQ(control->DoVerb(7, nullptr, site.Get(), 0, HwndFromWidget(&parent), &position),
            OLEOBJ_S_INVALIDVERB);
  QWidget *widget = control->ControlWidget();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->geometry(), QRect(5, 6, 100, 50));
  EXPECT_EQ(control->DoVerb(OLEIVERB_HIDE, nullptr, site.Get(), 0, nullptr, nullptr), S_OK);
  EXPECT_TRUE(widget->isHidden());
  EXPECT_EQ(control->DoVerb(OLEIVERB_SHOW, nullptr, site.Get(), 0, nullptr, nullptr), S_OK);
  EXPECT_FALSE(widget->isHidden());
  EXPECT_EQ(control->ControlWidget(), widget) << "activating again keeps the window";

  for (DWORD aspect : {DVASPECT_CONTENT, DVASPECT_ICON, DVASPECT_DOCPRINT}) {
    DWORD status = 0;
    ASSERT_EQ(control->GetMiscStatus(aspect, &status), S_OK);
    EXPECT_EQ(status, 131473u);
  }
  EXPECT_EQ(control->GetMiscStatus(DVASPECT_CONTENT, nullptr), E_POINTER);
  SIZEL extent{};
  ASSERT_EQ(control->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  // Two inches at 2540 units each. The 100 by 50 pixel rectangle given to DoVerb has not changed
  // the extent; ControlHost, in contrast, keeps it in step with its size.
  EXPECT_EQ(extent.cx, 5080);
  EXPECT_EQ(extent.cy, 5080);
  EXPECT_EQ(control->GetExtent(DVASPECT_ICON, &extent), DV_E_DVASPECT);
  CLSID clsid{};
  ASSERT_EQ(control->GetUserClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, kFakeClsid);

  // Freezing is counted: after two TRUE calls, one FALSE is not enough to let events through
  // again.
  control->FreezeEvents(TRUE);
  control->FreezeEvents(TRUE);
  control->FreezeEvents(FALSE);
  EXPECT_TRUE(control->EventsFrozen());
  control->FreezeEvents(FALSE);
  EXPECT_FALSE(control->EventsFrozen());

  ASSERT_EQ(control->Close(OLECLOSE_SAVEIFDIRTY), S_OK);
  EXPECT_EQ(control->ControlWidget(), nullptr);
  EXPECT_EQ(control->RefCount(), 1u);
}

TEST(Himetric, ConvertsPixelsAtTheScreensResolution) {
  const struct {
    LONG pixels;
    int dpi;
    LONG himetric;
  } cases[] = {{96, 96, 2540},  {1, 96, 26},     {-1, 96, -26},
               {192, 96, 5080}, {100, 72, 3528}, {5, 0, 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(PixelsToHimetric(c.pixels, c.dpi), c.himetric) << c.pixels << " at " << c.dpi;
    if (c.dpi > 0) {
      EXPECT_EQ(HimetricToPixels(c.himetric, c.dpi), c.pixels);
    }
  }
}

} // namespace
} // namespace platform::com
