// The Qt application the benchmarks need for fonts, pixels and windows:
// made on first use, never destroyed, offscreen unless QT_QPA_PLATFORM
// names another platform.
#pragma once

#include <QGuiApplication>

#include <cstdlib>

namespace bench_support {

// The one application of the process, of class App (QGuiApplication, or
// QApplication for the window benchmarks).
template <typename App> App &MadeOffscreen() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "hydrosuite_bench";
  static char *argv[] = {name, nullptr};
  static App *app = new App(argc, argv);
  return *app;
}

inline QGuiApplication &OffscreenApplication() {
  return MadeOffscreen<QGuiApplication>();
}

} // namespace bench_support
