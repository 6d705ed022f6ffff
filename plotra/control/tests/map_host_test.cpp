// The control as the acquisition program uses it for its map: a plain host
// that registers libplotra.so into a registration file of its own, embeds
// the control by class in a widget, calls methods through IPlotra's function
// table, reads and writes properties by dispatch identifier through
// IDispatch::Invoke, and hears the mouse and selection events on its sink.
// Nothing of Plotra is included but the interface header.
#include "plotra/automation/plotra_interface.h"

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/event_sink.h"
#include "platform/com/memory_stream.h"
#include "platform/com/ole.h"
#include "platform/com/persist.h"
#include "platform/com/qt_control_host.h"
#include "platform/com/qt_window_handle.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::ParseGuid;
using platform::com::Variant;

// The class identifier must be the one DllRegisterServer writes to the registration file, because
// CreateControl in SetUp is given nothing else to find the control by.
constexpr CLSID kPlotraClass = ParseGuid("{7C654ADE-493C-4372-8BCD-8370FFAE3E1C}");
// Names the outgoing event interface. The same value goes to the sink, to AdviseConnection and to
// UnadviseConnection; with a different one at any of the three the sink would not be connected or
// released properly.
constexpr IID kEventsIid = ParseGuid("{3C9BC5BD-25AF-4FDA-AEBC-026A94C975BC}");

// The dispatch identifiers the host writes its property calls with.
constexpr DISPID kBackColor = -501;
// Takes a shape number as its index, while the layer properties below take a layer number.
constexpr DISPID kShapePenWidth = 17;
constexpr DISPID kLayerPenFg = 28;
constexpr DISPID kLayerPenWidth = 29;
constexpr DISPID kLayerAction = 43;
constexpr DISPID kWorldTop = 51;
constexpr DISPID kWorldLeft = 52;
constexpr DISPID kWorldBottom = 53;
constexpr DISPID kWorldRight = 54;
constexpr DISPID kLayerNumber = 56;
constexpr DISPID kShapeSelectCount = 93;
constexpr DISPID kViewMouseTool = 178;
constexpr DISPID kShapeSelectNumbers = 183;
constexpr DISPID kCadAction = 207;
constexpr DISPID kCadFontAlign = 228;
constexpr DISPID kCadFontJustify = 229;
constexpr DISPID kCadFontScale = 230;

// The events the map listens to.
constexpr DISPID kWorldMouseDown = 1;
constexpr DISPID kWorldMouseMove = 2;
constexpr DISPID kShapeNumberSelected = 12;

// 201 by 101 pixels leave 200 by 100 steps between the first and last pixel, so in the window
// SetUp sets one pixel step is one world unit.
constexpr int kWidth = 201; // pixels; the world window (0, 100)-(200, 0)
constexpr int kHeight = 101;

// One event as the sink received it. An argument that cannot be turned into a number is left out
// of args, which would shift the later positions, so tests check the size before they index.
struct Heard {
  DISPID id;
  std::vector<double> args; // in declared order
};

// The host's record of the property changes the control announces.
class PropertyChanges final : public platform::com::ComObject<IPropertyNotifySink> {
public:
  // Collects one entry per announcement, repeats included, so a test must clear it before the
  // write it wants to observe.
  std::vector<DISPID> changed;
  HRESULT OnChanged(DISPID id) override {
    changed.push_back(id);
    return S_OK;
  }
  // S_OK lets the change go ahead; S_FALSE would be a veto of the property write.
  HRESULT OnRequestEdit(DISPID) override { return S_OK; }
};

// The members stand in the order of WorldSet's arguments, so {0, 100, 200, 0} describes the window
// WorldSet(0, 100, 200, 0) sets. World y grows upwards, hence top is the larger number.
struct Edges {
  double left, top, right, bottom;
};

// Gives each test a registration folder, a hosted control and an event sink of its own. Methods go
// through plotra_ and properties through dispatch_, two interfaces of one control, so what one
// writes the other reads. Events arrive in heard_ through the sink for as long as the connection
// stands.
class MapHost : public ::testing::Test {
protected:
  // The steps depend on each other: the registration path must be set before the library
  // registers, registration must precede creation, and the sink needs the created control. A
  // failed assertion ends SetUp early, yet TearDown still runs, which is why it checks what
  // exists.
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/plotra-map-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // Points registration and lookup at a file in the test's own folder. The last argument, 1,
    // overrides a value already in the environment.
    ASSERT_EQ(setenv("HYDROSUITE_COM_REGISTRY", (folder_ / "com-registry.reg").c_str(), 1), 0);
    // RTLD_NOW resolves the library's symbols at once, so a missing one fails here with dlerror's
    // text and not in the middle of a test. RTLD_LOCAL keeps those symbols from being offered to
    // libraries loaded later.
    void *library = dlopen(PLOTRA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);

