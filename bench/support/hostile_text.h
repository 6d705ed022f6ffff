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

// One line of `size` bytes of `ch` with no end of line anywhere.
inline std::string OneLine(std::size_t size, char ch) {
  return std::string(size, ch);
}

// `size` empty lines: nothing but line feeds.
inline std::string EmptyLines(std::size_t size) {
  return std::string(size, '\n');
}

} // namespace bench_support
