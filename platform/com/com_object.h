// ComObject: the IUnknown of an object that implements COM interfaces.
//
//   class Thing : public ComObject<IDispatch, IPersistStreamInit> { ... };
//   ComPtr<Thing> thing = MakeCom<Thing>();
//
// ComObject<Bases...> derives from every base. A base is either an
// interface (named with DECLARE_COM_INTERFACE) or an implementation mixin
// that declares the interfaces it implements:
//   struct SomeImpl : ISome, IOther { using Interfaces = InterfaceList<ISome, IOther>; ... };
// QueryInterface answers IID_IUnknown with one fixed pointer (the object's
// identity), every listed interface and every interface they derive from
// (IDispatch for a dual interface, IPersist for IPersistStreamInit), in the
// order listed; then QueryExtraInterface for anything else (a member
// object, a tear-off), which must AddRef what it returns.
//
// Reference counting is exact and thread-safe: a new object holds one
// reference, owned by whoever called new (MakeCom hands it to a ComPtr),
// and the object deletes itself when Release brings the count to zero.
// AddRef and Release called from inside the destructor do not delete it
// again. Each live object counts towards the module's object count that
// DllCanUnloadNow reports.
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/unknown.h"

#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace platform::com {

template <class... Interfaces> struct InterfaceList {};

// The objects alive in this module and the LockServer count. Each module
// (program or shared library) that links this library counts its own.
void ModuleAddObject() noexcept;
void ModuleReleaseObject() noexcept;
void ModuleLockServer(bool lock) noexcept;
long ModuleObjectCount() noexcept;
// S_OK when no object is alive and the server is not locked, else S_FALSE.
HRESULT ModuleCanUnloadNow() noexcept;

namespace detail {
template <class B> struct InterfacesOf { using type = InterfaceList<B>; };
template <class B>
requires requires {
  typename B::Interfaces;
}
struct InterfacesOf<B> {
  using type = typename B::Interfaces;
};
template <class List> struct FirstOf;
template <class I, class... Rest> struct FirstOf<InterfaceList<I, Rest...>> { using type = I; };
} // namespace detail

template <class... Bases> class ComObject : public Bases... {
  static_assert(sizeof...(Bases) > 0, "a COM object implements at least one interface");

public:
  HRESULT QueryInterface(REFIID riid, void **ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) {
      *ppv = GetUnknown();
    } else if (!(FindInBase<Bases>(riid, ppv) || ...)) {
      return QueryExtraInterface(riid, ppv);
    }
    AddRef();
    return S_OK;
  }

  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

  ULONG Release() override {
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
      // A balanced AddRef/Release inside the destructor must not delete
      // the object a second time.
      refs_.store(1, std::memory_order_relaxed);
      delete this;
    }
    return left;
  }

  // The object's identity: the pointer QueryInterface(IID_IUnknown) gives.
  IUnknown *GetUnknown() noexcept {
    using First = std::tuple_element_t<0, std::tuple<Bases...>>;
    using FirstInterface =
        typename detail::FirstOf<typename detail::InterfacesOf<First>::type>::type;
    return static_cast<IUnknown *>(static_cast<FirstInterface *>(static_cast<First *>(this)));
  }

  // The current number of references (for diagnostics and tests).
  ULONG RefCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

protected:
  ComObject() noexcept { ModuleAddObject(); }
  ComObject(const ComObject &) = delete;
  ComObject &operator=(const ComObject &) = delete;
  virtual ~ComObject() { ModuleReleaseObject(); }

  // Interfaces beyond the listed ones. Stores an AddRef'd pointer in *ppv,
  // or answers E_NOINTERFACE.
  virtual HRESULT QueryExtraInterface(REFIID, void **) { return E_NOINTERFACE; }

private:
  template <class B> bool FindInBase(REFIID riid, void **ppv) {
    return FindInList<B>(typename detail::InterfacesOf<B>::type{}, riid, ppv);
  }
  template <class B, class... Is> bool FindInList(InterfaceList<Is...>, REFIID riid, void **ppv) {
    return (FindInChain<B, Is, Is>(riid, ppv) || ...);
  }
  // Walks from interface I through its base interfaces up to IUnknown.
  template <class B, class I, class C> bool FindInChain(REFIID riid, void **ppv) {
    if constexpr (std::is_same_v<C, IUnknown>) {
      return false;
    } else {
      if (riid == uuidof<C>()) {
        *ppv = static_cast<C *>(static_cast<I *>(static_cast<B *>(this)));
        return true;
      }
      return FindInChain<B, I, typename InterfaceTraits<C>::Base>(riid, ppv);
    }
  }

  std::atomic<ULONG> refs_{1};
};

// A new object in a ComPtr that holds its first reference. Throws what the
// constructor throws (std::bad_alloc).
template <class T, class... Args> ComPtr<T> MakeCom(Args &&...args) {
  ComPtr<T> object;
  object.Attach(new T(std::forward<Args>(args)...));
  return object;
}

// Creates an object of class T and asks it for `riid`: the body of a class
// factory's CreateInstance. E_OUTOFMEMORY when construction runs out of
// memory, E_NOINTERFACE (with the object gone) when T lacks the interface.
template <class T> HRESULT CreateComInstance(REFIID riid, void **ppv) noexcept {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  try {
    ComPtr<T> object = MakeCom<T>();
    return object->QueryInterface(riid, ppv);
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

} // namespace platform::com
