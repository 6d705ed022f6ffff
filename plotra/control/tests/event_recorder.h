#pragma once
// A host's sink of the control's _CADEvents that keeps each call exactly as
// it arrived: the dispatch identifier, locale, flags and the DISPPARAMS
// elements in their array order (reversed against the declaration).

#include "platform/com/com_object.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <functional>
#include <string>
#include <vector>

namespace plotra::testing {

struct RecordedEvent {
  DISPID dispid = 0;
  LCID lcid = 0;
  WORD flags = 0;
  std::vector<platform::com::Variant> raw; // rgvarg[0] first
  bool withResult = false;
};

class EventRecorder final : public platform::com::ComObject<IDispatch> {
public:
  // `name` is written before each event into `order` (shared by sinks).
  EventRecorder(std::string name, std::vector<std::string> *order, HRESULT answer = S_OK)
      : name_(std::move(name)), order_(order), answer_(answer) {}

  std::vector<RecordedEvent> events;
  // Runs inside Invoke, after the event is recorded.
  std::function<void(const RecordedEvent &)> during;

  HRESULT GetTypeInfoCount(UINT *pctinfo) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override;
  HRESULT Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params,
                 VARIANT *result, EXCEPINFO *excepInfo, UINT *argErr) override;

protected:
  HRESULT QueryExtraInterface(REFIID riid, void **ppv) override;

private:
  std::string name_;
  std::vector<std::string> *order_;
  HRESULT answer_;
};

} // namespace plotra::testing
