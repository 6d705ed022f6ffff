#pragma once
// Every shape of a drawing by its number. A drawing numbers its shapes from
// 1 upwards, so runs of numbers are held in plain arrays (a lookup is an
// index, adding the next number an append, and a million shapes of a file
// cost no allocation each): one from 1, and one from the first number added
// far beyond that one while it is empty (a DXF import numbers a block's
// template and gives the numbers up again, and the drawing's shapes take
// the numbers after them). Any other number (renumbered far away, zero or
// negative) is kept in an ordered map beside them. A number is held at most
// once, in one of the three.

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

  // How many numbers are kept in the ordered map (for tests: each costs a
  // node of the map instead of a slot of an array).
  std::size_t HeldApart() const { return others_.size(); }

private:
  // A run of numbers: held[n - base] is number n's shape (null: none). The
  // last slot is never null, so the run's highest number is base + size - 1.
  struct Run {
    MappedList<CObjShape *> held;
    std::int32_t base = 1;
    bool Holds(std::int32_t number) const {
      return number >= base && std::size_t(std::int64_t(number) - base) < held.size();
    }
    CObjShape *&At(std::int32_t number) { return held[std::size_t(std::int64_t(number) - base)]; }
    CObjShape *At(std::int32_t number) const {
      return held[std::size_t(std::int64_t(number) - base)];
    }
    // The number after the run's highest.
    std::int64_t Next() const { return std::int64_t(base) + std::int64_t(held.size()); }
  };
  // Whether `number` joins `run`: at most kGapJoined - 1 numbers beyond
  // its highest.
  static bool Joins(const Run &run, std::int32_t number) {
    return number >= run.Next() && std::int64_t(number) - run.Next() < std::int64_t(kGapJoined);
  }
  // The run whose range holds `number`, if any.
  Run *RunHolding(std::int32_t number);
  // The run grows to `number`, which it then holds; numbers held between
  // and after it without a gap move into it from the map.
  void Grow(Run &run, std::int32_t number, CObjShape *shape);

  // A number at most this far beyond a run's highest joins the run, the
  // numbers between left empty: a drawing numbered by a running counter
  // leaves a gap where a shape was numbered and taken out again (a DXF
  // attribute, numbered again as a member of its block's copy), and every
  // number after such a gap would otherwise go to the ordered map.
  static constexpr std::size_t kGapJoined = 16;

  Run low_;  // from 1
  Run high_; // from a number far beyond low_, below which low_ stays
  std::map<std::int32_t, CObjShape *> others_; // never a number of a run's range
  std::size_t count_ = 0;
};

} // namespace plotra
