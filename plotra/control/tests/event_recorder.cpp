/*
 * Receives events through a minimal IDispatch: type information and name lookup are not offered,
 * while Invoke copies the call, notes the sink's name in the shared order and returns the answer
 * fixed at construction.
 */
#include "event_recorder.h"

#include "plotra/automation/cad_events.h"

namespace plotra::testing {

HRESULT EventRecorder::GetTypeInfoCount(UINT *pctinfo) {
  if (pctinfo != nullptr) *pctinfo = 0;
  return S_OK;
}

HRESULT EventRecorder::GetTypeInfo(UINT, LCID, ITypeInfo **ppTInfo) {
  if (ppTInfo != nullptr) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT EventRecorder::GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) {
  return E_NOTIMPL;
}

HRESULT EventRecorder::Invoke(DISPID dispid, REFIID, LCID lcid, WORD flags, DISPPARAMS *params,
                              VARIANT *result, EXCEPINFO *, UINT *) {
  RecordedEvent event;
  event.dispid = dispid;
  event.lcid = lcid;
  event.flags = flags;
  event.withResult = result != nullptr;
  if (params != nullptr) {
    // The arguments are copied because the caller's array need not outlive the call.
    for (UINT i = 0; i < params->cArgs; ++i)
      event.raw.emplace_back(params->rgvarg[i]);
  }
  if (order_ != nullptr) order_->push_back(name_);
  events.push_back(event);
  // Runs after the event is stored, so events it sets off are recorded behind this one.
  if (during) during(event);
  return answer_;
}

HRESULT EventRecorder::QueryExtraInterface(REFIID riid, void **ppv) {
  // The event interface is a dispatch interface, so the plain IDispatch pointer serves for it.
  if (riid != DIID_CADEvents) return E_NOINTERFACE;
  *ppv = static_cast<IDispatch *>(this);
  AddRef();
  return S_OK;
}

} // namespace plotra::testing
