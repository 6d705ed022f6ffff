#pragma once
// The text of a text shape, shared by the copies of the shape: copying one
// copies a pointer, so the 16,384 copies a DXF block makes of a label of
// 60 KB hold one text, not a gigabyte of them. A text never changes once
// made; giving a shape another text gives it a body of its own.
//
// With the body lives the form the text is laid in and what fonts measured
// of it (LaidText), made when first asked for: a text is measured once per
// font however many shapes share it. Shapes that share a body may be
// measured from several threads (two drawings): the body guards what it
// keeps.

#include "plotra/document/laid_text.h"

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace plotra {

class SharedText {
public:
  SharedText() = default;
  SharedText(std::string text);
  SharedText(std::string_view text) : SharedText(std::string(text)) {}
  SharedText(const char *text) : SharedText(std::string(text)) {}

  const std::string &str() const { return body_ ? body_->text : Empty(); }
  operator const std::string &() const { return str(); }
  operator std::string_view() const { return str(); }
  bool empty() const { return str().empty(); }
  std::size_t size() const { return str().size(); }

  friend bool operator==(const SharedText &a, const SharedText &b) {
    return a.body_ == b.body_ || a.str() == b.str();
  }
  friend bool operator==(const SharedText &a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const SharedText &a, const std::string &b) { return a.str() == b; }
  friend bool operator==(const SharedText &a, const char *b) { return a.str() == b; }
  friend std::ostream &operator<<(std::ostream &out, const SharedText &text);

  // Calls `use` with the laid form of the text (made on first use), while
  // no other thread uses it; `use` must not ask for it again.
  template <typename Use> decltype(auto) WithLaid(Use &&use) const {
    Body &body = *BodyForLaying();
    const Guard guard(body.busy);
    if (!body.laid) body.laid = std::make_unique<LaidText>(body.text);
    return use(*body.laid);
  }

private:
  struct Body {
    explicit Body(std::string t) : text(std::move(t)) {}
    const std::string text;
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    std::unique_ptr<LaidText> laid;
  };
  // Held while the laid form is used; uncontended but for two drawings
  // measuring one text at once.
  struct Guard {
    explicit Guard(std::atomic_flag &f) : flag(f) {
      while (flag.test_and_set(std::memory_order_acquire))
        flag.wait(true, std::memory_order_relaxed);
    }
    ~Guard() {
      flag.clear(std::memory_order_release);
      flag.notify_one();
    }
    std::atomic_flag &flag;
  };

  static const std::string &Empty();
  // The body; the empty texts share one that lives as long as the process.
  Body *BodyForLaying() const;

  std::shared_ptr<Body> body_; // null: the empty text
};

} // namespace plotra
