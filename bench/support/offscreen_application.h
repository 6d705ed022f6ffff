// The Qt application the drawing benchmarks need for fonts and pixels:
// made on first use, offscreen unless QT_QPA_PLATFORM names another
// platform.
#pragma once

#include <QGuiApplication>

#include <cstdlib>

namespace bench_support {

inline QGuiApplication &OffscreenApplication() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "hydrosuite_bench";
  static char *argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

} // namespace bench_support
