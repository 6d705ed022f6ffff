/*
 * Turns calls written in declared argument order into IDispatch::Invoke. The method, get and put
 * helpers all go through Call, which builds the parameter arrays, clears the result and invokes;
 * they differ only in the flags and in whether a put value is passed. GetDispatchId supplies the
 * identifier those helpers need when only a name is known.
 */
#include "platform/com/dispatch_client.h"

#include <string>
#include <vector>

namespace platform::com {

namespace {

HRESULT Call(IDispatch *object, DISPID dispid, WORD flags, std::span<const VARIANT> arguments,
             const VARIANT *putValue, VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr) {
  if (object == nullptr) return E_POINTER;
  try {
    // Shallow copies in reverse order; a put's value goes first, named.
    std::vector<VARIANT> reversed;
    reversed.reserve(arguments.size() + 1);
    // A put of value 9 with index arguments 1, 2 gives {9, 2, 1} with one named argument, so the
    // identifier array needs just one entry.
    if (putValue != nullptr) reversed.push_back(*putValue);
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
      reversed.push_back(*it);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(),
                      putValue != nullptr ? &named : nullptr, UINT(reversed.size()),
                      putValue != nullptr ? 1u : 0u};
    if (result != nullptr) {
      // The value is freed before the call because the object may overwrite it. `result` must not
      // be one of the arguments: the shallow copies would still refer to what was freed here.
      const HRESULT hr = VariantClear(result);
      if (FAILED(hr)) return hr;
    }
    EXCEPINFO local{};
    UINT localArgErr = 0;
    const HRESULT hr =
        object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                       excepInfo != nullptr ? excepInfo : &local, argErr ? argErr : &localArgErr);
    // When the caller passed its own excepInfo, `local` is still zeroed and this does nothing; the
    // caller's texts stay for the caller to free.
    ClearExcepInfo(&local);
    return hr;
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

// The span doesn't own the variants: they live in the list's backing array, which lasts until the
// helper's call has returned. Stepping through it as VARIANT requires Variant to add no data to
// its base.
std::span<const VARIANT> AsVariants(std::initializer_list<Variant> list) {
  return {static_cast<const VARIANT *>(list.begin()), list.size()};
}

} // namespace

HRESULT InvokeWithArguments(IDispatch *object, DISPID dispid, WORD flags,
                            std::span<const VARIANT> arguments, VARIANT *result,
                            EXCEPINFO *excepInfo, UINT *argErr) {
  return Call(object, dispid, flags, arguments, nullptr, result, excepInfo, argErr);
}

HRESULT InvokeMethod(IDispatch *object, DISPID dispid, std::initializer_list<Variant> arguments,
                     VARIANT *result) {
  return Call(object, dispid, DISPATCH_METHOD, AsVariants(arguments), nullptr, result, nullptr,
              nullptr);
}

HRESULT GetProperty(IDispatch *object, DISPID dispid, VARIANT *result,
                    std::initializer_list<Variant> index) {
  if (result == nullptr) return E_POINTER;
  return Call(object, dispid, DISPATCH_PROPERTYGET, AsVariants(index), nullptr, result, nullptr,
              nullptr);
}

HRESULT PutProperty(IDispatch *object, DISPID dispid, const VARIANT &value,
                    std::initializer_list<Variant> index) {
  return Call(object, dispid, DISPATCH_PROPERTYPUT, AsVariants(index), &value, nullptr, nullptr,
              nullptr);
}

HRESULT GetDispatchId(IDispatch *object, std::u16string_view name, DISPID *dispid) {
  if (object == nullptr || dispid == nullptr) return E_POINTER;
  try {
    // The copy supplies the terminator and the writable characters that LPOLESTR calls for; a
    // string_view guarantees neither.
    std::u16string text(name);
    LPOLESTR names[] = {text.data()};
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, dispid);
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

} // namespace platform::com
