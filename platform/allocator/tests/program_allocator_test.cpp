#include "platform/allocator/program_allocator.h"
#include "platform/allocator/thread_memory.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mimalloc.h>
#include <signal.h>
#include <sys/mman.h>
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
#include <new>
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

// ---- under a limit of address space ----

// What a test sets aside for the allocator past what the process maps and
// the room it leaves to the rest.
constexpr std::size_t kAllocatorBytes = std::size_t(512) << 20;

// The address space the process maps now.
std::size_t MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0;
  statm >> size;
  return size * std::size_t(::sysconf(_SC_PAGESIZE));
}

[[noreturn]] void Fail(const std::string &why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

// The process starts as a program under `ulimit -v` does: the limit is set
// before the allocator sets its range aside, kAllocatorBytes more than the
// process maps and the room it leaves to the rest.
void StartUnderALimit() {
  const rlimit bounded{
      rlim_t(MappedBytes() + platform::allocator::RoomForTheRestOfTheProcess() + kAllocatorBytes),
      RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &bounded) != 0) Fail("the limit could not be set");
  platform::allocator::UseLargePages();
}

// Every block of 1 MiB the allocator still gives, held until freed: what a
// load that takes all there is holds.
class AllTaken {
public:
  AllTaken() {
    blocks_.reserve(std::size_t(1) << 16);
    while (blocks_.size() < blocks_.capacity()) {
      void *block = std::malloc(std::size_t(1) << 20);
      if (block == nullptr) break;
      blocks_.push_back(block);
    }
  }
  ~AllTaken() { Free(); }
  AllTaken(const AllTaken &) = delete;
  AllTaken &operator=(const AllTaken &) = delete;
  void Free() {
    for (void *block : blocks_)
      std::free(block);
    blocks_.clear();
  }

private:
  std::vector<void *> blocks_;
};

// Every block of 1 MiB operator new gives under a limit, until it refuses
// one: the program's operator new, or mimalloc's own; the blocks are freed
// and operator new gives again. Exits 0 when the refusal came as
// std::bad_alloc.
[[noreturn]] void AllocateUntilRefusedUnderALimit(bool throughTheProgramsNew) {
  StartUnderALimit();
  // What the rest of the process maps is there once the allocator has set
  // its range aside: the stacks of the threads it starts, the libraries it
  // loads.
  const std::size_t rest = platform::allocator::RoomForTheRestOfTheProcess() * 3 / 4;
  void *mapped =
      ::mmap(nullptr, rest, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED)
    Fail("the allocator left less than " + Mb(std::int64_t(rest)) + " to the rest");
  ::munmap(mapped, rest);
  constexpr std::size_t kBlockBytes = std::size_t(1) << 20;
  std::vector<void *> blocks;
  blocks.reserve(std::size_t(1) << 16);
  try {
    while (blocks.size() < blocks.capacity())
      blocks.push_back(throughTheProgramsNew ? ::operator new(kBlockBytes) : mi_new(kBlockBytes));
    Fail("operator new gave 64 GiB under a limit");
  } catch (const std::bad_alloc &) {
  }
  if (blocks.size() < kAllocatorBytes / kBlockBytes)
    Fail("operator new refused after " + std::to_string(blocks.size()) + " MiB");
  for (void *block : blocks)
    ::operator delete(block);
  ::operator delete(::operator new(std::size_t(64) << 20));
  std::exit(0);
}

// Under a limit the allocator sets aside what leaves the rest of the
// process its room, and an allocation the process can no longer have is
// refused: the program's operator new throws std::bad_alloc where
// mimalloc's own ends the process, a load that made it unwinds, and once
// its memory is freed the process allocates again.
TEST(ProgramAllocator, UnderALimitOfAddressSpaceAnAllocationTooManyIsRefusedAndTheProcessGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator takes every allocation of this build";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AllocateUntilRefusedUnderALimit(false), ::testing::KilledBySignal(SIGABRT), "");
  EXPECT_EXIT(AllocateUntilRefusedUnderALimit(true), ::testing::ExitedWithCode(0), "");
#endif
}

// A library loaded at run time with thread-local data of its own
// (thread_local_library.cpp).
struct LibraryLoadedAtRunTime {
  void *handle = ::dlopen(HS_THREAD_LOCAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  int (*touch)() = handle != nullptr
                       ? reinterpret_cast<int (*)()>(::dlsym(handle, "TouchThreadLocalData"))
                       : nullptr;
};

// A thread started while there was memory first meets a run-time library's
// thread-local data once a load has taken all the allocator had: through
// MeetThisThreadsMemory, or by calling the library straight away.
[[noreturn]] void ThreadMeetingItsMemoryWhenAllIsTaken(bool throughMeet) {
  StartUnderALimit();
  LibraryLoadedAtRunTime library;
  if (library.touch == nullptr) Fail(std::string("the library was not loaded: ") + ::dlerror());
  std::atomic<int> step = 0, outcome = -1;
  std::thread thread([&] {
    while (step == 0)
      std::this_thread::yield();
    if (throughMeet) {
      outcome = platform::allocator::MeetThisThreadsMemory() ? 1 : 0;
    } else {
      library.touch();
      outcome = 1;
    }
    while (step == 1)
      std::this_thread::yield();
    const bool met = platform::allocator::MeetThisThreadsMemory();
    outcome = met && library.touch() == 1 ? 3 : 2;
  });
  {
    AllTaken taken;
    step = 1;
    while (outcome == -1)
      std::this_thread::yield();
    if (outcome != 0) Fail("the thread met its memory with none left");
  }
  step = 2;
  thread.join();
  if (outcome != 3) Fail("the thread did not meet its memory once there was some");
  std::exit(0);
}

// The fault: a thread that meets a library's thread-local data when the
// allocator has nothing left dies in the C library, and the process with
// it. Met first through MeetThisThreadsMemory, the want is answered: the
// thread learns it cannot go on, and once memory is freed it meets its data.
TEST(ProgramAllocator, AThreadMeetsItsThreadLocalDataWhereItsWantCanBeAnswered) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator takes every allocation of this build";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ThreadMeetingItsMemoryWhenAllIsTaken(false), ::testing::ExitedWithCode(127),
              "cannot allocate memory for thread-local data");
  EXPECT_EXIT(ThreadMeetingItsMemoryWhenAllIsTaken(true), ::testing::ExitedWithCode(0), "");
#endif
}

} // namespace
