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

// fontconfig, under Qt's font database, keeps its caches for the life of the
// process.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Never destroyed: the fuzzer ends the process with exit(), which
  // destroys the caches Qt made during the run before the application made
  // ahead of them, and the application's clean-up reaches into them.
  static FuzzApplication *const application = new FuzzApplication(*argc, *argv);
  (void)application;
  return 0;
}
