/*
 * Connects event sources to their sinks and lets clients enumerate connections and connection
 * points. Advise stores a sink in a slot under a cookie, the Fire functions call the stored sinks,
 * and Unadvise or destruction releases them. Removal first empties a slot and erases it only while
 * walking_ is zero, so code that reads slots_ has to skip null sinks. The free functions at the
 * end make and break a connection starting from any source object.
 */
#include "platform/com/connection_point.h"

#include <memory>
#include <new>

namespace platform::com {

namespace {

// An enumerator over a snapshot taken when it was made; clones share the
// snapshot and copy the position. Items handed out are AddRef'd.
template <class IEnum, class Item, class Stored>
class SnapshotEnumerator final : public ComObject<IEnum> {
public:
  SnapshotEnumerator(std::shared_ptr<const std::vector<Stored>> items, std::size_t position)
      : items_(std::move(items)), position_(position) {}

  HRESULT Next(ULONG count, Item *out, ULONG *fetched) override {
    // Without a fetched count the caller could not tell how many items arrived, so null is
    // accepted only when asking for exactly one.
    if (out == nullptr || (fetched == nullptr && count != 1)) return E_POINTER;
    ULONG n = 0;
    while (n < count && position_ < items_->size())
      out[n++] = Hand((*items_)[position_++]);
    if (fetched != nullptr) *fetched = n;
    // With five items and the position at 3, Next(4) hands out two, reports 2 and answers S_FALSE;
    // the caller must still release those two.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // The position never passes the end, so this subtraction cannot wrap. With two items left,
    // Skip(4) moves to the end and answers S_FALSE.
    const std::size_t left = items_->size() - position_;
    position_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnum **result) override {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    // Exceptions must not leave a COM method, so a failed allocation becomes an HRESULT. Detach
    // passes the clone's first reference to the caller.
    try {
      *result = MakeCom<SnapshotEnumerator>(items_, position_).Detach();
      return S_OK;
    } catch (const std::bad_alloc &) {
      return E_OUTOFMEMORY;
    }
  }

private:
  // The snapshot keeps its own reference, so the one added here belongs to the caller.
  static CONNECTDATA Hand(const std::pair<ComPtr<IUnknown>, DWORD> &c) {
    c.first->AddRef();
    return {c.first.Get(), c.second};
  }
  static IConnectionPoint *Hand(const ComPtr<IConnectionPoint> &p) {
    p->AddRef();
    return p.Get();
  }

  std::shared_ptr<const std::vector<Stored>> items_;
  std::size_t position_;
};

using ConnectionsEnumerator =
    SnapshotEnumerator<IEnumConnections, CONNECTDATA, std::pair<ComPtr<IUnknown>, DWORD>>;
using PointsEnumerator =
    SnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint *, ComPtr<IConnectionPoint>>;

} // namespace

ConnectionPoint::ConnectionPoint(IUnknown *owner, REFIID iid, ULONG maxConnections)
    : owner_(owner), iid_(iid), maxConnections_(maxConnections) {}

ConnectionPoint::~ConnectionPoint() {
  UnadviseAll();
}

// Answers for the connection point alone and does not forward to the owner, which is reached
// through GetConnectionPointContainer.
HRESULT ConnectionPoint::QueryInterface(REFIID riid, void **ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
  *ppv = static_cast<IConnectionPoint *>(this);
  AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID *pIID) {
  if (pIID == nullptr) return E_POINTER;
  *pIID = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer **ppCPC) {
  if (ppCPC == nullptr) return E_POINTER;
  return owner_->QueryInterface(IID_PPV_ARGS(ppCPC));
}

HRESULT ConnectionPoint::Advise(IUnknown *pUnkSink, DWORD *pdwCookie) {
  if (pdwCookie == nullptr) return E_POINTER;
  *pdwCookie = 0;
  if (pUnkSink == nullptr) return E_POINTER;
  // Counts only occupied slots, so an emptied slot that is still awaiting removal does not use up
  // the limit.
  if (ConnectionCount() >= maxConnections_) return CONNECT_E_ADVISELIMIT;
  // The sink is stored as the interface this point fires, not as the pointer passed in. The
  // reference QueryInterface adds is kept by the slot until Unadvise or UnadviseAll releases it.
  IUnknown *sink = nullptr;
  if (FAILED(pUnkSink->QueryInterface(iid_, reinterpret_cast<void **>(&sink))) || sink == nullptr)
    return CONNECT_E_CANNOTCONNECT;
  try {
    // If the vector cannot grow, the reference has no slot to own it and is released here. The
    // cookie counter advances only after success.
    slots_.push_back({nextCookie_, sink});
  } catch (const std::bad_alloc &) {
    sink->Release();
    return E_OUTOFMEMORY;
  }
  *pdwCookie = nextCookie_++;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie) {
  for (Slot &slot : slots_)
    if (slot.cookie == dwCookie && slot.sink != nullptr) {
      // Copied to a local because Compact may erase the slot, which leaves the loop's reference
      // invalid.
      IUnknown *sink = slot.sink;
      slot.sink = nullptr;
      // During a walk the emptied slot stays, so the elements do not shift under the walker.
      if (walking_ == 0) Compact();
      sink->Release(); // last: the sink may call back into this point
      return S_OK;
    }
  return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections **ppEnum) {
  if (ppEnum == nullptr) return E_POINTER;
  *ppEnum = nullptr;
  try {
    // Each ComPtr adds a reference, so the enumerator's sinks stay alive even if they are
    // unadvised meanwhile.
    auto items = std::make_shared<std::vector<std::pair<ComPtr<IUnknown>, DWORD>>>();
    for (const Slot &slot : slots_)
      if (slot.sink != nullptr) items->emplace_back(ComPtr<IUnknown>(slot.sink), slot.cookie);
    *ppEnum = MakeCom<ConnectionsEnumerator>(std::move(items), 0).Detach();
    return S_OK;
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

std::size_t ConnectionPoint::ConnectionCount() const noexcept {
  return std::size_t(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot &s) { return s.sink != nullptr; }));
}

void ConnectionPoint::UnadviseAll() noexcept {
  // Taken out first, so that a sink's release cannot see a half-cleared list.
  std::vector<IUnknown *> sinks;
  for (Slot &slot : slots_)
    if (slot.sink != nullptr) {
      sinks.push_back(slot.sink);
      slot.sink = nullptr;
    }
  // Must precede the releases, since a sink's Release can run foreign code that calls back into
  // this point.
  if (walking_ == 0) Compact();
  for (IUnknown *sink : sinks)
    sink->Release();
}

void ConnectionPoint::FireDispatch(DISPID dispid, DISPPARAMS *params) {
  ForEachSink<IDispatch>([&](IDispatch *sink) {
    // Each sink gets the same params, and its result is ignored, so one failing sink does not stop
    // the others.
    sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, nullptr, nullptr,
                 nullptr);
  });
}

