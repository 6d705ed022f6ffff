// Window handles of the COM layer and Qt widgets: in this suite a window
// handle (HWND) is the address of a QWidget.
#pragma once

#include "platform/com/types.h"

class QWidget;

namespace platform::com {

inline HWND HwndFromWidget(QWidget *widget) noexcept {
  return reinterpret_cast<HWND>(widget);
}

inline QWidget *WidgetFromHwnd(HWND window) noexcept {
  return reinterpret_cast<QWidget *>(window);
}

} // namespace platform::com
