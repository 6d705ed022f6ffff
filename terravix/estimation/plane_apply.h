// Applying stored plane parameters to whole coordinate lists, forwards
// (source list to target list) and backwards (target list to source list).
//
// The parameters come as the texts of the page's labels, so a later run can
// apply what an earlier one estimated. A list has its titles in row 0 and
// per point: name, X (easting), Y (northing) and a third value that passes
// unchanged.
#pragma once

#include "terravix/estimation/control_points.h"

#include <functional>
#include <span>
#include <string>

namespace terravix::estimation {

enum class ApplyDirection { Forward = 12, Backward = 21 };

struct ApplyResult {
  bool ok = false;
  std::string warning; // message box text when not ok
  // The parameter labels gave usable parameters; without them no row was
  // read, and a caller changes no list.
  bool parametersUsable = false;
  // As many rows as the list read; row 0 stays empty (the written list keeps
  // its own titles), rows 1..rowsWritten hold name, X, Y, third value.
  TextRows rows;
  int rowsWritten = 0;
};

using ApplyProgress = std::function<void(int row)>;

// Labels A0, A1, A2, B0, B1, B2.
ApplyResult applyAffine(ApplyDirection direction, std::span<const std::string> labels,
                        const TextRows &list, int distanceDecimals,
                        const ApplyProgress &progress = {});

// Labels X origin, Y origin, rotation (decimal degrees), scale factor.
ApplyResult applySimilarity(ApplyDirection direction, std::span<const std::string> labels,
                            const TextRows &list, int distanceDecimals,
                            const ApplyProgress &progress = {});

} // namespace terravix::estimation
