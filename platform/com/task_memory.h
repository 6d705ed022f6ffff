// The task allocator: memory that one module allocates and another frees
// (texts returned through out-parameters, such as ProgIDFromCLSID's).
//
// It is the C heap, so that a host and an in-process server, each with its
// own copy of this library, allocate and free compatibly. BSTRs and
// SAFEARRAYs are built on the same heap for the same reason.
#pragma once

#include "platform/com/types.h"

// A block of `size` bytes, or null when none is left.
LPVOID CoTaskMemAlloc(std::size_t size);

// Resizes a block (null: allocates); null when none is left, and the old
// block then stays valid.
LPVOID CoTaskMemRealloc(LPVOID block, std::size_t size);

// Frees a block; null is allowed.
void CoTaskMemFree(LPVOID block);
