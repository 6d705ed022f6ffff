// Feeds arbitrary bytes to the coordinate-file readers, the datum-file
// parser and the checks of typed point and parameter texts.
#include "terravix/core/coordinate_file.h"
#include "terravix/core/datum.h"
#include "terravix/core/errors.h"
#include "terravix/core/field_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using terravix::CoordinateReader;
  std::string_view text(reinterpret_cast<const char *>(data), size);
  for (CoordinateReader reader :
       {CoordinateReader::XYZ, CoordinateReader::Projected, CoordinateReader::Geographic,
        CoordinateReader::CommonPoint, CoordinateReader::CommonXYZ}) {
    terravix::StringGrid grid(4, 10);
    terravix::ReadOutcome outcome = terravix::readCoordinateText(reader, text, grid);
    if (grid.rowCount() != (outcome.points > 0 ? outcome.points + 1 : 2)) __builtin_trap();
    // Every line is a point, blank or skipped for one of the three reasons.
    if (outcome.lines != outcome.points + outcome.blankLines + outcome.withoutNumbers +
                             outcome.notWhollyNumbers + outcome.outOfLayout)
      __builtin_trap();
    if (terravix::readSummary(reader, outcome).empty()) __builtin_trap();
  }
  for (terravix::FieldKind kind : {terravix::FieldKind::Number, terravix::FieldKind::Positive,
                                   terravix::FieldKind::InverseFlattening,
                                   terravix::FieldKind::Latitude, terravix::FieldKind::Longitude})
    terravix::fieldProblem(text, {"Field", kind});
  try {
    terravix::parseDatumFile(text);
  } catch (const terravix::FormatError &) {
  }
  return 0;
}
