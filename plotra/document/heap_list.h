#pragma once
// HeapList: a std::vector for the small lists a shape owns (a polygon's
// vertices). A file's shapes may number millions, each with a list of a
// few entries: from the shapes' heap (shape_heap.h), whose memory is
// supplied in whole chunks, instead of a small block of the general
// allocator each, whose pages the system supplies one fault at a time.
// Lists beyond the heap's largest block come from operator new.
//
// The allocator's functions are out of line, so this header does not
// bring the heap to the users of the drawing's headers.

#include "plotra/document/list_allocator.h"
#include "plotra/picture/plotra_export.h"

#include <cstddef>
#include <vector>

namespace plotra {

PLOTRA_EXPORT void *AllocateHeapList(std::size_t bytes);
PLOTRA_EXPORT void FreeHeapList(void *block, std::size_t bytes);

template <typename T>
using HeapList = std::vector<T, ListAllocator<T, AllocateHeapList, FreeHeapList>>;

} // namespace plotra
