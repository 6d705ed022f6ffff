#pragma once
// ListAllocator: an allocator whose blocks come from a pair of functions,
// for the lists of the drawing that take their memory from a source of
// their own (mapped_list.h, heap_list.h). The functions are out of line,
// so the users of the drawing's headers do not see where the memory comes
// from. Both sources give blocks on boundaries of at least 16 bytes.

#include <cstddef>
#include <new>

namespace plotra {

template <typename T, void *(*Allocate)(std::size_t), void (*Free)(void *, std::size_t)>
struct ListAllocator {
  using value_type = T;
  template <typename U> struct rebind { using other = ListAllocator<U, Allocate, Free>; };

  ListAllocator() = default;
  template <typename U> ListAllocator(const ListAllocator<U, Allocate, Free> &) {}

  T *allocate(std::size_t n) {
    static_assert(alignof(T) <= 16, "blocks are on 16-byte boundaries");
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T *>(Allocate(n * sizeof(T)));
  }
  void deallocate(T *p, std::size_t n) { Free(p, n * sizeof(T)); }
  template <typename U> bool operator==(const ListAllocator<U, Allocate, Free> &) const {
    return true;
  }
};

} // namespace plotra
