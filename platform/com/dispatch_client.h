// Calling an object through IDispatch: the caller's side.
//
//   ComPtr<IDispatch> map = ...;
//   Variant shape;
//   HRESULT hr = InvokeMethod(map.Get(), kDrawLine, {1.0, 2.0, 3.0, 4.0, short(1)}, &shape);
//   hr = PutProperty(map.Get(), kWorldLeft, 100.5);
//   double left = 0;
//   hr = GetPropertyAs(map.Get(), kWorldLeft, &left);
//
// Arguments are given in their declared order; the helpers build the
// reversed DISPPARAMS (and the named DISPID_PROPERTYPUT value of a put).
// They stay the caller's: the object only reads them. Results are VARIANTs
// that the caller owns. When an object fails with DISP_E_EXCEPTION and no
// EXCEPINFO was asked for, its texts are freed here.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace platform::com {

// IDispatch::Invoke with arguments in declared order. `result` (may be null)
// must hold a valid variant; it is cleared first.
HRESULT InvokeWithArguments(IDispatch *object, DISPID dispid, WORD flags,
                            std::span<const VARIANT> arguments, VARIANT *result,
                            EXCEPINFO *excepInfo = nullptr, UINT *argErr = nullptr);

HRESULT InvokeMethod(IDispatch *object, DISPID dispid,
                     std::initializer_list<Variant> arguments = {}, VARIANT *result = nullptr);

// Property get, with index arguments for a parameterised property.
HRESULT GetProperty(IDispatch *object, DISPID dispid, VARIANT *result,
                    std::initializer_list<Variant> index = {});

// Property put: `value` as the named argument DISPID_PROPERTYPUT after any
// index arguments.
HRESULT PutProperty(IDispatch *object, DISPID dispid, const VARIANT &value,
                    std::initializer_list<Variant> index = {});
template <class T> HRESULT PutProperty(IDispatch *object, DISPID dispid, const T &value) {
  return PutProperty(object, dispid, static_cast<const VARIANT &>(Variant(value)));
}

// Property get converted to a C++ type (see Variant::Get).
template <class T> HRESULT GetPropertyAs(IDispatch *object, DISPID dispid, T *out) {
  Variant v;
  const HRESULT hr = GetProperty(object, dispid, &v);
  return FAILED(hr) ? hr : v.Get(out);
}

// The dispatch identifier of a member name (GetIDsOfNames).
HRESULT GetDispatchId(IDispatch *object, std::u16string_view name, DISPID *dispid);

} // namespace platform::com
