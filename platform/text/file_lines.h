// The lines of a text file read whole: CR LF or LF ends, a final line end
// adding no empty line. Views into the text; nothing is copied.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace platform::text {

// The position of the first line feed in `text`, or npos. The first bytes
// are looked at in place: a text of millions of empty or short lines would
// spend most of its time calling the library's search.
inline std::size_t FindLineFeed(std::string_view text) {
  constexpr std::size_t kInPlace = 16;
  const std::size_t inPlace = std::min(text.size(), kInPlace);
  for (std::size_t i = 0; i < inPlace; ++i)
    if (text[i] == '\n') return i;
  return inPlace == text.size() ? std::string_view::npos : text.find('\n', inPlace);
}

// Calls `visit` with a view of each line in turn, without its end.
template <typename Visit> void ForEachFileLine(std::string_view text, Visit &&visit) {
  while (!text.empty()) {
    const std::size_t end = FindLineFeed(text);
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

} // namespace platform::text
