// The texts the estimation and apply commands show in their message boxes.
#pragma once

#include <string>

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

} // namespace terravix::estimation
