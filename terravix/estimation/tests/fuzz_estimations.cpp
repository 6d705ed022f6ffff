// Runs the three estimations and the apply commands over grids made from
// arbitrary text: one row per line, cells split at blanks.
#include "terravix/estimation/helmert_estimation.h"
#include "terravix/estimation/plane_apply.h"
#include "terravix/estimation/plane_estimation.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Results are discarded, so a run reports a problem only by crashing or through a sanitizer. The
// title row is fixed and the input supplies the rest.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace terravix::estimation;
  std::string_view text(reinterpret_cast<const char *>(data), size);
  TextRows rows{{"No", "a", "b", "c", "d", "e", "f"}};
  // The cap counts the title row, so at most 63 lines become points and the rest of the input is
  // ignored.
  while (!text.empty() && rows.size() < 64) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::vector<std::string> row;
    while (!line.empty()) {
      const auto start = line.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      line.remove_prefix(start);
      const auto stop = line.find(' ');
      row.emplace_back(line.substr(0, stop));
      // The blank stays at the front and is stripped on the next pass, so runs of blanks make no
      // empty cells; an empty line still becomes an empty row.
      line = stop == std::string_view::npos ? std::string_view() : line.substr(stop);
    }
    rows.push_back(std::move(row));
  }
  const auto affine = estimateAffine(rows);
  const auto similarity = estimateSimilarity(rows);
  (void)estimateHelmert(rows, "6378137", "298.257223563", {3, 8, 4});
  for (auto direction : {ApplyDirection::Forward, ApplyDirection::Backward}) {
    // Only a solved estimate has parameter texts to apply, here to the same arbitrary grid.
    if (affine.solved) (void)applyAffine(direction, affine.parameterTexts, rows, 3);
    if (similarity.solved) (void)applySimilarity(direction, similarity.parameterTexts, rows, 3);
  }
  return 0;
}
