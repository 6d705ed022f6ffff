// Memory for large scratch blocks: a read's whole file, parse tables, lists
// of millions of entries, written all over soon after they are made.
//
// Fresh memory reaches a process a page at a time, and on a virtual machine
// the first touch of each 4 KiB page can cost tens of microseconds, far more
// than the work done on it. A block of HugePageAllocator of kHugePagesFrom
// bytes or more is mapped on its own on a huge-page boundary with the advice
// to back it by huge pages (one fault per 2 MiB where the system has them);
// a smaller block comes from operator new. A mapped block is fresh, so it
// reads as zero, and it goes back to the system as soon as it is freed. Any
// mapping failure throws std::bad_alloc, as operator new does.
//
// An element made without arguments is default-initialised, not zeroed: a
// mapped block is zero already, and a buffer about to be read into is not
// written twice. An element of a small block with no constructor of its own
// (a byte, a number) is therefore undefined until it is written.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace platform::io {

// The size of a huge page; every mapped block starts on a boundary of it.
inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
inline constexpr std::size_t kHugePagesFrom = std::size_t(1) << 20;

// A fresh block of `bytes`, zero, on a boundary of kHugePageBytes, advised
// to be backed by huge pages; throws std::bad_alloc. FreeHugePages unmaps it.
void *AllocateHugePages(std::size_t bytes);
void FreeHugePages(void *block, std::size_t bytes);

template <typename T> struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U> HugePageAllocator(const HugePageAllocator<U> &) {}

  T *allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePagesFrom) return static_cast<T *>(::operator new(bytes));
    return static_cast<T *>(AllocateHugePages(bytes));
  }
  void deallocate(T *p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kHugePagesFrom)
      ::operator delete(p);
    else
      FreeHugePages(p, bytes);
  }
  template <typename U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
  template <typename U, typename... Args> void construct(U *p, Args &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U> bool operator==(const HugePageAllocator<U> &) const { return true; }
};

} // namespace platform::io
