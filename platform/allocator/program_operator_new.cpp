// The operator new and delete of a program, where no sanitizer's allocator
// stands in for them: mimalloc's own operator new ends the process when it
// can have no memory (it does not call the new-handler a program sets
// either), where the language has it throw std::bad_alloc. Under a limit
// of address space a load that runs out of memory is then refused, and the
// program goes on.
//
// Linked into programs alone (the library platform_allocator_operator_new),
// never into a library a host loads: there they would free with mimalloc
// blocks the host allocated with the C library's allocator.
#include <mimalloc.h>

#include <cstddef>
#include <new>

#if !defined(__SANITIZE_ADDRESS__)

namespace {

// The block `allocate` answers, the new-handler called as long as it
// answers none; std::bad_alloc once there is no handler.
template <class Allocate> void *AllocateOrThrow(Allocate allocate) {
  for (;;) {
    if (void *block = allocate()) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void *AllocateOrThrow(std::size_t bytes) {
  return AllocateOrThrow([=] { return mi_malloc(bytes); });
}

void *AllocateAlignedOrThrow(std::size_t bytes, std::align_val_t alignment) {
  return AllocateOrThrow(
      [=] { return mi_malloc_aligned(bytes, static_cast<std::size_t>(alignment)); });
}

} // namespace

void *operator new(std::size_t bytes) {
  return AllocateOrThrow(bytes);
}
void *operator new[](std::size_t bytes) {
  return AllocateOrThrow(bytes);
}
void *operator new(std::size_t bytes, std::align_val_t alignment) {
  return AllocateAlignedOrThrow(bytes, alignment);
}
void *operator new[](std::size_t bytes, std::align_val_t alignment) {
  return AllocateAlignedOrThrow(bytes, alignment);
}
void *operator new(std::size_t bytes, const std::nothrow_t &) noexcept {
  try {
    return AllocateOrThrow(bytes);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](std::size_t bytes, const std::nothrow_t &) noexcept {
  try {
    return AllocateOrThrow(bytes);
  } catch (...) {
    return nullptr;
  }
}
void *operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t &) noexcept {
  try {
    return AllocateAlignedOrThrow(bytes, alignment);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t &) noexcept {
  try {
    return AllocateAlignedOrThrow(bytes, alignment);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void *block) noexcept {
  mi_free(block);
}
void operator delete[](void *block) noexcept {
  mi_free(block);
}
void operator delete(void *block, std::size_t) noexcept {
  mi_free(block);
}
void operator delete[](void *block, std::size_t) noexcept {
  mi_free(block);
}
void operator delete(void *block, std::align_val_t) noexcept {
  mi_free(block);
}
void operator delete[](void *block, std::align_val_t) noexcept {
  mi_free(block);
}
void operator delete(void *block, std::size_t, std::align_val_t) noexcept {
  mi_free(block);
}
void operator delete[](void *block, std::size_t, std::align_val_t) noexcept {
  mi_free(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept {
  mi_free(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept {
  mi_free(block);
}
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept {
  mi_free(block);
}
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept {
  mi_free(block);
}

#endif
