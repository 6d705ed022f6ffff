/*
 * Calls the work and turns whatever it throws, std::exception or not, into a log line.
 */
#include "platform/mainthread/posted_work.h"

#include "platform/log/log.h"

namespace platform::mainthread {

void RunPostedWork(const std::function<void()> &work) noexcept {
  try {
    work();
  } catch (...) {
    platform::log::CaughtException("platform/mainthread", "work posted to the main thread");
  }
}

} // namespace platform::mainthread
