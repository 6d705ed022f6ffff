#include "terravix/estimation/messages.h"

namespace terravix::estimation {

std::string noSolutionMessage(int minimumPoints) {
  return "Warning: There is no solution; \nThe minimum control points required are " +
         std::to_string(minimumPoints) + ".";
}

std::string incorrectDataMessage(int minimumPoints) {
  return "Warning: Possibly incorrect data file; \nOpen a coordinate file containing minimum " +
         std::to_string(minimumPoints) + " pares of points.";
}

} // namespace terravix::estimation