// Erases without releasing: whoever nulls a sink must have taken over its reference beforehand.
void ConnectionPoint::Compact() noexcept {
  std::erase_if(slots_, [](const Slot &s) { return s.sink == nullptr; });
}

bool FireOnRequestEdit(ConnectionPoint &point, DISPID dispid) {
  bool allowed = true;
  point.ForEachSink<IPropertyNotifySink>([&](IPropertyNotifySink *sink) {
    // Only S_FALSE is a veto; an error code still counts as consent. After the first veto the walk
    // goes on, but the remaining sinks are no longer asked.
    if (allowed && sink->OnRequestEdit(dispid) == S_FALSE) allowed = false;
  });
  return allowed;
}

void FireOnChanged(ConnectionPoint &point, DISPID dispid) {
  point.ForEachSink<IPropertyNotifySink>(
      [&](IPropertyNotifySink *sink) { sink->OnChanged(dispid); });
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints **ppEnum) {
  if (ppEnum == nullptr) return E_POINTER;
  *ppEnum = nullptr;
  try {
    auto items = std::make_shared<std::vector<ComPtr<IConnectionPoint>>>();
    // The snapshot holds a reference to each point, so the points outlast the enumeration.
    for (ConnectionPoint *point : points_)
      items->emplace_back(point);
    *ppEnum = MakeCom<PointsEnumerator>(std::move(items), 0).Detach();
    return S_OK;
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID riid, IConnectionPoint **ppCP) {
  if (ppCP == nullptr) return E_POINTER;
  *ppCP = nullptr;
  for (ConnectionPoint *point : points_)
    if (point->Iid() == riid) {
      point->AddRef();
      *ppCP = point;
      return S_OK;
    }
  return CONNECT_E_NOCONNECTION;
}

// Goes from source to container to the point for iid, then advises. The container and point
// references are dropped on return, so the caller keeps only the cookie, which stays 0 if an
// earlier step fails.
HRESULT AdviseConnection(IUnknown *source, REFIID iid, IUnknown *sink, DWORD *cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (source == nullptr || sink == nullptr) return E_POINTER;
  ComPtr<IConnectionPointContainer> container = QueryAs<IConnectionPointContainer>(source);
  if (!container) return E_NOINTERFACE;
  ComPtr<IConnectionPoint> point;
  HRESULT hr = container->FindConnectionPoint(iid, point.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  return point->Advise(sink, cookie);
}

// Needs the same iid as the matching AdviseConnection, because a cookie is looked up only within
// the point that issued it.
HRESULT UnadviseConnection(IUnknown *source, REFIID iid, DWORD cookie) {
  if (source == nullptr) return E_POINTER;
  ComPtr<IConnectionPointContainer> container = QueryAs<IConnectionPointContainer>(source);
  if (!container) return E_NOINTERFACE;
  ComPtr<IConnectionPoint> point;
  HRESULT hr = container->FindConnectionPoint(iid, point.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  return point->Unadvise(cookie);
}

} // namespace platform::com
