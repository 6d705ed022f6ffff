#include "plotra/document/shape_numbers.h"

#include "plotra/document/reserve_growing.h"

#include <algorithm>

namespace plotra {

CObjShape *ShapeNumbers::Find(std::int32_t number) const {
  if (InArray(number)) return array_[std::size_t(number) - 1];
  if (others_.empty()) return nullptr;
  const auto it = others_.find(number);
  return it == others_.end() ? nullptr : it->second;
}

bool ShapeNumbers::Add(std::int32_t number, CObjShape *shape) {
  if (InArray(number)) {
    CObjShape *&slot = array_[std::size_t(number) - 1];
    if (slot != nullptr) return false;
    slot = shape;
  } else if (number >= 1 && std::size_t(number) - array_.size() <= kGapJoined &&
             !others_.contains(number)) {
    // The array grows to the number; numbers held between move into it.
    for (auto it = others_.upper_bound(std::int32_t(array_.size()));
         array_.size() + 1 < std::size_t(number);) {
      if (it != others_.end() && std::size_t(it->first) == array_.size() + 1) {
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
  for (auto it = others_.find(std::int32_t(array_.size()) + 1);
       it != others_.end() && std::size_t(it->first) == array_.size() + 1; it = others_.erase(it))
    array_.push_back(it->second);
}

void ShapeNumbers::Erase(std::int32_t number) {
  if (!InArray(number)) {
    count_ -= others_.erase(number);
    return;
  }
  CObjShape *&slot = array_[std::size_t(number) - 1];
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
}

void ShapeNumbers::Reserve(std::size_t more) {
  ReserveGrowing(array_, more);
}

std::optional<std::int32_t> ShapeNumbers::Highest() const {
  std::optional<std::int32_t> highest;
  if (!array_.empty()) highest = std::int32_t(array_.size());
  if (!others_.empty())
    highest = std::max(highest.value_or(others_.rbegin()->first), others_.rbegin()->first);
  return highest;
}

} // namespace plotra
