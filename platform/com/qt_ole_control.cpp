/*
 * Gives an OLE control a QWidget as its window: creates it hidden at the container's position,
 * then moves, shows and deletes it on request. The QPointer turns null when Qt deletes the widget
 * with its parent, so the later calls and deletes do no harm.
 */
#include "platform/com/qt_ole_control.h"

#include "platform/com/qt_window_handle.h"

namespace platform::com {

namespace {
// Turns edges into a size: left 10, top 20, right 110, bottom 70 gives a 100 by 50 rectangle at
// (10, 20).
QRect ToQRect(const RECT &r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
} // namespace

QtOleControl::~QtOleControl() {
  delete widget_.data();
}

HRESULT QtOleControl::CreateControlWindow(HWND parent, const RECT &position, HWND *window) {
  QWidget *parentWidget = WidgetFromHwnd(parent);
  QWidget *widget = CreateControlWidget(parentWidget);
  if (widget == nullptr) return E_FAIL;
  if (widget->parentWidget() != parentWidget) widget->setParent(parentWidget);
  widget->hide();
  widget->setGeometry(ToQRect(position));
  widget_ = widget;
  *window = HwndFromWidget(widget);
  return S_OK;
}

void QtOleControl::MoveControlWindow(const RECT &position) {
  if (widget_) widget_->setGeometry(ToQRect(position));
}

void QtOleControl::ShowControlWindow(bool show) {
  if (widget_) widget_->setVisible(show);
}

void QtOleControl::DestroyControlWindow() {
  delete widget_.data();
  widget_ = nullptr;
}

} // namespace platform::com
