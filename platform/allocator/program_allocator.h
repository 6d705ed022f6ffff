// The programs' general allocator: mimalloc (Debian's libmimalloc-dev), which
// takes every allocation of a program linked with this library. On a virtual
// machine the first touch of each 4 KiB page can cost tens of microseconds,
// more than the work done on it, and a large drawing's millions of shapes
// touch hundreds of megabytes of fresh pages: on huge pages, a 2 MiB page
// costs one fault. Under AddressSanitizer the sanitizer's own allocator takes
// every allocation instead, as it takes them from any allocator.
//
// A program that also links platform_allocator_operator_new has its
// operator new and delete from it (not under AddressSanitizer): mimalloc's
// memory, and std::bad_alloc for an allocation the process can no longer
// have, as the language has it (mimalloc's own operator new ends the
// process), so that a load that runs out of memory is refused; malloc
// answers null. A library a host loads (libplotra.so) links this library
// but never those operators: it would free with mimalloc what its host
// allocated with the C library's allocator.
#pragma once

#include <cstddef>

namespace platform::allocator {

// Puts the memory allocated from now on on huge pages where the system
// gives them by advice (transparent huge pages): called once, at the start
// of a program, before its windows and documents are made; a second call
// does nothing. It sets 64 GiB of address space aside (no memory: mimalloc
// commits what it uses), advises it for huge pages and hands it to mimalloc
// as ordinary memory, which mimalloc may give back in part; past it,
// mimalloc maps memory of its own, not advised. Under a limit of address
// space (ulimit -v) it sets aside what the limit leaves past what is mapped
// already, less RoomForTheRestOfTheProcess() (none when that is less than
// 256 MiB), so that the threads' stacks and the libraries loaded later find
// their room. It does not use mimalloc's own large OS pages: mimalloc takes those as
// pinned and never gives back the free part of a 32 MiB segment, so one
// block still in use would keep the whole segment. Memory freed outside a
// GiveFreedMemoryBack stays committed for half a minute, so that a load or
// a paint reuses it whole instead of splitting huge pages it is filling.
void UseLargePages();

// The address space a process under a limit leaves outside the allocator's
// range: a stack for each of the machine's cores and 16 more threads, and
// 256 MiB for the libraries loaded at run time, files mapped whole, the
// large scratch blocks mapped on their own (platform/io) and Qt's mappings.
std::size_t RoomForTheRestOfTheProcess();

// Gives the memory freed to the calling thread's heap back to the system
// at once (the general allocator's, and the C library's should it be the
// one in use): for a program that has just closed a large document. The
// free memory around blocks still in use goes back too, to mimalloc's
// 64 KiB page. What this thread allocated and another freed counts as
// freed once this thread calls it; what another thread still running
// allocated stays with that thread's heap until that thread calls it too
// (the team of threads that reads and paints drawings does so when a
// drawing closes). The heap stays usable: its next allocations take up
// the segments it kept again, and fault in the memory given back.
void GiveFreedMemoryBack();

// The general allocator's part of GiveFreedMemoryBack alone: for the other
// threads of a program that gives back, as the C library's allocator is
// one for the whole process and is given back once, by the thread that
// called GiveFreedMemoryBack.
void GiveThisThreadsFreedMemoryBack();

} // namespace platform::allocator
