// The objects built from parameter texts, kept per thread for the next call.
//
// A program converts many points with one set of parameters (a map timer, a
// grid of points), so the texts are read and the constants derived once
// rather than for every point. Each thread has its own copy: no state is
// shared between threads, and a result never depends on what was cached.
#pragma once

#include "geodetic/datum_pair.h"
#include "geodetic/parameter_texts.h"
#include "geodetic/tm_projection.h"
#include "geodetic/transverse_mercator.h"

#include <string_view>

namespace geodetic {

// The projection of the TM parameter text on the chosen ellipsoid of the
// ellipsoid pair text, or nullptr when a text lacks numbers. Valid until the
// next call on the same thread.
const TransverseMercator *cachedProjection(std::string_view tmParameters,
                                           std::string_view ellipsoidPair, GridEllipsoid which);

// The transformation of the datum pair text, or nullptr when it lacks
// numbers. Valid until the next call on the same thread.
const DatumTransformation *cachedDatumTransformation(std::string_view datumPair,
                                                     PairPrecision precision);

} // namespace geodetic
