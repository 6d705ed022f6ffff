#include "platform/io/populated_memory.h"

#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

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

// The blocks freed and kept for reuse, the oldest first.
struct KeptBlocks {
  struct Block {
    void *at = nullptr;
    std::size_t size = 0; // as mapped
  };
  std::mutex lock;
  std::array<Block, kKeptBlocks> blocks;
  std::size_t count = 0;
  std::size_t bytes = 0;

  Block TakeAt(std::size_t i) {
    const Block b = blocks[i];
    for (; i + 1 < count; ++i)
      blocks[i] = blocks[i + 1];
    --count;
    bytes -= b.size;
    return b;
  }
};

// Never destroyed: blocks may be freed by the destructors of static objects.
KeptBlocks &Kept() {
  static KeptBlocks *const kept = new KeptBlocks;
  return *kept;
}

// The smallest kept block of at least `size` mapped bytes, cut to `size`;
// null when none is kept.
void *TakeKept(std::size_t size) {
  KeptBlocks &kept = Kept();
  KeptBlocks::Block b;
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    std::size_t best = kept.count;
    for (std::size_t i = 0; i < kept.count; ++i)
      if (kept.blocks[i].size >= size &&
          (best == kept.count || kept.blocks[i].size < kept.blocks[best].size))
        best = i;
    if (best == kept.count) return nullptr;
    b = kept.TakeAt(best);
  }
  POPULATED_UNPOISON(b.at, b.size);
  // The rest is a whole number of huge pages on a huge-page boundary.
  if (b.size > size) ::munmap(static_cast<std::byte *>(b.at) + size, b.size - size);
  return b.at;
}

} // namespace

void *AllocatePopulated(std::size_t bytes) {
  if (bytes > std::size_t(-1) - 2 * kHugePage) throw std::bad_alloc();
  const std::size_t size = MappedSize(bytes);
  if (void *block = TakeKept(size)) {
    // Its pages are mostly still there: zeroing them costs far less than
    // the system's supplying fresh ones.
    std::memset(block, 0, bytes);
    return block;
  }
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
  void *block = reinterpret_cast<void *>(aligned);
  // Both are advice: a system without huge pages or without the populating
  // call still gives zeroed memory, a page at a time on first touch.
  ::madvise(block, size, MADV_HUGEPAGE);
  ::madvise(block, size, MADV_POPULATE_WRITE);
  return block;
}

void FreePopulated(void *block, std::size_t bytes) {
  const std::size_t size = MappedSize(bytes);
  if (size > kKeptBytes) {
    ::munmap(block, size);
    return;
  }
  // Kept with its pages: even lazy giving back (MADV_FREE) costs a flush
  // per huge page, and slowed the reloading of a large drawing measurably.
  KeptBlocks &kept = Kept();
  std::array<KeptBlocks::Block, kKeptBlocks> dropped;
  std::size_t drop = 0;
  {
    std::lock_guard<std::mutex> hold(kept.lock);
    while (kept.count == kKeptBlocks || kept.bytes + size > kKeptBytes)
      dropped[drop++] = kept.TakeAt(0);
    POPULATED_POISON(block, size);
    kept.blocks[kept.count++] = {block, size};
    kept.bytes += size;
  }
  for (std::size_t i = 0; i < drop; ++i) {
    POPULATED_UNPOISON(dropped[i].at, dropped[i].size);
    ::munmap(dropped[i].at, dropped[i].size);
  }
}

std::size_t KeptPopulatedBlocks() {
  std::lock_guard<std::mutex> hold(Kept().lock);
  return Kept().count;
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
