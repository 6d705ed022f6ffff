#include "platform/allocator/program_allocator.h"

#include <gtest/gtest.h>
#include <mimalloc.h>

#include <cstddef>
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

// What a closed drawing freed goes back to the system when it is given
// back, not at the allocator's leisure. Asked of mimalloc itself, which
// AddressSanitizer does not stand in for, so that every build checks it.
TEST(ProgramAllocator, FreedMemoryGivenBackIsNoLongerCommitted) {
  const auto committed = [] {
    std::size_t elapsed, user, system, rss, peakRss, commit, peakCommit, faults;
    mi_process_info(&elapsed, &user, &system, &rss, &peakRss, &commit, &peakCommit, &faults);
    return commit;
  };
  constexpr std::size_t kBlocks = 200000, kBlockBytes = 512; // 100 MB of shapes' sizes
  std::vector<void *> blocks(kBlocks);
  for (void *&block : blocks) {
    block = mi_malloc(kBlockBytes);
    static_cast<char *>(block)[0] = 1;
  }
  for (void *block : blocks)
    mi_free(block);
  const std::size_t freed = committed();
  platform::allocator::GiveFreedMemoryBack();
  const std::size_t givenBack = committed();
  EXPECT_LT(givenBack + kBlocks * kBlockBytes / 2, freed)
      << freed / 1000000 << " MB committed once freed, " << givenBack / 1000000
      << " MB once given back";
}

} // namespace