    host_ = std::make_unique<platform::com::ControlHost>();
    // The size comes before creation and showing, because PixelOf computes with kWidth and kHeight
    // and would miss its targets in a window of another size.
    host_->resize(kWidth, kHeight);
    std::string error;
    ASSERT_EQ(host_->CreateControl(kPlotraClass, nullptr, &error), S_OK) << error;
    host_->show();
    // Simulated mouse input needs a window that is really on screen, so the fixture waits until
    // the window system has exposed it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    dispatch_ = host_->Dispatch();
    ASSERT_NE(dispatch_, nullptr);
    ASSERT_EQ(dispatch_->QueryInterface(
                  IID_IPlotra, reinterpret_cast<void **>(plotra_.ReleaseAndGetAddressOf())),
              S_OK);
    // The callback holds a plain pointer to the fixture, so the connection must be undone before
    // the fixture goes away; TearDown does that.
    sink_ = platform::com::MakeCom<platform::com::DispatchEventSink>(
        kEventsIid, [this](DISPID id, std::span<const VARIANT> args) {
          Heard h{id, {}};
          for (const VARIANT &arg : args) {
            Variant number;
            // Brings integers and reals alike to double, so tests compare one type whatever the
            // event declares. Arguments that fail to convert are skipped.
            if (SUCCEEDED(VariantChangeType(&number, &arg, 0, VT_R8)))
              h.args.push_back(number.dblVal);
          }
          heard_.push_back(std::move(h));
          return S_OK;
        });
    // The cookie filled in here identifies the connection and is what TearDown needs to end it.
    ASSERT_EQ(platform::com::AdviseConnection(dispatch_.Get(), kEventsIid, sink_.Get(), &cookie_),
              S_OK);
    // Gives the tests a common starting window. With the fixture's pixel size, world (50, 25) then
    // lies at pixel (50, 75).
    ASSERT_EQ(plotra_->WorldSet(0, 100, 200, 0), S_OK);
  }

  // Undoes SetUp in reverse: first the event connection, while dispatch_ still reaches the
  // control, then the interface pointers, then the control itself. The folder goes last, together
  // with the files the tests wrote through File.
  void TearDown() override {
    // A cookie of 0 means SetUp stopped before connecting, and then dispatch_ may be null as well.
    if (cookie_ != 0) platform::com::UnadviseConnection(dispatch_.Get(), kEventsIid, cookie_);
    plotra_ = nullptr;
    dispatch_ = nullptr;
    if (host_) host_->DestroyControl();
    host_.reset();
    unsetenv("HYDROSUITE_COM_REGISTRY");
    std::filesystem::remove_all(folder_);
  }

  // Dereferences without a check; valid once SetUp has passed, and gtest does not run a test body
  // whose SetUp failed.
  IPlotra &P() { return *plotra_; }

  // Property calls by dispatch identifier, as the host makes them.
  HRESULT Put(DISPID id, const Variant &value, std::initializer_list<Variant> index = {}) {
    // The index holds the property's own parameters, such as a layer or shape number, and stays
    // empty for a property without any.
    return platform::com::PutProperty(dispatch_.Get(), id, value, index);
  }
  // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. After a failed
  // read the caller gets a zero value, but the test is already marked as failed.
  template <class T> T Get(DISPID id, std::initializer_list<Variant> index = {}) {
    Variant v;
    EXPECT_EQ(platform::com::GetProperty(dispatch_.Get(), id, &v, index), S_OK);
    T out{};
    EXPECT_EQ(v.Get(&out), S_OK);
    return out;
  }

  // The start value -7 differs from -1, which the control gives as a real answer for a miss. A
  // call that succeeds without writing its result therefore shows up; the helpers below do the
  // same.
  SHORT OpenLayer(std::u16string_view name) {
    SHORT layer = -7;
    EXPECT_EQ(P().LayerOpen(Bstr(name).Get(), &layer), S_OK);
    return layer;
  }
  // Answers the new shape's number, or -1 when the layer does not exist.
  LONG Line(double x1, double y1, double x2, double y2, SHORT layer) {
    LONG shape = -7;
    EXPECT_EQ(P().DrawLine(x1, y1, x2, y2, layer, &shape), S_OK);
    return shape;
  }
  // Doubles as the test for existence: a number that names no shape answers -1.
  SHORT LayerOf(LONG shape) {
    SHORT layer = -7;
    EXPECT_EQ(P().ShapeOnLayer(shape, &layer), S_OK);
    return layer;
  }
  SHORT LayerCount() {
    SHORT count = -7;
    EXPECT_EQ(P().get_LayerCount(&count), S_OK);
    return count;
  }
  // Not a pure query: a hit also makes the found layer the current one, while a miss answers -1
  // and leaves the current layer alone.
  SHORT FindLayer(std::u16string_view name) {
    SHORT layer = -7;
    EXPECT_EQ(P().LayerFindByName(Bstr(name).Get(), &layer), S_OK);
    return layer;
  }
  // Reads through four property calls, so the values come rounded to the world coordinate
  // precision in force.
  Edges WorldEdges() {
    return {Get<double>(kWorldLeft), Get<double>(kWorldTop), Get<double>(kWorldRight),
            Get<double>(kWorldBottom)};
  }
  std::vector<LONG> SelectedNumbers() {
    Variant v;
    EXPECT_EQ(platform::com::GetProperty(dispatch_.Get(), kShapeSelectNumbers, &v), S_OK);
    std::vector<LONG> numbers;
    EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
    // Leaves before parray is touched, since in a variant of another type that field is not an
    // array pointer.
    if (v.vt != (VT_ARRAY | VT_I4)) return numbers;
    EXPECT_EQ(SafeArrayGetDim(v.parray), 1u);
    // These start values make the loop below empty should the bound calls fail. An empty array
    // does the same by itself, as its upper bound is one less than its lower.
    LONG lower = -1, upper = -2;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    EXPECT_EQ(lower, 0);
    for (LONG i = lower; i <= upper; ++i) {
      LONG n = 0;
      SafeArrayGetElement(v.parray, &i, &n);
      numbers.push_back(n);
    }
    return numbers;
  }
  std::string File(const char *name) const { return (folder_ / name).string(); }
  // The temporary Bstr lives until the end of the full expression, so Name(path).Get() may be
  // passed straight into a call but must not be kept.
  static Bstr Name(const std::string &path) { return Bstr::FromUtf8(path); }

  // The control's own window, as the host finds it.
  QWidget *ControlWindow() {
    ComPtr<IOleInPlaceObject> inPlace;
    EXPECT_EQ(
        dispatch_->QueryInterface(IID_IOleInPlaceObject,
                                  reinterpret_cast<void **>(inPlace.ReleaseAndGetAddressOf())),
        S_OK);
    // Stays null when the control offers no in-place interface; the tests assert on the widget
    // before they send it input.
    HWND window = nullptr;
    if (inPlace) inPlace->GetWindow(&window);
    return platform::com::WidgetFromHwnd(window);
  }
  // The pixel of the control's window that shows world point (x, y).
  QPoint PixelOf(double x, double y) {
    // Asks for the current edges on each call, so the result follows an earlier pan or zoom.
    const Edges e = WorldEdges();
    // Scales by size minus one because pixels count from 0, and flips y because pixels grow
    // downwards. In the window (0, 100)-(200, 0), point (150, 80) gives x = 150 / 200 * 200 = 150
    // and y = 20 / 100 * 100 = 20.
    return QPoint(static_cast<int>(std::lround((x - e.left) / (e.right - e.left) * (kWidth - 1))),
                  static_cast<int>(std::lround((e.top - y) / (e.top - e.bottom) * (kHeight - 1))));
  }
  // Returns copies in the order of arrival, so a result stays valid after heard_ is cleared.
  std::vector<Heard> HeardOf(DISPID id) const {
    std::vector<Heard> out;
    for (const Heard &h : heard_)
      if (h.id == id) out.push_back(h);
    return out;
  }

  std::filesystem::path folder_;
  std::unique_ptr<platform::com::ControlHost> host_;
  ComPtr<IDispatch> dispatch_;
  ComPtr<IPlotra> plotra_;
  ComPtr<platform::com::DispatchEventSink> sink_;
  // 0 stands for not connected.
  DWORD cookie_ = 0;
  // Grows over the whole test; clear it right before the gesture whose events are to be counted.
  std::vector<Heard> heard_;
};

