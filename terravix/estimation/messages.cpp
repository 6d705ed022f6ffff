/*
 * Puts together warning texts from the minimum number of points, or from the row and cell that
 * stopped an apply; the two messages for a stopped apply share their opening and their last
 * sentence.
 */
#include "terravix/estimation/messages.h"

#include "platform/text/utf8.h"

namespace terravix::estimation {

std::string noSolutionMessage(int minimumPoints) {
  return "Warning: There is no solution; \nThe minimum control points required are " +
         std::to_string(minimumPoints) + ".";
}

std::string incorrectDataMessage(int minimumPoints) {
  return "Warning: Possibly incorrect data file; \nOpen a coordinate file containing minimum " +
         std::to_string(minimumPoints) + " pares of points.";
}

namespace {

// The row number is written as given: applyCoefficients passes its grid index, so 1 is the first
// point below the titles.
std::string rowOfTheList(std::size_t row, std::string_view point) {
  return "Row " + std::to_string(row) + " (point \"" + platform::text::quotedExcerpt(point) +
         "\") of the list";
}

// Starts with a space because it is appended to a finished sentence.
constexpr const char *kRowsBefore = " The rows before it were transformed.";

} // namespace

std::string unreadableCellMessage(std::size_t row, std::string_view point, std::string_view column,
                                  std::string_view text) {
  return rowOfTheList(row, point) + ": the " + std::string(column) + " cell \"" +
         platform::text::quotedExcerpt(text) + "\" is not a number." + kRowsBefore;
}

std::string beyondRangeMessage(std::size_t row, std::string_view point) {
  return rowOfTheList(row, point) + " transforms beyond the range of numbers." + kRowsBefore;
}

} // namespace terravix::estimation
