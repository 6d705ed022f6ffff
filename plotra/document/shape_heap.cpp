#include "plotra/document/shape_heap.h"

#include "platform/io/populated_memory.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace plotra {

// The head of a chunk, at its start; the blocks follow it. A chunk is
// aligned to its size, so the chunk of a block is its address rounded down.
struct ShapeHeap::Chunk {
  Chunk *prev = nullptr;
  Chunk *next = nullptr;
  void *freed = nullptr;      // blocks freed, each holding the next one
  std::byte *fresh = nullptr; // the blocks never handed out begin here
  std::size_t live = 0;
  std::size_t sizeClass = 0;

  std::size_t BlockBytes() const { return (sizeClass + 1) * kGrain; }
  std::byte *End() { return reinterpret_cast<std::byte *>(this) + kChunkBytes; }
  bool HasRoom() { return freed != nullptr || fresh + BlockBytes() <= End(); }
};

namespace {

constexpr std::size_t kHeadBytes = 64;

} // namespace

ShapeHeap::~ShapeHeap() {
  for (SizeClass &sc : classes_) {
    for (Chunk *c = sc.first; c != nullptr;) {
      Chunk *next = c->next;
      platform::io::FreePopulated(c, kChunkBytes);
      c = next;
    }
  }
  for (const std::vector<void *> *list : {&resident_, &idle_})
    for (void *c : *list)
      platform::io::FreePopulated(c, kChunkBytes);
}

ShapeHeap &ShapeHeap::Shared() {
  static ShapeHeap *const heap = new ShapeHeap;
  return *heap;
}

void *ShapeHeap::Allocate(std::size_t bytes) {
  if (bytes > kLargest) return ::operator new(bytes);
  const std::size_t index = bytes == 0 ? 0 : (bytes - 1) / kGrain;
  SizeClass &sc = classes_[index];
  std::unique_lock<SpinLock> hold(sc.lock);
  Chunk *c = sc.first;
  if (c == nullptr || !c->HasRoom()) {
    // Taken without the class's lock, which is held for a few instructions
    // only: taking a chunk may map and populate memory.
    hold.unlock();
    c = TakeChunk(index);
    hold.lock();
    PushFront(sc, c);
  }
  void *block;
  if (c->freed != nullptr) {
    block = c->freed;
    c->freed = *static_cast<void **>(block);
  } else {
    block = c->fresh;
    c->fresh += c->BlockBytes();
  }
  ++c->live;
  // A full chunk goes behind those with room, so the first one tells
  // whether any has room.
  if (!c->HasRoom() && c != sc.last) {
    Unlink(sc, c);
    PushBack(sc, c);
  }
  return block;
}

void ShapeHeap::Free(void *block, std::size_t bytes) {
  if (block == nullptr) return;
  if (bytes > kLargest) {
    ::operator delete(block);
    return;
  }
  auto *c = reinterpret_cast<Chunk *>(reinterpret_cast<std::uintptr_t>(block) &
                                      ~std::uintptr_t(kChunkBytes - 1));
  SizeClass &sc = classes_[c->sizeClass];
  {
    std::lock_guard<SpinLock> hold(sc.lock);
    const bool hadRoom = c->HasRoom();
    *static_cast<void **>(block) = c->freed;
    c->freed = block;
    if (--c->live != 0) {
      if (!hadRoom && c != sc.first) {
        Unlink(sc, c);
        PushFront(sc, c);
      }
      return;
    }
    Unlink(sc, c);
  }
  // Unlinked and holding no block, the chunk is no other thread's: it is
  // left without the class's lock, as leaving it may give back its pages.
  LeaveChunk(c);
}

std::size_t ShapeHeap::IdleChunks() const {
  std::lock_guard<std::mutex> hold(idleLock_);
  return resident_.size() + idle_.size();
}