// Layers are numbered from 0, so the count before the call is the number of the new layer. The
// repeated name and the empty one show that a layer is added whatever the name is.
TEST_F(MapHost, LayerOpenAlwaysAppendsALayerMakesItCurrentAndAnswersTheCountLessOne) {
  for (const std::u16string_view name : {u"Track", u"Track", u"Marks", u""}) {
    const SHORT before = LayerCount();
    const SHORT layer = OpenLayer(name);
    EXPECT_EQ(layer, before);
    EXPECT_EQ(LayerCount(), before + 1);
    EXPECT_EQ(Get<short>(kLayerNumber), layer);
  }
}

TEST_F(MapHost, LayerFindByNameTakesTheFirstExactMatchAndMissesLeaveTheCurrentLayer) {
  // Two layers share this name, and the search must answer the one opened first.
  const SHORT track = OpenLayer(u"Track");
  OpenLayer(u"Track");
  const SHORT marks = OpenLayer(u"Marks");
  const struct {
    std::u16string_view name;
    SHORT found;
    SHORT currentAfter;
  } cases[] = {
      {u"Track", track, track}, {u"Marks", marks, marks}, {u"track", -1, marks},
      {u"Track ", -1, marks},   {u"Nothing", -1, marks},  {u"", -1, marks},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(platform::com::Utf16ToUtf8(c.name));
    // Starts each case from the same current layer. A hit on the first layer then shows as a move,
    // a miss as no move.
    ASSERT_EQ(Put(kLayerNumber, Variant(short(marks))), S_OK);
    EXPECT_EQ(FindLayer(c.name), c.found);
    EXPECT_EQ(Get<short>(kLayerNumber), c.currentAfter);
  }
}

