// The one application object a Qt test program may have.
#pragma once

#include <QGuiApplication>

inline QGuiApplication &TestApp() {
  static int argc = 1;
  static char name[] = "gnss_qt_tests";
  static char *argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}
