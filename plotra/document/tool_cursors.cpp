/*
 * Looks cursor ids up in a table indexed by mode plus 4.
 */
#include "plotra/document/tool_cursors.h"

namespace plotra {

ToolCursorIds::ToolCursorIds()
    //     -4  -3  -2  -1  0  1  2  3  4  5  6  7   8   9   10  11
    : ids{23, 18, 16, 17, 0, 2, 5, 7, 9, 6, 8, 19, 20, 21, 11, 22} {}

std::int16_t ToolCursorIds::Get(int mode) const {
  // Mode 12 reads index 5, so changing mode 1 changes it too.
  if (mode < -4 || mode > 11) mode = 1;
  return ids[std::size_t(mode + 4)];
}

void ToolCursorIds::Set(int mode, std::int16_t id) {
  if (mode >= -4 && mode <= 11) ids[std::size_t(mode + 4)] = id;
}

} // namespace plotra