ShapeHeap::Chunk *ShapeHeap::TakeChunk(std::size_t sizeClass) {
  static_assert(sizeof(Chunk) <= kHeadBytes && kHeadBytes % kGrain == 0);
  // Free finds a block's chunk by rounding its address down.
  static_assert(platform::io::kPopulatedAlignment % kChunkBytes == 0);
  void *memory = nullptr;
  {
    std::lock_guard<std::mutex> hold(idleLock_);
    memory = TakeIdle();
  }
  if (memory == nullptr && mapped_.load(std::memory_order_relaxed) >= kBatchFrom)
    memory = SupplyInBatch();
  if (memory == nullptr) {
    // Not zeroed when kept: the heap makes what it hands out, as an idle
    // chunk whose pages were given back holds anything.
    memory = platform::io::AllocatePopulatedUnzeroed(kChunkBytes);
    mapped_.fetch_add(1, std::memory_order_relaxed);
  }
  auto *c = ::new (memory) Chunk;
  c->sizeClass = sizeClass;
  c->fresh = static_cast<std::byte *>(memory) + kHeadBytes;
  return c;
}

void *ShapeHeap::TakeIdle() {
  for (std::vector<void *> *list : {&resident_, &idle_})
    if (!list->empty()) {
      void *memory = list->back();
      list->pop_back();
      return memory;
    }
  return nullptr;
}

// The heap states the populated memory's batch rule in chunks.
static_assert(ShapeHeap::kBatchFrom * ShapeHeap::kChunkBytes == platform::io::kFreshBatchFrom);
static_assert(ShapeHeap::kMostBatch * ShapeHeap::kChunkBytes == platform::io::kMostFreshBatch);

void *ShapeHeap::SupplyInBatch() {
  std::lock_guard<std::mutex> supplying(supplyLock_);
  std::size_t n = 0;
  {
    // Another thread's batch may have come in while this one waited.
    std::lock_guard<std::mutex> hold(idleLock_);
    if (void *memory = TakeIdle()) return memory;
    n = platform::io::FreshBatchBytes(mapped_.load(std::memory_order_relaxed) * kChunkBytes,
                                      kChunkBytes) /
        kChunkBytes;
    // Room to list the batch's other chunks, so that listing cannot fail.
    try {
      resident_.reserve(resident_.size() + n - 1);
    } catch (const std::bad_alloc &) {
      return nullptr;
    }
  }
  // The pages the system has supplied once cost far less than fresh ones.
  if (void *kept = platform::io::TakeKeptPopulated(kChunkBytes)) {
    mapped_.fetch_add(1, std::memory_order_relaxed);
    return kept;
  }
  std::byte *batch = nullptr;
  try {
    batch = static_cast<std::byte *>(
        platform::io::AllocateFreshPopulated(n * kChunkBytes, platform::io::kSupplyThreads));
  } catch (const std::bad_alloc &) {
    return nullptr; // one chunk is mapped instead
  }
  mapped_.fetch_add(n, std::memory_order_relaxed);
  std::lock_guard<std::mutex> hold(idleLock_);
  for (std::size_t i = 1; i < n; ++i)
    resident_.push_back(batch + i * kChunkBytes);
  return batch;
}

void ShapeHeap::LeaveChunk(Chunk *chunk) {
  {
    std::lock_guard<std::mutex> hold(idleLock_);
    if (resident_.size() < residentLimit_) {
      try {
        resident_.push_back(chunk);
        return;
      } catch (const std::bad_alloc &) {
        // listed below with its pages given back
      }
    }
  }
  // Given back before it is listed: once listed, it may be taken at once.
  platform::io::ReleasePopulatedPages(chunk, kChunkBytes);
  std::lock_guard<std::mutex> hold(idleLock_);
  try {
    idle_.push_back(chunk);
  } catch (const std::bad_alloc &) {
    // No room to list it: unmapped instead.
    platform::io::FreePopulated(chunk, kChunkBytes);
    mapped_.fetch_sub(1, std::memory_order_relaxed);
  }
}

void ShapeHeap::Unlink(SizeClass &sc, Chunk *chunk) {
  (chunk->prev ? chunk->prev->next : sc.first) = chunk->next;
  (chunk->next ? chunk->next->prev : sc.last) = chunk->prev;
  chunk->prev = chunk->next = nullptr;
}

void ShapeHeap::PushFront(SizeClass &sc, Chunk *chunk) {
  chunk->next = sc.first;
  (sc.first ? sc.first->prev : sc.last) = chunk;
  sc.first = chunk;
}

void ShapeHeap::PushBack(SizeClass &sc, Chunk *chunk) {
  chunk->prev = sc.last;
  (sc.last ? sc.last->next : sc.first) = chunk;
  sc.last = chunk;
}

} // namespace plotra
