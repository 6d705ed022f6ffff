// Every window of Sovrana, created in the program's order (the main window
// first, so that its create step runs while no other window exists) and
// bound to one another: the main window's menus open them, and each window
// reaches the map, the receivers and the others through what it was given.
// The windows live as long as this object; destroyed in reverse order.
#pragma once

#include "sovrana/main/sovrana_windows.h"
#include "sovrana/windows/window_environment.h"

#include "platform/qt/dialogs.h"

#include <filesystem>
#include <memory>

namespace sovrana {

class StyleManager;
class RunlineMap;

struct ProgramServices {
  WindowEnvironment environment; // its language becomes the main window's
  platform::qt::ModalRunner &modal;
  StyleManager &styles;
  std::filesystem::path programPath; // the support program sits beside it
  // The path whose name the sound-velocity stage files take; empty: the
  // program's own (the files sit beside the program).
  std::filesystem::path profileStagesBase = {};
  // The program's folder could not take the settings file, which went to
  // the user's configuration folder: the operator is told so at the start.
  bool settingsElsewhere = false;
};

class SovranaProgram {
public:
  explicit SovranaProgram(ProgramServices services);
  ~SovranaProgram();
  SovranaProgram(const SovranaProgram &) = delete;
  SovranaProgram &operator=(const SovranaProgram &) = delete;

  // The global instances (FNav, FShape, ...).
  SovranaWindows &windows() { return windows_; }
  TFNav &FNav() { return *windows_.FNav; }

private:
  void bind();

  ProgramServices services_;
  SovranaWindows windows_;
  std::unique_ptr<RunlineMap> runlineMap_;
  // Owners, in the order of creation.
  std::vector<std::unique_ptr<QWidget>> owned_;
};

} // namespace sovrana
