// Running work on the program's main thread from a worker thread.
//
// Worker threads of the receiver components deliver their events to the host
// on the main thread: the worker hands a function over and waits until the
// main thread has run it, so the host's handlers never run concurrently with
// its windows. The main thread in turn must keep processing pending work
// while it waits for such a worker (for example while closing a port), or
// both would wait for each other.
#pragma once

#include <functional>

namespace platform::mainthread {

class MainThreadInvoker {
public:
  virtual ~MainThreadInvoker() = default;

  // Runs `work` on the main thread and returns when it has run. Called on the
  // main thread, it runs `work` at once. An exception thrown by `work` is
  // rethrown to the caller, in the caller's thread.
  virtual void runOnMainThread(const std::function<void()> &work) = 0;

  // Runs the work that is waiting for the main thread. Called on the main
  // thread; elsewhere it does nothing.
  virtual void processPendingEvents() = 0;

  // Whether the calling thread is the main thread.
  virtual bool isMainThread() const = 0;
};

} // namespace platform::mainthread
