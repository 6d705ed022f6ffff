#include "plotra/control/member_file_names.h"

#include "platform/com/bstr.h"

namespace plotra {

std::optional<std::string> MemberFileName(std::u16string_view name) {
  if (name.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return platform::com::Utf16ToUtf8(name);
}

} // namespace plotra
