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
// - A chunk whose last block is freed stays mapped, idle, to be the next
//   chunk any size class needs. Up to the heap's resident limit (by default
//   kResidentIdle chunks) idle chunks keep their pages, as the general
//   allocator keeps freed memory: giving back the pages of each chunk as a
//   drawing of a million shapes closes would cost more than freeing the
//   shapes. Beyond the limit, a chunk gives its pages back to the system at
//   once, lazily (platform/io ReleasePopulatedPages): the system takes them
//   whenever it needs memory. Idle chunks that kept their pages are taken
//   first. A chunk is mapped only when no idle one is left, so the heap's
//   address space follows the most blocks ever in use at once, and loading
//   and closing drawings again and again does not grow it; nor does it pay
//   again for fresh pages the system did not need meanwhile.
// - Once the heap has mapped kBatchFrom chunks, it maps fresh ones (when
//   no idle chunk and no block the populated memory keeps is left) in
//   batches of an eighth of those mapped, 2 to kMostBatch chunks, their
//   pages supplied by the populated memory's supply threads: a large
//   drawing's fresh memory comes two to three times as fast on a virtual
//   machine, and at most an eighth more than the blocks need is mapped
//   (the rest of a batch is idle, with its pages). A batch that cannot be
//   mapped falls back to one chunk.
// - Allocation failure throws std::bad_alloc.
//
// Shapes (CObjShape and every class derived from it), layers (a group's
// members are a layer of its own), fonts (CLogFont: a drawing may hold one
// for each text) and the spatial index's nodes are allocated here, except
// in AddressSanitizer builds, where they keep the global allocator so that
// the sanitizer keeps checking every access to them; the heap class itself
// works and is tested in every build. Each size class in use holds a chunk
// at least: a process that draws anything holds a few chunks.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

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

  static constexpr std::size_t kResidentIdle = 128; // 256 MiB
  // The populated memory's batch rule (FreshBatchBytes), in chunks; held
  // equal to it where the heap is built.
  static constexpr std::size_t kBatchFrom = 16; // 32 MiB
  static constexpr std::size_t kMostBatch = 32; // 64 MiB

  explicit ShapeHeap(std::size_t residentIdle = kResidentIdle) : residentLimit_(residentIdle) {}
  ShapeHeap(const ShapeHeap &) = delete;
  ShapeHeap &operator=(const ShapeHeap &) = delete;
  // Unmaps every chunk; blocks still in use are lost.
  ~ShapeHeap();

  // The heap of the shapes; never destroyed, since shapes may be freed by
  // the destructors of static objects.
  static ShapeHeap &Shared();

  void *Allocate(std::size_t bytes);
  void Free(void *block, std::size_t bytes);

  // Chunks mapped, and those of them idle (empty), with or without their
  // pages.
  std::size_t MappedChunks() const { return mapped_.load(std::memory_order_relaxed); }
  std::size_t IdleChunks() const;

private:
  struct Chunk;
  // Held for the few instructions of handing out or taking back a block:
  // far cheaper than a mutex when, as almost always, no other thread holds
  // it (a million shapes come and go at each load and close of a large
  // drawing); a thread that finds it held yields.
  class SpinLock {
  public:
    void lock() {
      while (held_.exchange(true, std::memory_order_acquire))
        while (held_.load(std::memory_order_relaxed))
          std::this_thread::yield();
    }
    void unlock() { held_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> held_{false};
  };
  struct SizeClass {
    SpinLock lock;
    // Every chunk of the class; those with room come first.
    Chunk *first = nullptr;
    Chunk *last = nullptr;
  };
  static constexpr std::size_t kClasses = kLargest / kGrain;

  Chunk *TakeChunk(std::size_t sizeClass);
  // An idle chunk's memory, or null; idleLock_ held.
  void *TakeIdle();
  // A chunk's memory from a batch of fresh chunks (kept blocks first).
  void *SupplyInBatch();
  void LeaveChunk(Chunk *chunk);
  void Unlink(SizeClass &sc, Chunk *chunk);
  void PushFront(SizeClass &sc, Chunk *chunk);
  void PushBack(SizeClass &sc, Chunk *chunk);

  SizeClass classes_[kClasses];
  mutable std::mutex idleLock_;
  // Held while a batch is mapped and supplied: threads that run short
  // meanwhile wait for it instead of mapping batches of their own.
  std::mutex supplyLock_;
  // Listed apart: an idle chunk's own memory is not to be written (that
  // would take its pages back from the system) and may read as zero.
  // Those that kept their pages come first, in resident_.
  std::vector<void *> resident_;
  std::vector<void *> idle_;
  const std::size_t residentLimit_;
  std::atomic<std::size_t> mapped_{0};
};

// The operator new and delete of the classes kept in the shared heap: the
// heap, or the global allocator in AddressSanitizer builds.
inline void *AllocateInShapeHeap(std::size_t bytes) {
#if PLOTRA_SHAPE_HEAP
  return ShapeHeap::Shared().Allocate(bytes);
#else
  return ::operator new(bytes);
#endif
}

inline void FreeInShapeHeap(void *block, [[maybe_unused]] std::size_t bytes) {
#if PLOTRA_SHAPE_HEAP
  ShapeHeap::Shared().Free(block, bytes);
#else
  ::operator delete(block);
#endif
}

} // namespace plotra
