/*
 * Wraps a map drawing ActiveX control, hosted in a Qt widget, as C++ calls with Qt strings, plain
 * numbers and exceptions. Methods go through the control's IPlotra interface and properties
 * through IDispatch by number; both pointers lead to the one control the constructor creates. A
 * failed HRESULT on either path becomes a PlotraError, while a false result is the control's own
 * answer. Events come the other way: a sink converts their arguments and calls the handler set on
 * the object. Property values are not cached, so a read asks the control again. The destructor
 * disconnects the events and drops the interfaces before an owned host goes.
 */
#include "sovrana/plotra_client/plotra_map.h"

#include "plotra/automation/plotra_interface.h"

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/event_sink.h"
#include "platform/com/qt_control_host.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <string>

namespace sovrana {

namespace {

using platform::com::ComPtr;
using platform::com::ParseGuid;
using platform::com::Variant;

// The control's class and its events' dispinterface, as a host writes them
// down (the control is known only by these).
constexpr CLSID kPlotraClass = ParseGuid("{7C654ADE-493C-4372-8BCD-8370FFAE3E1C}");
// The sink, the connection and the disconnection must all name this same interface, or the
// control's events would not reach the handlers or would not be cut off again.
constexpr IID kPlotraEvents = ParseGuid("{3C9BC5BD-25AF-4FDA-AEBC-026A94C975BC}");

// Dispatch identifiers of the properties Sovrana reads or writes.
constexpr DISPID kBackColor = -501;
// Only the number reaches the control. The member name passed beside it at each call serves the
// error text alone, so a wrong number here would address another property under the right name.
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

// The events' dispatch identifiers.
constexpr DISPID kWorldMouseDown = 1;
// Event numbers belong to the events' dispinterface and are separate from the property numbers
// above, so the same value could stand in both lists without a clash.
constexpr DISPID kWorldMouseMove = 2;
constexpr DISPID kShapeNumberSelected = 12;

// Eight hex digits, "0x" and the ending zero take 11 of the 16 characters. The cast to unsigned
// prints a failure code, which is negative, in its usual form: E_FAIL gives 0x80004005.
std::string HresultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

// Throws only on failure codes; S_FALSE and other success codes pass. `member` is set into a
// sentence, so it may be a name or a phrase: "CadLoad" with E_FAIL reads "The map control failed
// CadLoad (0x80004005)."
void Check(HRESULT hr, const char *member) {
  if (FAILED(hr)) {
    throw PlotraError(std::string("The map control failed ") + member + " (" + HresultText(hr) +
                      ").");
  }
}

// QString already holds UTF-16, so the text is only reinterpreted, not converted. Callers use the
// result as a temporary within the call expression: it lives until that full expression ends,
// which keeps the pointer from Get() valid during the call. Storing that pointer for later would
// leave it dangling.
platform::com::Bstr Wide(const QString &text) {
  return platform::com::Bstr(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                                 static_cast<std::size_t>(text.size())));
}

// Compared with VARIANT_FALSE rather than VARIANT_TRUE (which is -1), so that a control answering
// 1 is also understood as true.
bool IsTrue(VARIANT_BOOL value) {
  return value != VARIANT_FALSE;
}

// `T` and `type` must be a matching pair, since `T` picks the union field read after the
// conversion: double with VT_R8, short with VT_I2, any other type with VT_I4. The conversion
// accepts another numeric type from the control, but throws where the value does not fit: 70000
// asked for as VT_I2 overflows and is reported under `member`.
template <class T> T As(const VARIANT &value, VARTYPE type, const char *member) {
  Variant converted;
  Check(VariantChangeType(&converted, &value, 0, type), member);
  if constexpr (std::is_same_v<T, double>) {
    return converted.dblVal;
  } else if constexpr (std::is_same_v<T, short>) {
    return converted.iVal;
  } else {
    return static_cast<T>(converted.lVal);
  }
}

} // namespace

// `dispatch` and `plotra` are counted references to the same control. `host` watches the widget
// whoever owns it and turns null when the widget is destroyed; `ownedHost` is filled only when
// there is no parent. Members are destroyed in reverse order, so the interfaces and the sink are
// released before an owned host even without the destructor's explicit steps.
struct PlotraMap::Impl {
  std::unique_ptr<platform::com::ControlHost> ownedHost;
  QPointer<platform::com::ControlHost> host;
  ComPtr<IDispatch> dispatch;
  ComPtr<IPlotra> plotra;
  ComPtr<platform::com::DispatchEventSink> sink;
  // Identifies the event connection when it is ended; zero means that none was made.
  DWORD cookie = 0;

