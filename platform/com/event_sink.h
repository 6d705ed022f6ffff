// The host's receiver of an object's events on a dispinterface.
//
//   auto sink = MakeCom<DispatchEventSink>(DIID_ControlEvents,
//       [&](DISPID id, std::span<const VARIANT> args) { ...; return S_OK; });
//   DWORD cookie = 0;
//   AdviseConnection(control, DIID_ControlEvents, sink.Get(), &cookie);
//
// The handler gets the arguments in their declared order (the sink turns
// DISPPARAMS' reversed order around); they are the caller's and valid only
// during the call. Whatever the handler throws becomes DISP_E_EXCEPTION: no
// C++ exception crosses the object's call.
#pragma once

#include "platform/com/com_object.h"
#include "platform/com/dispatch.h"

#include <functional>
#include <span>

namespace platform::com {

class DispatchEventSink final : public ComObject<IDispatch> {
public:
  using Handler = std::function<HRESULT(DISPID dispid, std::span<const VARIANT> args)>;

  // Answers QueryInterface for `eventIid` (and IDispatch) with its IDispatch.
  DispatchEventSink(REFIID eventIid, Handler handler)
      : eventIid_(eventIid), handler_(std::move(handler)) {}

  HRESULT GetTypeInfoCount(UINT *pctinfo) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override;
  // DISP_E_NONAMEDARGS for named arguments; otherwise the handler's result.
  HRESULT Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params,
                 VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr) override;

protected:
  HRESULT QueryExtraInterface(REFIID riid, void **ppv) override;

private:
  IID eventIid_;
  Handler handler_;
};

} // namespace platform::com
