#pragma once
// MappedList: a std::vector for the lists of a drawing that hold an entry
// per shape (a layer's shapes, the numbers, the number pairs of a load, the
// loaders' and the index's working lists): megabytes for a large drawing. From
// platform::io::kPopulateFrom bytes on, a list's block is mapped whole and,
// once freed, kept for the next large list (platform/io/populated_memory.h),
// instead of being taken a page at a time from the general allocator,
// which hands such blocks back to the system as they are freed: a drawing
// loaded again would pay for every page again. Smaller blocks come from
// operator new. Elements are made as in any vector (zeroed when made
// without a value).
//
// The allocator's functions are out of line, so this header does not
// bring platform/io to the users of the drawing's headers.

#include "plotra/document/list_allocator.h"
#include "plotra/picture/plotra_export.h"

#include <cstddef>
#include <vector>

namespace plotra {

PLOTRA_EXPORT void *AllocateMappedList(std::size_t bytes);
PLOTRA_EXPORT void FreeMappedList(void *block, std::size_t bytes);

template <typename T>
using MappedListAllocator = ListAllocator<T, AllocateMappedList, FreeMappedList>;

template <typename T> using MappedList = std::vector<T, MappedListAllocator<T>>;

} // namespace plotra
