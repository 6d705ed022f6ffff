// Running work on the program's main thread from a worker thread.
//
// Worker threads of the receiver components hand their events to the host's
// main thread, so that the host's handlers never run concurrently with its
// windows. A worker never waits for the main thread: it posts the work and
// goes on with its own (a reader keeps reading and stamping what arrives
// however long the main thread is busy). The main thread runs posted work
// from its event loop, or whenever it calls processPendingEvents.
#pragma once

#include <functional>

namespace platform::mainthread {

class MainThreadInvoker {
public:
  virtual ~MainThreadInvoker() = default;

  // Queues `work` to run on the main thread and returns at once, from any
  // thread; posted from the main thread itself it runs at the next
  // processing of pending work, never inside this call. Work runs in the
  // order it was posted. `work` must not throw: an exception that escapes
  // it is logged and dropped, since none may cross the event loop.
  virtual void postToMainThread(std::function<void()> work) = 0;

  // Runs the work that was waiting for the main thread when it began (and,
  // in a program with an event loop, its other pending events); work posted
  // meanwhile waits for the next call or pass of the loop, so that a worker
  // that keeps posting never keeps the loop from its timers. Called on the
  // main thread; elsewhere it does nothing. It may be called from inside
  // posted work: the work queued behind runs then. Work may destroy the
  // invoker (a receiver destroyed in one of its events takes the invoker it
  // made with it): the run then ends sound, and what still waits is dropped.
  virtual void processPendingEvents() = 0;

  // Whether the calling thread is the main thread.
  virtual bool isMainThread() const = 0;
};

} // namespace platform::mainthread
