// The conversion commands of the four two-sided pages: a point command and a
// grid command for each direction of each page.
#pragma once

#include "terravix/core/datum.h"
#include "terravix/core/parameter_texts.h"
#include "terravix/core/precision.h"
#include "terravix/core/string_grid.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terravix {

enum class ConversionPage {
  Ecef,               // geographic <-> ECEF
  Datum,              // geographic <-> geographic
  TransverseMercator, // geographic <-> grid
  Cartesian,          // ECEF <-> ECEF
};

enum class Direction { LeftToRight, RightToLeft };

// Everything a command reads at the moment it runs.
struct ConversionSetup {
  Datums datums;
  std::string leftDatumName;  // the page's left datum-name box
  std::string rightDatumName; // the page's right one
  TMParameters tm;            // only the Transverse Mercator page reads it
  Precision precision;
};

inline constexpr std::string_view kDatumNotChosenMessage =
    "The datum of a side is not selected. Click the datum name box of each side to choose "
    "datum A or datum B before converting.";

// The message of a command whose source side holds nothing to convert: the
// point edits are empty, or the grid holds no point. Such a command changes
// nothing on either side.
std::string nothingToConvertMessage(Direction direction, bool grid);

// The answer of a point command whose library call gave no point.
inline constexpr std::string_view kNoResultMessage =
    "The conversion gave no result for this point.";

// A problem of one row of a grid as a grid command names it: "Row 3 (point
// \"P2\") of the grid: " and the problem. Rows are counted from 1 below the
// header.
std::string gridRowProblem(int row, std::string_view point, std::string_view problem);

// How many point edits (or grid columns after the identifier) a side of a
// page reads: two on the geographic side of the Transverse Mercator page and
// on its grid side, three elsewhere.
int pointFieldCount(ConversionPage page);

// Converts one point. `source` holds the source side's point edits in input
// order. The target side's texts, or nullopt when the library's answer did
// not hold the expected numbers (the target edits then stay as they are).
// TerravixError when a side names neither datum; ConversionError for a bad
// inverse flattening.
std::optional<std::vector<std::string>> convertPoint(ConversionPage page, Direction direction,
                                                     const ConversionSetup &setup,
                                                     const std::vector<std::string> &source);

// Converts every row of `source` into `target`, which is cleared first and
// given the source's row count. `progress` (may be empty) receives the row
// just converted. A row with a blank cell among those the command reads is
// an empty one and stays empty; a row without one that gives no point stops
// the command with a ConversionError naming it (kNoResultMessage), as no
// row is to vanish unseen. The target then holds the rows before it.
//
// The rows carry numbers, not texts, between the library's steps; every
// written cell is the text that the library's text functions lead to.
void convertGrid(ConversionPage page, Direction direction, const ConversionSetup &setup,
                 const StringGrid &source, StringGrid &target,
                 const std::function<void(int)> &progress = {});

// The same command with every row through the text functions (point text in,
// answer text out): the reference that convertGrid answers as.
void convertGridThroughTexts(ConversionPage page, Direction direction, const ConversionSetup &setup,
                             const StringGrid &source, StringGrid &target,
                             const std::function<void(int)> &progress = {});

} // namespace terravix
