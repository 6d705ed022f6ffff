// Running one piece of posted work on the main thread: an exception that
// escapes it is logged and dropped, so that none crosses an event loop.
#pragma once

#include <functional>

namespace platform::mainthread {

void RunPostedWork(const std::function<void()> &work) noexcept;

} // namespace platform::mainthread
