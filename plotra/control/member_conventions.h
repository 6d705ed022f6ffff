#pragma once
// What every family of automation members (members_*.cpp) shares on the way
// from a host's arguments to a view operation and back. Each members file
// may include this; keep it to the rules that hold for all of them:
//
//  - Unknown shape and layer numbers are no error: a putter or method then
//    changes nothing and answers S_OK; a getter answers its member's neutral
//    value (kNeutral* below; as a rule 0 for types, colours, widths, styles
//    and bounds, -1 for action flags, counts, orientations, alignments and
//    positions, -2 for font handles) or a null text.
//  - The line-head members answer kUnknownLineHeadResult as the HRESULT for
//    an unknown number.
//  - Coordinates, angles and factors that are no numbers (NaN, infinite)
//    make a drawing or transforming member change nothing (AllFinite).
//  - Boolean arguments are true when non-zero; flags store them as 1 or 0
//    (StoredFlag).
//  - World coordinates handed back are rounded to WorldCoordPrecision
//    decimals, angles to WorldAnglePrecision (RoundCoord, RoundAngle).
//  - File names arrive as UTF-16 and are opened as UTF-8, the encoding of
//    file names on this system (HostFileName).
//  - A text result is a new BSTR, null when there is no text (SetTextResult).
//  - Members that change what is shown ask for a full redraw (FullRedraw),
//    a shape redraw (CCadView::InvalidateShape) or Refresh
//    (CCadView::RequestRedraw), as each member says.
//  - Long file work shows the busy cursor (BusyCursor) and puts back the
//    cursor that was showing, whatever the outcome.

// The control first: its automation headers name the interface's own
// mouse-tool enumeration, which the view headers would otherwise shadow.
#include "plotra/control/plotra_control.h"

#include "plotra/document/geometry.h"
#include "plotra/view/cad_view.h"

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace plotra::members {

inline constexpr std::int32_t kNeutralValue = 0;       // types, colours, widths, styles, bounds
inline constexpr std::int32_t kNeutralNumber = -1;     // flags, counts, orientations, positions
inline constexpr std::int32_t kNeutralFontHandle = -2; // font handles
inline constexpr HRESULT kUnknownLineHeadResult = static_cast<HRESULT>(0xFFFFFFFF);

inline std::uint8_t StoredFlag(bool value) {
  return value ? 1 : 0;
}

inline bool AllFinite(std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

inline double RoundCoord(const CCadView &view, double value) {
  return RoundToDecimals(value, view.transform.worldCoordPrecision);
}

inline double RoundAngle(const CCadView &view, double value) {
  return RoundToDecimals(value, view.transform.worldAnglePrecision);
}

inline std::string HostFileName(std::u16string_view name) {
  return platform::com::Utf16ToUtf8(name);
}

inline std::string HostText(std::u16string_view text) {
  return platform::com::Utf16ToUtf8(text);
}

inline void SetTextResult(platform::com::Bstr &result, const std::optional<std::string> &text) {
  if (text) result = platform::com::Bstr::FromUtf8(*text);
}

inline void FullRedraw(CCadView &view) {
  view.RefreshView(0);
}

// The cursor of tool mode 10 (the wait cursor unless the host chose
// another) while the guard lives; the cursor that was showing comes back
// when it goes, on every way out.
class BusyCursor {
public:
  explicit BusyCursor(CCadView &view)
      : view_(view), previousIndex_(view.cursors.GetCurrentCursor()) {
    view_.ShowModeCursor(kBusyMode);
  }
  ~BusyCursor() {
    // Ids of cursors the host added are their index + 75.
    view_.cursors.SetCursorById(previousIndex_ < kBuiltInCursors ? previousIndex_
                                                                 : previousIndex_ + 75);
  }
  BusyCursor(const BusyCursor &) = delete;
  BusyCursor &operator=(const BusyCursor &) = delete;

private:
  static constexpr int kBusyMode = 10;
  static constexpr int kBuiltInCursors = 24;
  CCadView &view_;
  std::int32_t previousIndex_;
};

} // namespace plotra::members
