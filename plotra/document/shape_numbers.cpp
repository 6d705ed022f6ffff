/*
 * Files each shape under its number in one of two arrays or a map. Add tries the places in turn
 * and has Grow extend an array, which also takes in the map entries it reaches; Erase cuts empty
 * slots off an array's end. Lookups rely on the map holding no number inside an array's range.
 */
#include "plotra/document/shape_numbers.h"

#include "plotra/document/reserve_growing.h"

#include <algorithm>

namespace plotra {

CObjShape *ShapeNumbers::Find(std::int32_t number) const {
  if (low_.Holds(number)) return low_.At(number);
  if (high_.Holds(number)) return high_.At(number);
  if (others_.empty()) return nullptr;
  const auto it = others_.find(number);
  return it == others_.end() ? nullptr : it->second;
}

ShapeNumbers::Run *ShapeNumbers::RunHolding(std::int32_t number) {
  return low_.Holds(number) ? &low_ : high_.Holds(number) ? &high_ : nullptr;
}

// The map is searched before a run may grow, or the number could end up both there and in the run.
// On an empty object 16 joins the run from 1 (16 - 1 = 15, below 16) and leaves 15 null slots,
// while 17 starts high_.
bool ShapeNumbers::Add(std::int32_t number, CObjShape *shape) {
  if (Run *const holder = RunHolding(number); holder != nullptr) {
    CObjShape *&slot = holder->At(number);
    if (slot != nullptr) return false;
    slot = shape;
  } else if (!others_.empty() && others_.contains(number)) {
    return false;
  } else if (number >= 1 && Joins(low_, number) && (high_.held.empty() || number < high_.base)) {
    Grow(low_, number, shape);
  } else if (!high_.held.empty() && Joins(high_, number)) {
    Grow(high_, number, shape);
  } else if (high_.held.empty() && number > low_.Next()) {
    // Far beyond the run from 1: a run starts at the number.
    high_.base = number;
    Grow(high_, number, shape);
  } else {
    others_.emplace(number, shape);
  }
  ++count_;
  return true;
}

void ShapeNumbers::Grow(Run &run, std::int32_t number, CObjShape *shape) {
  if (others_.empty()) {
    // Nothing to move in: the numbering of a drawing in order.
    run.held.resize(std::size_t(std::int64_t(number) - run.base), nullptr);
    run.held.push_back(shape);
    return;
  }
  // Next() is at most `number` here, so the cast fits. An entry leaves the map as it moves, or its
  // number would be held twice.
  for (auto it = others_.lower_bound(std::int32_t(run.Next())); run.Next() < number;) {
    if (it != others_.end() && it->first == run.Next()) {
      run.held.push_back(it->second);
      it = others_.erase(it);
    } else {
      run.held.push_back(nullptr);
    }
  }
  run.held.push_back(shape);
  // No number follows INT32_MAX, and the cast below could not hold Next().
  if (run.Next() > INT32_MAX) return;
  for (auto it = others_.find(std::int32_t(run.Next()));
       it != others_.end() && it->first == run.Next(); it = others_.erase(it))
    run.held.push_back(it->second);
}

void ShapeNumbers::Erase(std::int32_t number) {
  Run *const holder = RunHolding(number);
  if (holder == nullptr) {
    count_ -= others_.erase(number);
    return;
  }
  CObjShape *&slot = holder->At(number);
  if (slot == nullptr) return;
  slot = nullptr;
  --count_;
  // Keeps the last slot non-null, as Next() and Highest() require: erasing 5 from 1, 2, 5 also
  // drops the null slots of 4 and 3, and Next() is 3.
  while (!holder->held.empty() && holder->held.back() == nullptr)
    holder->held.pop_back();
}

void ShapeNumbers::Clear() {
  // Their memory too: megabytes for a large drawing.
  MappedList<CObjShape *>().swap(low_.held);
  MappedList<CObjShape *>().swap(high_.held);
  others_.clear();
  count_ = 0;
}

void ShapeNumbers::Reserve(std::size_t more) {
  // For the numbers that follow the highest run.
  ReserveGrowing(high_.held.empty() ? low_.held : high_.held, more);
}

std::optional<std::int32_t> ShapeNumbers::Highest() const {
  std::optional<std::int32_t> highest;
  for (const Run *run : {&low_, &high_})
    if (!run->held.empty())
      highest = std::max(highest.value_or(INT32_MIN), std::int32_t(run->Next() - 1));
  if (!others_.empty()) highest = std::max(highest.value_or(INT32_MIN), others_.rbegin()->first);
  return highest;
}

} // namespace plotra
