#include "plotra/document/shape_numbers.h"

#include "plotra/document/reserve_growing.h"

#include <algorithm>

namespace plotra {

CObjShape *ShapeNumbers::Find(std::int32_t number) const {
  if (InArray(number)) return array_[std::size_t(std::int64_t(number) - base_)];
  if (others_.empty()) return nullptr;
  const auto it = others_.find(number);
  return it == others_.end() ? nullptr : it->second;
}

bool ShapeNumbers::Add(std::int32_t number, CObjShape *shape) {
  if (InArray(number)) {
    CObjShape *&slot = array_[std::size_t(std::int64_t(number) - base_)];
    if (slot != nullptr) return false;
    slot = shape;
    ++count_;
    return true;
  }
  if (array_.empty() && !others_.contains(number)) {
    // The array starts again: from 1, or at a number far beyond.
    base_ = number > std::int64_t(kGapJoined) + 1 ? number : 1;
  }
  if (number >= 1 && number >= NextAfterArray() &&
      std::int64_t(number) - NextAfterArray() < std::int64_t(kGapJoined) &&
      !others_.contains(number)) {
    // The array grows to the number; numbers held between move into it.
    for (auto it = others_.lower_bound(std::int32_t(NextAfterArray()));
         NextAfterArray() < number;) {
      if (it != others_.end() && it->first == NextAfterArray()) {
        array_.push_back(it->second);
        it = others_.erase(it);
      } else {
        array_.push_back(nullptr);
      }
    }
    array_.push_back(shape);
    AbsorbFollowing();
  } else if (!others_.emplace(number, shape).second) {
    return false;
  }
  ++count_;
  return true;
}

void ShapeNumbers::AbsorbFollowing() {
  if (NextAfterArray() > INT32_MAX) return;
  for (auto it = others_.find(std::int32_t(NextAfterArray()));
       it != others_.end() && it->first == NextAfterArray(); it = others_.erase(it))
    array_.push_back(it->second);
}

void ShapeNumbers::Erase(std::int32_t number) {
  if (!InArray(number)) {
    count_ -= others_.erase(number);
    return;
  }
  CObjShape *&slot = array_[std::size_t(std::int64_t(number) - base_)];
  if (slot == nullptr) return;
  slot = nullptr;
  --count_;
  while (!array_.empty() && array_.back() == nullptr)
    array_.pop_back();
}

void ShapeNumbers::Clear() {
  array_.clear();
  others_.clear();
  count_ = 0;
  base_ = 1;
}

void ShapeNumbers::Reserve(std::size_t more) {
  ReserveGrowing(array_, more);
}

std::optional<std::int32_t> ShapeNumbers::Highest() const {
  std::optional<std::int32_t> highest;
  if (!array_.empty()) highest = std::int32_t(NextAfterArray() - 1);
  if (!others_.empty())
    highest = std::max(highest.value_or(others_.rbegin()->first), others_.rbegin()->first);
  return highest;
}

} // namespace plotra
