// The texts the estimation and apply commands show in their message boxes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace terravix::estimation {

inline constexpr const char *kSingleSolution =
    "This is a single solution. No adjustment can be done.";
inline constexpr const char *kIncorrectCoordinateFile =
    "Warning: Incorrect coordinate file; \nThe file does not contain sufficient amount of points "
    "required.";
inline constexpr const char *kFirstCalculateParameters =
    "Please first calculate the transformation\nparameters. Than load a file into the cells.";

// "Warning: There is no solution; ..." naming the minimum number of points.
std::string noSolutionMessage(int minimumPoints);

// "Warning: Possibly incorrect data file; ..." naming the minimum number of
// point pairs.
std::string incorrectDataMessage(int minimumPoints);

// An apply that stopped at a point of the list: "Row 2 (point \"P2\") of the
// list: the X (easting) cell \"abc\" is not a number. The rows before it were
// transformed." The cell's text is quoted as a short excerpt.
std::string unreadableCellMessage(std::size_t row, std::string_view point, std::string_view column,
                                  std::string_view text);
// "Row 2 (point \"P2\") of the list transforms beyond the range of numbers.
// ..."
std::string beyondRangeMessage(std::size_t row, std::string_view point);

} // namespace terravix::estimation
