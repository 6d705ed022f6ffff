// The syntax of a libFuzzer dictionary (-dict=), as libFuzzer itself reads
// it, so that a build without libFuzzer still refuses a dictionary libFuzzer
// would refuse. Each line is blank, a comment (its first non-blank character
// '#'), or an entry: anything, then a quoted value that ends the line
// (trailing blanks aside) and is not empty; inside the quotes only printable
// ASCII characters and blanks, with the escapes \\, \" and \xHH (two hex
// digits). An empty file is refused.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// Empty when libFuzzer accepts `text`; otherwise what it refuses: the
// number and text of the first line it cannot read, or that it is empty.
std::string FuzzDictionaryError(std::string_view text);

} // namespace testsupport
