// Feeds arbitrary bytes to the coordinate-file readers, the datum-file
// parser and the checks of typed point and parameter texts.
#include "terravix/core/coordinate_file.h"
#include "terravix/core/datum.h"
#include "terravix/core/errors.h"
#include "terravix/core/field_check.h"
#include "terravix/core/number_text.h"

#include <algorithm>
#include <cmath>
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
    // Every line is a point, blank or skipped for one of the four reasons.
    if (outcome.lines != outcome.points + outcome.blankLines + outcome.withoutNumbers +
                             outcome.notWhollyNumbers + outcome.beyondRange + outcome.outOfLayout)
      __builtin_trap();
    // Every number a point brings is one that a conversion can take.
    for (int row = 1; row < grid.rowCount(); ++row)
      for (int col = 1; col < grid.colCount(); ++col) {
        // One number, or an angle's numbers with one blank between them.
        std::string_view cell = grid.cell(col, row);
        while (!cell.empty()) {
          const std::size_t end = std::min(cell.find(' '), cell.size());
          const auto value = terravix::wholeNumber(cell.substr(0, end));
          if (!value || !std::isfinite(*value)) __builtin_trap();
          cell.remove_prefix(std::min(end + 1, cell.size()));
        }
      }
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
