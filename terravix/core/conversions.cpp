#include "terravix/core/conversions.h"

#include "terravix/core/errors.h"

#include "geodetic/angles.h"
#include "geodetic/datum_transform.h"
#include "geodetic/transverse_mercator.h"
#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"

#include <array>

namespace terravix {
namespace {

using platform::text::formatFixed;
using platform::text::formatGeneral;

enum class Library { TransformDatum, TransformDatumECEF, GeographicToGrid, GridToGeographic };
enum class Input { Angle, Text };
enum class Output { Degrees, Distance };

// One command: what it reads, which library function it calls, how the datum
// pair is composed and what it writes. TransformDatumECEF carries a point of
// datum 2 of the pair to datum 1, so its commands put the target side first.
struct Command {
  Library library;
  const char *mode;
  bool targetFirst;
  std::array<Input, 3> inputs;
  std::array<Output, 3> outputs;
  int fields;
};

constexpr std::array<Input, 3> kGeographicIn{Input::Angle, Input::Angle, Input::Text};
constexpr std::array<Input, 3> kTextIn{Input::Text, Input::Text, Input::Text};
constexpr std::array<Output, 3> kGeographicOut{Output::Degrees, Output::Degrees, Output::Distance};
constexpr std::array<Output, 3> kMetricOut{Output::Distance, Output::Distance, Output::Distance};

Command commandFor(ConversionPage page, Direction direction) {
  const bool ltr = direction == Direction::LeftToRight;
  switch (page) {
  case ConversionPage::Ecef:
    return ltr ? Command{Library::TransformDatum, "XYZ", false, kGeographicIn, kMetricOut, 3}
               : Command{Library::TransformDatumECEF, "BLH", true, kTextIn, kGeographicOut, 3};
  case ConversionPage::Datum:
    return Command{Library::TransformDatum, "BLH", false, kGeographicIn, kGeographicOut, 3};
  case ConversionPage::TransverseMercator:
    return ltr ? Command{Library::GeographicToGrid, "", false, kGeographicIn, kMetricOut, 2}
               : Command{Library::GridToGeographic, "", false, kTextIn, kGeographicOut, 2};
  case ConversionPage::Cartesian:
    return Command{Library::TransformDatumECEF, "XYZ", true, kTextIn, kMetricOut, 3};
  }
  return {};
}

// The parameter texts of one command, composed once.
struct Parameters {
  std::string datumPair;
  std::string ellipsoidPair;
  std::string tm;
};

Parameters compose(ConversionPage page, Direction direction, const Command &command,
                   const ConversionSetup &setup) {
  const bool ltr = direction == Direction::LeftToRight;
  const std::string &source = ltr ? setup.leftDatumName : setup.rightDatumName;
  const std::string &target = ltr ? setup.rightDatumName : setup.leftDatumName;
  if (!chooseDatums(setup.datums, source, target))
    throw TerravixError(std::string(kDatumNotChosenMessage));
  Parameters p;
  p.datumPair = command.targetFirst ? ComposeDatumParameters(setup.datums, target, source)
                                    : ComposeDatumParameters(setup.datums, source, target);
  if (page == ConversionPage::TransverseMercator) {
    // The projection works on the ellipsoid of the grid side's datum.
    p.ellipsoidPair = ComposeEllipsoidPair(setup.datums, setup.rightDatumName, setup.leftDatumName);
    p.tm = ComposeTMParameters(setup.tm);
  }
  return p;
}

std::string pointText(const Command &command, const std::vector<std::string> &fields) {
  std::string text;
  for (int i = 0; i < command.fields; ++i) {
    const std::string field = i < static_cast<int>(fields.size()) ? fields[i] : std::string();
    if (i > 0) text.push_back(' ');
    text += command.inputs[i] == Input::Angle ? formatGeneral(geodetic::ParseDMS(field)) : field;
  }
  return text;
}

std::string call(const Command &command, const std::string &point, const Parameters &p,
                 const Precision &precision) {
  const geodetic::OutputDecimals decimals = precision.outputDecimals();
  switch (command.library) {
  case Library::TransformDatum:
    return geodetic::TransformDatum(command.mode, point, p.datumPair, decimals);
  case Library::TransformDatumECEF:
    return geodetic::TransformDatumECEF(command.mode, point, p.datumPair, decimals);
  case Library::GeographicToGrid:
    return geodetic::GeographicToGrid(point, p.datumPair, p.tm, p.ellipsoidPair,
                                      geodetic::GridEllipsoid::FirstPair);
  case Library::GridToGeographic:
    return geodetic::GridToGeographic(point, p.datumPair, p.tm, p.ellipsoidPair,
                                      geodetic::GridEllipsoid::FirstPair, decimals);
  }
  return {};
}

// The result's numbers written with the output decimals, or nullopt when the
// answer does not hold exactly the expected count.
std::optional<std::vector<std::string>> results(const Command &command, const std::string &answer,
                                                const Precision &precision) {
  std::array<long double, 4> numbers{};
  const std::size_t wanted = static_cast<std::size_t>(command.fields);
  if (platform::text::scanBlankSeparated(answer, std::span(numbers.data(), wanted + 1)) != wanted)
    return std::nullopt;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < wanted; ++i)
    out.push_back(formatFixed(numbers[i], command.outputs[i] == Output::Degrees
                                              ? precision.degrees
                                              : precision.distance));
  return out;
}

} // namespace

int pointFieldCount(ConversionPage page) {
  return page == ConversionPage::TransverseMercator ? 2 : 3;
}

std::optional<std::vector<std::string>> convertPoint(ConversionPage page, Direction direction,
                                                     const ConversionSetup &setup,
                                                     const std::vector<std::string> &source) {
  const Command command = commandFor(page, direction);
  const Parameters parameters = compose(page, direction, command, setup);
  const std::string answer = call(command, pointText(command, source), parameters, setup.precision);
  return results(command, answer, setup.precision);
}

void convertGrid(ConversionPage page, Direction direction, const ConversionSetup &setup,
                 const StringGrid &source, StringGrid &target,
                 const std::function<void(int)> &progress) {
  const Command command = commandFor(page, direction);
  // Composed before the target is touched, so a refused command loses
  // nothing.
  const Parameters parameters = compose(page, direction, command, setup);
  const bool tm = page == ConversionPage::TransverseMercator;
  ClearGrid(target);
  target.setRowCount(source.rowCount());
  std::vector<std::string> fields(static_cast<std::size_t>(command.fields));
  for (int row = 1; row < source.rowCount(); ++row) {
    for (int i = 0; i < command.fields; ++i)
      fields[static_cast<std::size_t>(i)] = source.cell(i + 1, row);
    if (tm && direction == Direction::RightToLeft && (fields[0].empty() || fields[1].empty()))
      break; // the grid's points end at the first row without easting or northing
    const std::string point = pointText(command, fields);
    if (tm && direction == Direction::LeftToRight && point == "0 0") continue; // an empty row
    auto values =
        results(command, call(command, point, parameters, setup.precision), setup.precision);
    if (!values) continue;
    target.setCell(0, row, source.cell(0, row));
    for (int i = 0; i < command.fields; ++i)
      target.setCell(i + 1, row, (*values)[static_cast<std::size_t>(i)]);
    if (tm) target.setCell(3, row, source.cell(3, row));
    if (progress) progress(row);
  }
}

} // namespace terravix
