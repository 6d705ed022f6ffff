// Connection points: how an object calls its hosts back (events).
//
// An object that fires events implements IConnectionPointContainer and owns
// one connection point per outgoing interface. A host finds the point by the
// interface identifier and connects its sink with Advise (getting a cookie)
// and disconnects with Unadvise. For an event dispinterface the sink answers
// QueryInterface for the dispinterface's identifier with its IDispatch, and
// each event is one IDispatch::Invoke with the event's dispatch identifier.
//
// On the object's side:
//
//   class Control : public ComObject<IControl, ConnectionPointContainerImpl> {
//     ConnectionPoint events_{GetUnknown(), DIID_ControlEvents};
//     Control() { RegisterConnectionPoint(events_); }
//     void Moved(double x, double y) { events_.Fire(1, x, y); }
//   };
//
// All of it runs on the object's thread (apartment model); nothing locks.
#pragma once

#include "platform/com/com_object.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <algorithm>
#include <array>
#include <vector>

struct IConnectionPoint;
struct IConnectionPointContainer;

struct CONNECTDATA {
  IUnknown *pUnk;
  DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
  virtual HRESULT Next(ULONG cConnections, CONNECTDATA *rgcd, ULONG *pcFetched) = 0;
  virtual HRESULT Skip(ULONG cConnections) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections **ppEnum) = 0;
};

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID *pIID) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer **ppCPC) = 0;
  virtual HRESULT Advise(IUnknown *pUnkSink, DWORD *pdwCookie) = 0;
  virtual HRESULT Unadvise(DWORD dwCookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections **ppEnum) = 0;
};

struct IEnumConnectionPoints : IUnknown {
  virtual HRESULT Next(ULONG cConnections, IConnectionPoint **ppCP, ULONG *pcFetched) = 0;
  virtual HRESULT Skip(ULONG cConnections) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints **ppEnum) = 0;
};

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints **ppEnum) = 0;
  virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint **ppCP) = 0;
};

// The outgoing interface of property changes: the object asks before a
// property changes (S_FALSE from a sink refuses) and tells after.
struct IPropertyNotifySink : IUnknown {
  virtual HRESULT OnChanged(DISPID dispID) = 0;
  virtual HRESULT OnRequestEdit(DISPID dispID) = 0;
};

