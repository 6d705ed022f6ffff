// `ScanNumbers`: the one parser for the scan formats that the operator
// edits (the sounder format, the sound-velocity cast format).
//
// A format may hold only ordinary characters, white space, "%*Ns" (skip a
// word of at most N >= 1 non-blank characters), "%*lf" (skip a number) and
// "%lf" (read a number), the last at most `expected` times. Any other
// directive ("%s", "%d", "%n", "%5lf", "%%", a '%' at the end, ...) or one
// "%lf" too many refuses the whole format: no values. No format text ever
// reaches a general formatted-input routine.
//
// Walking the format over the sentence: white space in the format matches
// any amount of white space, also none; an ordinary character must equal the
// next character of the sentence; a word skip skips white space, then takes
// 1..N non-blank characters; a number skips white space, then takes the
// longest decimal number ([sign] digits [. digits] [e [sign] digits]). The
// first thing that does not match ends the scan; the values read so far are
// the result, so a sentence that ends early is no error.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sovrana {

struct ScanResult {
  std::vector<double> values; // in the order read
  std::size_t count() const { return values.size(); }
};

// Whether the format is one that `ScanNumbers` accepts with `expected`.
bool IsAcceptedScanFormat(std::string_view format, std::size_t expected);

ScanResult ScanNumbers(std::string_view sentence, std::string_view format, std::size_t expected);

} // namespace sovrana
