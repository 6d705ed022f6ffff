/*
 * Checks the default cursor ids, then that a write to a mode without a slot is dropped while one
 * to mode 1 shows through such modes.
 */
#include "plotra/document/tool_cursors.h"

#include <gtest/gtest.h>

#include <utility>

namespace plotra {
namespace {

TEST(Cursors, ToolModesShareOneSlotBeyondTheirOwn) {
  ToolCursorIds ids;
  const std::pair<int, int> defaults[] = {{-4, 23}, {-3, 18}, {-2, 16}, {-1, 17}, {0, 0},
                                          {1, 2},   {2, 5},   {3, 7},   {4, 9},   {5, 6},
                                          {6, 8},   {7, 19},  {8, 20},  {9, 21},  {10, 11},
                                          {11, 22}, {12, 2},  {15, 2},  {20, 2},  {-9, 2}};
  for (auto [mode, id] : defaults)
    EXPECT_EQ(ids.Get(mode), id) << mode;
  ids.Set(15, 40); // no slot of its own: ignored
  EXPECT_EQ(ids.Get(15), 2);
  // Mode 1 owns the shared slot, so 15 and 12 now read 40.
  ids.Set(1, 40);
  EXPECT_EQ(ids.Get(15), 40);
  EXPECT_EQ(ids.Get(12), 40);
}

} // namespace
} // namespace plotra
