#include "platform/io/populated_memory.h"

#include "testing/nothing_kept.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using platform::io::AllocatePopulated;
using platform::io::FreePopulated;
using platform::io::KeptPopulatedBlocks;
using platform::io::KeptPopulatedBytes;
using platform::io::kPopulateFrom;
using platform::io::PopulatedAllocator;

constexpr std::size_t kHugePage = platform::io::kPopulatedAlignment; // as promised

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

// Whether the page at `at` is mapped in this process.
bool Mapped(const void *at) {
  unsigned char resident = 0;
  return ::mincore(const_cast<void *>(at), 4096, &resident) == 0;
}

bool AllZero(const std::uint8_t *p, std::size_t bytes) {
  return std::all_of(p, p + bytes, [](std::uint8_t b) { return b == 0; });
}

using testsupport::NothingKept;

// A block freed is handed out again for the next block of its size, zeroed
// like a fresh one; a larger kept block serves a smaller one: its first
// part is handed out, and the rest stays kept for the next.
TEST(PopulatedMemory, AFreedBlockIsHandedOutAgainZeroedAndCutToTheSizeAskedFor) {
  const NothingKept clean;
  const std::size_t bytes = 3 * kHugePage - 5;
  auto *first = static_cast<std::uint8_t *>(AllocatePopulated(bytes));
  std::fill(first, first + bytes, 0xAB);
  FreePopulated(first, bytes);
  EXPECT_EQ(KeptPopulatedBlocks(), 1u);
  EXPECT_EQ(KeptPopulatedBytes(), 3 * kHugePage);

  auto *again = static_cast<std::uint8_t *>(AllocatePopulated(bytes));
  EXPECT_EQ(again, first);
  EXPECT_TRUE(AllZero(again, bytes));
  EXPECT_EQ(KeptPopulatedBlocks(), 0u);
  std::fill(again, again + bytes, 0xCD);
  FreePopulated(again, bytes);

  auto *smaller = static_cast<std::uint8_t *>(AllocatePopulated(kHugePage));
  EXPECT_EQ(smaller, first);
  EXPECT_TRUE(AllZero(smaller, kHugePage));
  EXPECT_EQ(KeptPopulatedBlocks(), 1u);
  EXPECT_EQ(KeptPopulatedBytes(), 2 * kHugePage);
  auto *rest = static_cast<std::uint8_t *>(AllocatePopulated(2 * kHugePage));
  EXPECT_EQ(rest, first + kHugePage);
  EXPECT_TRUE(AllZero(rest, 2 * kHugePage));
  EXPECT_EQ(KeptPopulatedBytes(), 0u);
  std::fill(smaller, smaller + kHugePage, 0xEF);
  FreePopulated(smaller, kHugePage);
  FreePopulated(rest, 2 * kHugePage);
  EXPECT_EQ(KeptPopulatedBytes(), 3 * kHugePage);
}

// A block for a user that makes what it reads is handed out as it was left
// when it was kept (and zero when fresh): zeroing it would be wasted.
TEST(PopulatedMemory, AnUnzeroedBlockIsHandedOutAsItWasLeft) {
  const NothingKept clean;
  auto *block = static_cast<std::uint8_t *>(platform::io::AllocatePopulatedUnzeroed(kHugePage));
  EXPECT_TRUE(AllZero(block, kHugePage));
  std::fill(block, block + kHugePage, 0x5A);
  FreePopulated(block, kHugePage);
  auto *again = static_cast<std::uint8_t *>(platform::io::AllocatePopulatedUnzeroed(kHugePage));
  ASSERT_EQ(again, block);
  EXPECT_TRUE(std::all_of(again, again + kHugePage, [](std::uint8_t b) { return b == 0x5A; }));
  FreePopulated(again, kHugePage);
}

