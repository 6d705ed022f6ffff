// One application for the whole test program, a settings file in a fresh
// folder of the test's own, and dialogs answered from a script.
#pragma once

#include "sovrana/windows/window_basics.h"

#include "platform/profile/profile_file.h"
#include "platform/qt/recording_dialogs.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sovrana::testing {

// Never destroyed: Qt's exit-time clean-up must not run after it.
inline QApplication &application() {
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
  // static rather than locals.
  static int argc = 1;
  static char arg0[] = "sovrana_windows_tests";
  static char *argv[] = {arg0, nullptr};
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

class WindowTest : public ::testing::Test {
protected:
  WindowTest() {
    // Qt needs its application object before the first widget, so it is made here, ahead of any
    // test body; later tests get the same one.
    application();
    std::string pattern = (std::filesystem::temp_directory_path() / "sovwin-XXXXXX").string();
    // mkdtemp replaces the six X in place, so afterwards pattern holds the name of the folder it
    // created.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
  }
  ~WindowTest() override {
    // With an error code a failed removal is reported in ec and ignored, where a throw from a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  WindowEnvironment services() {
    // The language is read from the fixture on each call, so a test can change turkish after
    // building its window; the window must not outlive the fixture.
    return {.messages = messages,
            .files = files,
            .settingsPath = dir / "Sovrana.INI",
            .folders = {},
            .now = gnss::LocalNow,
            .languageTurkish = [this] { return turkish; }};
  }
  platform::profile::ProfileFile settings() {
    return platform::profile::ProfileFile(dir / "Sovrana.INI");
  }
  std::string read(const char *section, const char *key) {
    return settings().readString(section, key, "<missing>");
  }
  static std::string fileText(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::string lastMessage() const {
    // The empty string spares a test from calling back() on an empty list, which is undefined.
    return messages.shown.empty() ? std::string() : messages.shown.back().text.toStdString();
  }

  std::filesystem::path dir;
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  bool turkish = false;
};

} // namespace sovrana::testing
