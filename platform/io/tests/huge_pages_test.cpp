#include "platform/io/huge_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::io::HugePageAllocator;
using platform::io::kHugePageBytes;
using platform::io::kHugePagesFrom;

// Below, at and above the size from which blocks are mapped: a mapped block
// reads as zero, and each holds what is written to every element and keeps
// it through growth that moves it from one kind of block to the other.
TEST(HugePages, VectorsOfEverySizeHoldTheirElementsAcrossTheMappingThreshold) {
  for (const std::size_t count :
       {std::size_t(1), kHugePagesFrom / 8 - 1, kHugePagesFrom / 8, 3 * kHugePagesFrom / 8 + 5}) {
    std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> v(count);
    if (count * 8 >= kHugePagesFrom) {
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
TEST(HugePages, ElementsWithAConstructorAreConstructed) {
  struct Slot {
    std::int32_t index = -1;
  };
  for (const std::size_t count : {std::size_t(3), kHugePagesFrom / 4 + 1}) {
    std::vector<Slot, HugePageAllocator<Slot>> v(count);
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](const Slot &s) { return s.index == -1; }))
        << count;
  }
}

// Whether the page at `at` is mapped in this process.
bool Mapped(const void *at) {
  unsigned char resident = 0;
  return ::mincore(const_cast<void *>(at), 4096, &resident) == 0;
}

// Blocks start on a huge-page boundary, so the whole of each can be backed
// by huge pages; trimming the mapping to it, and freeing one block, leaves
// the blocks beside it whole, and a freed block is no longer mapped: its
// memory is the system's again at once.
TEST(HugePages, BlocksStartOnAHugePageBoundaryAndGoBackToTheSystemWhenFreed) {
  HugePageAllocator<std::uint8_t> allocator;
  std::vector<std::pair<std::uint8_t *, std::size_t>> blocks;
  for (const std::size_t bytes :
       {kHugePagesFrom, kHugePageBytes, kHugePageBytes + 1, 5 * kHugePageBytes - 3}) {
    std::uint8_t *p = allocator.allocate(bytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kHugePageBytes, 0u) << bytes;
    std::fill(p, p + bytes, std::uint8_t(bytes));
    blocks.emplace_back(p, bytes);
  }
  for (const std::size_t i : {std::size_t(1), std::size_t(2)}) {
    const auto [p, bytes] = blocks[i];
    allocator.deallocate(p, bytes);
    EXPECT_FALSE(Mapped(p)) << bytes;
    EXPECT_FALSE(Mapped(p + bytes - 1)) << bytes;
  }
  for (const std::size_t i : {std::size_t(0), std::size_t(3)}) {
    const auto [p, bytes] = blocks[i];
    EXPECT_TRUE(std::all_of(p, p + bytes, [&](std::uint8_t b) { return b == std::uint8_t(bytes); }))
        << bytes;
    allocator.deallocate(p, bytes);
    EXPECT_FALSE(Mapped(p)) << bytes;
  }
}

// The kernel's word, in /proc/self/smaps, on whether the mapping that holds
// `at` may be backed by huge pages; -1 when it says nothing.
int HugePagesEligible(const void *at) {
  std::ifstream smaps("/proc/self/smaps");
  const auto address = reinterpret_cast<std::uintptr_t>(at);
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= address && address < to;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      return std::stoi(line.substr(12));
    }
  }
  return -1;
}

// The advice is what makes a mapped block cheap on a virtual machine: one
// fault per 2 MiB. A system that gives no huge pages at all is told apart.
TEST(HugePages, AMappedBlockIsAdvisedToBeBackedByHugePages) {
  std::string mode;
  std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), mode);
  if (mode.find("[never]") != std::string::npos || mode.empty())
    GTEST_SKIP() << "this system gives no transparent huge pages";
  void *block = platform::io::AllocateHugePages(3 * kHugePageBytes);
  const int eligible = HugePagesEligible(block);
  platform::io::FreeHugePages(block, 3 * kHugePageBytes);
  if (eligible < 0) GTEST_SKIP() << "/proc/self/smaps says nothing of huge pages";
  EXPECT_EQ(eligible, 1);
}

TEST(HugePages, ABlockTooLargeForTheAddressSpaceThrowsBadAlloc) {
  HugePageAllocator<std::uint64_t> allocator;
  EXPECT_THROW((void)allocator.allocate(std::size_t(-1) / 4), std::bad_alloc);
  EXPECT_THROW((void)allocator.allocate(std::size_t(1) << 58), std::bad_alloc);
  EXPECT_THROW((void)platform::io::AllocateHugePages(std::size_t(-1) - 10), std::bad_alloc);
}

} // namespace
