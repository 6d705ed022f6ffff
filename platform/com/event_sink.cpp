/*
 * Receives events as IDispatch calls and passes them to a single handler. A source obtains the
 * IDispatch by asking for the event identifier, which QueryExtraInterface answers, and then each
 * Invoke checks the parameters, restores their order and runs the handler. The type information
 * and name methods have nothing to offer and say so.
 */
#include "platform/com/event_sink.h"

#include <algorithm>
#include <vector>

namespace platform::com {

HRESULT DispatchEventSink::GetTypeInfoCount(UINT *pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

HRESULT DispatchEventSink::GetTypeInfo(UINT, LCID, ITypeInfo **ppTInfo) {
  if (ppTInfo != nullptr) *ppTInfo = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT DispatchEventSink::GetIDsOfNames(REFIID, LPOLESTR *, UINT count, LCID, DISPID *ids) {
  for (UINT i = 0; ids != nullptr && i < count; ++i)
    ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchEventSink::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS *params, VARIANT *,
                                  EXCEPINFO *, UINT *) {
  if (params == nullptr) return E_INVALIDARG;
  // The handler's span has no place for argument identifiers, so named arguments are refused.
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (params->cArgs > 0 && params->rgvarg == nullptr) return E_INVALIDARG;
  try {
    // Shallow copies: the arguments stay the caller's.
    std::vector<VARIANT> natural(params->rgvarg, params->rgvarg + params->cArgs);
    std::reverse(natural.begin(), natural.end());
    // An empty handler accepts every event.
    return handler_ ? handler_(dispid, natural) : S_OK;
  } catch (...) {
    return DISP_E_EXCEPTION;
  }
}

HRESULT DispatchEventSink::QueryExtraInterface(REFIID riid, void **ppv) {
  if (riid != eventIid_) return E_NOINTERFACE;
  *ppv = static_cast<IDispatch *>(this);
  AddRef();
  return S_OK;
}

} // namespace platform::com
