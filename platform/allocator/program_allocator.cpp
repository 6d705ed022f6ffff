#include "platform/allocator/program_allocator.h"

#include <malloc.h>
#include <mimalloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <thread>

namespace platform::allocator {

namespace {

// mimalloc 2.0 lays out memory in segments of 32 MiB, each on a boundary
// of its size; a range it manages must start on one.
constexpr std::size_t kSegmentBytes = std::size_t(32) << 20;

// The address space set aside for the allocator: far more than the
// machine's memory, so that no program here runs past it (past it,
// mimalloc maps memory of its own, without huge pages).
constexpr std::size_t kReservedBytes = std::size_t(64) << 30;

// What a process under a limit of address space leaves outside the
// allocator's range for the rest of it besides the threads' stacks: the
// libraries loaded at run time (the drawing control with what it brings,
// Qt's plugins), the files mapped whole, the large scratch blocks mapped on
// their own (platform/io) and the mappings Qt makes.
constexpr std::size_t kRoomForLibrariesAndMappingsBytes = std::size_t(256) << 20;

// Threads a program may start besides one per core: Qt's, the serial
// ports' readers, the log's syncer.
constexpr std::size_t kThreadsBesidesTheCores = 16;

// The address space the process maps now, from the system's count.
std::size_t MappedBytes() {
  std::FILE *statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  const bool read = std::fscanf(statm, "%lu", &pages) == 1;
  std::fclose(statm);
  return read ? std::size_t(pages) * std::size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

// The address space set aside in a process under a limit of address space
// (ulimit -v): what the limit leaves past what is mapped already, less the
// room the rest of the process needs; none where that is less than a few
// segments.
std::size_t ReservableBytes(const rlimit &limit) {
  const std::size_t left =
      std::size_t(limit.rlim_cur) - std::min<std::size_t>(limit.rlim_cur, MappedBytes());
  const std::size_t room = RoomForTheRestOfTheProcess();
  const std::size_t reservable = (left > room ? left - room : 0) & ~(kSegmentBytes - 1);
  return reservable < 8 * kSegmentBytes ? 0 : std::min(reservable, kReservedBytes);
}

// How long memory freed outside a close waits before mimalloc gives it back
// by itself: longer than any load or paint, so that none of them has the
// huge pages it is filling split under it.
constexpr long kDecommitDelayMs = 30000;

void *SegmentOf(void *block) {
  return reinterpret_cast<void *>(reinterpret_cast<std::uintptr_t>(block) &
                                  ~std::uintptr_t(kSegmentBytes - 1));
}

} // namespace

void UseLargePages() {
  static bool asked = false;
  if (asked) return;
  asked = true;
  // Address space only: mimalloc commits what it uses, and its commit on
  // this system makes the pages accessible without touching them.
  rlimit limit{};
  const bool limited = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  const std::size_t reserved = limited ? ReservableBytes(limit) : kReservedBytes;
  if (reserved == 0) return;
  void *mapped = ::mmap(nullptr, reserved + kSegmentBytes, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return;
  void *const arena = SegmentOf(static_cast<char *>(mapped) + kSegmentBytes - 1);
  // Huge pages by advice, not as mimalloc's own large OS pages: mimalloc
  // takes memory it puts on large pages as pinned and never gives back the
  // free parts of a segment, so one block still in use would keep a whole
  // segment; advised memory is ordinary memory to it.
  ::madvise(arena, reserved, MADV_HUGEPAGE);
  // The segment the calling thread allocated from before this call (the C++
  // run time's and the libraries' start-up) takes allocations too.
  void *const probe = mi_malloc(1);
  ::madvise(SegmentOf(probe), kSegmentBytes, MADV_HUGEPAGE);
  mi_free(probe);
  // Every segment commits at once, so that its address range has one
  // protection and can be backed by huge pages from its first touch.
  mi_option_set(mi_option_eager_commit_delay, 0);
  mi_option_set(mi_option_decommit_delay, kDecommitDelayMs);
  mi_option_set(mi_option_decommit_extend_delay, 0);
  mi_option_set(mi_option_segment_decommit_delay, kDecommitDelayMs);
  mi_manage_os_memory_ex(arena, reserved, /*is_committed=*/false, /*is_large=*/false,
                         /*is_zero=*/true, /*numa_node=*/-1, /*exclusive=*/false, nullptr);
}

std::size_t RoomForTheRestOfTheProcess() {
  std::size_t stack = std::size_t(8) << 20;
  pthread_attr_t defaults;
  if (::pthread_getattr_default_np(&defaults) == 0) {
    ::pthread_attr_getstacksize(&defaults, &stack);
    ::pthread_attr_destroy(&defaults);
  }
  const std::size_t threads =
      std::max(1u, std::thread::hardware_concurrency()) + kThreadsBesidesTheCores;
  return kRoomForLibrariesAndMappingsBytes + threads * stack;
}

void GiveThisThreadsFreedMemoryBack() {
  // The free parts of a segment that still holds a block in use would wait
  // for the decommit delay, and then for this thread to allocate or free in
  // that segment again: an idle program would keep them. A heap that
  // abandons its pages gives them back at once, with this option; its
  // thread (or another) takes the segments up again as it allocates.
  static const bool decommitAbandoned = (mi_option_enable(mi_option_abandoned_page_decommit), true);
  (void)decommitAbandoned;
  mi_thread_init();
  // Frees the pages with no block in use, and whole free segments.
  mi_collect(true);
  // The backing heap is not freed: deleting it abandons its pages.
  mi_heap_delete(mi_heap_get_backing());
}

void GiveFreedMemoryBack() {
  GiveThisThreadsFreedMemoryBack();
  // A host that loaded a library using this one after it started keeps the
  // C library's allocator.
  ::malloc_trim(0);
}

} // namespace platform::allocator