// A block larger than every kept one, when enough is kept, is made of the
// kept blocks' pages, the newest first, moved rather than supplied afresh:
// what was left in them is still there (zeroed only when asked), and a
// kept block longer than the part needed keeps its rest.
TEST(PopulatedMemory, ABlockLargerThanAnyKeptIsMadeOfTheKeptPages) {
  const NothingKept clean;
  const auto fill = [](void *at, std::size_t bytes, std::uint8_t value) {
    std::fill_n(static_cast<std::uint8_t *>(at), bytes, value);
  };
  auto *older = static_cast<std::uint8_t *>(AllocatePopulated(2 * kHugePage));
  auto *newer = static_cast<std::uint8_t *>(AllocatePopulated(2 * kHugePage));
  fill(older, 2 * kHugePage, 0x11);
  fill(newer, 2 * kHugePage, 0x22);
  FreePopulated(older, 2 * kHugePage);
  FreePopulated(newer, 2 * kHugePage);

  auto *made = static_cast<std::uint8_t *>(platform::io::AllocatePopulatedUnzeroed(3 * kHugePage));
  EXPECT_TRUE(std::all_of(made, made + 2 * kHugePage, [](std::uint8_t b) { return b == 0x22; }));
  EXPECT_TRUE(std::all_of(made + 2 * kHugePage, made + 3 * kHugePage,
                          [](std::uint8_t b) { return b == 0x11; }));
  EXPECT_FALSE(Mapped(newer));
  EXPECT_FALSE(Mapped(older));
  EXPECT_TRUE(Mapped(older + kHugePage)) << "the rest of the older block stays kept";
  EXPECT_EQ(KeptPopulatedBlocks(), 1u);
  EXPECT_EQ(KeptPopulatedBytes(), kHugePage);
  FreePopulated(made, 3 * kHugePage);

  // Four huge pages kept; five asked for: too few to make it of.
  auto *fresh = static_cast<std::uint8_t *>(AllocatePopulated(5 * kHugePage));
  EXPECT_EQ(KeptPopulatedBytes(), 4 * kHugePage);
  EXPECT_TRUE(AllZero(fresh, 5 * kHugePage));
  // Asked zeroed, it reads zero.
  auto *zeroed = static_cast<std::uint8_t *>(AllocatePopulated(4 * kHugePage));
  EXPECT_EQ(KeptPopulatedBytes(), 0u);
  EXPECT_TRUE(AllZero(zeroed, 4 * kHugePage));
  FreePopulated(zeroed, 4 * kHugePage);
  FreePopulated(fresh, 5 * kHugePage);
}

