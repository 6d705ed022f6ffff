#include "plotra/document/mapped_list.h"

#include "platform/io/populated_memory.h"

#include <cstddef>

namespace plotra {

void *AllocateMappedList(std::size_t bytes) {
  return platform::io::PopulatedAllocator<std::byte>().allocate(bytes);
}

void FreeMappedList(void *block, std::size_t bytes) {
  platform::io::PopulatedAllocator<std::byte>().deallocate(static_cast<std::byte *>(block), bytes);
}

} // namespace plotra
