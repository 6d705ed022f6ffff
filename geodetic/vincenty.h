// Ellipsoidal distance by Vincenty's inverse method.
#pragma once

namespace geodetic {

// Distance in metres between two points (decimal degrees) on the ellipsoid of
// semi-major axis a (m) and flattening f. Throws std::invalid_argument for a
// non-finite argument, for an ellipsoid outside the library's domain
// (a > 0, 0 <= f < 1), for a latitude beyond 90 degrees and for a distance
// beyond the number range (an axis near the largest number), ConvergenceError
// when the iteration has not settled within 200 rounds (nearly antipodal
// points). Longitudes may be any finite value: their difference is taken the
// short way round.
long double VincentyDistance(long double a, long double f, long double lat1, long double lon1,
                             long double lat2, long double lon2);

} // namespace geodetic
