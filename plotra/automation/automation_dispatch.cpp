// IDispatch of the automation interface: names to dispatch identifiers, and
// Invoke onto the very functions of the function table.
//
// Invoke's rules:
//  - riid must be IID_NULL (DISP_E_UNKNOWNINTERFACE); pDispParams must be
//    given and consistent (E_INVALIDARG).
//  - The kind of call picks the function: DISPATCH_PROPERTYPUT alone the
//    putter; otherwise DISPATCH_METHOD a method, DISPATCH_PROPERTYGET a
//    getter (both flags together, as some callers send, take whichever the
//    member has). An unknown dispatch identifier, a kind the member lacks (a
//    put on a read-only property, a get of a method) or any other flag:
//    DISP_E_MEMBERNOTFOUND.
//  - A put passes its value as the one named argument DISPID_PROPERTYPUT
//    (DISP_E_PARAMNOTFOUND without it); no other named argument is known
//    (DISP_E_NONAMEDARGS), since GetIDsOfNames hands out no parameter
//    identifiers.
//  - The argument count must be the declared one: DISP_E_BADPARAMCOUNT.
//  - Each argument is converted to its declared type by VariantChangeType
//    (through VT_BYREF); a conversion that fails gives DISP_E_TYPEMISMATCH
//    (DISP_E_OVERFLOW for a number out of range, E_OUTOFMEMORY) with
//    *puArgErr the argument's index in rgvarg, and no function is called.
//  - The function's failure HRESULT becomes DISP_E_EXCEPTION with the
//    EXCEPINFO's scode set to it (no texts); success codes (S_FALSE) are
//    passed on. The result, when asked for, replaces the content of
//    *pVarResult (which the caller passed as a valid VARIANT) only on
//    success: VARIANT_BOOL as VT_BOOL, OLE_COLOR as VT_UI4, a mouse tool as
//    VT_I4, a text as VT_BSTR and VARIANT results as they are, ownership
//    passing to the caller.
#include "plotra/automation/members.h"
#include "plotra/automation/plotra_automation_base.h"
#include "plotra/automation/value_traits.h"

#include "platform/com/ambient.h"

#include <algorithm>
#include <array>

namespace plotra::automation {

namespace {

using Thunk = HRESULT (*)(IPlotra *object, const VARIANT *arguments, VARIANT *result);

#define PLOTRA_THUNK(position, function, ...)                                                      \
  &FunctionCall<&IPlotra::function, __VA_ARGS__>::Invoke,
constexpr Thunk kThunks[] = {PLOTRA_FOR_EACH_FUNCTION(PLOTRA_THUNK)};
#undef PLOTRA_THUNK

#define PLOTRA_POSITION(position, ...) position,
constexpr int kThunkPositions[] = {PLOTRA_FOR_EACH_FUNCTION(PLOTRA_POSITION)};
#undef PLOTRA_POSITION

constexpr bool ThunksInTableOrder() {
  for (std::size_t i = 0; i < std::size(kThunkPositions); ++i)
    if (kThunkPositions[i] != int(i) || kFunctions[i].position != i) return false;
  return true;
}
static_assert(std::size(kThunks) == kFunctions.size());
static_assert(ThunksInTableOrder(), "kThunks[p] must call the function at position p");

// The function a call of `flags` on `member` means, or null.
const FunctionInfo *SelectFunction(const MemberInfo &member, WORD flags) {
  constexpr WORD kKnown =
      DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;
  if (flags == 0 || (flags & ~kKnown) != 0) return nullptr;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    if (flags != DISPATCH_PROPERTYPUT || !member.writable) return nullptr;
    return &kFunctions[std::size_t(member.putFunction)];
  }
  if (member.kind == MemberKind::Method) {
    return (flags & DISPATCH_METHOD) ? &kFunctions[member.function] : nullptr;
  }
  return (flags & DISPATCH_PROPERTYGET) ? &kFunctions[member.function] : nullptr;
}

// Clears the converted arguments on every way out.
struct ConvertedArguments {
  std::array<VARIANT, kMaxArguments> values{};
  ~ConvertedArguments() {
    for (VARIANT &v : values)
      VariantClear(&v);
  }
};

} // namespace

HRESULT PlotraAutomationBase::GetTypeInfoCount(UINT *pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT PlotraAutomationBase::GetTypeInfo(UINT, LCID, ITypeInfo **ppTInfo) {
  if (ppTInfo == nullptr) return E_POINTER;
  *ppTInfo = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT PlotraAutomationBase::GetIDsOfNames(REFIID riid, LPOLESTR *rgszNames, UINT cNames, LCID,
                                            DISPID *rgDispId) {
  return platform::com::GetIDsOfNamesFromTable(kDispatchNames, riid, rgszNames, cNames, rgDispId);
}

HRESULT PlotraAutomationBase::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                                     DISPPARAMS *pDispParams, VARIANT *pVarResult,
                                     EXCEPINFO *pExcepInfo, UINT *puArgErr) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (pDispParams == nullptr) return E_INVALIDARG;
  const DISPPARAMS &params = *pDispParams;
  if ((params.cArgs > 0 && params.rgvarg == nullptr) ||
      (params.cNamedArgs > 0 && params.rgdispidNamedArgs == nullptr) ||
      params.cNamedArgs > params.cArgs)
    return E_INVALIDARG;

  const MemberInfo *member = FindMember(dispIdMember);
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  const FunctionInfo *function = SelectFunction(*member, wFlags);
  if (function == nullptr) return DISP_E_MEMBERNOTFOUND;

  if (function->kind == FunctionKind::Put) {
    if (params.cNamedArgs == 0) return DISP_E_PARAMNOTFOUND;
    if (params.cNamedArgs != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_NONAMEDARGS;
  } else if (params.cNamedArgs != 0) {
    return DISP_E_NONAMEDARGS;
  }
  const std::span<const Argument> declared = ArgumentsOf(*function);
  if (params.cArgs != declared.size()) return DISP_E_BADPARAMCOUNT;

  // Declared argument i is rgvarg[cArgs - 1 - i]; a put's value, declared
  // last, is the named argument rgvarg[0].
  ConvertedArguments converted;
  for (std::size_t i = 0; i < declared.size(); ++i) {
    const UINT source = params.cArgs - 1 - UINT(i);
    HRESULT hr = VariantChangeType(&converted.values[i], &params.rgvarg[source], 0,
                                   VarTypeOf(declared[i].type));
    if (FAILED(hr)) {
      if (puArgErr != nullptr) *puArgErr = source;
      if (hr != DISP_E_OVERFLOW && hr != E_OUTOFMEMORY) hr = DISP_E_TYPEMISMATCH;
      return hr;
    }
  }

  VARIANT result;
  VariantInit(&result);
  const HRESULT hr = kThunks[function->position](this, converted.values.data(), &result);
  if (FAILED(hr)) {
    VariantClear(&result);
    if (pExcepInfo != nullptr) {
      *pExcepInfo = EXCEPINFO{};
      pExcepInfo->scode = hr;
    }
    return DISP_E_EXCEPTION;
  }
  if (pVarResult != nullptr) {
    VariantClear(pVarResult);
    *pVarResult = result;
  } else {
    VariantClear(&result);
  }
  return hr;
}

bool PlotraAutomationBase::RefusesRunTimeOnlyGetter() const {
  return platform::com::AmbientIsDesignMode(AutomationClientSite());
}

} // namespace plotra::automation
