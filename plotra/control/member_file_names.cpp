/*
 * Turns a host's file name into UTF-8 or refuses it, and words the log line for a refused file.
 */
#include "plotra/control/member_file_names.h"

#include "platform/com/bstr.h"
#include "platform/log/log.h"

namespace plotra {

std::optional<std::string> MemberFileName(std::u16string_view name) {
  // The view carries its own length, so even a trailing NUL is found.
  if (name.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return platform::com::Utf16ToUtf8(name);
}

void LogRefusedFile(std::string_view what, std::string_view path, std::string_view why) {
  std::string message(what);
  message.append(" \"").append(path).append("\": ").append(why);
  platform::log::Event("plotra", message);
}

} // namespace plotra