// The cases build on each other without a reset: after b is set, -1, b + 1 and 999 must leave it
// current. The closing 0 is accepted because a layer 0 exists before the test opens its own.
TEST_F(MapHost, LayerNumberByIdentifierSetsTheCurrentLayerAndIgnoresNumbersOfNoLayer) {
  const SHORT a = OpenLayer(u"A");
  const SHORT b = OpenLayer(u"B");
  const struct {
    short set;
    short current;
  } cases[] = {{a, a}, {b, b}, {-1, b}, {short(b + 1), b}, {999, b}, {0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(Put(kLayerNumber, Variant(c.set)), S_OK);
    EXPECT_EQ(Get<short>(kLayerNumber), c.current);
  }
}

TEST_F(MapHost, DrawingAddsAShapeOnAnExistingLayerAndNothingOnANumberOfNoLayer) {
  const SHORT layer = OpenLayer(u"Survey");
  Bstr label(u"12.5");
  SHORT font = -1;
  ASSERT_EQ(P().FontOpen(Bstr(u"Arial,10,B").Get(), 1, &font), S_OK);
  // One function per kind of shape, each taking a layer and answering the shape number, so that
  // the loop can put them all to the same checks.
  const std::function<LONG(SHORT)> draws[] = {
      [&](SHORT l) { return Line(0, 0, 10, 10, l); },
      [&](SHORT l) {
        LONG n = -7;
        EXPECT_EQ(P().DrawCircle(50, 50, 5, l, &n), S_OK);
        return n;
      },
      [&](SHORT l) {
        LONG n = -7;
        EXPECT_EQ(P().DrawPoint(20, 30, l, &n), S_OK);
        return n;
      },
      [&](SHORT l) {
        LONG n = -7;
        EXPECT_EQ(P().TextAdd(l, label.Get(), 40, 40, font, &n), S_OK);
        return n;
      },
  };
  // Starting at 0 also demands that the first shape number be positive.
  LONG previous = 0;
  for (std::size_t i = 0; i < std::size(draws); ++i) {
    SCOPED_TRACE(i);
    const LONG shape = draws[i](layer);
    EXPECT_GT(shape, previous);
    EXPECT_EQ(LayerOf(shape), layer);
    previous = shape;
    // The layer was opened last, so layer + 1 is the first number past the end; -1 and 999 lie
    // below and far beyond the range.
    for (const SHORT missing : {SHORT(-1), SHORT(layer + 1), SHORT(999)}) {
      if (i == 3) continue; // a text on a missing layer is not a case the map meets
      EXPECT_EQ(draws[i](missing), -1) << missing;
    }
  }
  EXPECT_EQ(LayerOf(previous + 1), -1);
  EXPECT_EQ(LayerOf(-5), -1);
}

TEST_F(MapHost, FontOpenReusesAnOpenFontOfTheSameFaceSizeAndStyles) {
  const struct {
    std::u16string_view first, second;
    bool same;
  } cases[] = {
      {u"Arial,10,B", u"Arial,10,B", true},   {u"Arial,10,B", u"Arial,10,BN", true},
      {u"Arial,10,B", u"Arial,10,I", false},  {u"Arial,10,B", u"Arial,12,B", false},
      {u"Arial,10,BU", u"Arial,10,UB", true}, {u"Arial,8.5,S", u"Arial,8.5,S", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(platform::com::Utf16ToUtf8(c.first) + " / " +
                 platform::com::Utf16ToUtf8(c.second));
    SHORT a = -7, b = -7;
    ASSERT_EQ(P().FontOpen(Bstr(c.first).Get(), 1, &a), S_OK);
    ASSERT_EQ(P().FontOpen(Bstr(c.second).Get(), 1, &b), S_OK);
    // The top bit of a SHORT is its sign, so this demands a number of 0 or more. The start value
    // -7, with that bit set, would fail here too.
    EXPECT_EQ((a & 0x8000) == 0, true) << a;
    EXPECT_EQ(a == b, c.same) << a << " " << b;
  }
}

// The cases run in order on one control, and those marked as ignored expect the value left by an
// earlier one: action 16 is refused, so reading still gives 13. For the pen width, 0x13 keeps its
// low four bits and reads 3.
TEST_F(MapHost, PropertiesWrittenByIdentifierReadBack) {
  const SHORT layer = OpenLayer(u"Styled");
  const LONG line = Line(0, 0, 10, 10, layer);
  const struct {
    const char *what;
    DISPID id;
    std::vector<Variant> index;
    Variant written;
    long read; // what reading answers afterwards
  } cases[] = {
      {"layer pen colour", kLayerPenFg, {Variant(short(layer))}, Variant(0x00FF8040), 0x00FF8040},
      {"layer pen width", kLayerPenWidth, {Variant(short(layer))}, Variant(short(3)), 3},
      {"layer action", kLayerAction, {Variant(short(layer))}, Variant(short(5)), 5},
      {"shape pen width, its low four bits",
       kShapePenWidth,
       {Variant(line)},
       Variant(short(0x13)),
       3},
      {"shape pen width", kShapePenWidth, {Variant(line)}, Variant(short(15)), 15},
      {"text alignment", kCadFontAlign, {}, Variant(short(2)), 2},
      {"text justification", kCadFontJustify, {}, Variant(short(1)), 1},
      {"text scale", kCadFontScale, {}, Variant(short(0)), 0},
      {"text scale other than 0 or 1 ignored", kCadFontScale, {}, Variant(short(2)), 0},
      {"text scale back", kCadFontScale, {}, Variant(short(1)), 1},
      {"drawing action", kCadAction, {}, Variant(short(13)), 13},
      {"drawing action beyond 15 ignored", kCadAction, {}, Variant(short(16)), 13},
      {"negative drawing action ignored", kCadAction, {}, Variant(short(-1)), 13},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    HRESULT put = E_FAIL;
    Variant read;
    // Put and GetProperty take the index as an initializer list, which cannot be made from a
    // vector at run time, so the two shapes of call are written out.
    if (c.index.empty()) {
      put = Put(c.id, c.written);
      EXPECT_EQ(platform::com::GetProperty(dispatch_.Get(), c.id, &read), S_OK);
    } else {
      put = Put(c.id, c.written, {c.index[0]});
      EXPECT_EQ(platform::com::GetProperty(dispatch_.Get(), c.id, &read, {c.index[0]}), S_OK);
    }
    EXPECT_EQ(put, S_OK);
    // Wide enough for both the short and the colour values in the table, so one comparison serves
    // every row.
    long long value = -1;
    EXPECT_EQ(read.Get(&value), S_OK);
    EXPECT_EQ(value, c.read);
  }
  // A number that names no shape reads 0 and takes nothing.
  EXPECT_EQ(Get<short>(kShapePenWidth, {Variant(line + 1)}), 0);
  EXPECT_EQ(Put(kShapePenWidth, Variant(short(4)), {Variant(line + 1)}), S_OK);
  EXPECT_EQ(Get<short>(kShapePenWidth, {Variant(line + 1)}), 0);
}

TEST_F(MapHost, BackColorChangedIsStoredMarkedAndAnnouncedTheSameColourDoesNothing) {
  auto changes = platform::com::MakeCom<PropertyChanges>();
  DWORD cookie = 0;
  // A second connection, on the standard property notification interface and with a cookie of its
  // own, next to the event sink of the fixture.
  ASSERT_EQ(platform::com::AdviseConnection(dispatch_.Get(), IID_IPropertyNotifySink, changes.Get(),
                                            &cookie),
            S_OK);
  ComPtr<IPersistStreamInit> persist;
  ASSERT_EQ(dispatch_->QueryInterface(IID_IPersistStreamInit,
                                      reinterpret_cast<void **>(persist.ReleaseAndGetAddressOf())),
            S_OK);
  const long start = Get<int>(kBackColor);
  const struct {
    const char *what;
    long colour;
    bool announced;
  } cases[] = {
      {"the colour it has", start, false},
      {"another colour", 0x00336699, true},
      {"that colour again", 0x00336699, false},
      {"back to the first", start, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A new stream for each save, so that nothing is written behind an earlier copy. Passing TRUE
    // to Save clears the control's changed mark.
    auto saved = platform::com::MakeCom<platform::com::MemoryStream>();
    ASSERT_EQ(persist->Save(saved.Get(), TRUE), S_OK); // the control is unchanged now
    ASSERT_EQ(persist->IsDirty(), S_FALSE);
    changes->changed.clear();
    ASSERT_EQ(Put(kBackColor, Variant(static_cast<int>(c.colour))), S_OK);
    EXPECT_EQ(Get<int>(kBackColor), c.colour);
    // IsDirty answers S_OK for changed and S_FALSE for unchanged. Both are success codes, so the
    // exact value has to be compared.
    EXPECT_EQ(persist->IsDirty(), c.announced ? S_OK : S_FALSE);
    EXPECT_EQ(changes->changed,
              c.announced ? std::vector<DISPID>{kBackColor} : std::vector<DISPID>{});
  }
  EXPECT_EQ(platform::com::UnadviseConnection(dispatch_.Get(), IID_IPropertyNotifySink, cookie),
            S_OK);
}

TEST_F(MapHost, WorldEdgesByIdentifierMoveOneEdgeAndReadRounded) {
  const struct {
    DISPID id;
    double written, read;
  } cases[] = {
      {kWorldLeft, -20, -20},
      {kWorldRight, 180, 180},
      {kWorldTop, 90, 90},
      {kWorldBottom, -10, -10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    // Restores the window, so the edge moved by the previous case does not carry over into this
    // one.
    ASSERT_EQ(P().WorldSet(0, 100, 200, 0), S_OK);
    ASSERT_EQ(Put(c.id, Variant(c.written)), S_OK);
    EXPECT_DOUBLE_EQ(Get<double>(c.id), c.read);
  }
  // Edges are answered to the world coordinate precision.
  ASSERT_EQ(P().put_WorldCoordPrecision(2), S_OK);
  // 0.123456 at two decimals reads 0.12.
  ASSERT_EQ(P().WorldSet(0.123456, 100, 200, 0), S_OK);
  EXPECT_DOUBLE_EQ(Get<double>(kWorldLeft), 0.12);
}

// The new window is the old one times (1 - fraction). Fraction 0.2 turns 200 by 100 into 160 by 80
// around the centre (100, 50), so left is 20 and top 90; -0.2 enlarges it to 240 by 120. Mode 1
// with 0.5 gives 100 by 50 around (40, 20), so left is -10 and top 45.
TEST_F(MapHost, WorldZoomModeZeroKeepsTheCentreModeOneCentresOnThePointOtherModesRefuse) {
  const struct {
    SHORT mode;
    double fraction, x, y;
    VARIANT_BOOL answer;
    Edges edges;
  } cases[] = {
      {0, 0.2, 999, -999, VARIANT_TRUE, {20, 90, 180, 10}},
      {0, -0.2, 0, 0, VARIANT_TRUE, {-20, 110, 220, -10}},
      {1, 0.5, 40, 20, VARIANT_TRUE, {-10, 45, 90, -5}},
      {2, 0.5, 40, 20, VARIANT_FALSE, {0, 100, 200, 0}},
      {-1, 0.5, 40, 20, VARIANT_FALSE, {0, 100, 200, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " fraction " << c.fraction);
    ASSERT_EQ(P().WorldSet(0, 100, 200, 0), S_OK);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer left unwritten fails the
    // comparison.
    VARIANT_BOOL answer = 7;
    ASSERT_EQ(P().WorldZoom(c.mode, c.fraction, c.x, c.y, &answer), S_OK);
    EXPECT_EQ(answer, c.answer);
    const Edges e = WorldEdges();
    EXPECT_NEAR(e.left, c.edges.left, 1e-9);
    EXPECT_NEAR(e.top, c.edges.top, 1e-9);
    EXPECT_NEAR(e.right, c.edges.right, 1e-9);
    EXPECT_NEAR(e.bottom, c.edges.bottom, 1e-9);
  }
}

TEST_F(MapHost, WorldPanMovesEveryEdgeAndWorldExtentsShowsTheShapesUnlessHidden) {
  // The first argument is added to left and right, the second to top and bottom: 100 - 7.25 =
  // 92.75.
  ASSERT_EQ(P().WorldPan(12.5, -7.25), S_OK);
  Edges e = WorldEdges();
  EXPECT_DOUBLE_EQ(e.left, 12.5);
  EXPECT_DOUBLE_EQ(e.right, 212.5);
  EXPECT_DOUBLE_EQ(e.top, 92.75);
  EXPECT_DOUBLE_EQ(e.bottom, -7.25);

  const SHORT layer = OpenLayer(u"Far");
  // Lies far outside the starting window, so bringing it into view must move the edges.
  Line(1000, 2000, 1100, 2040, layer);
  const struct {
    short cadAction;
    bool moves;
  } cases[] = {{14, false}, {15, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cadAction);
    ASSERT_EQ(P().WorldSet(0, 100, 200, 0), S_OK);
    ASSERT_EQ(Put(kCadAction, Variant(c.cadAction)), S_OK);
    ASSERT_EQ(P().WorldExtents(), S_OK);
    e = WorldEdges();
    if (c.moves) {
      // The whole line is in view, with room to spare on one axis only.
      EXPECT_LE(e.left, 1000);
      EXPECT_GE(e.right, 1100);
      EXPECT_GE(e.top, 2040);
      EXPECT_LE(e.bottom, 2000);
      // A fit to the extents must touch the line's bounds on one axis; which one depends on the
      // window's proportions, so either is accepted. A window with a margin on both axes fails.
      EXPECT_TRUE(std::fabs(e.left - 1000) < 1e-6 || std::fabs(e.bottom - 2000) < 1e-6);
    } else {
      EXPECT_DOUBLE_EQ(e.left, 0);
      EXPECT_DOUBLE_EQ(e.top, 100);
    }
  }
}

// A layer number clears that layer and -1 clears them all, while 99 and -2 name no layer and clear
// nothing.
TEST_F(MapHost, CadClearShapesEmptiesOneLayerOrAllAndDropsTheirSelection) {
  const SHORT a = OpenLayer(u"A");
  const SHORT b = OpenLayer(u"B");
  const struct {
    SHORT cleared;
    bool aGoes, bGoes;
  } cases[] = {
      {a, true, false}, {b, false, true}, {-1, true, true}, {99, false, false}, {-2, false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.cleared);
    const LONG onA = Line(0, 0, 10, 10, a);
    const LONG onB = Line(20, 20, 30, 30, b);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(P().CadSelectShapes(&ok), S_OK);
    // Counted before clearing, so the later check is a difference: clearing layer a must take
    // exactly one shape off the selection, clearing both layers two.
    const LONG selected = Get<int>(kShapeSelectCount);
    ASSERT_GE(selected, 2);
    ASSERT_EQ(P().CadClearShapes(c.cleared), S_OK);
    EXPECT_EQ(LayerOf(onA), c.aGoes ? -1 : a);
    EXPECT_EQ(LayerOf(onB), c.bGoes ? -1 : b);
    EXPECT_EQ(Get<int>(kShapeSelectCount), selected - (c.aGoes ? 1 : 0) - (c.bGoes ? 1 : 0));
    // The layers themselves stay.
    EXPECT_EQ(FindLayer(u"A"), a);
    EXPECT_EQ(FindLayer(u"B"), b);
    // Empties the drawing for the next case; shapes left over would change what CadSelectShapes
    // picks up.
    ASSERT_EQ(P().CadClearShapes(-1), S_OK);
  }
}

TEST_F(MapHost, ShapeDeleteRemovesTheShapeAndIgnoresNumbersOfNoShape) {
  const SHORT layer = OpenLayer(u"Track");
  const LONG kept = Line(0, 0, 10, 10, layer);
  const LONG gone = Line(5, 5, 15, 15, layer);
  // gone is the newest shape, so gone + 1 is a number not yet given out. Both lines must survive
  // these calls.
  for (const LONG missing : {gone + 1, LONG(-1), LONG(999)}) {
    ASSERT_EQ(P().ShapeDelete(missing), S_OK);
    EXPECT_EQ(LayerOf(kept), layer);
    EXPECT_EQ(LayerOf(gone), layer);
  }
  ASSERT_EQ(P().ShapeDelete(gone), S_OK);
  EXPECT_EQ(LayerOf(gone), -1);
  EXPECT_EQ(LayerOf(kept), layer);
}

TEST_F(MapHost, CadLoadOfAWholeDrawingReplacesItAndAnUnreadableFileLeavesIt) {
  const SHORT layer = OpenLayer(u"Saved");
  const LONG saved = Line(0, 0, 10, 10, layer);
  const std::string drawing = File("map.cad");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(P().CadSave(Name(drawing).Get(), -1, &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  // Saving again replaces the file.
  ASSERT_EQ(P().CadSave(Name(drawing).Get(), -1, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // Preset to the opposite of the expected answer, so the check proves that the call itself wrote
  // it.
  ok = VARIANT_TRUE;
  ASSERT_EQ(P().CadSave(Name(File("no-folder/map.cad")).Get(), -1, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_FALSE);
  { std::ofstream(File("garbage.cad")) << "not a drawing at all\n"; }

  const struct {
    std::string file;
    SHORT loadType;
    bool read;
  } cases[] = {
      {drawing, 0, true},
      {drawing, 1, true},
      {drawing, 2, true},
      {File("missing.cad"), 0, false},
      {File("garbage.cad"), 0, false},
      {"http://127.0.0.1:1/map.cad", 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file + " type " + std::to_string(c.loadType));
    // A shape drawn after saving, on a layer of its own.
    const SHORT extra = OpenLayer(u"Extra");
    const LONG added = Line(50, 50, 60, 60, extra);
    // Taken after the extra layer is opened, so a failed load must leave exactly this many.
    const SHORT layers = LayerCount();
    ok = c.read ? VARIANT_FALSE : VARIANT_TRUE;
    ASSERT_EQ(P().CadLoad(Name(c.file).Get(), -1, 0, c.loadType, &ok), S_OK);
    EXPECT_EQ(ok, c.read ? VARIANT_TRUE : VARIANT_FALSE);
    if (c.read) {
      // The saved drawing held layers 0 to layer, which makes layer + 1 of them. The extra layer
      // is gone after the load.
      EXPECT_EQ(LayerCount(), layer + 1);
      EXPECT_EQ(FindLayer(u"Extra"), -1);
      EXPECT_EQ(LayerOf(saved), layer);
      EXPECT_NE(LayerOf(added), extra);
    } else {
      EXPECT_EQ(LayerCount(), layers);
      EXPECT_EQ(LayerOf(added), extra);
      EXPECT_EQ(LayerOf(saved), layer);
    }
  }
}

TEST_F(MapHost, DxfSaveWritesEveryLayerAndDxfLoadReplacesTheDrawingAndShowsIt) {
  const SHORT a = OpenLayer(u"Coast");
  const SHORT b = OpenLayer(u"Depths");
  Line(1000, 2000, 1100, 2040, a);
  Line(1050, 2010, 1060, 2030, b);
  const std::string dxf = File("map.dxf");
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(P().DXFSave(Name(dxf).Get(), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  { std::ofstream(File("garbage.dxf")) << "0\nSECTION\n2\nNOTHING\n"; }

  // Replaces the content on purpose: a shape on a new layer must outlive the failed loads and
  // disappear with the successful one.
  ASSERT_EQ(P().CadClearShapes(-1), S_OK);
  const SHORT other = OpenLayer(u"Other");
  const LONG kept = Line(0, 0, 5, 5, other);
  for (const std::string &missing : {File("missing.dxf"), std::string("ftp://127.0.0.1:1/x.dxf")}) {
    SCOPED_TRACE(missing);
    ok = VARIANT_TRUE;
    ASSERT_EQ(P().DXFLoad(Name(missing).Get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    EXPECT_EQ(LayerOf(kept), other);
  }
  // Sets a window far from the drawing, so the edges read after the load can only come from the
  // load.
  ASSERT_EQ(P().WorldSet(0, 100, 200, 0), S_OK);
  ASSERT_EQ(P().DXFLoad(Name(dxf).Get(), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(FindLayer(u"Other"), -1);
  // Layers are looked up by name and need not keep their numbers; they only have to be found, and
  // not as layer 0.
  EXPECT_GT(FindLayer(u"Coast"), 0);
  EXPECT_GT(FindLayer(u"Depths"), 0);
  // Zoomed to the drawing's extents.
  const Edges e = WorldEdges();
  EXPECT_LE(e.left, 1000);
  EXPECT_GE(e.right, 1100);
  EXPECT_LE(e.bottom, 2000);
  EXPECT_GE(e.top, 2040);
  // The drawing is 100 units wide. The limit rejects a window that holds it merely by being very
  // large.
  EXPECT_LT(e.right - e.left, 400);
}

TEST_F(MapHost, ViewMouseToolByIdentifierTakesEveryToolTheMapSets) {
  for (const LONG tool : {plrZoomRealtime, plrNetZoom, plrPan, plrNetSelect, plrRectangle, plrLine,
                          plr2PointEllipse, plrPolyline, plrPolygon, plrSpline, plr3PointArc,
                          plrText, plrPicture, plrPoint, plrCircle}) {
    SCOPED_TRACE(tool);
    ASSERT_EQ(Put(kViewMouseTool, Variant(static_cast<int>(tool))), S_OK);
    EXPECT_EQ(Get<int>(kViewMouseTool), tool);
  }
}

TEST_F(MapHost, MouseOverTheMapReachesTheSinkInWorldCoordinates) {
  QWidget *window = ControlWindow();
  ASSERT_NE(window, nullptr);
  // Sets the tool explicitly, so the test does not rest on the one the control starts with.
  ASSERT_EQ(Put(kViewMouseTool, Variant(static_cast<int>(plrSelect))), S_OK);
  // Whole units, so that each point falls exactly on a pixel; the tolerance of 1.0 below is one
  // pixel step.
  const struct { double x, y; } points[] = {{50, 25}, {150, 80}, {100, 50}};
  for (const auto &p : points) {
    SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
    heard_.clear();
    QTest::mouseMove(window, PixelOf(p.x, p.y));
    QTest::mousePress(window, Qt::LeftButton, {}, PixelOf(p.x, p.y));
    QTest::mouseRelease(window, Qt::LeftButton, {}, PixelOf(p.x, p.y));
    const std::vector<Heard> moves = HeardOf(kWorldMouseMove);
    const std::vector<Heard> downs = HeardOf(kWorldMouseDown);
    ASSERT_FALSE(moves.empty());
    // One press must give exactly one event, while for moves the last of possibly several is the
    // one compared.
    ASSERT_EQ(downs.size(), 1u);
    // WorldMouseMove (shift, X, Y, ...), WorldMouseDown (button, shift,
    // action, X, Y): within a pixel of the point.
    ASSERT_GE(moves.back().args.size(), 3u);
    EXPECT_NEAR(moves.back().args[1], p.x, 1.0);
    EXPECT_NEAR(moves.back().args[2], p.y, 1.0);
    ASSERT_EQ(downs[0].args.size(), 5u);
    EXPECT_NEAR(downs[0].args[3], p.x, 1.0);
    EXPECT_NEAR(downs[0].args[4], p.y, 1.0);
  }
}

// The drag runs from world (10, 50) to (90, 10). It encloses the first two lines, which lie
// between x 20 and 80 and y 20 and 40, while the third starts at x 150 and stays out.
TEST_F(MapHost, AWindowSelectionIsHeardAndReadBackInSelectionOrderThenDeselected) {
  QWidget *window = ControlWindow();
  ASSERT_NE(window, nullptr);
  const SHORT layer = OpenLayer(u"Track");
  const LONG first = Line(20, 20, 40, 40, layer);
  const LONG second = Line(60, 20, 80, 40, layer);
  const LONG outside = Line(150, 20, 190, 90, layer);
  EXPECT_TRUE(SelectedNumbers().empty()) << "an empty selection is an empty array";
  EXPECT_EQ(Get<int>(kShapeSelectCount), 0);

  ASSERT_EQ(Put(kViewMouseTool, Variant(static_cast<int>(plrNetSelect))), S_OK);
  heard_.clear();
  QTest::mousePress(window, Qt::LeftButton, {}, PixelOf(10, 50));
  // Stops halfway before the far corner, so the tool sees a drag under way and not a single jump.
  QTest::mouseMove(window, PixelOf(50, 30));
  QTest::mouseMove(window, PixelOf(90, 10));
  QTest::mouseRelease(window, Qt::LeftButton, {}, PixelOf(90, 10));

  std::vector<LONG> heardOrder;
  for (const Heard &h : HeardOf(kShapeNumberSelected)) {
    ASSERT_EQ(h.args.size(), 2u);
    EXPECT_EQ(h.args[0], 3) << "a line";
    heardOrder.push_back(static_cast<LONG>(h.args[1]));
  }
  ASSERT_EQ(heardOrder.size(), 2u);
  // Compared as a set, because which of the two lines is selected first is left open. The next
  // check then holds the property to the order the events announced.
  EXPECT_EQ(std::set<LONG>(heardOrder.begin(), heardOrder.end()), (std::set<LONG>{first, second}));
  EXPECT_EQ(SelectedNumbers(), heardOrder);
  EXPECT_EQ(Get<int>(kShapeSelectCount), 2);

  // The answer tells whether the shape exists, not whether it was selected: outside was not
  // selected and still answers VARIANT_TRUE with the count unchanged, whereas 999 names no shape
  // and answers VARIANT_FALSE.
  const struct {
    LONG shape;
    VARIANT_BOOL answer;
    long countAfter;
  } cases[] = {{heardOrder[0], VARIANT_TRUE, 1},
               {outside, VARIANT_TRUE, 1},
               {999, VARIANT_FALSE, 1},
               {heardOrder[1], VARIANT_TRUE, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shape);
    VARIANT_BOOL answer = 7;
    ASSERT_EQ(P().ShapeDeselect(c.shape, &answer), S_OK);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(Get<int>(kShapeSelectCount), c.countAfter);
  }
  EXPECT_TRUE(SelectedNumbers().empty());
}

} // namespace
