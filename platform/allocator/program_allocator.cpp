#include "platform/allocator/program_allocator.h"

#include <malloc.h>
#include <mimalloc.h>

namespace platform::allocator {

void UseLargePages() {
  mi_option_enable(mi_option_large_os_pages);
}

void GiveThisThreadsFreedMemoryBack() {
  mi_collect(true);
}

void GiveFreedMemoryBack() {
  GiveThisThreadsFreedMemoryBack();
  // A host that loaded a library using this one after it started keeps the
  // C library's allocator.
  ::malloc_trim(0);
}

} // namespace platform::allocator
