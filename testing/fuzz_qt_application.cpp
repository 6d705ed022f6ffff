// Linked into a fuzz target that makes windows: the offscreen application
// for the whole run, made before the first input.
#include <QApplication>

#include <stdlib.h>

#include <memory>

// fontconfig, under Qt's font database, keeps its caches for the life of the
// process.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static std::unique_ptr<QApplication> application = std::make_unique<QApplication>(*argc, *argv);
  return 0;
}
