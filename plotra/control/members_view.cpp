// The View members: the interaction settings of the view (mouse tool,
// keys, cursors, snapping, selection and copy modes, line-head sizes) and
// the size of its device rectangle.

#include "plotra/control/member_conventions.h"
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

HRESULT GetFlag(std::uint8_t stored, bool &value) {
  value = stored != 0;
  return S_OK;
}

HRESULT PutFlag(std::uint8_t &stored, bool value) {
  stored = StoredFlag(value);
  return S_OK;
}

// Values stored as 0 or 1 (any other value stores 0).
std::int16_t ZeroOrOne(SHORT value) {
  return value == 1 ? 1 : 0;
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

HRESULT CPlotra::GetViewPersistMouseTool(bool &value) {
  return GetFlag(View().viewPersistMouseTool, value);
}
HRESULT CPlotra::PutViewPersistMouseTool(bool value) {
  return PutFlag(View().viewPersistMouseTool, value);
}
HRESULT CPlotra::GetViewKeyDelete(bool &value) {
  return GetFlag(View().viewKeyDelete, value);
}
HRESULT CPlotra::PutViewKeyDelete(bool value) {
  return PutFlag(View().viewKeyDelete, value);
}
HRESULT CPlotra::GetViewKeyCopy(bool &value) {
  return GetFlag(View().viewKeyCopy, value);
}
HRESULT CPlotra::PutViewKeyCopy(bool value) {
  return PutFlag(View().viewKeyCopy, value);
}
HRESULT CPlotra::GetViewKeySelect(bool &value) {
  return GetFlag(View().viewKeySelect, value);
}
HRESULT CPlotra::PutViewKeySelect(bool value) {
  return PutFlag(View().viewKeySelect, value);
}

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
  const std::int32_t index = cursors.AddUserCursor(HostFileName(fileName));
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

HRESULT CPlotra::GetViewSnapToShape(SHORT &value) {
  value = View().Settings().viewSnapToShape;
  return S_OK;
}

HRESULT CPlotra::PutViewSnapToShape(SHORT value) {
  View().Settings().viewSnapToShape = value;
  return S_OK;
}

HRESULT CPlotra::GetViewShowTracker(bool &value) {
  return GetFlag(View().Settings().viewShowTracker, value);
}

HRESULT CPlotra::PutViewShowTracker(bool value) {
  View().Settings().viewShowTracker = StoredFlag(value);
  FullRedraw(View());
  return S_OK;
}

HRESULT CPlotra::GetViewSnapToGrid(SHORT &value) {
  value = View().Settings().viewSnapToGrid;
  return S_OK;
}

HRESULT CPlotra::PutViewSnapToGrid(SHORT value) {
  View().Settings().viewSnapToGrid = value >= 0 && value <= 2 ? value : SHORT(-1);
  return S_OK;
}

HRESULT CPlotra::GetViewDrawOrthogonal(bool &value) {
  return GetFlag(View().drawOrthogonal, value);
}
HRESULT CPlotra::PutViewDrawOrthogonal(bool value) {
  return PutFlag(View().drawOrthogonal, value);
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

HRESULT CPlotra::GetViewSnapMarkerOn(bool &value) {
  return GetFlag(View().Settings().viewSnapMarkerOn, value);
}
HRESULT CPlotra::PutViewSnapMarkerOn(bool value) {
  return PutFlag(View().Settings().viewSnapMarkerOn, value);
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

HRESULT CPlotra::GetViewSelectMode(SHORT &value) {
  value = View().Settings().viewSelectMode;
  return S_OK;
}
HRESULT CPlotra::PutViewSelectMode(SHORT value) {
  View().Settings().SetViewSelectMode(value);
  return S_OK;
}
HRESULT CPlotra::GetViewCopyMode(SHORT &value) {
  value = View().Settings().viewCopyMode;
  return S_OK;
}
HRESULT CPlotra::PutViewCopyMode(SHORT value) {
  View().Settings().SetViewCopyMode(value);
  return S_OK;
}
HRESULT CPlotra::GetViewShapeMoveMode(SHORT &value) {
  value = View().Settings().viewShapeMoveMode;
  return S_OK;
}
HRESULT CPlotra::PutViewShapeMoveMode(SHORT value) {
  View().Settings().SetViewShapeMoveMode(value);
  return S_OK;
}
HRESULT CPlotra::GetViewMouseBounds(SHORT &value) {
  value = View().Settings().viewMouseBounds;
  return S_OK;
}
HRESULT CPlotra::PutViewMouseBounds(SHORT value) {
  View().Settings().SetViewMouseBounds(value);
  return S_OK;
}

namespace {

HRESULT PutHeadSize(CCadView &view, std::int16_t &stored, SHORT value) {
  stored = value;
  FullRedraw(view);
  return S_OK;
}

} // namespace

HRESULT CPlotra::GetViewLineHeadStartHeight(SHORT &value) {
  value = View().lineHeadStartHeight;
  return S_OK;
}
HRESULT CPlotra::PutViewLineHeadStartHeight(SHORT value) {
  return PutHeadSize(View(), View().lineHeadStartHeight, value);
}
HRESULT CPlotra::GetViewLineHeadStartWidth(SHORT &value) {
  value = View().lineHeadStartWidth;
  return S_OK;
}
HRESULT CPlotra::PutViewLineHeadStartWidth(SHORT value) {
  return PutHeadSize(View(), View().lineHeadStartWidth, value);
}
HRESULT CPlotra::GetViewLineHeadEndHeight(SHORT &value) {
  value = View().lineHeadEndHeight;
  return S_OK;
}
HRESULT CPlotra::PutViewLineHeadEndHeight(SHORT value) {
  return PutHeadSize(View(), View().lineHeadEndHeight, value);
}
HRESULT CPlotra::GetViewLineHeadEndWidth(SHORT &value) {
  value = View().lineHeadEndWidth;
  return S_OK;
}
HRESULT CPlotra::PutViewLineHeadEndWidth(SHORT value) {
  return PutHeadSize(View(), View().lineHeadEndWidth, value);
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
