#include "terravix/core/conversions.h"

#include "terravix/core/errors.h"

#include "geodetic/angles.h"
#include "geodetic/datum_transform.h"
#include "geodetic/grid_rows.h"
#include "geodetic/transverse_mercator.h"
#include "platform/text/number_format.h"
#include "platform/text/scan_pattern.h"
#include "platform/text/utf8.h"

#include <algorithm>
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

// The angles of a row's angle cells, each read once.
using Angles = std::array<long double, 3>;

Angles anglesOf(const Command &command, const std::vector<std::string> &fields) {
  Angles angles{};
  for (int i = 0; i < command.fields; ++i)
    if (command.inputs[i] == Input::Angle && i < static_cast<int>(fields.size()))
      angles[i] = geodetic::ParseDMS(fields[i]);
  return angles;
}

std::string pointText(const Command &command, const std::vector<std::string> &fields,
                      const Angles &angles) {
  std::string text;
  for (int i = 0; i < command.fields; ++i) {
    const std::string field = i < static_cast<int>(fields.size()) ? fields[i] : std::string();
    if (i > 0) text.push_back(' ');
    text += command.inputs[i] == Input::Angle ? formatGeneral(angles[i]) : field;
  }
  return text;
}

std::string pointText(const Command &command, const std::vector<std::string> &fields) {
  return pointText(command, fields, anglesOf(command, fields));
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

// The numbers of a library answer as the commands read it, or nullopt when
// it does not hold exactly the expected count.
using Numbers = std::array<long double, 3>;

std::optional<Numbers> answerNumbers(const Command &command, const std::string &answer) {
  std::array<long double, 4> numbers{};
  const std::size_t wanted = static_cast<std::size_t>(command.fields);
  if (platform::text::scanBlankSeparated(answer, std::span(numbers.data(), wanted + 1)) != wanted)
    return std::nullopt;
  return Numbers{numbers[0], numbers[1], numbers[2]};
}

// The result's numbers written with the output decimals, or nullopt when the
// answer does not hold exactly the expected count.
std::optional<std::vector<std::string>> results(const Command &command, const std::string &answer,
                                                const Precision &precision) {
  const auto numbers = answerNumbers(command, answer);
  if (!numbers) return std::nullopt;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < static_cast<std::size_t>(command.fields); ++i)
    out.push_back(formatFixed((*numbers)[i], command.outputs[i] == Output::Degrees
                                                 ? precision.degrees
                                                 : precision.distance));
  return out;
}

// The conversions of one command with numbers between their steps: the
// numbers that the point text of a row would give the library go in, the
// numbers that results() would read from the answer come out, and the
// written cells are the same, byte for byte (geodetic/grid_rows.h).
class RowNumbers {
public:
  RowNumbers(const Command &command, const Parameters &p, const Precision &precision)
      : command_(command) {
    const geodetic::OutputDecimals decimals = precision.outputDecimals();
    switch (command.library) {
    case Library::TransformDatum:
      datum_ = geodetic::DatumRows::create(p.datumPair, decimals);
      break;
    case Library::TransformDatumECEF:
      ecef_ = geodetic::EcefRows::create(p.datumPair, decimals);
      break;
    case Library::GeographicToGrid:
    case Library::GridToGeographic:
      projection_ = geodetic::ProjectionRows::create(p.datumPair, p.tm, p.ellipsoidPair,
                                                     geodetic::GridEllipsoid::FirstPair, decimals);
      break;
    }
  }

  // Parameter texts the row classes do not take go the text way, row by
  // row, like every other row they cannot take.
  bool available() const { return datum_ || ecef_ || projection_; }

  // The numbers the library would read from the row's point text, or
  // std::nullopt when a cell holds anything but one number (blanks aside):
  // such a cell shifts how the point text reads, so its row takes the text
  // way.
  std::optional<Numbers> read(const std::vector<std::string> &fields, const Angles &angles) const {
    Numbers numbers{};
    for (int i = 0; i < command_.fields; ++i) {
      const std::string &field = fields[static_cast<std::size_t>(i)];
      std::optional<long double> number;
      if (command_.inputs[i] == Input::Angle)
        number = geodetic::pointNumber(angles[i]);
      else if (command_.library == Library::GridToGeographic)
        number = geodetic::readGridNumber(field);
      else
        number = geodetic::readPointNumber(field);
      if (!number) return std::nullopt;
      numbers[i] = *number;
    }
    return numbers;
  }

  // The numbers of the answer, or std::nullopt for an answer that holds
  // none.
  std::optional<Numbers> convert(const Numbers &n) const {
    const bool xyz = std::string_view(command_.mode) == "XYZ";
    if (datum_) {
      const geodetic::GeodeticPoint point{n[0], n[1], n[2]};
      if (xyz) return numbersOf(datum_->ecef(point));
      return numbersOf(datum_->geodetic(point));
    }
    if (ecef_) {
      const geodetic::EcefPoint point{n[0], n[1], n[2]};
      if (xyz) return numbersOf(ecef_->ecef(point));
      return numbersOf(ecef_->geodetic(point));
    }
    if (command_.library == Library::GeographicToGrid) {
      // The point numbers are doubles, as the point text reads them.
      const auto grid = projection_->grid(static_cast<double>(n[0]), static_cast<double>(n[1]));
      if (!grid) return std::nullopt;
      return Numbers{grid->easting, grid->northing, 0};
    }
    const auto geographic = projection_->geographic(n[0], n[1]);
    if (!geographic) return std::nullopt;
    return Numbers{geographic->latitude, geographic->longitude, 0};
  }

private:
  static std::optional<Numbers> numbersOf(const std::optional<geodetic::EcefPoint> &p) {
    if (!p) return std::nullopt;
    return Numbers{p->x, p->y, p->z};
  }
  static std::optional<Numbers> numbersOf(const std::optional<geodetic::GeodeticPoint> &p) {
    if (!p) return std::nullopt;
    return Numbers{p->latitude, p->longitude, p->height};
  }

