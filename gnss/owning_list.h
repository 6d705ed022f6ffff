// The owning object list that the waypoint, satellite and track lists wrap:
// the list frees an item whenever it removes or replaces it, and when it is
// destroyed. Items are handed over as raw pointers, as the receiver's hosts
// hand them; storing the very object that a slot already holds frees
// nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gnss {

template <typename T> class TOwningList {
public:
  TOwningList() = default;
  TOwningList(const TOwningList &) = delete;
  TOwningList &operator=(const TOwningList &) = delete;

  int Count() const { return int(items_.size()); }

  // The item, or nothing when Index is at or beyond Count.
  T *GetItem(int Index) const {
    checkNotNegative(Index);
    return Index < Count() ? items_[std::size_t(Index)].get() : nullptr;
  }

  // Frees the old item and stores the new one; an index at or beyond Count
  // is ignored (and the item stays the caller's).
  void SetItem(int Index, T *Item) {
    checkNotNegative(Index);
    if (Index >= Count()) return;
    auto &slot = items_[std::size_t(Index)];
    if (slot.get() != Item) slot.reset(Item);
  }

  // Frees the item at Index; an index at or beyond Count is ignored.
  void Delete(int Index) {
    checkNotNegative(Index);
    if (Index >= Count()) return;
    items_.erase(items_.begin() + Index);
  }

  // Deletes every item, last first.
  void Clear() {
    while (!items_.empty())
      items_.pop_back();
  }

  bool Holds(const T *Item) const {
    for (const auto &item : items_)
      if (item.get() == Item) return true;
    return false;
  }

protected:
  int Append(T *Item) {
    items_.emplace_back(Item);
    return Count() - 1;
  }
  void InsertAt(int Index, T *Item) { items_.emplace(items_.begin() + Index, Item); }
  void DropOldest(std::size_t n) {
    items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(n));
  }

  static void checkNotNegative(int Index) {
    if (Index < 0)
      throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
  }

  std::vector<std::unique_ptr<T>> items_;
};

} // namespace gnss