  // `index` carries the layer or shape number of a property that has one value for each layer or
  // shape, and stays empty for a property of the whole control.
  Variant get(DISPID id, const char *member, std::initializer_list<Variant> index = {}) const {
    Variant value;
    Check(platform::com::GetProperty(dispatch.Get(), id, &value, index), member);
    return value;
  }
  void put(DISPID id, const char *member, const Variant &value,
           std::initializer_list<Variant> index = {}) const {
    Check(platform::com::PutProperty(dispatch.Get(), id, value, index), member);
  }
};

// Either completes with a live control, its interfaces and its events connected, or throws
// PlotraError.
PlotraMap::PlotraMap(QWidget *parent) : impl_(std::make_unique<Impl>()) {
  // Held by the unique_ptr even when there is a parent, so that a throw in any step below destroys
  // the half-made widget, which also takes it off its parent.
  auto host = std::make_unique<platform::com::ControlHost>(parent);
  std::string error;
  const HRESULT created = host->CreateControl(kPlotraClass, nullptr, &error);
  if (FAILED(created)) {
    throw PlotraError("The map control could not be created" +
                      (error.empty() ? std::string(" (") + HresultText(created) + ")."
                                     : std::string(": ") + error));
  }
  // The interface is asked for only after the control exists. A missing dispatch pointer and a
  // refused IPlotra end alike, because the methods below use both pointers without testing them.
  impl_->dispatch = host->Dispatch();
  if (!impl_->dispatch ||
      FAILED(impl_->dispatch->QueryInterface(
          IID_IPlotra, reinterpret_cast<void **>(impl_->plotra.ReleaseAndGetAddressOf())))) {
    throw PlotraError("The registered map control does not offer the drawing interface.");
  }
  // The handler captures `this`, so the object must stay at its address while connected, and the
  // destructor must end the connection first. Argument counts are tested before indexing:
  // WorldMouseDown reads positions 3 and 4 and so needs five. An event with too few arguments, an
  // unknown number or no handler set is passed over and still answered with S_OK.
  impl_->sink = platform::com::MakeCom<platform::com::DispatchEventSink>(
      kPlotraEvents, [this](DISPID id, std::span<const VARIANT> args) -> HRESULT {
        if (id == kWorldMouseDown && args.size() >= 5) {
          if (OnWorldMouseDown) {
            OnWorldMouseDown(As<double>(args[3], VT_R8, "WorldMouseDown"),
                             As<double>(args[4], VT_R8, "WorldMouseDown"));
          }
        } else if (id == kWorldMouseMove && args.size() >= 3) {
          if (OnWorldMouseMove) {
            OnWorldMouseMove(As<double>(args[1], VT_R8, "WorldMouseMove"),
                             As<double>(args[2], VT_R8, "WorldMouseMove"));
          }
        } else if (id == kShapeNumberSelected && args.size() >= 2) {
          if (OnShapeNumberSelected) {
            OnShapeNumberSelected(As<short>(args[0], VT_I2, "ShapeNumberSelected"),
                                  As<int>(args[1], VT_I4, "ShapeNumberSelected"));
          }
        }
        return S_OK;
      });
  // The last step that can fail. Nothing after it throws, so a connected sink is not left behind
  // by a constructor that did not finish.
  Check(platform::com::AdviseConnection(impl_->dispatch.Get(), kPlotraEvents, impl_->sink.Get(),
                                        &impl_->cookie),
        "to connect its events");
  // Noted before the ownership is settled, as `host` is empty after either the move or the release
  // below.
  impl_->host = host.get();
  if (parent == nullptr) {
    impl_->ownedHost = std::move(host);
  } else {
    host.release(); // the parent owns it now
  }
}

// Order matters: the events are ended first, since the sink would otherwise call into an object
// being destroyed. That still works when the parent has already deleted the widget, because
// `dispatch` is a reference of its own. Both interfaces are then released before an owned host is
// destroyed.
PlotraMap::~PlotraMap() {
  if (impl_->cookie != 0 && impl_->dispatch) {
    platform::com::UnadviseConnection(impl_->dispatch.Get(), kPlotraEvents, impl_->cookie);
  }
  impl_->plotra = nullptr;
  impl_->dispatch = nullptr;
  // The host may already be gone with its parent; only an owned one is
  // destroyed here.
  impl_->ownedHost.reset();
}

// Null once a parent has destroyed the widget, so a caller that outlives the parent must test it.
// The caller does not become the owner.
QWidget *PlotraMap::widget() const {
  return impl_->host;
}

