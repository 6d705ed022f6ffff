// Memory for large scratch tables that are written all over at once.
//
// Fresh memory normally reaches a process a page at a time: the first touch
// of every 4 KiB page stops the program for the kernel to supply it, and on
// a virtual machine that stop can cost tens of microseconds, far more than
// the work done on the page. A block of PopulatedAllocator of at least
// kPopulateFrom bytes is mapped on a huge-page boundary, asked to be backed
// by huge pages (one fault per 2 MiB) and, where the kernel can, supplied
// whole in one call; it is zeroed. Smaller blocks come from operator new.
// Any mapping failure throws std::bad_alloc, as operator new does.
//
// Blocks freed are kept for the next blocks asked for, up to kKeptBlocks
// and kKeptBytes (the oldest are unmapped first): a program that reads a
// large file again and again asks for the same tables each time, and memory
// the system has supplied once is far cheaper to zero again than fresh
// pages are to supply. A kept block keeps its pages, as the general
// allocator keeps memory freed to it; a block handed out again is zeroed
// like a fresh one. A kept block larger than the one asked for is cut: its
// first part is handed out and the rest stays kept. A block larger than
// every kept one is made of kept blocks while enough bytes are kept: their
// pages are moved into one new mapping, neither copied nor supplied anew.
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

inline constexpr std::size_t kPopulateFrom = std::size_t(1) << 20;
inline constexpr std::size_t kKeptBlocks = 16;
inline constexpr std::size_t kKeptBytes = std::size_t(256) << 20;

// Every populated block starts on a boundary of this many bytes (the size
// of a huge page), which its users may rely on.
inline constexpr std::size_t kPopulatedAlignment = std::size_t(2) << 20;

// The block of `bytes` (at least kPopulateFrom), zero, on a boundary of
// kPopulatedAlignment, its pages supplied at once where the kernel can;
// throws std::bad_alloc.
void *AllocatePopulated(std::size_t bytes);
// The same block, but one handed out again is as it was left, not zeroed:
// for a user that writes whatever it reads (a heap that makes its own
// records in it), which would pay for zeroing what it overwrites.
void *AllocatePopulatedUnzeroed(std::size_t bytes);
void FreePopulated(void *block, std::size_t bytes);

// Fresh memory comes in batches once this much was mapped afresh (within a
// read, or by a heap of its own), of an eighth of what was mapped and at
// most kMostFreshBatch bytes; it is supplied by up to kSupplyThreads
// threads side by side.
inline constexpr std::size_t kFreshBatchFrom = std::size_t(32) << 20;
inline constexpr std::size_t kMostFreshBatch = std::size_t(64) << 20;
inline constexpr unsigned kSupplyThreads = 4;
// The bytes to map afresh for a block of `size` bytes once `mapped` bytes
// were mapped afresh: `size` below kFreshBatchFrom, else as many blocks of
// `size` as an eighth of `mapped` holds, at most kMostFreshBatch bytes and
// at least the one block.
std::size_t FreshBatchBytes(std::size_t mapped, std::size_t size);

// A kept block of `bytes` (at least kPopulateFrom) as it was left, or null
// when none is kept: for a caller that supplies fresh memory its own way
// but takes the pages the system has supplied once first.
void *TakeKeptPopulated(std::size_t bytes);
// A fresh block of `bytes` (at least kPopulateFrom), never a kept one, on
// a boundary of kPopulatedAlignment, zero, its pages supplied by up to
// `threads` threads side by side (the calling one among them), each a run
// of whole huge pages: on a virtual machine fresh pages are the cost of a
// large block, and the system supplies them to several threads at once two
// to three times as fast as to one. Fewer threads are used when no more
// can start, and never more than the machine runs at once. Its parts may
// be freed apart, on huge-page boundaries. Throws std::bad_alloc.
void *AllocateFreshPopulated(std::size_t bytes, unsigned threads);

// While at least one KeepFreedBlocks lives, every block freed is kept,
// whatever kKeptBlocks and kKeptBytes allow: one read of a large file
// frees its parse model as the drawing made of it grows, and the drawing
// then takes the model's pages again instead of fresh ones from the
// system. When the last one ends, the blocks beyond the bounds are
// unmapped, the oldest first.
//
// Such a read also maps its fresh memory ahead: once it has mapped 32 MiB
// afresh (counted from the first KeepFreedBlocks), a block that no kept
// one can give is mapped with the next ones, a batch of as many blocks of
// its size as an eighth of what the read has mapped holds (at most 64 MiB,
// at least the one block), and the rest of the batch is kept like a block
// freed, for whichever list or heap asks next, its pages supplied by
// threads of their own while the read goes on (a page touched first is
// supplied to the one that touches it). At most an eighth more than the
// read asks for is mapped. Any fresh mapping of 8 MiB or more has its
// pages supplied by up to four threads side by side (fewer while other
// mappings are being supplied), as AllocateFreshPopulated does.
class KeepFreedBlocks {
public:
  KeepFreedBlocks();
  ~KeepFreedBlocks();
  KeepFreedBlocks(const KeepFreedBlocks &) = delete;
  KeepFreedBlocks &operator=(const KeepFreedBlocks &) = delete;
};
// The blocks kept for reuse, and their bytes (as mapped: whole huge pages).
std::size_t KeptPopulatedBlocks();
std::size_t KeptPopulatedBytes();
// Gives the pages of such a block back to the system lazily: the block
// stays mapped, the system takes its pages whenever it needs memory, and
// until then the block is had again without the cost of fresh pages. What
// the block holds is undefined until it is written again.
void ReleasePopulatedPages(void *block, std::size_t bytes);

template <typename T> struct PopulatedAllocator {
  using value_type = T;

  PopulatedAllocator() = default;
  template <typename U> PopulatedAllocator(const PopulatedAllocator<U> &) {}

  T *allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kPopulateFrom) return static_cast<T *>(::operator new(bytes));
    return static_cast<T *>(AllocatePopulated(bytes));
  }
  void deallocate(T *p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kPopulateFrom)
      ::operator delete(p);
    else
      FreePopulated(p, bytes);
  }
  template <typename U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
  template <typename U, typename... Args> void construct(U *p, Args &&...args) {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U> bool operator==(const PopulatedAllocator<U> &) const { return true; }
};

} // namespace platform::io
