// The one application object of the window tests.
#pragma once

#include <QApplication>

namespace terravix::testing {

inline QApplication &application() {
  static int argc = 1;
  static char name[] = "terravix_processing_windows_tests";
  static char *argv[] = {name, nullptr};
  // Never destroyed: tearing Qt down in the exit handlers crashes.
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

// A first base class, so the application exists before a fixture's widgets.
struct WithApplication {
  WithApplication() { application(); }
};

} // namespace terravix::testing
