#include "platform/io/populated_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Under AddressSanitizer a kept block is poisoned: a use of memory freed
// to it is reported as one of memory freed to the general allocator is.
#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_POPULATED_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_POPULATED_POISON 1
#endif
#endif
#ifdef PLATFORM_POPULATED_POISON
#include <sanitizer/asan_interface.h>
#define POPULATED_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define POPULATED_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define POPULATED_POISON(at, size) ((void)(at), (void)(size))
#define POPULATED_UNPOISON(at, size) ((void)(at), (void)(size))
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it and fault on first touch
#endif

namespace platform::io {

namespace {

// Transparent huge pages come in blocks of this size, on boundaries of it.
constexpr std::size_t kHugePage = kPopulatedAlignment;

std::size_t MappedSize(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// A fresh block of this many bytes or more is supplied side by side.
constexpr std::size_t kSideBySideFrom = 4 * kHugePage;
// The helpers that may supply at once in the whole process: the readers of
// a large file each supply their own memory, and beyond this the system
// supplies no faster.
constexpr int kMostSupplyHelpers = 6;
std::atomic<int> supplyHelpers{0};

// Whether one more helper may start; if so, it is counted until
// GiveBackSupplyHelper.
bool TakeSupplyHelper() {
  if (supplyHelpers.fetch_add(1, std::memory_order_relaxed) < kMostSupplyHelpers) return true;
  supplyHelpers.fetch_sub(1, std::memory_order_relaxed);
  return false;
}
void GiveBackSupplyHelper() {
  supplyHelpers.fetch_sub(1, std::memory_order_relaxed);
}

// Supplies run r of `runs` of the `pages` huge pages at `block`: huge pages
// [pages * r / runs, pages * (r + 1) / runs).
void SupplyRun(std::byte *block, std::size_t pages, std::size_t runs, std::size_t r) {
  const std::size_t from = pages * r / runs, to = pages * (r + 1) / runs;
  ::madvise(block + from * kHugePage, (to - from) * kHugePage, MADV_POPULATE_WRITE);
}

// The blocks freed and kept for reuse, the oldest first.
struct KeptBlocks {
  struct Block {
    void *at = nullptr;
    std::size_t size = 0; // as mapped
  };
  std::mutex lock;
  std::vector<Block> blocks; // room for kKeptBlocks made at once
  std::size_t bytes = 0;
  // The KeepFreedBlocks alive: while any is, nothing is dropped.
  std::size_t keepingAll = 0;
  // The bytes mapped afresh since the first of the KeepFreedBlocks alive
  // began: what the read under way has mapped.
  std::size_t freshInRead = 0;

  KeptBlocks() { blocks.reserve(kKeptBlocks); }

  Block TakeAt(std::size_t i) {
    const Block b = blocks[i];
    blocks.erase(blocks.begin() + std::ptrdiff_t(i));
    bytes -= b.size;
    return b;
  }
  // Block i, or only its first `part` bytes when it is longer: the rest,
  // whole huge pages on a huge-page boundary, stays kept in its place.
  Block TakePart(std::size_t i, std::size_t part) {
    Block &b = blocks[i];
    if (b.size <= part) return TakeAt(i);
    const Block taken{b.at, part};
    b.at = static_cast<std::byte *>(b.at) + part;
    b.size -= part;
    bytes -= part;
    return taken;
  }
  // Unmaps the oldest blocks beyond the bounds, unless all are kept.
  void DropBeyondBounds() {
    if (keepingAll > 0) return;
    std::size_t n = 0;
    while (blocks.size() - n > kKeptBlocks || bytes > kKeptBytes) {
      const Block &b = blocks[n++];
      POPULATED_UNPOISON(b.at, b.size);
      ::munmap(b.at, b.size);
      bytes -= b.size;
    }
    blocks.erase(blocks.begin(), blocks.begin() + std::ptrdiff_t(n));
  }
};

// Never destroyed: blocks may be freed by the destructors of static objects.
KeptBlocks &Kept() {
  static KeptBlocks *const kept = new KeptBlocks;
  return *kept;
}

// A kept block of `size` mapped bytes: the newest of exactly that size, else
// the first part of the smallest larger one, whose rest stays kept; null
// when none is kept. Blocks of one size (the chunks of heaps and lists)
// are the common case, found at the end of the list.
void *TakeKept(std::size_t size) {
  KeptBlocks &kept = Kept();
  KeptBlocks::Block b;
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    const std::size_t none = kept.blocks.size();
    std::size_t best = none;
    for (std::size_t i = kept.blocks.size(); i-- > 0;) {
      const std::size_t s = kept.blocks[i].size;
      if (s == size) {
        best = i;
        break;
      }
      if (s > size && (best == none || s < kept.blocks[best].size)) best = i;
    }
    if (best == none) return nullptr;
    b = kept.TakePart(best, size);
  }
  POPULATED_UNPOISON(b.at, size);
  return b.at;
}

// `size` bytes of address space on a huge-page boundary, readable and
// writable, its pages not yet supplied; throws std::bad_alloc.
std::byte *MapAligned(std::size_t size) {
  // Mapped one huge page longer and trimmed to a huge-page boundary, so the
  // whole block can be backed by huge pages: one fault per 2 MiB instead of
  // one per 4 KiB.
  void *mapped =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + size + kHugePage;
  if (end > aligned + size)
    ::munmap(reinterpret_cast<void *>(aligned + size), end - aligned - size);
  auto *block = reinterpret_cast<std::byte *>(aligned);
  // Advice: a system without huge pages still gives the memory.
  ::madvise(block, size, MADV_HUGEPAGE);
  return block;
}

// A block of `size` mapped bytes made of kept blocks smaller than it, their
// pages moved into one new mapping (no copy, no fresh pages): a list that
// doubles past every kept block still takes the pages the model gave back.
// Null when fewer bytes are kept. What the moves could not fill is
// supplied fresh.
void *AssembleKept(std::size_t size) {
  KeptBlocks &kept = Kept();
  std::vector<KeptBlocks::Block> pieces;
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.bytes < size) return nullptr;
    try {
      pieces.reserve(kept.blocks.size());
    } catch (const std::bad_alloc &) {
      return nullptr;
    }
    // The newest first: the oldest are the first to be unmapped.
    std::size_t gathered = 0;
    while (gathered < size) {
      const KeptBlocks::Block b = kept.TakePart(kept.blocks.size() - 1, size - gathered);
      POPULATED_UNPOISON(b.at, b.size);
      pieces.push_back(b);
      gathered += b.size;
    }
  }
  std::byte *block = nullptr;
  try {
    block = MapAligned(size);
  } catch (const std::bad_alloc &) {
    for (const KeptBlocks::Block &b : pieces)
      ::munmap(b.at, b.size);
    throw;
  }
  std::size_t at = 0;
  for (const KeptBlocks::Block &b : pieces) {
    void *moved = ::mremap(b.at, b.size, b.size, MREMAP_MAYMOVE | MREMAP_FIXED, block + at);
    if (moved == MAP_FAILED) {
      // Left where it was: given back, and its part supplied fresh.
      ::munmap(b.at, b.size);
      ::madvise(block + at, b.size, MADV_POPULATE_WRITE);
    }
    at += b.size;
  }
  return block;
}

