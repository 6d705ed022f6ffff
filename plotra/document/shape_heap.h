#pragma once
// ShapeHeap: the memory of the shapes of a drawing.
//
// Why it exists: a drawing holds up to millions of small shapes, made one
// by one while a file is read. From the general allocator each fresh 4 KiB
// page costs a stop for the kernel to supply it, and on a virtual machine
// those stops are most of the time of loading a large drawing. This heap
// takes its memory in chunks of kChunkBytes on a chunk boundary, asked to
// be backed by huge pages and supplied whole (platform/io/populated_memory),
// so a chunk costs one stop instead of 512.
//
// What it promises:
// - Blocks of 1 to kLargest bytes come from size classes in steps of
//   kGrain bytes, aligned to kGrain; a chunk serves one size class. Larger
//   blocks are passed to the global operator new and delete.
// - Free must be given the size the block was asked for (a sized delete, as
//   a class with a virtual destructor passes it); freeing null does nothing.
// - Any thread may allocate and free, a block may be freed on another
//   thread than the one that made it.
// - A chunk whose last block is freed leaves the heap: one such chunk is
//   kept aside for the next chunk any size class needs, every further one
//   is given back to the system at once. So memory follows the blocks in
//   use, and loading and closing drawings again and again does not grow it.
// - Allocation failure throws std::bad_alloc.
//
// Shapes (CObjShape and every class derived from it) are allocated here,
// except in AddressSanitizer builds, where they keep the global allocator
// so that the sanitizer keeps checking every shape access; the heap class
// itself works and is tested in every build.
#include <atomic>
#include <cstddef>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define PLOTRA_SHAPE_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLOTRA_SHAPE_HEAP 0
#endif
#endif
#ifndef PLOTRA_SHAPE_HEAP
#define PLOTRA_SHAPE_HEAP 1
#endif

namespace plotra {

class ShapeHeap {
public:
  static constexpr std::size_t kChunkBytes = std::size_t(2) << 20;
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargest = 512;

  ShapeHeap() = default;
  ShapeHeap(const ShapeHeap &) = delete;
  ShapeHeap &operator=(const ShapeHeap &) = delete;
  // Gives every chunk back to the system; blocks still in use are lost.
  ~ShapeHeap();

  // The heap of the shapes; never destroyed, since shapes may be freed by
  // the destructors of static objects.
  static ShapeHeap &Shared();

  void *Allocate(std::size_t bytes);
  void Free(void *block, std::size_t bytes);

  // Chunks taken from the system and not given back (the one kept aside
  // included).
  std::size_t MappedChunks() const { return mapped_.load(std::memory_order_relaxed); }

private:
  struct Chunk;
  struct SizeClass {
    std::mutex lock;
    // Every chunk of the class; those with room come first.
    Chunk *first = nullptr;
    Chunk *last = nullptr;
  };
  static constexpr std::size_t kClasses = kLargest / kGrain;

  Chunk *TakeChunk(std::size_t sizeClass);
  void LeaveChunk(Chunk *chunk);
  void Unlink(SizeClass &sc, Chunk *chunk);
  void PushFront(SizeClass &sc, Chunk *chunk);
  void PushBack(SizeClass &sc, Chunk *chunk);

  SizeClass classes_[kClasses];
  std::atomic<Chunk *> spare_{nullptr};
  std::atomic<std::size_t> mapped_{0};
};

} // namespace plotra
