// Angles: the library's pi, degree/radian conversion by a unit letter, and
// degree-minute-second texts.
#pragma once

#include <string>
#include <string_view>

namespace geodetic {

// The one pi of the library: the double-precision value held in extended
// precision. Results must match those of the suite's earlier releases, which
// used this value, so the full extended value of pi is deliberately not used.
inline constexpr long double kPi = 3.141592653589793;

// A longitude, or a difference of two, in degrees reduced into (-180, 180];
// exact, for any finite value.
long double ReducedLongitude(long double degrees);

// "r" or "R": degrees to radians; "d" or "D": radians to degrees; any other
// text: 0.
long double ConvertAngle(long double angle, std::string_view unit);

// Up to three blank-separated numbers: degrees [minutes [seconds]]. The sign
// of the degrees field (also a minus zero) applies to the whole angle. A text
// without a number gives 0.
long double ParseDMS(std::string_view text);

// "DMS"/"dms": degrees, two blanks, whole minutes, two blanks, seconds with
// `secondsDecimals` decimals. "DM"/"dm": degrees, two blanks, minutes with
// `minutesDecimals` decimals. A negative angle carries its sign on the degrees
// (also "-0"). Any other mode, and an angle that is not a finite number,
// gives the empty text.
std::string FormatAngle(long double degrees, std::string_view mode, int secondsDecimals,
                        int minutesDecimals);

} // namespace geodetic
