// Coordinate text files: one point per line, fields separated by any run of
// blanks or tabs, read into a grid by one of five line layouts, and grids
// written back cell by cell.
#pragma once

#include "terravix/core/string_grid.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace terravix {

enum class CoordinateReader {
  XYZ,         // [id] X Y Z
  Projected,   // id E N [h]; or E N
  Geographic,  // [id] lat lon [h] in D, DM or DMS form
  CommonPoint, // id x y X Y
  CommonXYZ,   // id Xwgs Ywgs Zwgs Xloc Yloc Zloc
};

// How many columns a reader fills.
int readerColumns(CoordinateReader reader);

struct ReadOutcome {
  int points = 0;
  // The geographic reader saw a second number above 60 on the last line
  // that had one: the file is probably not in geographic coordinates.
  bool notGeographic = false;
  // Every line of the file, and why the ones that gave no point were left:
  // blank, holding no number among its blank-separated fields (a title
  // line, or fields joined by commas), holding a field read as a number of
  // which only the start is one ("4O", "41,5"), fitting a layout with a
  // number beyond the range of numbers ("1e999"), or holding numbers in no
  // layout of the reader.
  int lines = 0;
  int blankLines = 0;
  int withoutNumbers = 0;
  int notWhollyNumbers = 0;
  int beyondRange = 0;
  int outOfLayout = 0;
  // The lines skipped for each reason, the first `kNamedLines` of each, by
  // their numbers from 1 (the counts above tell how many more there were);
  // a line with a number beyond the range with its point (empty for a line
  // without an identifier), the field as the grid's column names it and
  // the field's text.
  static constexpr std::size_t kNamedLines = 10;
  struct Refusal {
    int line = 0;
    std::string point, field, text;
  };
  std::vector<int> withoutNumbersAt, notWhollyNumbersAt, outOfLayoutAt;
  std::vector<Refusal> beyondRangeAt;
  // The first line that is not blank holds no number: a title line, as a
  // saved grid begins with.
  bool titleLine = false;
  // The file holds bytes that no text file does (NUL).
  bool binary = false;

  int skipped() const { return lines - blankLines - points; }
  // Lines were skipped beyond a title line, or the file is binary: the
  // operator should be told.
  bool lostLines() const { return binary || skipped() > (titleLine ? 1 : 0); }
};

// "3 points read from 5 lines; 3 lines skipped: 1 without numbers separated
// by blanks or tabs (line 1), 1 with a value beyond the range of numbers
// (line 4, point \"P3\": Z \"1e999\"), 1 without the columns this grid takes
// (...; line 5)": every line skipped named, the first ten of each reason and
// how many more."
std::string readSummary(CoordinateReader reader, const ReadOutcome &outcome);

inline constexpr std::string_view kNotGeographicMessage =
    "The coordinates seems are not geographical. \nCheck the fields before processing it.";

// Reads the lines of `content` into `grid`: the header row stays, every row
// below it is replaced by the accepted lines (one row per point; one empty row
// when no line is accepted). Lines that fit no layout, or fit one with a
// number beyond the range of numbers, are skipped and counted.
ReadOutcome readCoordinateText(CoordinateReader reader, std::string_view content, StringGrid &grid);

// The same from a file; FileError when it cannot be read (the grid is then
// unchanged).
ReadOutcome readCoordinateFile(CoordinateReader reader, const std::filesystem::path &path,
                               StringGrid &grid);

// Every cell from row 0 on, each followed by a tab, each row ended by CR LF.
std::string gridFileText(const StringGrid &grid);

// Creates or replaces the file with gridFileText; FileError when it fails.
void WriteGridFile(const StringGrid &grid, const std::filesystem::path &path);

} // namespace terravix
