// Feeds arbitrary bytes to the coordinate-file readers and the datum-file
// parser.
#include "terravix/core/coordinate_file.h"
#include "terravix/core/datum.h"
#include "terravix/core/errors.h"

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
  }
  try {
    terravix::parseDatumFile(text);
  } catch (const terravix::FormatError &) {
  }
  return 0;
}
