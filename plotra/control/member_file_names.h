#pragma once
// File names handed to the members as texts. Names are UTF-8 here, the
// encoding the system's file functions take.

#include <optional>
#include <string>
#include <string_view>

namespace plotra {

// The UTF-8 file name of a member's text argument (a null text is empty).
// Nothing for a name that holds a NUL character: the system would cut it
// there and open another file than the one named.
std::optional<std::string> MemberFileName(std::u16string_view name);

// The host learns only that a member refused a file; the reason goes to the
// failure log as: <what> "<path>": <why>.
void LogRefusedFile(std::string_view what, std::string_view path, std::string_view why);

} // namespace plotra
