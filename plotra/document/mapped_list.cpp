#include "plotra/document/mapped_list.h"

#include "platform/io/populated_memory.h"

namespace plotra {

void *AllocateMappedList(std::size_t bytes) {
  if (bytes < platform::io::kPopulateFrom) return ::operator new(bytes);
  return platform::io::AllocatePopulated(bytes);
}

void FreeMappedList(void *block, std::size_t bytes) {
  if (bytes < platform::io::kPopulateFrom)
    ::operator delete(block);
  else
    platform::io::FreePopulated(block, bytes);
}

} // namespace plotra
