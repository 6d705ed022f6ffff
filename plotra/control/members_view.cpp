// The View members: the interaction settings of the view (mouse tool,
// keys, cursors, snapping, selection and copy modes, line-head sizes) and
// the size of its device rectangle.

#include "plotra/control/member_binding.h"
#include "plotra/control/member_conventions.h"
#include "plotra/control/member_file_names.h"
#include "plotra/control/plotra_control.h"

#include "plotra/view/view_ops_styles.h"

#include <cstdlib>
#include <string>

namespace plotra {

using namespace members;

namespace {

// The 24 values of the mouse-tool enumeration: -4 to 20 without 16.
bool IsMouseToolValue(int value) {
  return value >= plrZoomRealtime && value <= plrEllipse && value != 16;
}

// Values stored as 0 or 1 (any other value stores 0).
std::int16_t ZeroOrOne(SHORT value) {
  return value == 1 ? 1 : 0;
}

// Snapping to the grid is 0 to 2; any other value stores -1.
std::int16_t SnapToGridMode(const CCadView &, SHORT value) {
  return value >= 0 && value <= 2 ? value : SHORT(-1);
}

INT Span(std::int32_t a, std::int32_t b) {
  return INT(std::llabs(std::int64_t(b) - a));
}

} // namespace

HRESULT CPlotra::GetViewMouseTool(::plrViewMouseToolVals &value) {
  // A code stored unchecked that names no tool leaves the result alone.
  if (IsMouseToolValue(View().viewMouseTool))
    value = static_cast<::plrViewMouseToolVals>(View().viewMouseTool);
  return S_OK;
}

HRESULT CPlotra::PutViewMouseTool(::plrViewMouseToolVals value) {
  // A code that names no tool would leave the view without one the user
  // can see or end: it is ignored and the tool in use stays.
  if (IsMouseToolValue(value)) View().SetViewMouseTool(std::int16_t(value));
  return S_OK;
}

// The settings stored as they come, or by a rule of their own:
// X(Name, HostType, place, rule, redraw)
#define PLOTRA_VIEW_SETTINGS(X)                                                                    \
  X(ViewPersistMouseTool, bool, viewPersistMouseTool, AsGiven, None)                               \
  X(ViewKeyDelete, bool, viewKeyDelete, AsGiven, None)                                             \
  X(ViewKeyCopy, bool, viewKeyCopy, AsGiven, None)                                                 \
  X(ViewKeySelect, bool, viewKeySelect, AsGiven, None)                                             \
  X(ViewSnapToShape, SHORT, Settings().viewSnapToShape, AsGiven, None)                             \
  X(ViewShowTracker, bool, Settings().viewShowTracker, AsGiven, Full)                              \
  X(ViewSnapToGrid, SHORT, Settings().viewSnapToGrid, SnapToGridMode, None)                        \
  X(ViewDrawOrthogonal, bool, drawOrthogonal, AsGiven, None)                                       \
  X(ViewSnapMarkerOn, bool, Settings().viewSnapMarkerOn, AsGiven, None)                            \
  X(ViewLineHeadStartHeight, SHORT, lineHeadStartHeight, AsGiven, Full)                            \
  X(ViewLineHeadStartWidth, SHORT, lineHeadStartWidth, AsGiven, Full)                              \
  X(ViewLineHeadEndHeight, SHORT, lineHeadEndHeight, AsGiven, Full)                                \
  X(ViewLineHeadEndWidth, SHORT, lineHeadEndWidth, AsGiven, Full)

PLOTRA_VIEW_SETTINGS(PLOTRA_STORED_MEMBER)

// The modes whose setter keeps them in range: X(Name, field of the settings)
#define PLOTRA_VIEW_MODES(X)                                                                       \
  X(ViewSelectMode, viewSelectMode)                                                                \
  X(ViewCopyMode, viewCopyMode)                                                                    \
  X(ViewShapeMoveMode, viewShapeMoveMode)                                                          \
  X(ViewMouseBounds, viewMouseBounds)

#define PLOTRA_VIEW_MODE_MEMBER(Name, field)                                                       \
  HRESULT CPlotra::Get##Name(SHORT &value) {                                                       \
    value = View().Settings().field;                                                               \
    return S_OK;                                                                                   \
  }                                                                                                \
  HRESULT CPlotra::Put##Name(SHORT value) {                                                        \
    View().Settings().Set##Name(value);                                                            \
    return S_OK;                                                                                   \
  }

PLOTRA_VIEW_MODES(PLOTRA_VIEW_MODE_MEMBER)

HRESULT CPlotra::GetViewMenuMode(SHORT &value) {
  value = View().viewMenuMode;
  return S_OK;
}

HRESULT CPlotra::PutViewMenuMode(SHORT value) {
  if (value == 0 || value == 1) View().viewMenuMode = value;
  return S_OK;
}

HRESULT CPlotra::DoViewMouseIconAdd(std::u16string_view fileName, SHORT &result) {
  CursorTable &cursors = View().cursors;
  const std::string path = HostFileName(fileName);
  std::string why;
  const std::int32_t index = cursors.AddUserCursor(path, &why);
  if (index < 0) LogRefusedFile("cursor file", path, why);
  result = index < 0 ? SHORT(-1) : cursors.PublicCursorId(index);
  return S_OK;
}

HRESULT CPlotra::GetViewMousePointer(SHORT mouseMode, SHORT &value) {
  value = View().cursors.GetViewMousePointer(mouseMode);
  return S_OK;
}

HRESULT CPlotra::PutViewMousePointer(SHORT mouseMode, SHORT value) {
  View().cursors.SetViewMousePointer(mouseMode, value);
  return S_OK;
}

HRESULT CPlotra::GetViewSnapMode(SHORT &value) {
  value = View().Settings().viewSnapMode;
  return S_OK;
}

HRESULT CPlotra::PutViewSnapMode(SHORT value) {
  DocumentSettings &settings = View().Settings();
  settings.viewSnapMode = ZeroOrOne(value);
  if (settings.viewSnapMode == 0) settings.snapMarkerShown = 0;
  return S_OK;
}

HRESULT CPlotra::GetViewSnapMarkerColor(OLE_COLOR &value) {
  value =
      plotra::ReadStyleField(View().Settings().snapMarkerStyle, StyleField::PenFg, View().palette);
  return S_OK;
}

HRESULT CPlotra::PutViewSnapMarkerColor(OLE_COLOR value) {
  CCadView &view = View();
  plotra::WriteStyleField(view.Settings().snapMarkerStyle, StyleField::PenFg, value, view.palette);
  FullRedraw(view);
  return S_OK;
}

HRESULT CPlotra::GetViewHeight(INT &value) {
  const DeviceRect &r = View().transform.deviceRect;
  value = Span(r.top, r.bottom);
  return S_OK;
}

HRESULT CPlotra::GetViewWidth(INT &value) {
  const DeviceRect &r = View().transform.deviceRect;
  value = Span(r.left, r.right);
  return S_OK;
}

} // namespace plotra