inline constexpr IID IID_IEnumConnections =
    platform::com::ParseGuid("{B196B287-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPoint =
    platform::com::ParseGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IEnumConnectionPoints =
    platform::com::ParseGuid("{B196B285-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPointContainer =
    platform::com::ParseGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IPropertyNotifySink =
    platform::com::ParseGuid("{9BFBBC02-EFF1-101A-84ED-00AA00341D07}");
DECLARE_COM_INTERFACE(IEnumConnections, IUnknown, IID_IEnumConnections)
DECLARE_COM_INTERFACE(IConnectionPoint, IUnknown, IID_IConnectionPoint)
DECLARE_COM_INTERFACE(IEnumConnectionPoints, IUnknown, IID_IEnumConnectionPoints)
DECLARE_COM_INTERFACE(IConnectionPointContainer, IUnknown, IID_IConnectionPointContainer)
DECLARE_COM_INTERFACE(IPropertyNotifySink, IUnknown, IID_IPropertyNotifySink)

namespace platform::com {

// One connection point, a member of the object that fires through it.
// Its AddRef and Release are the owner's (a host that holds the point keeps
// the object alive); QueryInterface answers IUnknown and IConnectionPoint
// with the point itself. Sinks are held by the interface pointer their
// QueryInterface for the connection's identifier gave, and are released by
// Unadvise or when the point is destroyed.
class ConnectionPoint final : public IConnectionPoint {
public:
  // `owner` is the identity of the object the point belongs to (not
  // AddRef'd: the point lives inside it). Advise beyond `maxConnections`
  // connections gives CONNECT_E_ADVISELIMIT.
  ConnectionPoint(IUnknown *owner, REFIID iid, ULONG maxConnections = 0xFFFFFFFF);
  ConnectionPoint(const ConnectionPoint &) = delete;
  ConnectionPoint &operator=(const ConnectionPoint &) = delete;
  ~ConnectionPoint();

  HRESULT QueryInterface(REFIID riid, void **ppv) override;
  ULONG AddRef() override { return owner_->AddRef(); }
  ULONG Release() override { return owner_->Release(); }

  HRESULT GetConnectionInterface(IID *pIID) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer **ppCPC) override;
  // E_POINTER for null arguments; CONNECT_E_CANNOTCONNECT when the sink
  // lacks the connection's interface; CONNECT_E_ADVISELIMIT. Cookies start
  // at 1 and are never reused.
  HRESULT Advise(IUnknown *pUnkSink, DWORD *pdwCookie) override;
  // CONNECT_E_NOCONNECTION for a cookie that is not connected.
  HRESULT Unadvise(DWORD dwCookie) override;
  HRESULT EnumConnections(IEnumConnections **ppEnum) override;

  const IID &Iid() const noexcept { return iid_; }
  std::size_t ConnectionCount() const noexcept;
  // Disconnects every sink.
  void UnadviseAll() noexcept;

  // Calls `call(sink)` for each connected sink, as an I* (the connection's
  // interface), in connection order. Each sink is held by a reference of its
  // own while it is called, so a sink may Unadvise (itself or others) or
  // Release itself during the call; a sink disconnected before its turn is
  // skipped, one connected during the walk is not called.
  // The owner is held as well, so that a sink that lets the last reference
  // to the object go cannot pull the point away in the middle of the walk.
  template <class I, class F> void ForEachSink(F &&call) {
    IUnknown *owner = owner_;
    owner->AddRef();
    ++walking_;
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
      IUnknown *sink = slots_[i].sink;
      if (sink == nullptr) continue;
      sink->AddRef();
      call(reinterpret_cast<I *>(sink));
      sink->Release();
    }
    if (--walking_ == 0) Compact();
    owner->Release(); // last: it may destroy this point
  }

  // Fires an event of a dispinterface: IDispatch::Invoke(dispid, IID_NULL,
  // LOCALE_USER_DEFAULT, DISPATCH_METHOD) on every sink with the arguments
  // in their declared order (they travel reversed in DISPPARAMS). Each sink
  // gets freshly made arguments, so one that alters them cannot affect the
  // next; a failing sink does not stop the others; results are ignored.
  template <class... Args> void Fire(DISPID dispid, const Args &...args) {
    ForEachSink<IDispatch>([&](IDispatch *sink) {
      std::array<Variant, sizeof...(Args)> reversed{Variant(args)...};
      std::reverse(reversed.begin(), reversed.end());
      DISPPARAMS params{reversed.data(), nullptr, UINT(sizeof...(Args)), 0};
      sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                   nullptr, nullptr);
    });
  }

  // The same with ready-made parameters (reversed, as DISPPARAMS carries them).
  void FireDispatch(DISPID dispid, DISPPARAMS *params);

private:
  struct Slot {
    DWORD cookie;
    IUnknown *sink; // the connection's interface, held; null once disconnected
  };
  void Compact() noexcept;

  IUnknown *owner_;
  IID iid_;
  ULONG maxConnections_;
  DWORD nextCookie_ = 1;
  int walking_ = 0;
  std::vector<Slot> slots_;
};

// Asks every IPropertyNotifySink of `point` whether property `dispid` may
// change; false as soon as one refuses (S_FALSE).
bool FireOnRequestEdit(ConnectionPoint &point, DISPID dispid);
// Tells every IPropertyNotifySink of `point` that property `dispid` changed.
void FireOnChanged(ConnectionPoint &point, DISPID dispid);

// IConnectionPointContainer for an object whose connection points are its
// members: the object lists this mixin among its ComObject bases and
// registers each point in its constructor.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
public:
  using Interfaces = InterfaceList<IConnectionPointContainer>;

  HRESULT EnumConnectionPoints(IEnumConnectionPoints **ppEnum) override;
  // CONNECT_E_NOCONNECTION for an interface without a point, E_POINTER.
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint **ppCP) override;

protected:
  // `point` must live as long as the object (a member of it).
  void RegisterConnectionPoint(ConnectionPoint &point) { points_.push_back(&point); }

private:
  std::vector<ConnectionPoint *> points_;
};

// The host's side: connects `sink` to the connection point of `source` for
// `iid` (FindConnectionPoint, then Advise). The errors of both calls;
// E_NOINTERFACE when `source` is no connection-point container.
HRESULT AdviseConnection(IUnknown *source, REFIID iid, IUnknown *sink, DWORD *cookie);
HRESULT UnadviseConnection(IUnknown *source, REFIID iid, DWORD cookie);

} // namespace platform::com
