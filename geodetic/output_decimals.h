// How many decimals geodetic results are written with. Each program owns its
// settings and passes them with every call.
#pragma once

namespace geodetic {

struct OutputDecimals {
  int angle;  // latitude and longitude in decimal degrees
  int height; // ellipsoidal height in metres
};

// Sovrana's fixed precision.
inline constexpr OutputDecimals kSovranaDecimals{8, 2};
// Terravix's precision window before the user changes it.
inline constexpr OutputDecimals kTerravixDefaultDecimals{8, 3};

} // namespace geodetic
