#include "plotra/document/mapped_list.h"

#include "platform/io/populated_memory.h"

#include <cstddef>
#include <new>

namespace plotra {

// Every element is made in the block before it is read (a vector makes
// what it holds, the model's chunks make their records), so a kept block
// is handed out again without being zeroed first.
void *AllocateMappedList(std::size_t bytes) {
  if (bytes < platform::io::kPopulateFrom) return ::operator new(bytes);
  return platform::io::AllocatePopulatedUnzeroed(bytes);
}

void FreeMappedList(void *block, std::size_t bytes) {
  if (bytes < platform::io::kPopulateFrom)
    ::operator delete(block);
  else
    platform::io::FreePopulated(block, bytes);
}

} // namespace plotra
