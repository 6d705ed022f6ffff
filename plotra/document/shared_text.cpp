/*
 * Allocates a body only for non-empty text; empty ones keep a null pointer and fall back on
 * function statics.
 */
#include "plotra/document/shared_text.h"

#include <ostream>

namespace plotra {

SharedText::SharedText(std::string text) {
  if (!text.empty()) body_ = std::make_shared<Body>(std::move(text));
}

const std::string &SharedText::Empty() {
  static const std::string empty;
  return empty;
}

SharedText::Body *SharedText::BodyForLaying() const {
  if (body_) return body_.get();
  // Never deleted, so it outlasts static destructors that may still measure text.
  static Body *const empty = new Body(std::string());
  return empty;
}

std::ostream &operator<<(std::ostream &out, const SharedText &text) {
  return out << text.str();
}

} // namespace plotra
