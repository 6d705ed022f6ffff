#pragma once
// MappedList: a std::vector for the lists of a drawing that hold an entry
// per shape (a layer's shapes, the numbers, the number pairs of a load, the
// loaders' and the index's working lists): megabytes for a large drawing.
// From platform::io::kHugePagesFrom bytes on, a list's block is mapped on
// huge pages (platform/io/huge_pages.h) instead of being taken a 4 KiB page
// at a time; smaller blocks come from operator new. An element made without
// a value is default-initialised, as that allocator makes it: a number or a
// pointer is undefined until it is written.

#include "platform/io/huge_pages.h"

#include <vector>

namespace plotra {

template <typename T> using MappedList = std::vector<T, platform::io::HugePageAllocator<T>>;

} // namespace plotra
