#include "platform/io/populated_memory.h"

#include <sys/mman.h>

#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it and fault on first touch
#endif

namespace platform::io {

namespace {

// Transparent huge pages come in blocks of this size, on boundaries of it.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t MappedSize(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

} // namespace

void *AllocatePopulated(std::size_t bytes) {
  if (bytes > std::size_t(-1) - 2 * kHugePage) throw std::bad_alloc();
  const std::size_t size = MappedSize(bytes);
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
  ::munmap(block, MappedSize(bytes));
}

void ReleasePopulatedPages(void *block, std::size_t bytes) {
  // Advice as well: a kernel without lazy freeing keeps the pages.
  ::madvise(block, MappedSize(bytes), MADV_FREE);
}

} // namespace platform::io