// Supplies the pages of `size` mapped bytes at `block` (whole huge pages)
// with up to `threads` threads, the calling one among them, each a run of
// whole huge pages; fewer when no more can start or kMostSupplyHelpers are
// at work. Advice, as for any block: what is not supplied here is on first
// touch.
void Supply(std::byte *block, std::size_t size, unsigned threads) {
  const std::size_t pages = size / kHugePage;
  const std::size_t runs = std::max<std::size_t>(1, std::min<std::size_t>(threads, pages));
  // Run r > 0 on helpers[r - 1]; the runs no thread took, here.
  std::vector<std::thread> helpers;
  try {
    helpers.reserve(runs - 1);
    for (std::size_t r = 1; r < runs && TakeSupplyHelper(); ++r) {
      try {
        helpers.emplace_back([=] {
          SupplyRun(block, pages, runs, r);
          GiveBackSupplyHelper();
        });
      } catch (...) {
        GiveBackSupplyHelper();
        throw;
      }
    }
  } catch (const std::system_error &) {
    // no more threads
  } catch (const std::bad_alloc &) {
    // no room to list one
  }
  SupplyRun(block, pages, runs, 0);
  for (std::size_t r = helpers.size() + 1; r < runs; ++r)
    SupplyRun(block, pages, runs, r);
  for (std::thread &t : helpers)
    t.join();
}

// Supplies the pages of `size` mapped bytes at `block` (whole huge pages)
// on up to kSupplyThreads threads of their own, without waiting for them:
// the rest of a batch, kept and perhaps handed out meanwhile. A page its
// user touches first is supplied to the user, as any page is; a part freed
// or moved meanwhile is left, or its new mapping supplied (supplying writes
// nothing). The runs no thread can be started for are supplied on touch.
void SupplyBehind(std::byte *block, std::size_t size) {
  const std::size_t pages = size / kHugePage;
  const std::size_t runs = std::max<std::size_t>(1, std::min<std::size_t>(kSupplyThreads, pages));
  for (std::size_t r = 0; r < runs && TakeSupplyHelper(); ++r) {
    try {
      std::thread([=] {
        SupplyRun(block, pages, runs, r);
        GiveBackSupplyHelper();
      }).detach();
    } catch (...) {
      GiveBackSupplyHelper(); // no more threads: supplied on touch
      return;
    }
  }
}

// `threads`, at most as many as the machine runs at once (one at least).
unsigned WithinMachine(unsigned threads) {
  return std::min(threads, std::max(1u, std::thread::hardware_concurrency()));
}

