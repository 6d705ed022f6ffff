#include "platform/io/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform::io {

namespace {

std::size_t MappedSize(std::size_t bytes) {
  return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}

} // namespace

void *AllocateHugePages(std::size_t bytes) {
  if (bytes > std::size_t(-1) - 2 * kHugePageBytes) throw std::bad_alloc();
  const std::size_t size = MappedSize(bytes);
  // Mapped one huge page longer and trimmed to a huge-page boundary, so that
  // the whole block can be backed by huge pages.
  void *mapped = ::mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~std::uintptr_t(kHugePageBytes - 1);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t end = start + size + kHugePageBytes;
  if (end > aligned + size)
    ::munmap(reinterpret_cast<void *>(aligned + size), end - aligned - size);
  // Advice: a system without huge pages still gives the memory.
  ::madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void *>(aligned);
}

void FreeHugePages(void *block, std::size_t bytes) {
  if (block != nullptr) ::munmap(block, MappedSize(bytes));
}

} // namespace platform::io
