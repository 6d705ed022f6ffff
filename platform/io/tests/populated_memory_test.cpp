#include "platform/io/populated_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using platform::io::kPopulateFrom;
using platform::io::PopulatedAllocator;

// Below, at and above the size from which blocks are mapped: a mapped block
// reads as zero, and each holds what is written to every element and keeps
// it through growth that moves it from one kind of block to the other.
TEST(PopulatedMemory, VectorsOfEverySizeHoldTheirElementsAcrossTheMappingThreshold) {
  for (const std::size_t count :
       {std::size_t(1), kPopulateFrom / 8 - 1, kPopulateFrom / 8, 3 * kPopulateFrom / 8 + 5}) {
    std::vector<std::uint64_t, PopulatedAllocator<std::uint64_t>> v(count);
    if (count * 8 >= kPopulateFrom) {
      EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](std::uint64_t x) { return x == 0; })) << count;
    }
    for (std::size_t i = 0; i < count; ++i)
      v[i] = i * 2654435761u;
    v.resize(count * 2 + 1, 7);
    for (std::size_t i = 0; i < count; ++i)
      ASSERT_EQ(v[i], i * 2654435761u) << count << " at " << i;
    EXPECT_EQ(v.back(), 7u);
  }
}

// Elements with a constructor of their own are made by it in every block.
TEST(PopulatedMemory, ElementsWithAConstructorAreConstructed) {
  struct Slot {
    std::int32_t index = -1;
  };
  for (const std::size_t count : {std::size_t(3), kPopulateFrom / 4 + 1}) {
    std::vector<Slot, PopulatedAllocator<Slot>> v(count);
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](const Slot &s) { return s.index == -1; }))
        << count;
  }
}

TEST(PopulatedMemory, ABlockTooLargeForTheAddressSpaceThrowsBadAlloc) {
  PopulatedAllocator<std::uint64_t> allocator;
  EXPECT_THROW((void)allocator.allocate(std::size_t(-1) / 4), std::bad_alloc);
  EXPECT_THROW((void)allocator.allocate(std::size_t(1) << 58), std::bad_alloc);
}

} // namespace
