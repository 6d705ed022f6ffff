#pragma once
// NumberedSlots: the numbers 0, 1, 2, ... of entries a caller keeps in the
// order they were added (a table's records, the styles a reader met), found
// by key through open addressing. A file may give 100,000 keys or more.
//
// A slot holds an entry's number and the low 32 bits of its key's hash: a
// probe compares keys (through the caller) only where those agree, and the
// slots grow without a key being read or hashed again, so entries may lie
// far apart. At most half the slots are taken. The caller's hash must be
// good in its low bits; it is given again for every call on the same key.

#include "plotra/document/mapped_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace plotra {

class NumberedSlots {
public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Numbers and slot positions stay within the 32 bits a slot keeps.
  static constexpr std::size_t kMostEntries = std::size_t(1) << 30;

  std::size_t size() const { return count_; }

  // The number of the entry filed under `hash` that `matches(number)`
  // accepts; kNone when there is none.
  template <typename Matches> std::size_t Find(std::uint64_t hash, Matches matches) const {
    if (slots_.empty()) return kNone;
    const Slot &slot = slots_[SlotOf(hash, matches)];
    return slot.number == 0 ? kNone : std::size_t(slot.number) - 1;
  }

  // The same; when there is none, the next number (size()) is filed under
  // `hash` and answered, with true: the caller adds that entry. Throws
  // std::length_error beyond kMostEntries, filing nothing.
  template <typename Matches>
  std::pair<std::size_t, bool> FindOrAdd(std::uint64_t hash, Matches matches) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    Slot &slot = slots_[SlotOf(hash, matches)];
    if (slot.number != 0) return {std::size_t(slot.number) - 1, false};
    if (count_ >= kMostEntries) throw std::length_error("entries beyond their index");
    slot = Slot{std::uint32_t(++count_), std::uint32_t(hash)};
    return {count_ - 1, true};
  }

  // Starts fetching the slot where `hash` is looked for first: a caller
  // that files a run of keys asks a few keys ahead, so that slots far apart
  // in a large table are not waited for one by one. Changes nothing.
  void Prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[std::size_t(hash) & (slots_.size() - 1)]);
  }

private:
  struct Slot {
    std::uint32_t number = 0; // the entry's number + 1; 0: an empty slot
    std::uint32_t hash = 0;   // the low half of its key's hash
  };

  // The slot of the entry `matches` accepts, or the empty slot where it
  // belongs; there are slots.
  template <typename Matches> std::size_t SlotOf(std::uint64_t hash, Matches &matches) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
      const Slot &slot = slots_[i];
      if (slot.number == 0 ||
          (slot.hash == std::uint32_t(hash) && matches(std::size_t(slot.number) - 1)))
        return i;
    }
  }

  void Grow() {
    MappedList<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()), Slot{});
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot &slot : old) {
      if (slot.number == 0) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].number != 0)
        i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  MappedList<Slot> slots_; // none, or a power of two of them
  std::size_t count_ = 0;
};

} // namespace plotra
