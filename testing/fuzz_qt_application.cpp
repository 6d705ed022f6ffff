// Linked into a fuzz target that makes windows, or (built with
// HS_FUZZ_GUI_ONLY) one that only measures and draws text: the offscreen
// application for the whole run, made before the first input.
#ifdef HS_FUZZ_GUI_ONLY
#include <QGuiApplication>
using FuzzApplication = QGuiApplication;
#else
#include <QApplication>
using FuzzApplication = QApplication;
#endif

#include <stdlib.h>

#include <memory>

// fontconfig, under Qt's font database, keeps its caches for the life of the
// process.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static std::unique_ptr<FuzzApplication> application =
      std::make_unique<FuzzApplication>(*argc, *argv);
  return 0;
}
