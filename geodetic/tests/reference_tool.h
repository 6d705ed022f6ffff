// Runs an installed reference program (PROJ, GeographicLib) with a fixed
// argument list, feeding it a text on standard input, and reads its numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace geodetic::testing {

// The program's standard output, or std::nullopt when the program is not
// installed or fails. `program` is an absolute path; no shell is involved.
std::optional<std::string> runReferenceTool(const std::string &program,
                                            const std::vector<std::string> &arguments,
                                            std::string_view input);

// The whitespace-separated numbers of each output line.
std::vector<std::vector<long double>> numberLines(std::string_view output);

} // namespace geodetic::testing
