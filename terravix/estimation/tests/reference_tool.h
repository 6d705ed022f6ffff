// Runs an installed reference program (numpy through the system Python, PROJ's
// cct) with a fixed argument list and a text on standard input.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terravix::testing {

// The program's standard output, or std::nullopt when it is not installed or
// exits with a failure. No shell is involved.
std::optional<std::string> runReferenceTool(const std::string &program,
                                            const std::vector<std::string> &arguments,
                                            std::string_view input);

// The blank-separated numbers of every non-empty output line.
std::vector<std::vector<long double>> numberLines(std::string_view output);

} // namespace terravix::testing
