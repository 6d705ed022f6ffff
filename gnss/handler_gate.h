// Running a host's event handler from the receiver's own code.
//
// A handler may end the receiver that fired it: destroy it, or, in a thread
// that reads for the receiver, have the receiver stop waiting for that
// thread and let it go (a Close that gave up waiting). The receiver's code
// that fired the handler must then touch nothing of the receiver any more:
// FireHandler raises TReceiverGone, which unwinds to where the receiver's
// code was entered (a public call, a piece of work queued for the main
// thread, a reader's loop), and that entry returns.
//
// A thread that reads for a receiver holds the receiver's use while it runs
// the receiver's code, so that the receiver is never freed under it; it
// lends that use out while a host's handler runs (the handler may end the
// receiver, or wait for the thread that ends it). Its HandlerGate, set for
// the thread, does both.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace gnss {

// Raised after a handler that ended its receiver; never reaches a host.
struct TReceiverGone {};

class HandlerGate {
public:
  // The calling thread's gate, or none (the host's own threads).
  static HandlerGate *OfThisThread() noexcept;
  static void SetForThisThread(HandlerGate *gate) noexcept;

  // A handler of the host begins to run in this thread.
  virtual void HandlerBegins() noexcept = 0;
  // It has ended; false when this thread may touch the receiver no more.
  virtual bool HandlerEnded() noexcept = 0;

protected:
  ~HandlerGate() = default;
};

// Runs `handler` (when set) for `sender`, whose life is `alive` (false once
// the receiver is destroyed). The handler is copied first: the receiver's
// own copy may go with the receiver. Raises TReceiverGone when the handler
// ended the receiver; lets the handler's own exceptions through otherwise.
template <class Handler, class Sender, class... Args>
void FireHandler(const std::shared_ptr<const std::atomic<bool>> &alive, const Handler &handler,
                 Sender &sender, Args &&...args) {
  if (!handler) return;
  const Handler run = handler;
  const std::shared_ptr<const std::atomic<bool>> life = alive;
  HandlerGate *const gate = HandlerGate::OfThisThread();
  if (gate) gate->HandlerBegins();
  const auto goOn = [&] {
    const bool lent = gate == nullptr || gate->HandlerEnded();
    return lent && life->load();
  };
  try {
    run(sender, std::forward<Args>(args)...);
  } catch (...) {
    if (!goOn()) throw TReceiverGone{};
    throw;
  }
  if (!goOn()) throw TReceiverGone{};
}

} // namespace gnss
