#include "geodetic/parameter_cache.h"

#include <optional>
#include <string>

namespace geodetic {

const TransverseMercator *cachedProjection(std::string_view tmParameters,
                                           std::string_view ellipsoidPair, GridEllipsoid which) {
  struct Entry {
    bool filled = false;
    std::string tm, ellipsoids;
    GridEllipsoid which = GridEllipsoid::FirstPair;
    std::optional<TransverseMercator> projection;
  };
  thread_local Entry entry;
  if (!entry.filled || entry.which != which || entry.tm != tmParameters ||
      entry.ellipsoids != ellipsoidPair) {
    entry.filled = false; // stays empty if building throws
    entry.projection.reset();
    const auto parameters = readTMParameters(tmParameters);
    const auto ellipsoid = readGridEllipsoid(ellipsoidPair, which);
    if (parameters && ellipsoid) entry.projection.emplace(*ellipsoid, *parameters);
    entry.tm.assign(tmParameters);
    entry.ellipsoids.assign(ellipsoidPair);
    entry.which = which;
    entry.filled = true;
  }
  return entry.projection ? &*entry.projection : nullptr;
}

const DatumTransformation *cachedDatumTransformation(std::string_view datumPair,
                                                     PairPrecision precision) {
  struct Entry {
    bool filled = false;
    std::string pair;
    PairPrecision precision = PairPrecision::Double;
    std::optional<DatumTransformation> transformation;
  };
  thread_local Entry entry;
  if (!entry.filled || entry.precision != precision || entry.pair != datumPair) {
    entry.filled = false;
    entry.transformation.reset();
    if (const auto pair = readDatumPair(datumPair, precision)) entry.transformation.emplace(*pair);
    entry.pair.assign(datumPair);
    entry.precision = precision;
    entry.filled = true;
  }
  return entry.transformation ? &*entry.transformation : nullptr;
}

} // namespace geodetic
