// The conversions of a grid command, numbers in and numbers out.
//
// A grid command converts many rows with one set of parameters. Through the
// text functions every number of a row goes from text to number and back
// several times. These classes read the parameter texts once and convert
// rows without texts: each takes the numbers that the text function would
// read from its point text and answers the numbers of the text that it would
// write, each exactly as a reader of that text gets it (readNumberPrefix of
// the written digits). A caller that writes these numbers as it writes the
// numbers of the text function's answer therefore writes the same texts,
// byte for byte. std::nullopt stands for the answers "0" and the empty text.
//
// The point numbers: the datum functions read their point texts at double
// precision ("%lf"); a caller that used to write an angle into the point
// text with formatGeneral passes pointNumber(angle), and a number taken from
// a cell as it stands passes readPointNumber(cell).
#pragma once

#include "geodetic/coordinates.h"
#include "geodetic/datum_pair.h"
#include "geodetic/output_decimals.h"
#include "geodetic/tm_projection.h"
#include "geodetic/transverse_mercator.h"

#include <optional>
#include <string_view>

namespace geodetic {

// The number a datum function reads from the general text of `value`
// (std::nullopt beyond the double range, where it reads none).
std::optional<double> pointNumber(long double value);
// The number of a cell that holds one number and nothing else (blanks
// aside), read as a datum function reads its point text ("%lf"), or
// std::nullopt. A cell that holds more makes the text functions read their
// point texts differently: for such cells the caller takes the text
// function.
std::optional<double> readPointNumber(std::string_view text);
// The same read at extended precision, as the grid point of
// GridToGeographic ("%Lf").
std::optional<long double> readGridNumber(std::string_view text);

// TransformDatum with one datum pair.
class DatumRows {
public:
  // std::nullopt when TransformDatum would answer "0" for every point.
  static std::optional<DatumRows> create(std::string_view datumPair, OutputDecimals decimals);

  // Mode "BLH": latitude, longitude and height of datum 2.
  std::optional<GeodeticPoint> geodetic(const GeodeticPoint &point) const;
  // Mode "XYZ".
  std::optional<EcefPoint> ecef(const GeodeticPoint &point) const;

private:
  DatumRows(const DatumPair &pair, OutputDecimals decimals)
      : transformation_(pair), decimals_(decimals) {}
  DatumTransformation transformation_;
  OutputDecimals decimals_;
};

// TransformDatumECEF with one datum pair: an ECEF point of datum 2 to datum 1.
class EcefRows {
public:
  static std::optional<EcefRows> create(std::string_view datumPair, OutputDecimals decimals);

  std::optional<GeodeticPoint> geodetic(const EcefPoint &point) const; // mode "BLH"
  std::optional<EcefPoint> ecef(const EcefPoint &point) const;         // mode "XYZ"

private:
  EcefRows(const Ellipsoid &first, const SevenParameters &toWgs84, const SevenParameters &fromWgs84,
           OutputDecimals decimals);
  std::optional<EcefPoint> local(const EcefPoint &point) const;
  Ellipsoid first_;
  Helmert toWgs84_, fromWgs84_;
  OutputDecimals decimals_;
};

// GeographicToGrid and GridToGeographic with one set of parameter texts.
class ProjectionRows {
public:
  static std::optional<ProjectionRows> create(std::string_view datumPair,
                                              std::string_view tmParameters,
                                              std::string_view ellipsoidPair,
                                              GridEllipsoid ellipsoid, OutputDecimals decimals);

  // GeographicToGrid of a point of latitude and longitude.
  std::optional<GridPoint> grid(double latitude, double longitude) const;
  // GridToGeographic of an easting and northing (read at extended precision).
  std::optional<GeographicPoint> geographic(long double easting, long double northing) const;

private:
  ProjectionRows(const DatumPair &pair, const TransverseMercator &projection,
                 OutputDecimals decimals)
      : transformation_(pair), projection_(projection), decimals_(decimals) {}
  DatumTransformation transformation_;
  TransverseMercator projection_;
  OutputDecimals decimals_;
};

} // namespace geodetic
