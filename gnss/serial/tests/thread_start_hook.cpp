/*
 * Defines both functions in front of the library's and passes the calls it lets through to the
 * next definition that dlsym finds. A test arms one order in an atomic; the hook takes it with
 * exchange, so it acts on one call, from whichever thread of the process comes first. Arm it right
 * before the step under test.
 */
#include "thread_start_hook.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace gnss::testing {
namespace {

std::atomic<NextThread> next{NextThread::StartsAsUsual};
std::atomic<long> ownPriorityPauseMs{0};
std::atomic<bool> ownPriorityHeld{false};

} // namespace

void SetNextThread(NextThread how) {
  next = how;
}

void HoldNextOwnPriority(std::chrono::milliseconds pause) {
  // Cleared before the pause is armed; the other way round could wipe out the mark of a thread
  // already waiting.
  ownPriorityHeld = false;
  ownPriorityPauseMs = pause.count();
}

// Stays true after the wait is over, until the next hold is armed.
bool OwnPriorityHeld() {
  return ownPriorityHeld;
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
  // std::thread reports this code as std::system_error, the type open() catches around
  // TComThread::Start.
  if (how == NextThread::IsRefused) return EAGAIN;
  const int made = create(thread, attributes, body, argument);
  // The maker stays away long enough for the new thread's first steps.
  if (made == 0 && how == NextThread::RunsBeforeItsMaker)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return made;
}

extern "C" int setpriority(__priority_which_t which, id_t who, int prio) noexcept {
  using Set = int (*)(__priority_which_t, id_t, int);
  static const auto set = reinterpret_cast<Set>(::dlsym(RTLD_NEXT, "setpriority"));
  // Calls for another thread, or with 0 as the id, go straight through.
  if (which == PRIO_PROCESS && who == static_cast<id_t>(::gettid())) {
    if (const long pause = gnss::testing::ownPriorityPauseMs.exchange(0); pause > 0) {
      gnss::testing::ownPriorityHeld = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
  }
  return set(which, who, prio);
}
