// The output precision of the precision window, read at every command.
#pragma once

#include "geodetic/output_decimals.h"

namespace terravix {

struct Precision {
  int distance = 3; // metric values
  int degrees = 8;  // decimal degrees
  int minutes = 6;  // minutes of DM texts
  int seconds = 4;  // seconds of DMS texts

  geodetic::OutputDecimals outputDecimals() const { return {degrees, distance}; }
};

inline constexpr int kMinDecimals = 0;
inline constexpr int kMaxDecimals = 10;

} // namespace terravix