// Under AddressSanitizer a kept block reads as freed memory, and reads as
// memory again once handed out, the rest of it unmapped clean: a use of a
// block after it was freed is caught as one of the general allocator's.
TEST(PopulatedMemory, AKeptBlockIsPoisonedUnderAddressSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
  const NothingKept clean;
  const std::size_t bytes = 2 * kHugePage;
  auto *block = static_cast<std::uint8_t *>(AllocatePopulated(bytes));
  EXPECT_FALSE(__asan_address_is_poisoned(block + bytes - 1));
  FreePopulated(block, bytes);
  EXPECT_TRUE(__asan_address_is_poisoned(block));
  EXPECT_TRUE(__asan_address_is_poisoned(block + bytes - 1));
  auto *again = static_cast<std::uint8_t *>(AllocatePopulated(kHugePage));
  ASSERT_EQ(again, block);
  EXPECT_FALSE(__asan_address_is_poisoned(again));
  EXPECT_FALSE(__asan_address_is_poisoned(again + kHugePage - 1));
  FreePopulated(again, kHugePage);
  EXPECT_TRUE(__asan_address_is_poisoned(again));
#else
  GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

// At most kKeptBlocks blocks and kKeptBytes bytes are kept, the oldest
// unmapped first, and a block larger than the bytes kept is unmapped at once.
TEST(PopulatedMemory, KeptBlocksAreBoundedInNumberAndBytesTheOldestUnmappedFirst) {
  const NothingKept clean;
  using platform::io::kKeptBlocks;
  using platform::io::kKeptBytes;
  std::vector<void *> blocks;
  for (std::size_t i = 0; i < kKeptBlocks + 2; ++i)
    blocks.push_back(AllocatePopulated(kHugePage));
  for (void *b : blocks)
    FreePopulated(b, kHugePage);
  EXPECT_EQ(KeptPopulatedBlocks(), kKeptBlocks);
  EXPECT_FALSE(Mapped(blocks[0]));
  EXPECT_FALSE(Mapped(blocks[1]));
  EXPECT_TRUE(Mapped(blocks[2]));
  EXPECT_TRUE(Mapped(blocks.back()));

  // Each over half the bytes kept: the second pushes out the first and
  // every smaller block before it.
  const std::size_t half = kKeptBytes / 2 + 1;
  void *a = AllocatePopulated(half);
  void *b = AllocatePopulated(half);
  FreePopulated(a, half);
  FreePopulated(b, half);
  EXPECT_LE(KeptPopulatedBytes(), kKeptBytes);
  EXPECT_EQ(KeptPopulatedBlocks(), 1u);
  EXPECT_FALSE(Mapped(a));
  EXPECT_TRUE(Mapped(b));

  void *huge = AllocatePopulated(kKeptBytes + 1);
  FreePopulated(huge, kKeptBytes + 1);
  EXPECT_FALSE(Mapped(huge));
  EXPECT_EQ(KeptPopulatedBlocks(), 1u);
}

// While a KeepFreedBlocks lives every block freed is kept, beyond the
// bounds and however large; when the last one ends, the oldest are unmapped
// until the bounds hold again.
TEST(PopulatedMemory, KeepFreedBlocksKeepsEveryBlockUntilTheLastOneEnds) {
  const NothingKept clean;
  using platform::io::KeepFreedBlocks;
  using platform::io::kKeptBlocks;
  using platform::io::kKeptBytes;
  std::vector<void *> blocks;
  std::optional<KeepFreedBlocks> outer(std::in_place);
  {
    const KeepFreedBlocks inner;
    for (std::size_t i = 0; i < kKeptBlocks + 2; ++i)
      blocks.push_back(AllocatePopulated(kHugePage));
    void *huge = AllocatePopulated(kKeptBytes + 1);
    for (void *b : blocks)
      FreePopulated(b, kHugePage);
    FreePopulated(huge, kKeptBytes + 1);
    blocks.push_back(huge);
    EXPECT_EQ(KeptPopulatedBlocks(), kKeptBlocks + 3);
  }
  EXPECT_EQ(KeptPopulatedBlocks(), kKeptBlocks + 3) << "the outer one still keeps them";
  EXPECT_TRUE(Mapped(blocks[0]));
  EXPECT_TRUE(Mapped(blocks.back()));

  outer.reset();
  // The huge one, freed last, exceeds the bytes kept alone: every block
  // before it went first, then it.
  EXPECT_EQ(KeptPopulatedBlocks(), 0u);
  EXPECT_EQ(KeptPopulatedBytes(), 0u);
  EXPECT_FALSE(Mapped(blocks[0]));
  EXPECT_FALSE(Mapped(blocks[kKeptBlocks + 1]));
  EXPECT_FALSE(Mapped(blocks.back()));

  // Without a huge one, only the oldest beyond kKeptBlocks go.
  blocks.clear();
  outer.emplace();
  for (std::size_t i = 0; i < kKeptBlocks + 2; ++i)
    blocks.push_back(AllocatePopulated(kHugePage));
  for (void *b : blocks)
    FreePopulated(b, kHugePage);
  outer.reset();
  EXPECT_EQ(KeptPopulatedBlocks(), kKeptBlocks);
  EXPECT_FALSE(Mapped(blocks[0]));
  EXPECT_FALSE(Mapped(blocks[1]));
  EXPECT_TRUE(Mapped(blocks[2]));
}

// Within a read (a KeepFreedBlocks alive), once it has mapped 32 MiB
// afresh, a block no kept one can give comes in a batch of an eighth of
// what the read has mapped (whole blocks, at most 64 MiB) and the rest is
// kept for the next blocks asked for; every block is zero and whole.
// Outside a read, a fresh block is mapped alone.
TEST(PopulatedMemory, AReadMapsItsFreshBlocksInBatchesOfAnEighthOfWhatItMapped) {
  constexpr std::size_t kMiB = std::size_t(1) << 20;
  const NothingKept clean;
  std::vector<void *> blocks;
  std::size_t largestBatch = 0;
  {
    const platform::io::KeepFreedBlocks read;
    std::size_t fresh = 0; // mapped afresh within the read, by the rule
    for (int i = 0; i < 130; ++i) {
      const std::size_t keptBefore = KeptPopulatedBytes();
      auto *b = static_cast<std::uint8_t *>(AllocatePopulated(kHugePage));
      std::size_t keptAfter = 0;
      if (keptBefore > 0) {
        keptAfter = keptBefore - kHugePage;
      } else {
        const std::size_t batch =
            fresh < 32 * kMiB
                ? kHugePage
                : std::max(kHugePage, std::min(64 * kMiB, fresh / 8) / kHugePage * kHugePage);
        fresh += batch;
        largestBatch = std::max(largestBatch, batch);
        keptAfter = batch - kHugePage;
      }
      ASSERT_EQ(KeptPopulatedBytes(), keptAfter) << "block " << i;
      EXPECT_TRUE(AllZero(b, kHugePage)) << "block " << i;
      std::fill(b, b + kHugePage, std::uint8_t(i));
      blocks.push_back(b);
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
      EXPECT_TRUE(std::all_of(static_cast<std::uint8_t *>(blocks[i]),
                              static_cast<std::uint8_t *>(blocks[i]) + kHugePage,
                              [i](std::uint8_t v) { return v == std::uint8_t(i); }))
          << "block " << i << " overlaps another";
    // A batch of 32 MiB supplied side by side.
    EXPECT_EQ(largestBatch, 32 * kMiB);
    for (void *b : blocks)
      FreePopulated(b, kHugePage);
  }
  blocks.clear();
  const NothingKept again;
  for (int i = 0; i < 24; ++i) {
    blocks.push_back(AllocatePopulated(kHugePage));
    EXPECT_EQ(KeptPopulatedBytes(), 0u) << "block " << i << " outside a read";
  }
  for (void *b : blocks)
    FreePopulated(b, kHugePage);
}

// A block supplied by several threads: fresh (a kept block stays kept, to
// be taken apart), on a huge-page boundary, zero and writable to its last
// byte whatever the number of threads and pages; its huge pages free apart.
TEST(PopulatedMemory, AFreshBlockSuppliedSideBySideIsWholeAndFreesInParts) {
  const NothingKept clean;
  void *kept = AllocatePopulated(kHugePage);
  FreePopulated(kept, kHugePage);
  void *fresh = platform::io::AllocateFreshPopulated(kHugePage, 2);
  EXPECT_NE(fresh, kept);
  EXPECT_EQ(KeptPopulatedBlocks(), 1u);
  FreePopulated(fresh, kHugePage);
  for (const std::size_t pages : {1u, 2u, 7u})
    for (const unsigned threads : {0u, 1u, 3u, 16u}) {
      const std::size_t bytes = pages * kHugePage;
      auto *p = static_cast<std::uint8_t *>(platform::io::AllocateFreshPopulated(bytes, threads));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kHugePage, 0u);
      EXPECT_TRUE(AllZero(p, bytes)) << pages << " pages, " << threads << " threads";
      std::fill(p, p + bytes, std::uint8_t(pages + threads));
      for (std::size_t i = 0; i < pages; ++i)
        FreePopulated(p + i * kHugePage, kHugePage);
    }
}

// A kept block is taken as it was left; none kept answers null.
TEST(PopulatedMemory, TakingAKeptBlockAnswersItAsItWasLeftOrNull) {
  const NothingKept clean;
  EXPECT_EQ(platform::io::TakeKeptPopulated(kHugePage), nullptr);
  auto *block = static_cast<std::uint8_t *>(AllocatePopulated(kHugePage));
  std::fill(block, block + kHugePage, 0x3C);
  FreePopulated(block, kHugePage);
  auto *again = static_cast<std::uint8_t *>(platform::io::TakeKeptPopulated(kHugePage));
  ASSERT_EQ(again, block);
  EXPECT_TRUE(std::all_of(again, again + kHugePage, [](std::uint8_t b) { return b == 0x3C; }));
  EXPECT_EQ(platform::io::TakeKeptPopulated(kHugePage), nullptr);
  FreePopulated(again, kHugePage);
}

TEST(PopulatedMemory, ABlockTooLargeForTheAddressSpaceThrowsBadAlloc) {
  PopulatedAllocator<std::uint64_t> allocator;
  EXPECT_THROW((void)allocator.allocate(std::size_t(-1) / 4), std::bad_alloc);
  EXPECT_THROW((void)allocator.allocate(std::size_t(1) << 58), std::bad_alloc);
  EXPECT_THROW((void)platform::io::AllocateFreshPopulated(std::size_t(1) << 58, 4), std::bad_alloc);
}

} // namespace
