// The list commands around the processing run: filtering the loaded logs,
// filling the geographic grid from records, the depth strings of a sounder
// that carries its own position, and the spaced point file.
#pragma once

#include "platform/io/huge_pages.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terravix::postprocess {

using TextRows = std::vector<std::vector<std::string>>;

enum class Filter { Keep, Drop };

// Whether a filter keeps the line: with Keep when it contains `search` (a
// case-sensitive substring), with Drop when it does not.
inline bool keepsLine(std::string_view line, std::string_view search, Filter filter) {
  return (line.find(search) != std::string_view::npos) == (filter == Filter::Keep);
}

// The lines that contain `search` (a case-sensitive substring), or with Drop
// those that do not.
std::vector<std::string> filterLines(std::span<const std::string> lines, std::string_view search,
                                     Filter filter);

// The lines of a loaded file (CR LF or LF ends; a final line end adds no
// empty line).
std::vector<std::string> splitFileLines(std::string_view text);
// The same lines as views into the text, on huge pages: a day's
// log of millions of lines costs a view a line beside its text, not a
// string each.
using LineViews = std::vector<std::string_view, platform::io::HugePageAllocator<std::string_view>>;
LineViews fileLineViews(std::string_view text);
// No line of a survey log or a sound-velocity table comes near this length;
// the memos that show the lines would take seconds to lay out a much longer
// one.
inline constexpr std::size_t kLongestTextLine = 4096;

// The lines as a file's text, each ended by CR LF.
std::string fileText(std::span<const std::string> lines);

// The geographic grid rows of record lines: row 0 empty (the grid keeps its
// titles), then per line column 1 "degrees minutes" of the latitude, column 2
// of the longitude, column 3 the elevation, from the line's first five
// numbers in the general format; column 0 stays empty. A line without five
// numbers gives a row of empty cells.
TextRows geographicRowsFromRecords(std::span<const std::string> records);

// Depth strings of a sounder that carries its own position: per line that
// reads, latitude degrees and minutes, longitude degrees and minutes and the
// elevation tide - depth, blank-separated; other lines are skipped.
// std::nullopt when the tide is not a number.
std::optional<std::vector<std::string>> depthStringRecords(std::span<const std::string> lines,
                                                           std::string_view tide);

// The name of the spaced file beside a saved grid file: the extension
// replaced by ".saced.", the spacing with 1 decimal and "m.tvx.txt".
std::string spacedFileName(std::string_view savedName, long double spacing);

// The points of the projected grid (identifier, easting, northing,
// elevation) kept at a minimum spacing: the first point that reads is kept,
// then every point farther than `spacing` metres from the last kept one;
// each line its four cells, tab-separated, as the grid holds them.
std::vector<std::string> spacedPointLines(const TextRows &projectedGrid, long double spacing);

long double planeDistance(long double x1, long double y1, long double x2, long double y2);

} // namespace terravix::postprocess
