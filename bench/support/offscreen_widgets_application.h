// The Qt application the window benchmarks need (see offscreen_application.h).
#pragma once

#include "bench/support/offscreen_application.h"

#include <QApplication>

namespace bench_support {

inline QApplication &OffscreenWidgetsApplication() {
  return MadeOffscreen<QApplication>();
}

} // namespace bench_support
