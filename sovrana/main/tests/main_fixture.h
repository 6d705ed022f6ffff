// Sovrana's windows over the real drawing control (registered for the
// test), with the settings file and the home folder in the test's own
// folder, a fixed clock, and every dialog answered from a script.
#pragma once

#include "sovrana/main/main_window.h"
#include "sovrana/main/sovrana_program.h"

#include "registered_control.h"

#include "platform/profile/profile_file.h"
#include "platform/qt/recording_dialogs.h"
#include "sovrana/core/day_folders.h"
#include "sovrana/windows/theme_window.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace sovrana::testing {

// Applies nothing, answers that it did.
class StylesThatAccept : public StyleManager {
public:
  bool apply(const QString &, QString &) override { return true; }
};

class MainWindowTest : public RegisteredControl {
protected:
  // 14:07:30 on 5 March 2014.
  static gnss::TDateTimeParts moment() { return gnss::TDateTimeParts{2014, 3, 5, 14, 7, 30, 0}; }

  std::filesystem::path settingsPath() const { return dir / "Sovrana.INI"; }
  std::filesystem::path home() const { return dir / "home"; }
  DayFolders folders() const { return DayFoldersFor(home(), "2014-03-05"); }

  WindowEnvironment environment() {
    WindowEnvironment env{messages, files, settingsPath(), folders()};
    env.now = [this] { return now; };
    return env;
  }
  // Every window, as the program creates and binds them.
  std::unique_ptr<SovranaProgram> makeProgram() {
    std::filesystem::create_directories(home());
    return std::make_unique<SovranaProgram>(
        ProgramServices{environment(), modal, styles, dir / "bin" / "sovrana"});
  }
  platform::profile::ProfileFile settings() const {
    return platform::profile::ProfileFile(settingsPath());
  }
  static std::string fileText(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  gnss::TDateTimeParts now = moment();
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  platform::qt::RecordingModalRunner modal;
  StylesThatAccept styles;
};

} // namespace sovrana::testing
