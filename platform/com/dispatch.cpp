/*
 * Picks arguments out of a DISPPARAMS and resolves member names for objects that implement
 * IDispatch by hand. DispGetParam and GetPropertyPutValue both check their pointers, get an index
 * into rgvarg and leave the conversion to ConvertArgument, but only DispGetParam falls back from a
 * named argument to a positional one. GetIDsOfNamesFromTable works apart from them, on a table its
 * caller supplies. No state is kept between calls.
 */
#include "platform/com/dispatch.h"

#include <algorithm>

namespace {

// The index in rgvarg of the argument named `dispid`, or -1.
long long NamedIndex(const DISPPARAMS *params, DISPID dispid) {
  if (params->rgdispidNamedArgs == nullptr) return -1;
  // Bounding by cArgs as well keeps the returned index inside rgvarg even when cNamedArgs is the
  // larger count.
  for (UINT i = 0; i < params->cNamedArgs && i < params->cArgs; ++i)
    if (params->rgdispidNamedArgs[i] == dispid) return i;
  return -1;
}

HRESULT ConvertArgument(DISPPARAMS *params, UINT index, VARTYPE vt, VARIANT *result,
                        UINT *puArgErr) {
  const HRESULT hr = VariantChangeType(result, &params->rgvarg[index], 0, vt);
  if (FAILED(hr) && puArgErr != nullptr) *puArgErr = index;
  return hr;
}

bool EqualsAsciiNoCase(std::u16string_view a, const OLECHAR *b) {
  for (char16_t ca : a) {
    char16_t cb = *b++;
    // Returning at the terminator keeps b from being read past its end: "left" against "le" stops
    // at the third character.
    if (cb == 0) return false;
    if (ca >= u'A' && ca <= u'Z') ca = char16_t(ca - u'A' + u'a');
    if (cb >= u'A' && cb <= u'Z') cb = char16_t(cb - u'A' + u'a');
    if (ca != cb) return false;
  }
  return *b == 0;
}

} // namespace

HRESULT DispGetParam(DISPPARAMS *params, UINT position, VARTYPE vt, VARIANT *result,
                     UINT *puArgErr) {
  if (params == nullptr || result == nullptr) return E_INVALIDARG;
  if (params->cArgs > 0 && params->rgvarg == nullptr) return E_INVALIDARG;
  const long long named = NamedIndex(params, DISPID(position));
  if (named >= 0) return ConvertArgument(params, UINT(named), vt, result, puArgErr);
  // The named arguments fill the front of rgvarg and don't count as positions; std::min keeps the
  // unsigned subtraction from wrapping. With cArgs 3 and cNamedArgs 1, positions 0 and 1 read
  // rgvarg[2] and rgvarg[1], and position 2 is not found.
  const UINT positional = params->cArgs - std::min(params->cNamedArgs, params->cArgs);
  if (position >= positional) return DISP_E_PARAMNOTFOUND;
  return ConvertArgument(params, params->cArgs - 1 - position, vt, result, puArgErr);
}

namespace platform::com {

void ClearExcepInfo(EXCEPINFO *info) {
  if (info == nullptr) return;
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
  *info = EXCEPINFO{};
}

HRESULT GetIDsOfNamesFromTable(std::span<const DispatchName> table, REFIID riid, LPOLESTR *names,
                               UINT count, DISPID *ids) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  if (names == nullptr || ids == nullptr) return E_INVALIDARG;
  HRESULT result = S_OK;
  ids[0] = DISPID_UNKNOWN;
  if (names[0] != nullptr)
    for (const DispatchName &entry : table)
      if (EqualsAsciiNoCase(entry.name, names[0])) {
        ids[0] = entry.dispid;
        break;
      }
  if (ids[0] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
  // A count above 1 therefore fails as a whole, even when ids[0] was found.
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    result = DISP_E_UNKNOWNNAME;
  }
  return result;
}

HRESULT GetPropertyPutValue(DISPPARAMS *params, VARTYPE vt, VARIANT *result, UINT *puArgErr) {
  if (params == nullptr || result == nullptr) return E_INVALIDARG;
  if (params->cArgs > 0 && params->rgvarg == nullptr) return E_INVALIDARG;
  const long long named = NamedIndex(params, DISPID_PROPERTYPUT);
  if (named < 0) return DISP_E_PARAMNOTFOUND;
  return ConvertArgument(params, UINT(named), vt, result, puArgErr);
}

} // namespace platform::com
