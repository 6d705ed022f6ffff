#include "plotra/document/shape_heap.h"

#include "testing/nothing_kept.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using plotra::ShapeHeap;

struct Block {
  std::uint8_t *at;
  std::size_t bytes;
};

// Fills a block with a pattern of its own, so that a block handed out twice
// or overlapping another shows as a changed pattern.
void Mark(const Block &b) {
  const auto seed = std::uint8_t(reinterpret_cast<std::uintptr_t>(b.at) >> 4);
  for (std::size_t i = 0; i < b.bytes; ++i)
    b.at[i] = std::uint8_t(seed + i);
}

bool Intact(const Block &b) {
  const auto seed = std::uint8_t(reinterpret_cast<std::uintptr_t>(b.at) >> 4);
  for (std::size_t i = 0; i < b.bytes; ++i)
    if (b.at[i] != std::uint8_t(seed + i)) return false;
  return true;
}

Block Take(ShapeHeap &heap, std::size_t bytes) {
  Block b{static_cast<std::uint8_t *>(heap.Allocate(bytes)), bytes};
  Mark(b);
  return b;
}

// Sizes at the edges of the size classes and beyond the largest: every
// block is aligned to the grain, holds what is written to all of it while
// the others are written, and only the small ones take chunks.
TEST(ShapeHeap, BlocksOfEverySizeAreAlignedAndKeepTheirContents) {
  ShapeHeap heap;
  std::vector<Block> blocks;
  for (const std::size_t bytes :
       {std::size_t(0), std::size_t(1), std::size_t(15), std::size_t(16), std::size_t(17),
        std::size_t(168), ShapeHeap::kLargest - 1, ShapeHeap::kLargest})
    for (int i = 0; i < 100; ++i)
      blocks.push_back(Take(heap, bytes));
  const std::size_t chunks = heap.MappedChunks();
  EXPECT_EQ(chunks, 4u); // up to 16 bytes, 17, 168, and 511 with the largest
  for (const std::size_t bytes : {ShapeHeap::kLargest + 1, std::size_t(100000)})
    blocks.push_back(Take(heap, bytes));
  EXPECT_EQ(heap.MappedChunks(), chunks) << "large blocks come from the global allocator";
  for (const Block &b : blocks) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % ShapeHeap::kGrain, 0u) << b.bytes;
    EXPECT_TRUE(Intact(b)) << b.bytes;
  }
  for (const Block &b : blocks)
    heap.Free(b.at, b.bytes);
  heap.Free(nullptr, 64);
  EXPECT_EQ(heap.IdleChunks(), chunks);
}

// Several chunks of one class filled, freed in a scattered order with new
// blocks taken between: freed blocks are handed out again, the blocks kept
// are never disturbed, and once all are freed every chunk is idle.
TEST(ShapeHeap, FreedBlocksAreReusedWithoutDisturbingTheOthers) {
  ShapeHeap heap;
  constexpr std::size_t kBytes = 96;
  const std::size_t perChunk = ShapeHeap::kChunkBytes / kBytes;
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < 2 * perChunk + perChunk / 2; ++i)
    blocks.push_back(Take(heap, kBytes));
  EXPECT_EQ(heap.MappedChunks(), 3u);

  std::mt19937 rng(11);
  std::shuffle(blocks.begin(), blocks.end(), rng);
  const std::size_t half = blocks.size() / 2;
  for (std::size_t i = half; i < blocks.size(); ++i)
    heap.Free(blocks[i].at, kBytes);
  blocks.resize(half);
  for (std::size_t i = 0; i < half; ++i)
    blocks.push_back(Take(heap, kBytes));
  EXPECT_EQ(heap.MappedChunks(), 3u) << "the freed blocks were not reused";
  std::vector<std::uint8_t *> addresses;
  for (const Block &b : blocks) {
    ASSERT_TRUE(Intact(b));
    addresses.push_back(b.at);
  }
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(std::adjacent_find(addresses.begin(), addresses.end()), addresses.end());

  for (const Block &b : blocks)
    heap.Free(b.at, kBytes);
  EXPECT_EQ(heap.IdleChunks(), 3u);
}

// The process's anonymous memory not yet given back, in KiB (memory the
// system may take back at any time is counted as given back).
std::int64_t AnonymousKeptKiB() {
  std::FILE *f = std::fopen("/proc/self/smaps_rollup", "r");
  if (f == nullptr) return -1;
  std::int64_t anonymous = -1, lazyFree = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    long long kib = 0;
    if (std::sscanf(line, "Anonymous: %lld kB", &kib) == 1) anonymous = kib;
    if (std::sscanf(line, "LazyFree: %lld kB", &kib) == 1) lazyFree = kib;
  }
  std::fclose(f);
  return anonymous < 0 || lazyFree < 0 ? -1 : anonymous - lazyFree;
}

