/*
 * Builds one timestamped line per event and appends it to the log file or to standard error. Event
 * joins the time, FormatMessage's text and a newline into one string before WriteLine sends it.
 * CaughtException turns the exception being handled into text and goes through Event too.
 */
#include "platform/log/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <exception>

namespace platform::log {

namespace {

void WriteLine(const std::string &line) {
  const char *path = std::getenv(kLogFileVariable);
  int fd = STDERR_FILENO;
  bool own = false;
  if (path != nullptr && *path != '\0') {
    // O_APPEND puts each write at the current end of the file, so writers sharing it do not
    // overwrite one another.
    fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    own = fd >= 0;
    if (!own) fd = STDERR_FILENO;
  }
  const char *data = line.data();
  std::size_t left = line.size();
  // Goes round again only after a short write or EINTR; any other error drops the rest of the
  // line.
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    left -= std::size_t(n);
  }
  if (own) ::close(fd);
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(text, n);
}

} // namespace

std::string FormatMessage(std::string_view component, std::string_view message) {
  std::string line;
  line.reserve(component.size() + message.size() + 2);
  line.append(component);
  line += ": ";
  for (char c : message)
    line += (c == '\n' || c == '\r') ? ' ' : c;
  return line;
}

void Event(std::string_view component, std::string_view message) noexcept {
  try {
    WriteLine(UtcNow() + ' ' + FormatMessage(component, message) + '\n');
  } catch (...) { // out of memory: the line is lost, the caller goes on
  }
}

void CaughtException(std::string_view component, std::string_view context) noexcept {
  std::string what = "unknown exception";
  try {
    // Null outside a catch block, which leaves the default text.
    if (const std::exception_ptr current = std::current_exception())
      std::rethrow_exception(current);
  } catch (const std::exception &e) {
    what = e.what();
  } catch (...) {
  }
  Event(component, std::string(context) + ": " + what);
}

} // namespace platform::log
