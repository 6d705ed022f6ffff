#include "thread_start_hook.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

namespace gnss::testing {
namespace {

std::atomic<NextThread> next{NextThread::StartsAsUsual};

} // namespace

void SetNextThread(NextThread how) {
  next = how;
}

} // namespace gnss::testing

// Found before the thread library's (and a sanitizer's, which it calls on
// to): the program's own definition comes first.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                              void *(*body)(void *), void *argument) {
  using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
  static const auto create = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
  using gnss::testing::NextThread;
  const NextThread how = gnss::testing::next.exchange(NextThread::StartsAsUsual);
  if (how == NextThread::IsRefused) return EAGAIN;
  const int made = create(thread, attributes, body, argument);
  // The maker stays away long enough for the new thread's first steps.
  if (made == 0 && how == NextThread::RunsBeforeItsMaker)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return made;
}
