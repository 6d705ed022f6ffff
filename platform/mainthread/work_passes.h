// Work queued in order and run in passes, where a pass runs only what was
// waiting when it began: what is queued meanwhile waits for the next pass,
// as an event loop's pass over its posted events does, so that a thread
// that keeps queueing never keeps the main thread from its other work.
//
// Not locked: the owner guards it with its own lock, under which it queues
// and takes, and which it lets go while an item runs.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace platform::mainthread {

template <class Item> class WorkPasses {
public:
  // Where a pass ends: the items queued before it began.
  struct Pass {
    std::uint64_t end = 0;
  };

  void push(Item item) { items_.emplace_back(next_++, std::move(item)); }
  Pass begin() const { return Pass{next_}; }
  // The next item of `pass`, taken out of the queue; none once the items
  // queued before the pass began have all been taken.
  std::optional<Item> take(const Pass &pass) {
    if (items_.empty() || items_.front().first >= pass.end) return std::nullopt;
    Item item = std::move(items_.front().second);
    items_.pop_front();
    return item;
  }
  bool empty() const { return items_.empty(); }
  // Everything still queued, taken out (to be dropped outside the lock).
  std::deque<std::pair<std::uint64_t, Item>> takeAll() { return std::exchange(items_, {}); }

private:
  std::uint64_t next_ = 0;
  std::deque<std::pair<std::uint64_t, Item>> items_; // by the order queued
};

} // namespace platform::mainthread
