// What a realised font has measured already: the advances of short lines
// and the A, B and C widths of characters. Measuring a line shapes it
// through the font engine (a microsecond or more), while a drawing asks for
// the same lines of one font again and again: every text is measured for
// the index, for its box and for each line it draws, and a drawing of many
// labels repeats them ("T1", "12.5"). A realised font never changes, so an
// answer once measured is the answer, where it depends on the font alone: a
// measure that takes a second argument, `bool &keep`, may set it false to
// say that its answer depends on more and is not to be kept.
//
// Bounded: only lines of at most kMaxLineBytes are kept, at most kMaxEntries
// of each kind (enough for the depth labels of a survey sheet, a few
// thousand values; some hundred kilobytes at most), and the memo is emptied
// when full. Safe to use from several threads at once (the bands of a
// picture draw in parallel with one font); the measuring itself runs
// outside the lock.
#pragma once

#include "platform/gdi/types.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace platform::gdi {

class MeasureMemo {
public:
  static constexpr std::size_t kMaxLineBytes = 32;
  static constexpr std::size_t kMaxEntries = 4096;

  // The advance of the line, measured by `measure(line)` unless known.
  template <typename Measure> std::int32_t Advance(std::string_view line, Measure &&measure) {
    bool keep = line.size() <= kMaxLineBytes;
    if (!keep) return Measured(measure, line, keep);
    {
      const std::lock_guard lock(mutex_);
      if (const auto it = advances_.find(line); it != advances_.end()) return it->second;
    }
    const std::int32_t advance = Measured(measure, line, keep);
    if (!keep) return advance;
    const std::lock_guard lock(mutex_);
    if (advances_.size() >= kMaxEntries) advances_.clear();
    advances_.emplace(std::string(line), advance);
    return advance;
  }

  // The widths of the character, measured by `measure(ch)` unless known.
  template <typename Measure> std::optional<AbcWidths> Abc(char32_t ch, Measure &&measure) {
    {
      const std::lock_guard lock(mutex_);
      if (const auto it = abc_.find(ch); it != abc_.end()) return it->second;
    }
    bool keep = true;
    const std::optional<AbcWidths> abc = Measured(measure, ch, keep);
    if (!keep) return abc;
    const std::lock_guard lock(mutex_);
    if (abc_.size() >= kMaxEntries) abc_.clear();
    abc_.emplace(ch, abc);
    return abc;
  }

private:
  template <typename Measure, typename Key>
  static auto Measured(Measure &measure, const Key &key, bool &keep) {
    if constexpr (std::is_invocable_v<Measure &, const Key &, bool &>)
      return measure(key, keep);
    else
      return measure(key);
  }

  // Lines are looked up by view, without a string made for the lookup.
  struct LineHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  std::mutex mutex_;
  std::unordered_map<std::string, std::int32_t, LineHash, std::equal_to<>> advances_;
  std::unordered_map<char32_t, std::optional<AbcWidths>> abc_;
};

} // namespace platform::gdi
