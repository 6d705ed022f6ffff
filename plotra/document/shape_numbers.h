#pragma once
// Every shape of a drawing by its number. A drawing numbers its shapes from
// 1 upwards, so a run of numbers is held in a plain array (a lookup is an
// index, adding the next number an append, and a million shapes of a file
// cost no allocation each): from 1, or, once the array has emptied, from
// the first number added far beyond it (a DXF import numbers a block's
// template and gives the numbers up again, and the drawing's shapes take
// the numbers after them). Any other number (renumbered far away, zero or
// negative) is kept in an ordered map beside it. A number is held at most
// once, in one of the two.

#include "plotra/document/mapped_list.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace plotra {

class CObjShape;

class ShapeNumbers {
public:
  // Null when the number is not held.
  CObjShape *Find(std::int32_t number) const;
  bool Contains(std::int32_t number) const { return Find(number) != nullptr; }
  // Adds the pair; a number already held keeps its shape (false).
  bool Add(std::int32_t number, CObjShape *shape);
  void Erase(std::int32_t number);
  void Clear();
  // Room for `more` numbers that follow the array's without growing it
  // step by step (see reserve_growing.h).
  void Reserve(std::size_t more);
  std::size_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The highest number held; none when empty.
  std::optional<std::int32_t> Highest() const;

private:
  bool InArray(std::int32_t number) const {
    return number >= base_ && std::size_t(std::int64_t(number) - base_) < array_.size();
  }
  // The number after the array's highest.
  std::int64_t NextAfterArray() const { return std::int64_t(base_) + std::int64_t(array_.size()); }
  // Moves the numbers that now follow the array on without a gap into it.
  void AbsorbFollowing();

  // A number at most this far beyond the array's highest joins the array,
  // the numbers between left empty: a drawing numbered by a running counter
  // leaves a gap where a shape was numbered and taken out again (a DXF
  // attribute, numbered again as a member of its block's copy), and every
  // number after such a gap would otherwise go to the ordered map.
  static constexpr std::size_t kGapJoined = 16;

  // array_[n - base_] holds number n (null: not held). The last slot is
  // never null, so the array's highest number is base_ + size - 1.
  MappedList<CObjShape *> array_;
  std::int32_t base_ = 1;
  std::map<std::int32_t, CObjShape *> others_; // never a number of the array's range
  std::size_t count_ = 0;
};

} // namespace plotra
