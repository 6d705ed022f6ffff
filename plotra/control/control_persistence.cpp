/*
 * Moves the control's saved state between a stream or property bag, a PersistedState and an
 * automation object. A value's index in the state is its row in the table below, so readers,
 * writers, capture and apply all depend on that one order. Loading takes two steps: a reader fills
 * a state without touching the object, then ApplyPersistedState puts it, with an earlier state to
 * fall back on. Saving runs the other way, CapturePersistedState first and then a writer.
 */
#include "plotra/control/control_persistence.h"

#include "platform/com/stream_io.h"

#include <algorithm>
#include <cstdint>

namespace plotra {

using platform::com::PersistedProperty;
using platform::com::Variant;

namespace {

// OLE_COLOR travels as VT_UI4, BOOL as VT_BOOL, the mouse tool (an
// enumeration) as VT_I4.
constexpr std::array<PersistedProperty, kPersistedPropertyCount> kProperties = {{
    {u"BackColor", DISPID_BACKCOLOR, VT_UI4},
    {u"AngleMode", 161, VT_I2},
    {u"CadAction", 207, VT_I2},
    {u"GridColor", 121, VT_UI4},
    {u"GridDrawOrder", 200, VT_I2},
    {u"GridHeight", 122, VT_R8},
    {u"GridOn", 120, VT_BOOL},
    {u"GridWidth", 123, VT_R8},
    {u"ViewCopyMode", 151, VT_I2},
    {u"ViewDrawOrthogonal", 7, VT_BOOL},
    {u"ViewKeyCopy", 182, VT_BOOL},
    {u"ViewKeyDelete", 181, VT_BOOL},
    {u"ViewMouseBounds", 164, VT_I2},
    {u"ViewMouseTool", 178, VT_I4},
    {u"ViewPersistMouseTool", 180, VT_BOOL},
    {u"ViewSelectMode", 132, VT_I2},
    {u"ViewShapeMoveMode", 163, VT_I2},
    {u"ViewShowTracker", 5, VT_BOOL},
    {u"ViewSnapMarkerColor", 177, VT_UI4},
    {u"ViewSnapMarkerOn", 176, VT_BOOL},
    {u"ViewSnapMode", 175, VT_I2},
    {u"ViewSnapToGrid", 6, VT_I2},
    {u"ViewSnapToShape", 4, VT_I2},
    {u"WorldAnglePrecision", 167, VT_I2},
    {u"WorldBottom", 53, VT_R8},
    {u"WorldCoordPrecision", 165, VT_I2},
    {u"WorldLeft", 52, VT_R8},
    {u"WorldRight", 54, VT_R8},
    {u"WorldSquare", 90, VT_BOOL},
    {u"WorldTop", 51, VT_R8},
}};

constexpr const OLECHAR *kExtentWidthName = u"_cx";
constexpr const OLECHAR *kExtentHeightName = u"_cy";

// Reads one bag entry as `vt`: S_FALSE when the bag lacks it.
HRESULT ReadBagValue(IPropertyBag *bag, const OLECHAR *name, VARTYPE vt, IErrorLog *errorLog,
                     Variant &out) {
  Variant value;
  // The type set before the call tells the bag which type is wanted; a bag may still answer
  // another, hence the check after Read.
  value.vt = vt;
  const HRESULT hr = bag->Read(name, &value, errorLog);
  // E_INVALIDARG is how a bag reports a missing entry. `out` stays untouched, so the caller's
  // VT_EMPTY survives, and S_FALSE passes its FAILED test.
  if (hr == E_INVALIDARG) return S_FALSE;
  if (FAILED(hr)) return hr;
  if (value.vt != vt) {
    Variant converted;
    // A bag that answers the text "12" for a VT_I2 property yields the number 12 here; whatever
    // the reason a conversion fails, overflow included, the caller sees DISP_E_TYPEMISMATCH.
    const HRESULT change = ::VariantChangeType(&converted, &value, 0, vt);
    if (FAILED(change)) return DISP_E_TYPEMISMATCH;
    out = std::move(converted);
    return S_OK;
  }
  out = std::move(value);
  return S_OK;
}

// A property get or put through IDispatch that answers the member's own
// failure (E_NOTIMPL, E_INVALIDARG...) rather than DISP_E_EXCEPTION.
HRESULT AccessProperty(IDispatch *object, DISPID dispid, const VARIANT *value, VARIANT *result) {
  // A property put must name its one argument DISPID_PROPERTYPUT. A get passes both counts as 0,
  // so neither pointer is read.
  DISPID named = DISPID_PROPERTYPUT;
  VARIANT argument{};
  if (value != nullptr) argument = *value; // a shallow copy: scalars only
  DISPPARAMS params{&argument, &named, value != nullptr ? 1u : 0u, value != nullptr ? 1u : 0u};
  EXCEPINFO failure{};
  const HRESULT hr = object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT,
                                    value != nullptr ? DISPATCH_PROPERTYPUT : DISPATCH_PROPERTYGET,
                                    &params, result, &failure, nullptr);
  // The caller of Invoke owns these strings; they start null and SysFreeString accepts null, so
  // this runs on success too.
  SysFreeString(failure.bstrSource);
  SysFreeString(failure.bstrDescription);
  SysFreeString(failure.bstrHelpFile);
  // A setter's E_INVALIDARG raised as an exception comes back as that code; when scode holds no
  // failure, DISP_E_EXCEPTION itself is kept so the error is not lost.
  if (hr == DISP_E_EXCEPTION && FAILED(failure.scode)) return failure.scode;
  return hr;
}

// Stops at the first failing setter and leaves the earlier rows put; undoing them is up to
// ApplyPersistedState.
HRESULT PutAll(IDispatch *object, const PersistedState &state) {
  for (std::size_t i = 0; i < kProperties.size(); ++i) {
    if (state.values[i].vt == VT_EMPTY) continue;
    const HRESULT hr = AccessProperty(object, kProperties[i].dispid, &state.values[i], nullptr);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

} // namespace

std::span<const PersistedProperty, kPersistedPropertyCount> PersistedProperties() {
  return kProperties;
}

bool IsPersistedProperty(DISPID dispid) {
  return std::any_of(kProperties.begin(), kProperties.end(),
                     [dispid](const PersistedProperty &p) { return p.dispid == dispid; });
}

HRESULT ReadPersistedState(ISequentialStream *stream, PersistedState &state) {
  if (stream == nullptr) return E_POINTER;
  std::uint32_t cx = 0;
  std::uint32_t cy = 0;
  HRESULT hr = platform::com::ReadUInt32(stream, &cx);
  if (SUCCEEDED(hr)) hr = platform::com::ReadUInt32(stream, &cy);
  if (FAILED(hr)) return hr;
  // The bits are taken back as signed, so 0xFFFFFFFF reads as -1. A stream always yields an
  // extent, even 0 by 0, whereas a bag may yield none.
  state.extent = SIZEL{LONG(std::int32_t(cx)), LONG(std::int32_t(cy))};
  for (std::size_t i = 0; i < kProperties.size(); ++i) {
    hr = platform::com::ReadVariantFromStream(stream, &state.values[i], kProperties[i].vt);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ReadPersistedState(IPropertyBag *bag, IErrorLog *errorLog, PersistedState &state) {
  if (bag == nullptr) return E_POINTER;
  Variant cx;
  Variant cy;
  HRESULT hr = ReadBagValue(bag, kExtentWidthName, VT_I4, errorLog, cx);
  if (FAILED(hr)) return hr;
  hr = ReadBagValue(bag, kExtentHeightName, VT_I4, errorLog, cy);
  if (FAILED(hr)) return hr;
  // The extent is one value: both halves or neither.
  if ((cx.vt == VT_EMPTY) != (cy.vt == VT_EMPTY)) return E_FAIL;
  // The state may have been used before, so an old extent must not pass for one found in this bag.
  state.extent.reset();
  if (cx.vt == VT_I4) state.extent = SIZEL{cx.lVal, cy.lVal};
  for (std::size_t i = 0; i < kProperties.size(); ++i) {
    // Clearing first makes a missing entry end as VT_EMPTY, which PutAll skips, instead of keeping
    // a value from an earlier read.
    state.values[i] = Variant();
    const std::u16string name(kProperties[i].name);
    hr = ReadBagValue(bag, name.c_str(), kProperties[i].vt, errorLog, state.values[i]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CapturePersistedState(IDispatch *object, SIZEL extent, PersistedState &state) {
  state.extent = extent;
  for (std::size_t i = 0; i < kProperties.size(); ++i) {
    Variant value;
    HRESULT hr = AccessProperty(object, kProperties[i].dispid, nullptr, &value);
    if (FAILED(hr)) return hr;
    Variant typed;
    // A getter may answer another type than the table's; converting here gives the stream writer
    // the exact type that the stream reader will ask for.
    hr = ::VariantChangeType(&typed, &value, 0, kProperties[i].vt);
    if (FAILED(hr)) return hr;
    state.values[i] = std::move(typed);
  }
  return S_OK;
}

// Puts property values only: `state.extent` is not used, so the caller has to apply it.
HRESULT ApplyPersistedState(IDispatch *object, const PersistedState &state,
                            const PersistedState &before) {
  const HRESULT hr = PutAll(object, state);
  // The fallback starts again from the first row, whichever setter failed, and its own result is
  // dropped so that the original error is answered.
  if (FAILED(hr)) (void)PutAll(object, before);
  return hr;
}

HRESULT WritePersistedState(ISequentialStream *stream, const PersistedState &state) {
  if (stream == nullptr) return E_POINTER;
  // A state without an extent is written as 0 by 0, which reads back as a real extent and not as
  // none.
  const SIZEL extent = state.extent.value_or(SIZEL{0, 0});
  HRESULT hr = platform::com::WriteUInt32(stream, std::uint32_t(extent.cx));
  if (SUCCEEDED(hr)) hr = platform::com::WriteUInt32(stream, std::uint32_t(extent.cy));
  for (std::size_t i = 0; SUCCEEDED(hr) && i < kProperties.size(); ++i) {
    hr = platform::com::WriteVariantToStream(stream, state.values[i]);
  }
  return hr;
}

HRESULT WritePersistedState(IPropertyBag *bag, const PersistedState &state) {
  if (bag == nullptr) return E_POINTER;
  const SIZEL extent = state.extent.value_or(SIZEL{0, 0});
  Variant cx(int(extent.cx));
  Variant cy(int(extent.cy));
  HRESULT hr = bag->Write(kExtentWidthName, &cx);
  if (SUCCEEDED(hr)) hr = bag->Write(kExtentHeightName, &cy);
  for (std::size_t i = 0; SUCCEEDED(hr) && i < kProperties.size(); ++i) {
    const std::u16string name(kProperties[i].name);
    // Write takes a non-const VARIANT pointer, so it gets a copy and the const state stays
    // unchanged.
    Variant value(state.values[i]);
    hr = bag->Write(name.c_str(), &value);
  }
  return hr;
}

// Must match what WritePersistedState puts in a stream: 8 bytes of extent, then a 2-byte type and
// the payload for each value. With every value in its table type that is 8 + 30*2 + 20*2 + 4*4 +
// 6*8 = 172 bytes; an empty value counts its type alone.
ULONG PersistedStreamSize(const PersistedState &state) {
  ULONG size = 8;
  for (const Variant &value : state.values) {
    size += 2;
    switch (value.vt) {
    case VT_I2:
    case VT_BOOL:
      size += 2;
      break;
    case VT_I4:
    case VT_UI4:
      size += 4;
      break;
    case VT_R8:
      size += 8;
      break;
    default:
      break;
    }
  }
  return size;
}

} // namespace plotra
