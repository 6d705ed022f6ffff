// A close asked of a shown window as a window manager asks it (its close
// button, Alt+F4): delivered to the window's platform window, whose widget
// then gets a spontaneous close event, unlike the program's own close().
#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace sovrana::testing {

inline void RequestClose(QWidget &window) {
  QCloseEvent request;
  QCoreApplication::sendEvent(window.windowHandle(), &request);
  QCoreApplication::processEvents();
}

} // namespace sovrana::testing
