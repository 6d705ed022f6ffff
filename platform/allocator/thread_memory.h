// A thread's own memory, met where its want can be answered: its heap of
// the general allocator, and its block of the thread-local data of every
// library loaded so far.
//
// A thread meets a library's thread-local data the first time it reads a
// thread-local value of that library. For a library loaded at run time
// (the drawing control in its hosts, and the libraries it brings) the C
// library then allocates the thread's block of it, and when it cannot, it
// ends the process ("cannot allocate memory for thread-local data: ABORT").
// A thread of a team that met it in its first job, in the middle of a load
// that had taken the memory there was, ended the program that way; met as
// the thread starts, the want is a thread that does not start.
#pragma once

namespace platform::allocator {

// Sets up the calling thread's heap and its blocks of the thread-local data
// of every library loaded so far, once the allocator has shown it can give
// them: false, with none of them met, when it cannot (the thread should then
// end without running the libraries' code). Called as a thread starts,
// before its first work; a second call meets only libraries loaded since.
bool MeetThisThreadsMemory();

} // namespace platform::allocator
