#include "platform/com/task_memory.h"

#include <cstdlib>

LPVOID CoTaskMemAlloc(std::size_t size) {
  // A zero-size request still gives a block that can be freed.
  return std::malloc(size == 0 ? 1 : size);
}

LPVOID CoTaskMemRealloc(LPVOID block, std::size_t size) {
  return std::realloc(block, size == 0 ? 1 : size);
}

void CoTaskMemFree(LPVOID block) {
  std::free(block);
}
