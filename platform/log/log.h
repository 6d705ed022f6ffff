// The suite's trace of failures that have no other way out: an exception a
// thread or handler must not let escape, a record dropped on the way. One
// line per event, "<UTC time> <component>: <message>", written with a single
// append so that lines of several threads and processes never mix.
//
// Lines go to standard error, or are appended to the file that the
// environment variable HS_LOG_FILE names (read at each event, so a test or
// an operator can redirect it at any time). Logging never throws and never
// fails its caller: a line that cannot be written is lost.
#pragma once

#include <string>
#include <string_view>

namespace platform::log {

// The environment variable that names the log file.
inline constexpr const char *kLogFileVariable = "HS_LOG_FILE";

// Writes one line; line breaks inside the message become spaces.
void Event(std::string_view component, std::string_view message) noexcept;

// Inside a catch block: logs "<context>: <what the exception says>" (or
// "unknown exception" for one that is not a std::exception).
void CaughtException(std::string_view component, std::string_view context) noexcept;

// The text of one line as Event writes it, without the time (for tests and
// for callers that show the same text).
std::string FormatMessage(std::string_view component, std::string_view message);

} // namespace platform::log
