#include "platform/allocator/thread_memory.h"

#include <link.h>

#include <cstddef>
#include <cstdlib>

// The C library's lookup of a thread-local block (the x86-64 and AArch64
// ABIs'): it allocates the calling thread's block of a library on its first
// call for it.
extern "C" void *__tls_get_addr(void *index);

namespace platform::allocator {

namespace {

// The ABI's name of a thread-local value: a library's module number and an
// offset in its block.
struct TlsIndex {
  unsigned long module;
  unsigned long offset;
};

// The libraries whose thread-local block the calling thread has not met.
struct Unmet {
  static constexpr std::size_t kAtOnce = 64;
  unsigned long modules[kAtOnce];
  std::size_t count = 0;
  std::size_t bytes = 0; // the blocks' sizes with their alignments
  bool more = false;     // libraries past kAtOnce, for another round
};

int NoteUnmet(dl_phdr_info *info, std::size_t, void *data) {
  auto &unmet = *static_cast<Unmet *>(data);
  // A block the thread has is given as its address; one it has not, as null.
  if (info->dlpi_tls_modid == 0 || info->dlpi_tls_data != nullptr) return 0;
  if (unmet.count == Unmet::kAtOnce) {
    unmet.more = true;
    return 0;
  }
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_TLS)
      unmet.bytes += info->dlpi_phdr[i].p_memsz + info->dlpi_phdr[i].p_align;
  }
  unmet.modules[unmet.count++] = info->dlpi_tls_modid;
  return 0;
}

} // namespace

bool MeetThisThreadsMemory() {
  // The heap's first block sets the heap up; kept until the blocks below
  // are made, so that the memory the heap took stays with it.
  void *const first = std::malloc(1);
  if (first == nullptr) return false;
  bool met = true;
  // Rounds of kAtOnce libraries, bounded should a library's block not show
  // as met.
  for (int round = 0, more = 1; met && more && round < 16; ++round) {
    Unmet unmet;
    ::dl_iterate_phdr(NoteUnmet, &unmet);
    more = unmet.more;
    if (unmet.count == 0) break;
    // The C library allocates the blocks through the general allocator:
    // memory for all of them at once is asked for first, where its want can
    // be answered.
    void *const room = std::malloc(unmet.bytes);
    if (room == nullptr) {
      met = false;
      break;
    }
    std::free(room);
    for (std::size_t i = 0; i < unmet.count; ++i) {
      TlsIndex index{unmet.modules[i], 0};
      __tls_get_addr(&index);
    }
  }
  std::free(first);
  return met;
}

} // namespace platform::allocator
