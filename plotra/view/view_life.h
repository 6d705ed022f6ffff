#pragma once
// A weak watch on a drawing view's life. Code that fires an event, or calls
// something that may fire one, takes a ViewLife first: the host's handler
// runs synchronously and may destroy the view; afterwards the watch tells
// whether the view may still be touched.

#include <memory>

namespace plotra {

class ViewLife {
public:
  ViewLife() = default;
  explicit ViewLife(const std::shared_ptr<const void> &token) : token_(token) {}
  // True while the view lives.
  explicit operator bool() const { return !token_.expired(); }

private:
  std::weak_ptr<const void> token_;
};

} // namespace plotra
