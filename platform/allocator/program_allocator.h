// The programs' general allocator: mimalloc (Debian's libmimalloc-dev), which
// takes every allocation of a program linked with this library. On a virtual
// machine the first touch of each 4 KiB page can cost tens of microseconds,
// more than the work done on it, and a large drawing's millions of shapes
// touch hundreds of megabytes of fresh pages: on large pages, a 2 MiB page
// costs one fault. Under AddressSanitizer the sanitizer's own allocator takes
// every allocation instead, as it takes them from any allocator.
#pragma once

namespace platform::allocator {

// Asks for large pages for the memory allocated from now on: called once, at
// the start of a program, before its windows and documents are made.
void UseLargePages();

// Gives the memory freed to the calling thread's heap back to the system
// (the general allocator's, and the C library's should it be the one in
// use): for a program that has just closed a large document. What this
// thread allocated and another freed counts as freed once this thread
// calls it; what another thread still running allocated stays with that
// thread's heap until that thread calls it too (the team of threads that
// reads and paints drawings does so when a drawing closes).
void GiveFreedMemoryBack();

// The general allocator's part of GiveFreedMemoryBack alone: for the other
// threads of a program that gives back, as the C library's allocator is
// one for the whole process and is given back once, by the thread that
// called GiveFreedMemoryBack.
void GiveThisThreadsFreedMemoryBack();

} // namespace platform::allocator