// The threads to supply a fresh block of `size` mapped bytes with.
unsigned SupplyThreadsFor(std::size_t size) {
  return size < kSideBySideFrom ? 1u : WithinMachine(kSupplyThreads);
}

// The bytes to map afresh for a block of `size` mapped bytes: `size`, or
// within a read its batch (FreshBatchBytes).
std::size_t BatchBytes(std::size_t size) {
  KeptBlocks &kept = Kept();
  std::lock_guard<std::mutex> hold(kept.lock);
  return kept.keepingAll == 0 ? size : FreshBatchBytes(kept.freshInRead, size);
}

// Counts `size` bytes mapped afresh, within a read.
void CountFresh(std::size_t size) {
  std::lock_guard<std::mutex> hold(Kept().lock);
  if (Kept().keepingAll > 0) Kept().freshInRead += size;
}

void *Allocate(std::size_t bytes, bool zeroed) {
  if (bytes > std::size_t(-1) - 2 * kHugePage) throw std::bad_alloc();
  const std::size_t size = MappedSize(bytes);
  void *block = TakeKept(size);
  if (block == nullptr) block = AssembleKept(size);
  if (block != nullptr) {
    // Its pages are mostly still there: zeroing them costs far less than
    // the system's supplying fresh ones.
    if (zeroed) std::memset(block, 0, bytes);
    return block;
  }
  // A read of a large file maps block after block: the next ones are
  // mapped with this one, kept for whichever list or heap asks next, and
  // supplied behind the read's back while it goes on with this one.
  std::size_t total = BatchBytes(size);
  std::byte *fresh = nullptr;
  try {
    fresh = MapAligned(total);
  } catch (const std::bad_alloc &) {
    if (total == size) throw;
    total = size;
    fresh = MapAligned(total);
  }
  // Advice: a system without the populating call still gives zeroed
  // memory, a page at a time on first touch.
  Supply(fresh, size, SupplyThreadsFor(size));
  CountFresh(total);
  if (total > size) {
    // The rest of the batch, kept as a freed block is.
    FreePopulated(fresh + size, total - size);
    SupplyBehind(fresh + size, total - size);
  }
  return fresh;
}
} // namespace

void *AllocatePopulated(std::size_t bytes) {
  return Allocate(bytes, true);
}

void *AllocatePopulatedUnzeroed(std::size_t bytes) {
  return Allocate(bytes, false);
}

void *TakeKeptPopulated(std::size_t bytes) {
  if (bytes > std::size_t(-1) - 2 * kHugePage) return nullptr;
  return TakeKept(MappedSize(bytes));
}

void *AllocateFreshPopulated(std::size_t bytes, unsigned threads) {
  if (bytes > std::size_t(-1) - 2 * kHugePage) throw std::bad_alloc();
  const std::size_t size = MappedSize(bytes);
  std::byte *block = MapAligned(size);
  Supply(block, size, WithinMachine(threads));
  CountFresh(size);
  return block;
}

std::size_t FreshBatchBytes(std::size_t mapped, std::size_t size) {
  if (mapped < kFreshBatchFrom || size == 0) return size;
  const std::size_t batch = std::min(kMostFreshBatch, mapped / 8);
  return std::max(size, batch / size * size);
}

void FreePopulated(void *block, std::size_t bytes) {
  const std::size_t size = MappedSize(bytes);
  // Kept with its pages: even lazy giving back (MADV_FREE) costs a flush
  // per huge page, and slowed the reloading of a large drawing measurably.
  KeptBlocks &kept = Kept();
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.keepingAll > 0 || size <= kKeptBytes) {
      bool listed = false;
      try {
        kept.blocks.push_back({block, size});
        listed = true;
      } catch (const std::bad_alloc &) {
        // no room to list it: unmapped below
      }
      if (listed) {
        POPULATED_POISON(block, size);
        kept.bytes += size;
        kept.DropBeyondBounds();
        return;
      }
    }
  }
  ::munmap(block, size);
}

KeepFreedBlocks::KeepFreedBlocks() {
  std::lock_guard<std::mutex> hold(Kept().lock);
  if (Kept().keepingAll++ == 0) Kept().freshInRead = 0;
}

KeepFreedBlocks::~KeepFreedBlocks() {
  std::lock_guard<std::mutex> hold(Kept().lock);
  --Kept().keepingAll;
  Kept().DropBeyondBounds();
}

std::size_t KeptPopulatedBlocks() {
  std::lock_guard<std::mutex> hold(Kept().lock);
  return Kept().blocks.size();
}

std::size_t KeptPopulatedBytes() {
  std::lock_guard<std::mutex> hold(Kept().lock);
  return Kept().bytes;
}

void ReleasePopulatedPages(void *block, std::size_t bytes) {
  // Advice as well: a kernel without lazy freeing keeps the pages.
  ::madvise(block, MappedSize(bytes), MADV_FREE);
}

} // namespace platform::io
