// The two plane estimations between a SOURCE and a TARGET system from common
// points: six-parameter affine and four-parameter similarity, equal weights.
//
// Both take the control-point grid (titles "No", "X(E)old", "Y(N)old",
// "X(E)new", "Y(N)new"; one point per further row) and return everything the
// page shows: parameters, adjusted target points, residuals and the report.
#pragma once

#include "terravix/estimation/control_points.h"

#include <string>
#include <vector>

namespace terravix::estimation {

struct PlanePoint {
  long double x, y;
};

struct PlaneEstimate {
  bool solved = false;
  std::string warning; // message box text when not solved
  // Affine: A0, A1, A2, B0, B1, B2. Similarity: X0, Y0, rotation (decimal
  // degrees), scale factor.
  std::vector<long double> parameters;
  std::vector<std::string> parameterTexts; // the label texts, same order
  std::vector<PlanePoint> adjusted;        // target points of the fit
  std::vector<PlanePoint> residuals;       // adjusted minus observed
  std::vector<std::string> report;         // report lines in order
};

inline constexpr int kAffineMinimumPoints = 3;
inline constexpr int kSimilarityMinimumPoints = 2;

// X = A0 + A1 x + A2 y, Y = B0 + B1 x + B2 y.
PlaneEstimate estimateAffine(const TextRows &controlPoints);

// X = X0 + a x + b y, Y = Y0 - b x + a y, reported as rotation
// theta = atan(b / a) (90 degrees when a is exactly zero) and scale s with
// s cos theta = a, s sin theta = b.
PlaneEstimate estimateSimilarity(const TextRows &controlPoints);

} // namespace terravix::estimation