// Two kinds of failure stay apart here and in the other methods returning bool: a failed call
// throws, while a call that went through but was answered with false returns false. `done` starts
// false, so an answer left unwritten does not count as success.
bool PlotraMap::CadLoad(const QString &fileName, short layerNumber, short destLayerNumber,
                        short loadType) {
  VARIANT_BOOL done = VARIANT_FALSE;
  Check(impl_->plotra->CadLoad(Wide(fileName).Get(), layerNumber, destLayerNumber, loadType, &done),
        "CadLoad");
  return IsTrue(done);
}

bool PlotraMap::CadSave(const QString &fileName, short layerNumber) {
  VARIANT_BOOL done = VARIANT_FALSE;
  Check(impl_->plotra->CadSave(Wide(fileName).Get(), layerNumber, &done), "CadSave");
  return IsTrue(done);
}

// The control gives no answer beyond the HRESULT, so an exception is the only sign of failure.
void PlotraMap::CadClearShapes(short layerNumber) {
  Check(impl_->plotra->CadClearShapes(layerNumber), "CadClearShapes");
}

bool PlotraMap::DXFLoad(const QString &fileName) {
  VARIANT_BOOL done = VARIANT_FALSE;
  Check(impl_->plotra->DXFLoad(Wide(fileName).Get(), &done), "DXFLoad");
  return IsTrue(done);
}

bool PlotraMap::DXFSave(const QString &fileName) {
  VARIANT_BOOL done = VARIANT_FALSE;
  Check(impl_->plotra->DXFSave(Wide(fileName).Get(), &done), "DXFSave");
  return IsTrue(done);
}

short PlotraMap::LayerOpen(const QString &layerName) {
  SHORT layer = 0;
  Check(impl_->plotra->LayerOpen(Wide(layerName).Get(), &layer), "LayerOpen");
  return layer;
}

short PlotraMap::LayerFindByName(const QString &layerName) {
  // Starts at -1, unlike the 0 in LayerOpen, so that a successful call which writes no number does
  // not come back as layer 0.
  SHORT layer = -1;
  Check(impl_->plotra->LayerFindByName(Wide(layerName).Get(), &layer), "LayerFindByName");
  return layer;
}

// Returns the number the control gives for the shape. It is a LONG, 32 bits on Windows, and so
// fits an int without loss.
int PlotraMap::DrawLine(double x1, double y1, double x2, double y2, short layerNumber) {
  LONG shape = 0;
  Check(impl_->plotra->DrawLine(x1, y1, x2, y2, layerNumber, &shape), "DrawLine");
  return shape;
}

int PlotraMap::DrawCircle(double centerX, double centerY, double radius, short layerNumber) {
  LONG shape = 0;
  Check(impl_->plotra->DrawCircle(centerX, centerY, radius, layerNumber, &shape), "DrawCircle");
  return shape;
}

int PlotraMap::DrawPoint(double x, double y, short layerNumber) {
  LONG shape = 0;
  Check(impl_->plotra->DrawPoint(x, y, layerNumber, &shape), "DrawPoint");
  return shape;
}

short PlotraMap::FontOpen(const QString &fontName, short scale) {
  SHORT font = 0;
  Check(impl_->plotra->FontOpen(Wide(fontName).Get(), scale, &font), "FontOpen");
  return font;
}

// The text and the font handle go to the control unchecked; a handle it refuses shows as an
// exception only if the call itself fails.
int PlotraMap::TextAdd(short layerNumber, const QString &text, double x, double y,
                       short fontHandle) {
  LONG shape = 0;
  Check(impl_->plotra->TextAdd(layerNumber, Wide(text).Get(), x, y, fontHandle, &shape), "TextAdd");
  return shape;
}

short PlotraMap::ShapeOnLayer(int shapeNumber) {
  SHORT layer = 0;
  Check(impl_->plotra->ShapeOnLayer(shapeNumber, &layer), "ShapeOnLayer");
  return layer;
}

void PlotraMap::ShapeDelete(int shapeNumber) {
  Check(impl_->plotra->ShapeDelete(shapeNumber), "ShapeDelete");
}

bool PlotraMap::ShapeDeselect(int shapeNumber) {
  VARIANT_BOOL done = VARIANT_FALSE;
  Check(impl_->plotra->ShapeDeselect(shapeNumber, &done), "ShapeDeselect");
  return IsTrue(done);
}

