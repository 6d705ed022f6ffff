/*
 * Turns survey text into the lists and grid rows that the list commands work on, and back into
 * text. Log lines are split either into owned strings or into views, filtered, and joined again
 * with CR LF. Scan patterns pull numbers out of record lines and sounder strings, and the results
 * are rebuilt as blank-separated text. Thinning a grid by distance works on its cell texts, parsed
 * only for the comparison. The functions share no changing state, so they can be called in any
 * order.
 */
#include "terravix/postprocess/survey_lists.h"

#include "platform/text/file_lines.h"
#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <cmath>

namespace terravix::postprocess {
namespace {

using platform::text::formatGeneral;

// The general format, with the sign of a minus zero kept: "-0 30" is half a
// degree south, "0 30" half a degree north.
std::string signedGeneral(long double value) {
  if (value == 0 && std::signbit(value)) return "-0";
  return formatGeneral(value);
}

// Gives a reference even for a cell outside the grid, so short rows need no check by the caller;
// the empty string is static so that this reference stays valid.
const std::string &cell(const TextRows &rows, std::size_t r, std::size_t c) {
  static const std::string empty;
  return r < rows.size() && c < rows[r].size() ? rows[r][c] : empty;
}

// The lines of a text in a list of the given kind, counted first: a list of
// millions of lines grown step by step would be moved and given fresh
// memory over again.
template <typename List> List fileLines(std::string_view text) {
  std::size_t count = 0;
  platform::text::ForEachFileLine(text, [&count](std::string_view) { ++count; });
  List lines;
  lines.reserve(count);
  platform::text::ForEachFileLine(text,
                                  [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

} // namespace

std::vector<std::string> filterLines(std::span<const std::string> lines, std::string_view search,
                                     Filter filter) {
  std::vector<std::string> kept;
  // An empty search text is found in every line, so Keep then copies all lines and Drop none.
  for (const auto &line : lines)
    if (keepsLine(line, search, filter)) kept.push_back(line);
  return kept;
}

std::vector<std::string> splitFileLines(std::string_view text) {
  return fileLines<std::vector<std::string>>(text);
}

// The views point into the text's own characters, so that memory must outlive the list and stay
// unchanged.
LineViews fileLineViews(std::string_view text) {
  return fileLines<LineViews>(text);
}

std::string fileText(std::span<const std::string> lines) {
  std::string text;
  for (const auto &line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

TextRows geographicRowsFromRecords(std::span<const std::string> records) {
  static const auto pattern = *platform::text::ScanPattern::compile("%lf %lf %lf %lf %lf");
  TextRows rows(records.size() + 1);
  for (std::size_t i = 0; i < records.size(); ++i) {
    long double v[5];
    auto &row = rows[i + 1];
    // The cells are made before the scan, so a record that does not read still holds its place and
    // record i stays at row i + 1.
    row.assign(4, std::string());
    if (pattern.scanNumbers(records[i], v) < 5) continue;
    row[1] = signedGeneral(v[0]) + " " + formatGeneral(v[1]);
    row[2] = signedGeneral(v[2]) + " " + formatGeneral(v[3]);
    row[3] = formatGeneral(v[4]);
  }
  return rows;
}

std::optional<std::vector<std::string>> depthStringRecords(std::span<const std::string> lines,
                                                           std::string_view tideText) {
  const auto tide = platform::text::parseNumber(tideText);
  if (!tide) return std::nullopt;
  // The starred conversions consume text without storing it, which leaves five values: two for
  // latitude, two for longitude and the depth.
  static const auto pattern =
      *platform::text::ScanPattern::compile("%*17s%2d.%Lf%*2s%3d.%Lf,%*1s,%Lf");
  std::vector<std::string> records;
  for (const auto &line : lines) {
    long double v[5];
    if (pattern.scanNumbers(line, v) < 5) continue;
    records.push_back(signedGeneral(v[0]) + " " + formatGeneral(v[1]) + " " + signedGeneral(v[2]) +
                      " " + formatGeneral(v[3]) + " " + formatGeneral(*tide - v[4]));
  }
  return records;
}

std::string spacedFileName(std::string_view savedName, long double spacing) {
  const auto slash = savedName.find_last_of("/\\");
  // A dot counts only after the last slash: with spacing 2.5, "a.b/log" keeps its whole name and
  // gives "a.b/log.saced.2.5m.tvx.txt".
  const auto dot = savedName.find_last_of('.');
  const bool hasExtension =
      dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  const std::string_view stem = hasExtension ? savedName.substr(0, dot) : savedName;
  return std::string(stem) + ".saced." + platform::text::formatFixed(spacing, 1) + "m.tvx.txt";
}

long double planeDistance(long double x1, long double y1, long double x2, long double y2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

std::vector<std::string> spacedPointLines(const TextRows &grid, long double spacing) {
  std::vector<std::string> lines;
  std::optional<std::pair<long double, long double>> kept;
  for (std::size_t r = 1; r < grid.size(); ++r) {
    const auto easting = platform::text::parseNumber(cell(grid, r, 1));
    const auto northing = platform::text::parseNumber(cell(grid, r, 2));
    if (!easting || !northing) continue;
    // With spacing 5 and eastings 0, 3, 6 and 11 on one northing, 0 and 6 stay: 3 is too near to
    // 0, and 11 is exactly 5 from 6, which is not farther.
    if (kept && !(planeDistance(kept->first, kept->second, *easting, *northing) > spacing))
      continue;
    kept = {*easting, *northing};
    lines.push_back(cell(grid, r, 0) + "\t" + cell(grid, r, 1) + "\t" + cell(grid, r, 2) + "\t" +
                    cell(grid, r, 3));
  }
  return lines;
}

} // namespace terravix::postprocess
