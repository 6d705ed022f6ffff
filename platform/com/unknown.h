// IUnknown, the root of every COM interface, and the compile-time link
// between an interface type and its identifier.
//
// Interfaces are structs of pure virtual functions, declared in the
// documented order and without a virtual destructor, so the function table
// of an interface is exactly its documented one: IUnknown's three entries,
// then the base interface's, then its own. A caller that holds an
// interface pointer only calls through that table; objects are freed by
// their own Release.
//
// Every interface is named with DECLARE_COM_INTERFACE(Interface, Base, iid)
// at global namespace scope, after its declaration. That gives
// platform::com::uuidof<Interface>() (what __uuidof gives elsewhere) and
// tells platform::com::ComObject which interfaces an object answers
// QueryInterface for, base interfaces included. An interface without it
// cannot be used with those templates: a forgotten declaration fails to
// compile instead of answering with a base interface's identifier.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <type_traits>

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void **ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};
using LPUNKNOWN = IUnknown *;

inline constexpr IID IID_IUnknown =
    platform::com::ParseGuid("{00000000-0000-0000-C000-000000000046}");

namespace platform::com {

// What DECLARE_COM_INTERFACE records: the identifier and the base interface.
template <class Interface> struct InterfaceTraits;

template <> struct InterfaceTraits<IUnknown> {
  static constexpr const IID &iid = IID_IUnknown;
  using Base = void;
};

template <class Interface> constexpr const IID &uuidof() {
  return InterfaceTraits<Interface>::iid;
}

template <class T>
concept ComInterface = requires {
  InterfaceTraits<T>::iid;
};

} // namespace platform::com

#define DECLARE_COM_INTERFACE(Interface, BaseInterface, InterfaceId)                               \
  namespace platform::com {                                                                        \
  template <> struct InterfaceTraits<Interface> {                                                  \
    static_assert(std::is_base_of_v<BaseInterface, Interface>);                                    \
    static constexpr const IID &iid = InterfaceId;                                                 \
    using Base = BaseInterface;                                                                    \
  };                                                                                               \
  }

// The identifier and the untyped address of an interface pointer variable,
// for QueryInterface and the creation functions:
//   IDispatch *dispatch = nullptr;
//   unknown->QueryInterface(IID_PPV_ARGS(&dispatch));
#define IID_PPV_ARGS(ppType)                                                                       \
  ::platform::com::uuidof<std::remove_cvref_t<decltype(**(ppType))>>(),                            \
      reinterpret_cast<void **>(ppType)
