// The Qt application the window benchmarks need: made on first use, never
// destroyed, offscreen unless QT_QPA_PLATFORM names another platform.
#pragma once

#include <QApplication>

#include <cstdlib>

namespace bench_support {

inline QApplication &OffscreenWidgetsApplication() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "hydrosuite_bench";
  static char *argv[] = {name, nullptr};
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

} // namespace bench_support