// The mode, fraction and point are passed on as they are; no range is enforced here, so any limits
// are the control's.
bool PlotraMap::WorldZoom(short mode, double fraction, double zoomPointX, double zoomPointY) {
  VARIANT_BOOL done = VARIANT_FALSE;
  Check(impl_->plotra->WorldZoom(mode, fraction, zoomPointX, zoomPointY, &done), "WorldZoom");
  return IsTrue(done);
}

void PlotraMap::WorldPan(double deltaX, double deltaY) {
  Check(impl_->plotra->WorldPan(deltaX, deltaY), "WorldPan");
}

void PlotraMap::WorldExtents() {
  Check(impl_->plotra->WorldExtents(), "WorldExtents");
}

PlotraColour PlotraMap::GetBackColor() const {
  return As<PlotraColour>(impl_->get(kBackColor, "BackColor"), VT_I4, "BackColor");
}
// The colour travels as a signed 32-bit integer and is read back as VT_I4, so both directions must
// keep the same cast.
void PlotraMap::SetBackColor(PlotraColour colour) {
  impl_->put(kBackColor, "BackColor", Variant(static_cast<int>(colour)));
}
short PlotraMap::GetShapePenWidth(int shapeNumber) const {
  return As<short>(impl_->get(kShapePenWidth, "ShapePenWidth", {Variant(shapeNumber)}), VT_I2,
                   "ShapePenWidth");
}
void PlotraMap::SetShapePenWidth(int shapeNumber, short width) {
  impl_->put(kShapePenWidth, "ShapePenWidth", Variant(width), {Variant(shapeNumber)});
}
PlotraColour PlotraMap::GetLayerPenFg(short layerNumber) const {
  return As<PlotraColour>(impl_->get(kLayerPenFg, "LayerPenFg", {Variant(layerNumber)}), VT_I4,
                          "LayerPenFg");
}
void PlotraMap::SetLayerPenFg(short layerNumber, PlotraColour colour) {
  impl_->put(kLayerPenFg, "LayerPenFg", Variant(static_cast<int>(colour)), {Variant(layerNumber)});
}
short PlotraMap::GetLayerPenWidth(short layerNumber) const {
  return As<short>(impl_->get(kLayerPenWidth, "LayerPenWidth", {Variant(layerNumber)}), VT_I2,
                   "LayerPenWidth");
}
void PlotraMap::SetLayerPenWidth(short layerNumber, short width) {
  impl_->put(kLayerPenWidth, "LayerPenWidth", Variant(width), {Variant(layerNumber)});
}
short PlotraMap::GetLayerAction(short layerNumber) const {
  return As<short>(impl_->get(kLayerAction, "LayerAction", {Variant(layerNumber)}), VT_I2,
                   "LayerAction");
}
// Replaces the whole flags value. To change one flag and keep the others, read GetLayerAction
// first, alter that bit and write the result back.
void PlotraMap::SetLayerAction(short layerNumber, short flags) {
  impl_->put(kLayerAction, "LayerAction", Variant(flags), {Variant(layerNumber)});
}
double PlotraMap::GetWorldTop() const {
  return As<double>(impl_->get(kWorldTop, "WorldTop"), VT_R8, "WorldTop");
}
// Each edge is a property write of its own, so setting a whole rectangle takes four calls. If a
// later one throws, the edges written before it are not put back.
void PlotraMap::SetWorldTop(double value) {
  impl_->put(kWorldTop, "WorldTop", Variant(value));
}
double PlotraMap::GetWorldLeft() const {
  return As<double>(impl_->get(kWorldLeft, "WorldLeft"), VT_R8, "WorldLeft");
}
void PlotraMap::SetWorldLeft(double value) {
  impl_->put(kWorldLeft, "WorldLeft", Variant(value));
}
double PlotraMap::GetWorldBottom() const {
  return As<double>(impl_->get(kWorldBottom, "WorldBottom"), VT_R8, "WorldBottom");
}
void PlotraMap::SetWorldBottom(double value) {
  impl_->put(kWorldBottom, "WorldBottom", Variant(value));
}
double PlotraMap::GetWorldRight() const {
  return As<double>(impl_->get(kWorldRight, "WorldRight"), VT_R8, "WorldRight");
}
void PlotraMap::SetWorldRight(double value) {
  impl_->put(kWorldRight, "WorldRight", Variant(value));
}
short PlotraMap::GetLayerNumber() const {
  return As<short>(impl_->get(kLayerNumber, "LayerNumber"), VT_I2, "LayerNumber");
}
// One value for the whole control, with no index. The methods here that take a layer number send
// their own argument and do not consult this one.
void PlotraMap::SetLayerNumber(short layerNumber) {
  impl_->put(kLayerNumber, "LayerNumber", Variant(layerNumber));
}
int PlotraMap::GetShapeSelectCount() const {
  return As<int>(impl_->get(kShapeSelectCount, "ShapeSelectCount"), VT_I4, "ShapeSelectCount");
}
int PlotraMap::GetViewMouseTool() const {
  return As<int>(impl_->get(kViewMouseTool, "ViewMouseTool"), VT_I4, "ViewMouseTool");
}
void PlotraMap::SetViewMouseTool(int tool) {
  impl_->put(kViewMouseTool, "ViewMouseTool", Variant(tool));
}
// Accepts the answer in several shapes: an array of numbers, a single number, or empty or null for
// none. A lone 7 gives {7}. Any other value that cannot be converted to an integer throws.
std::vector<int> PlotraMap::GetShapeSelectNumbers() const {
  const Variant value = impl_->get(kShapeSelectNumbers, "ShapeSelectNumbers");
  std::vector<int> numbers;
  if ((value.vt & VT_ARRAY) == 0 || value.parray == nullptr) {
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) return numbers;
    numbers.push_back(As<int>(value, VT_I4, "ShapeSelectNumbers"));
    return numbers;
  }
  // Borrowed from `value`, which must outlive the loop; it is not destroyed here.
  SAFEARRAY *array = value.parray;
  LONG lower = 0;
  // With lower at 0 and upper at -1 the loop does not run, which is also how an empty array
  // reports its bounds.
  LONG upper = -1;
  Check(SafeArrayGetLBound(array, 1, &lower), "ShapeSelectNumbers");
  Check(SafeArrayGetUBound(array, 1, &upper), "ShapeSelectNumbers");
  VARTYPE type = VT_EMPTY;
  Check(SafeArrayGetVartype(array, &type), "ShapeSelectNumbers");
  // Runs between the array's own bounds, both included, because automation arrays need not start
  // at 0: bounds 1 to 3 give three numbers just as 0 to 2 do.
  for (LONG i = lower; i <= upper; ++i) {
    void *element = nullptr;
    Check(SafeArrayPtrOfIndex(array, &i, &element), "ShapeSelectNumbers");
    // The element type decides how the raw pointer is read, since a wrong cast would misread
    // memory. Variants are converted one by one, and 16-bit numbers are widened. The refusal of
    // other types sits inside the loop, so an empty array of such a type still returns an empty
    // list.
    if (type == VT_VARIANT) {
      numbers.push_back(
          As<int>(*static_cast<const VARIANT *>(element), VT_I4, "ShapeSelectNumbers"));
    } else if (type == VT_I4) {
      numbers.push_back(*static_cast<const LONG *>(element));
    } else if (type == VT_I2) {
      numbers.push_back(*static_cast<const SHORT *>(element));
    } else {
      throw PlotraError("The map control answered ShapeSelectNumbers with an unexpected type.");
    }
  }
  return numbers;
}
short PlotraMap::GetCadAction() const {
  return As<short>(impl_->get(kCadAction, "CadAction"), VT_I2, "CadAction");
}
// Writes the complete flags value, as SetLayerAction does, but for the whole control rather than
// one layer.
void PlotraMap::SetCadAction(short flags) {
  impl_->put(kCadAction, "CadAction", Variant(flags));
}
short PlotraMap::GetCadFontAlign() const {
  return As<short>(impl_->get(kCadFontAlign, "CadFontAlign"), VT_I2, "CadFontAlign");
}
// The three font settings from here on carry no index: a change applies to the control, not to a
// single layer, shape or font handle.
void PlotraMap::SetCadFontAlign(short value) {
  impl_->put(kCadFontAlign, "CadFontAlign", Variant(value));
}
short PlotraMap::GetCadFontJustify() const {
  return As<short>(impl_->get(kCadFontJustify, "CadFontJustify"), VT_I2, "CadFontJustify");
}
void PlotraMap::SetCadFontJustify(short value) {
  impl_->put(kCadFontJustify, "CadFontJustify", Variant(value));
}
short PlotraMap::GetCadFontScale() const {
  return As<short>(impl_->get(kCadFontScale, "CadFontScale"), VT_I2, "CadFontScale");
}
// Separate from the scale passed to FontOpen, which is an argument of that call; this one is
// written as a property and can be read back.
void PlotraMap::SetCadFontScale(short value) {
  impl_->put(kCadFontScale, "CadFontScale", Variant(value));
}

} // namespace sovrana