  Command command_;
  std::optional<geodetic::DatumRows> datum_;
  std::optional<geodetic::EcefRows> ecef_;
  std::optional<geodetic::ProjectionRows> projection_;
};

// The written cells of one converted row, stored at once: the point's name,
// its numbers and, for a grid zone kept beside them, the source's zone.
void writeRow(const Command &command, const Numbers &numbers, const Precision &precision,
              const StringGrid &source, int row, bool keepZone, StringGrid &target) {
  std::array<std::string, std::tuple_size_v<Numbers>> texts;
  std::array<std::string_view, std::tuple_size_v<Numbers> + 1> cells;
  std::size_t count = 0;
  cells[count++] = source.cell(0, row);
  for (int i = 0; i < command.fields; ++i) {
    const auto at = static_cast<std::size_t>(i);
    texts[at] =
        formatFixed(numbers[at], command.outputs[at] == Output::Degrees ? precision.degrees
                                                                        : precision.distance);
    cells[count++] = texts[at];
  }
  target.setCells(row, 0, std::span(cells).first(count));
  if (keepZone) target.setCell(3, row, source.cell(3, row));
}

enum class RowPath { Numbers, Texts };

void convertRows(ConversionPage page, Direction direction, const ConversionSetup &setup,
                 const StringGrid &source, StringGrid &target,
                 const std::function<void(int)> &progress, RowPath path) {
  const Command command = commandFor(page, direction);
  // Composed before the target is touched, so a refused command loses
  // nothing.
  const Parameters parameters = compose(page, direction, command, setup);
  std::optional<RowNumbers> numeric;
  if (path == RowPath::Numbers) {
    numeric.emplace(command, parameters, setup.precision);
    if (!numeric->available()) numeric.reset();
  }
  const bool tm = page == ConversionPage::TransverseMercator;
  ClearGrid(target);
  target.setRowCount(source.rowCount());
  std::vector<std::string> fields(static_cast<std::size_t>(command.fields));
  for (int row = 1; row < source.rowCount(); ++row) {
    for (int i = 0; i < command.fields; ++i)
      fields[static_cast<std::size_t>(i)] = source.cell(i + 1, row);
    if (tm && direction == Direction::RightToLeft && (fields[0].empty() || fields[1].empty()))
      break; // the grid's points end at the first row without easting or northing
    const bool emptyRowsSkipped = tm && direction == Direction::LeftToRight;
    const Angles angles = anglesOf(command, fields);
    std::optional<Numbers> point;
    if (numeric) point = numeric->read(fields, angles);
    std::optional<Numbers> values;
    if (point) {
      // The point text "0 0" (only a zero has the general text "0").
      if (emptyRowsSkipped && angles[0] == 0 && angles[1] == 0) continue;
      values = numeric->convert(*point);
    } else {
      const std::string text = pointText(command, fields, angles);
      if (emptyRowsSkipped && text == "0 0") continue; // an empty row
      values = answerNumbers(command, call(command, text, parameters, setup.precision));
    }
    if (!values) {
      const bool emptyRow = std::any_of(fields.begin(), fields.end(), [](const std::string &f) {
        return f.find_first_not_of(" \t") == std::string::npos;
      });
      if (emptyRow) continue;
      throw ConversionError(gridRowProblem(row, source.cell(0, row), kNoResultMessage));
    }
    writeRow(command, *values, setup.precision, source, row, tm, target);
    if (progress) progress(row);
  }
}

} // namespace

std::string nothingToConvertMessage(Direction direction, bool grid) {
  const char *side = direction == Direction::LeftToRight ? "left" : "right";
  if (grid)
    return std::string("There is nothing to convert: the grid on the ") + side +
           " holds no point. Open a file into it first.";
  return std::string("There is nothing to convert: the point on the ") + side +
         " is empty. Type its coordinates first.";
}

std::string gridRowProblem(int row, std::string_view point, std::string_view problem) {
  std::string text = "Row " + std::to_string(row) + " (point \"";
  text += platform::text::quotedExcerpt(point);
  text += "\") of the grid: ";
  text += problem;
  return text;
}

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
  convertRows(page, direction, setup, source, target, progress, RowPath::Numbers);
}

void convertGridThroughTexts(ConversionPage page, Direction direction, const ConversionSetup &setup,
                             const StringGrid &source, StringGrid &target,
                             const std::function<void(int)> &progress) {
  convertRows(page, direction, setup, source, target, progress, RowPath::Texts);
}

} // namespace terravix
