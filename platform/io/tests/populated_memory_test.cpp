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

// Blocks start on a huge-page boundary, so the whole of each can be backed
// by huge pages; trimming the mapping to it, and freeing one block, leaves
// the blocks beside it whole.
TEST(PopulatedMemory, BlocksStartOnAHugePageBoundaryAndFreeOnlyThemselves) {
  constexpr std::size_t kHugePage = std::size_t(2) << 20;
  PopulatedAllocator<std::uint8_t> allocator;
  std::vector<std::pair<std::uint8_t *, std::size_t>> blocks;
  for (const std::size_t bytes : {kPopulateFrom, kHugePage, kHugePage + 1, 5 * kHugePage - 3}) {
    std::uint8_t *p = allocator.allocate(bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kHugePage, 0u) << bytes;
    std::fill(p, p + bytes, std::uint8_t(bytes));
    blocks.emplace_back(p, bytes);
  }
  allocator.deallocate(blocks[1].first, blocks[1].second);
  allocator.deallocate(blocks[2].first, blocks[2].second);
  for (const std::size_t i : {std::size_t(0), std::size_t(3)}) {
    const auto [p, bytes] = blocks[i];
    EXPECT_TRUE(std::all_of(p, p + bytes, [&](std::uint8_t b) { return b == std::uint8_t(bytes); }))
        << bytes;
    allocator.deallocate(p, bytes);
  }
}

TEST(PopulatedMemory, ABlockTooLargeForTheAddressSpaceThrowsBadAlloc) {
  PopulatedAllocator<std::uint64_t> allocator;
  EXPECT_THROW((void)allocator.allocate(std::size_t(-1) / 4), std::bad_alloc);
  EXPECT_THROW((void)allocator.allocate(std::size_t(1) << 58), std::bad_alloc);
}

} // namespace
