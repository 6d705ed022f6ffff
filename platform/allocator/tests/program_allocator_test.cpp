#include "platform/allocator/program_allocator.h"

#include <gtest/gtest.h>
#include <mimalloc.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A program linked with the library allocates through mimalloc, malloc and
// operator new alike, on large pages once it has asked for them; memory
// freed and given back is the system's again, and what is still held stays
// whole.
TEST(ProgramAllocator, AProgramLinkedWithItAllocatesThroughMimallocOnLargePages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator takes every allocation of this build";
#else
  platform::allocator::UseLargePages();
  EXPECT_TRUE(mi_option_is_enabled(mi_option_large_os_pages));
  void *block = std::malloc(100);
  const auto object = std::make_unique<std::vector<int>>(1000, 7);
  EXPECT_TRUE(mi_is_in_heap_region(block));
  EXPECT_TRUE(mi_is_in_heap_region(object.get()));
  EXPECT_TRUE(mi_is_in_heap_region(object->data()));
  std::free(block);
  platform::allocator::GiveFreedMemoryBack();
  EXPECT_EQ((*object)[999], 7);
#endif
}

} // namespace