// Chunks emptied beyond the heap's resident limit give their pages back to
// the system at once, whether the system takes them now or later; those
// within the limit keep theirs.
TEST(ShapeHeap, EmptiedChunksBeyondTheResidentLimitGiveTheirPagesBack) {
  constexpr std::size_t kResident = 3;
  ShapeHeap heap(kResident);
  constexpr std::size_t kBytes = 256;
  constexpr std::size_t kChunks = 10;
  constexpr std::int64_t kChunkKiB = ShapeHeap::kChunkBytes / 1024;
  std::vector<void *> blocks;
  blocks.reserve(kChunks * ShapeHeap::kChunkBytes / kBytes);
  while (heap.MappedChunks() < kChunks || blocks.size() % 1000 != 0) {
    void *b = heap.Allocate(kBytes);
    std::memset(b, 1, kBytes);
    blocks.push_back(b);
  }
  const std::int64_t before = AnonymousKeptKiB();
  if (before < 0) GTEST_SKIP() << "/proc/self/smaps_rollup cannot be read here";
  for (void *b : blocks)
    heap.Free(b, kBytes);
  const std::int64_t after = AnonymousKeptKiB();
  // The chunks emptied first stay resident; of the others, all but the
  // last were full. The blocks' list itself is still held.
  EXPECT_GE(before - after, (std::int64_t(kChunks - kResident) - 1) * kChunkKiB)
      << before << " KiB before, " << after << " KiB after";
  EXPECT_LE(before - after, std::int64_t(kChunks - kResident) * kChunkKiB + 1024)
      << before << " KiB before, " << after << " KiB after";
  EXPECT_EQ(heap.IdleChunks(), kChunks);
}

// Drawings loaded and closed again and again, with shapes of several sizes:
// the heap maps no more chunks in the tenth round than in the first.
TEST(ShapeHeap, LoadingAndClosingAgainDoesNotGrowTheHeap) {
  ShapeHeap heap;
  std::size_t afterFirst = 0;
  for (int round = 0; round < 10; ++round) {
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < 60000; ++i)
      blocks.push_back(Take(heap, 80 + 48 * (i % 4)));
    if (round == 0) afterFirst = heap.MappedChunks();
    EXPECT_EQ(heap.MappedChunks(), afterFirst) << round;
    // Closed in the order the drawing's layers let go of them.
    for (std::size_t i = blocks.size(); i-- > 0;)
      heap.Free(blocks[i].at, blocks[i].bytes);
    EXPECT_EQ(heap.IdleChunks(), afterFirst) << round;
  }
}

// A heap grown past kBatchFrom chunks maps its fresh chunks in batches of
// an eighth of those mapped (2 to kMostBatch): the rest of a batch waits
// idle for the next blocks, so what is mapped never runs more than a batch
// ahead of the chunks in use; every block stays intact, and all is idle
// once freed. (Blocks the populated memory keeps are taken first: none is
// kept here.)
TEST(ShapeHeap, AGrowingHeapMapsItsFreshChunksInBatches) {
  const testsupport::NothingKept clean;
  ShapeHeap heap;
  constexpr std::size_t kBytes = 512;
  constexpr std::size_t kPerChunk = (ShapeHeap::kChunkBytes - 64) / kBytes;
  // Each block holds its number at both ends: a block handed out twice or
  // overlapping another shows.
  std::vector<std::uint64_t *> blocks;
  std::size_t batches = 0;
  while (heap.MappedChunks() < 130) {
    const std::size_t mappedBefore = heap.MappedChunks();
    auto *b = static_cast<std::uint64_t *>(heap.Allocate(kBytes));
    b[0] = b[kBytes / 8 - 1] = blocks.size();
    blocks.push_back(b);
    const std::size_t mapped = heap.MappedChunks();
    const std::size_t inUse = (blocks.size() + kPerChunk - 1) / kPerChunk;
    ASSERT_EQ(mapped - inUse, heap.IdleChunks());
    if (mapped == mappedBefore) continue;
    if (mappedBefore < ShapeHeap::kBatchFrom) {
      ASSERT_EQ(mapped, mappedBefore + 1);
    } else {
      const std::size_t batch =
          std::min(ShapeHeap::kMostBatch, std::max<std::size_t>(2, mappedBefore / 8));
      ASSERT_EQ(mapped, mappedBefore + batch) << mappedBefore;
      ASSERT_EQ(heap.IdleChunks(), batch - 1);
      ++batches;
    }
  }
  EXPECT_GT(batches, 10u);
  for (std::size_t i = 0; i < blocks.size(); ++i)
    ASSERT_TRUE(blocks[i][0] == i && blocks[i][kBytes / 8 - 1] == i) << i;
  for (std::uint64_t *b : blocks)
    heap.Free(b, kBytes);
  EXPECT_EQ(heap.IdleChunks(), heap.MappedChunks());
}

// Threads that take blocks and free their own and each other's (as a
// drawing made on one thread may be closed on another), past the size
// where fresh chunks come in batches: nothing handed out twice, nothing
// disturbed, and every chunk idle at the end.
TEST(ShapeHeap, SeveralThreadsTakeAndFreeEachOthersBlocks) {
  ShapeHeap heap;
  constexpr int kThreads = 4;
  constexpr std::size_t kPerThread = 160000;
  std::vector<std::vector<Block>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 rng{unsigned(t)};
      std::vector<Block> &mine = made[std::size_t(t)];
      for (std::size_t i = 0; i < kPerThread; ++i) {
        mine.push_back(Take(heap, 16 + 16 * (rng() % 8)));
        if (rng() % 3 == 0) {
          const std::size_t k = rng() % mine.size();
          heap.Free(mine[k].at, mine[k].bytes);
          mine[k] = mine.back();
          mine.pop_back();
        }
      }
    });
  for (std::thread &t : threads)
    t.join();
  threads.clear();
  EXPECT_GT(heap.MappedChunks(), ShapeHeap::kBatchFrom);
  for (const auto &mine : made)
    for (const Block &b : mine)
      ASSERT_TRUE(Intact(b));
  // Each thread frees the blocks of the next.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (const Block &b : made[std::size_t((t + 1) % kThreads)])
        heap.Free(b.at, b.bytes);
    });
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(heap.IdleChunks(), heap.MappedChunks());
}

} // namespace
