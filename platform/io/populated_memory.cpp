#include "platform/io/populated_memory.h"

#include <sys/mman.h>

namespace platform::io {

void *AllocatePopulated(std::size_t bytes) {
  void *block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void FreePopulated(void *block, std::size_t bytes) {
  ::munmap(block, bytes);
}

} // namespace platform::io
