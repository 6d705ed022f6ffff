#pragma once
// The tool popup menu the right button opens: 23 tool choices and one
// separator, in this order. The identifier of a choice is the tool code it
// selects (CCadView::OnToolMenuCommand); the separator carries 99 and no
// caption. No item is checked or greyed.

#include <array>
#include <cstdint>
#include <string_view>

namespace plotra {

struct ToolMenuItem {
  std::int16_t id;
  std::string_view caption; // empty: the separator
  bool IsSeparator() const { return caption.empty(); }
};

inline constexpr std::int16_t kToolMenuSeparatorId = 99;

inline constexpr std::array<ToolMenuItem, 24> kToolMenuItems{{
    {-4, "Zoom Realtime"},
    {-3, "Net Zoom"},
    {-2, "Pan"},
    {-1, "Net Select"},
    {0, "Select"},
    {kToolMenuSeparatorId, ""},
    {13, "Arc"},
    {10, "Arc (Three-Point)"},
    {19, "Circle"},
    {15, "Chord"},
    {20, "Ellipse"},
    {4, "Ellipse (Two-Point)"},
    {7, "Freehand"},
    {3, "Line"},
    {12, "Picture"},
    {14, "Pie Slice"},
    {17, "Point"},
    {6, "Polygon"},
    {5, "Polyline"},
    {1, "Rectangle"},
    {2, "Rounded Rectangle"},
    {8, "Spline"},
    {9, "Closed Spline"},
    {11, "Text"},
}};

} // namespace plotra
