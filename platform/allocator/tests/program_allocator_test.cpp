#include "platform/allocator/program_allocator.h"

#include <gtest/gtest.h>
#include <mimalloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The process's resident memory.
std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Whether the mapping that holds `address` may be backed by huge pages, as
// the system's memory map says.
bool MayBeOnHugePages(const void *address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    // A mapping's first line starts with its addresses, its fields with
    // their names.
    unsigned long start = 0, end = 0;
    if (!std::isupper(static_cast<unsigned char>(line[0])) &&
        std::sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2)
      inside = start <= at && at < end;
    else if (inside && line.rfind("THPeligible:", 0) == 0)
      return line.find('1') != std::string::npos;
  }
  return false;
}

std::string Mb(std::int64_t bytes) {
  return std::to_string(bytes / 1000000) + " MB";
}

// A program linked with the library allocates through mimalloc, malloc and
// operator new alike, on memory the system may back by huge pages once it
// has asked for them; memory freed and given back is the system's again,
// and what is still held stays whole.
TEST(ProgramAllocator, AProgramLinkedWithItAllocatesThroughMimallocOnLargePages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator takes every allocation of this build";
#else
  platform::allocator::UseLargePages();
  void *block = std::malloc(100);
  const auto object = std::make_unique<std::vector<int>>(1000, 7);
  const auto large = std::make_unique<std::vector<char>>(std::size_t(40) << 20, 'x');
  EXPECT_TRUE(mi_is_in_heap_region(block));
  EXPECT_TRUE(mi_is_in_heap_region(object.get()));
  EXPECT_TRUE(mi_is_in_heap_region(object->data()));
  EXPECT_TRUE(MayBeOnHugePages(object.get()));
  EXPECT_TRUE(MayBeOnHugePages(large->data()));
  std::free(block);
  platform::allocator::GiveFreedMemoryBack();
  EXPECT_EQ((*object)[999], 7);
  EXPECT_EQ(large->back(), 'x');
#endif
}

// A process run under a limit of address space (ulimit -v, as a harness
// that bounds what a file may cost sets it) cannot set aside the range it
// would take otherwise; its memory may still be on huge pages, or every
// load faults page by page.
TEST(ProgramAllocator, AProcessUnderALimitOfAddressSpaceStillAllocatesOnHugePages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator takes every allocation of this build";
#else
  rlimit unbounded{};
  ASSERT_EQ(::getrlimit(RLIMIT_AS, &unbounded), 0);
  const rlim_t fourGiB = rlim_t(4) << 30;
  if (unbounded.rlim_cur != RLIM_INFINITY && unbounded.rlim_cur < fourGiB)
    GTEST_SKIP() << "the process runs under a limit of address space below 4 GiB already";
  const rlimit bounded{fourGiB, unbounded.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &bounded), 0);
  platform::allocator::UseLargePages();
  const auto large = std::make_unique<std::vector<char>>(std::size_t(40) << 20, 'x');
  EXPECT_TRUE(MayBeOnHugePages(large->data()));
  ::setrlimit(RLIMIT_AS, &unbounded);
#endif
}

// The sanitizer's shadow of the memory a test touches is resident too, as
// much as an eighth of it: the two tests that measure resident memory run
// where the programs' allocator runs as shipped (./test.sh builds them
// apart, without the sanitizers).
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WHERE_A_SANITIZER_SHADOWS_MEMORY()                                                    \
  GTEST_SKIP() << "AddressSanitizer's shadow memory counts in what is resident"
#else
#define SKIP_WHERE_A_SANITIZER_SHADOWS_MEMORY()
#endif

// What a closed drawing freed goes back to the system when it is given
// back, not at the allocator's leisure: once with the allocator as it
// starts, once on huge pages as the programs run it.
TEST(ProgramAllocator, FreedMemoryGivenBackIsNoLongerResident) {
  SKIP_WHERE_A_SANITIZER_SHADOWS_MEMORY();
  for (const bool hugePages : {false, true}) {
    if (hugePages) platform::allocator::UseLargePages();
    constexpr std::size_t kBlocks = 200000, kBlockBytes = 512; // 100 MB of shapes' sizes
    std::vector<void *> blocks(kBlocks);
    const std::int64_t before = ResidentBytes();
    for (void *&block : blocks) {
      block = mi_malloc(kBlockBytes);
      static_cast<char *>(block)[0] = 1;
    }
    for (void *block : blocks)
      mi_free(block);
    const std::int64_t freed = ResidentBytes();
    platform::allocator::GiveFreedMemoryBack();
    const std::int64_t givenBack = ResidentBytes();
    EXPECT_LT(givenBack - before, std::int64_t(kBlocks * kBlockBytes / 10))
        << (hugePages ? "on huge pages: " : "") << Mb(before) << " resident before, " << Mb(freed)
        << " once freed, " << Mb(givenBack) << " once given back";
  }
}

// A block still in use in the middle of freed memory (a font, a name, a
// dialog's text that outlives a drawing) keeps no more than the allocator's
// page around it: the rest of the memory freed around it goes back too, in
// the thread that freed it and in another that allocated it.
TEST(ProgramAllocator, ABlockStillInUseKeepsOnlyItsPageResident) {
  SKIP_WHERE_A_SANITIZER_SHADOWS_MEMORY();
  platform::allocator::UseLargePages();
  constexpr std::size_t kBlocks = 100000, kBlockBytes = 1000; // 100 MB
  constexpr std::size_t kKeptEvery = 2000;                    // one block in 2 MB kept
  const std::int64_t before = ResidentBytes();
  std::vector<void *> blocks(kBlocks);
  const auto allocate = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      blocks[i] = mi_malloc(kBlockBytes);
      static_cast<char *>(blocks[i])[0] = 1;
    }
  };
  allocate(0, kBlocks / 2);
  // The other half by another thread that lives on, as the team's threads
  // do: it gives back what it allocated when asked to.
  std::atomic<int> step = 0;
  std::thread other([&] {
    allocate(kBlocks / 2, kBlocks);
    step = 1;
    while (step != 2)
      std::this_thread::yield();
    platform::allocator::GiveThisThreadsFreedMemoryBack();
    step = 3;
    while (step != 4)
      std::this_thread::yield();
  });
  while (step != 1)
    std::this_thread::yield();
  for (std::size_t i = 0; i < kBlocks; ++i)
    if (i % kKeptEvery != 0) mi_free(blocks[i]);
  const std::int64_t freed = ResidentBytes();
  platform::allocator::GiveFreedMemoryBack();
  step = 2;
  while (step != 3)
    std::this_thread::yield();
  const std::int64_t givenBack = ResidentBytes();
  step = 4;
  other.join();
  EXPECT_LT(givenBack - before, std::int64_t(kBlocks * kBlockBytes / 10))
      << Mb(before) << " resident before, " << Mb(freed) << " once all but " << kBlocks / kKeptEvery
      << " blocks were freed, " << Mb(givenBack) << " once given back";
  for (std::size_t i = 0; i < kBlocks; i += kKeptEvery) {
    EXPECT_EQ(static_cast<char *>(blocks[i])[0], 1);
    mi_free(blocks[i]);
  }
}

} // namespace
