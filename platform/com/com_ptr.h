// ComPtr: holds one reference to a COM object and releases it.
//
//   ComPtr<IDispatch> dispatch;
//   HRESULT hr = unknown->QueryInterface(IID_PPV_ARGS(dispatch.ReleaseAndGetAddressOf()));
//   ComPtr<IPersistStreamInit> persist;
//   hr = dispatch.As(&persist);
//
// Constructing from or assigning a raw pointer AddRefs it (the caller keeps
// its own reference); Attach takes over a reference without AddRef.
#pragma once

#include "platform/com/unknown.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace platform::com {

template <class T> class ComPtr {
public:
  using Interface = T;

  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  ComPtr(T *p) noexcept : p_(p) { AddRefHeld(); }
  ComPtr(const ComPtr &other) noexcept : p_(other.p_) { AddRefHeld(); }
  template <class U>
  requires std::is_convertible_v<U *, T *> ComPtr(const ComPtr<U> &other)
  noexcept : p_(other.Get()) { AddRefHeld(); }
  ComPtr(ComPtr &&other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
  requires std::is_convertible_v<U *, T *> ComPtr(ComPtr<U> &&other)
  noexcept : p_(other.Detach()) {}
  ~ComPtr() { Reset(); }

  ComPtr &operator=(const ComPtr &other) noexcept {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr &operator=(ComPtr &&other) noexcept {
    ComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ComPtr &operator=(T *p) noexcept {
    ComPtr(p).Swap(*this);
    return *this;
  }
  ComPtr &operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  T *Get() const noexcept { return p_; }
  T *operator->() const noexcept { return p_; }
  T &operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // The address of the held pointer, for an out-parameter (the held
  // reference is released first).
  T **ReleaseAndGetAddressOf() noexcept {
    Reset();
    return &p_;
  }

  // Takes over a reference (no AddRef); the old one is released.
  void Attach(T *p) noexcept {
    if (p_ != nullptr && p_ != p) p_->Release();
    p_ = p;
  }
  // Gives the reference up to the caller (no Release).
  T *Detach() noexcept { return std::exchange(p_, nullptr); }
  void Reset() noexcept {
    if (T *p = std::exchange(p_, nullptr)) p->Release();
  }
  void Swap(ComPtr &other) noexcept { std::swap(p_, other.p_); }

  // A new reference for an out-parameter. E_POINTER for null.
  HRESULT CopyTo(T **out) const noexcept {
    if (out == nullptr) return E_POINTER;
    AddRefHeld();
    *out = p_;
    return S_OK;
  }

  // QueryInterface for another interface. E_POINTER when nothing is held.
  template <ComInterface U> HRESULT As(ComPtr<U> *out) const noexcept {
    if (out == nullptr) return E_POINTER;
    if (p_ == nullptr) {
      out->Reset();
      return E_POINTER;
    }
    return p_->QueryInterface(uuidof<U>(),
                              reinterpret_cast<void **>(out->ReleaseAndGetAddressOf()));
  }
  HRESULT AsIID(REFIID iid, void **out) const noexcept {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return p_ == nullptr ? E_POINTER : p_->QueryInterface(iid, out);
  }

  friend bool operator==(const ComPtr &a, std::nullptr_t) noexcept { return a.p_ == nullptr; }
  template <class U> friend bool operator==(const ComPtr &a, const ComPtr<U> &b) noexcept {
    return a.Get() == b.Get();
  }

private:
  void AddRefHeld() const noexcept {
    if (p_ != nullptr) p_->AddRef();
  }

  T *p_ = nullptr;
};

// QueryInterface of any object for interface I; null when it has none.
template <ComInterface I, class T> ComPtr<I> QueryAs(T *object) noexcept {
  ComPtr<I> result;
  if (object != nullptr)
    object->QueryInterface(uuidof<I>(), reinterpret_cast<void **>(result.ReleaseAndGetAddressOf()));
  return result;
}

} // namespace platform::com
