// The texts of the hostile files the reader benchmarks feed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bench_support {

// `head`, then `piece` over and over until the text holds at least `size`
// bytes, then `tail`: millions of tiny records, or groups nested deep.
inline std::string RepeatedText(std::size_t size, std::string_view piece,
                                std::string_view head = {}, std::string_view tail = {}) {
  std::string text(head);
  text.reserve(size + piece.size() + tail.size());
  while (text.size() < size)
    text += piece;
  text += tail;
  return text;
}

} // namespace bench_support
