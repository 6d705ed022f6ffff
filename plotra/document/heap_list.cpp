/*
 * Hands HeapList's requests to the shape heap, which is told a block's size again on freeing.
 */
#include "plotra/document/heap_list.h"

#include "plotra/document/shape_heap.h"

namespace plotra {

void *AllocateHeapList(std::size_t bytes) {
  return AllocateInShapeHeap(bytes);
}

void FreeHeapList(void *block, std::size_t bytes) {
  FreeInShapeHeap(block, bytes);
}

} // namespace plotra
