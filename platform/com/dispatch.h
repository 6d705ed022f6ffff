// IDispatch, late-bound calls by dispatch identifier, and the helpers an
// object uses to implement it.
//
// Arguments travel in DISPPARAMS in reverse order: rgvarg[cArgs - 1] is the
// first declared argument, rgvarg[0] the last. Named arguments come first in
// rgvarg, with their identifiers in rgdispidNamedArgs; a property put passes
// its value as the named argument DISPID_PROPERTYPUT (rgvarg[0]), any index
// arguments after it, reversed. Arguments belong to the caller: the callee
// reads them and frees nothing; the result VARIANT belongs to the caller.
// No type information is provided: GetTypeInfoCount answers 0.
#pragma once

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <span>
#include <string_view>

// Type information is not part of this library; the type exists for the
// signature of IDispatch::GetTypeInfo.
struct ITypeInfo;

using DISPID = LONG;
using MEMBERID = DISPID;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr DISPID DISPID_EVALUATE = -5;

// Stock properties, methods and events of controls.
inline constexpr DISPID DISPID_BACKCOLOR = -501;
inline constexpr DISPID DISPID_FORECOLOR = -513;
inline constexpr DISPID DISPID_ENABLED = -514;
inline constexpr DISPID DISPID_HWND = -515;
inline constexpr DISPID DISPID_TEXT = -517;
inline constexpr DISPID DISPID_CAPTION = -518;
inline constexpr DISPID DISPID_REFRESH = -550;
inline constexpr DISPID DISPID_ABOUTBOX = -552;
inline constexpr DISPID DISPID_CLICK = -600;
inline constexpr DISPID DISPID_DBLCLICK = -601;

// Kinds of call (IDispatch::Invoke's wFlags).
inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

struct DISPPARAMS {
  VARIANTARG *rgvarg;
  DISPID *rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// What a failing Invoke (DISP_E_EXCEPTION) tells about the failure. The
// caller that passed it frees its texts (platform::com::ClearExcepInfo).
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  PVOID pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO *);
  SCODE scode;
};

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT *pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo **ppTInfo) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR *rgszNames, UINT cNames, LCID lcid,
                                DISPID *rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                         DISPPARAMS *pDispParams, VARIANT *pVarResult, EXCEPINFO *pExcepInfo,
                         UINT *puArgErr) = 0;
};
using LPDISPATCH = IDispatch *;

inline constexpr IID IID_IDispatch =
    platform::com::ParseGuid("{00020400-0000-0000-C000-000000000046}");
DECLARE_COM_INTERFACE(IDispatch, IUnknown, IID_IDispatch)

// The argument at `position` (0 = first declared argument) of a call,
// converted to `vt` into `result` (a valid variant, cleared first; the
// caller frees the value). A named argument whose identifier equals
// `position` is taken first; otherwise the positional argument. Errors:
// DISP_E_PARAMNOTFOUND when there is no such argument; the conversion's
// error (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW) with *puArgErr set to the
// argument's index in rgvarg; E_INVALIDARG for null pointers.
HRESULT DispGetParam(DISPPARAMS *params, UINT position, VARTYPE vt, VARIANT *result,
                     UINT *puArgErr);

namespace platform::com {

// Frees the texts of an EXCEPINFO and zeroes it.
void ClearExcepInfo(EXCEPINFO *info);

// One member name of a dispatch interface.
struct DispatchName {
  std::u16string_view name;
  DISPID dispid;
};

// GetIDsOfNames over a table of member names: names[0] is looked up without
// regard to ASCII case; parameter names (names[1..]) are not known. Unknown
// names get DISPID_UNKNOWN and the result DISP_E_UNKNOWNNAME (the known ones
// are still filled in). DISP_E_UNKNOWNINTERFACE when riid is not IID_NULL;
// E_INVALIDARG for null pointers.
HRESULT GetIDsOfNamesFromTable(std::span<const DispatchName> table, REFIID riid, LPOLESTR *names,
                               UINT count, DISPID *ids);

// The value of a property put: the argument named DISPID_PROPERTYPUT,
// converted to `vt` (as DispGetParam). DISP_E_PARAMNOTFOUND when the call
// has none.
HRESULT GetPropertyPutValue(DISPPARAMS *params, VARTYPE vt, VARIANT *result, UINT *puArgErr);

} // namespace platform::com
