// A library with thread-local data of its own, loaded at run time by the
// allocator's tests as a host loads the drawing control: each thread that
// calls it meets its block of the library's thread-local data.

namespace {

thread_local int touches = 0;

} // namespace

// The times the calling thread has called it, this time included.
extern "C" __attribute__((visibility("default"))) int TouchThreadLocalData() {
  return ++touches;
}
