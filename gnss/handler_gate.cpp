/*
 * Keeps one gate pointer per thread, null until set; the gate is not owned.
 */
#include "gnss/handler_gate.h"

namespace gnss {

namespace {
thread_local HandlerGate *threadGate = nullptr;
} // namespace

HandlerGate *HandlerGate::OfThisThread() noexcept {
  return threadGate;
}

void HandlerGate::SetForThisThread(HandlerGate *gate) noexcept {
  threadGate = gate;
}

} // namespace gnss
