// A window test's surroundings: one application for the run, a settings file
// and day folders in a folder of the test's own, message boxes that answer
// without blocking, a fixed clock and the language flag.
#pragma once

#include "sovrana/windows/window_environment.h"

#include "platform/profile/profile_file.h"
#include "platform/qt/recording_dialogs.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sovrana::environment_testing {

// Never destroyed: Qt's exit-time clean-up must not run after it.
inline QApplication &application() {
  static int argc = 1;
  static char arg0[] = "sovrana_windows_tests";
  static char *argv[] = {arg0, nullptr};
  static QApplication *app = new QApplication(argc, argv);
  return *app;
}

inline std::string fileText(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const std::filesystem::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// 14 December 2026, 14:25:01.123.
inline gnss::TDateTimeParts fixedMoment() {
  return {2026, 12, 14, 14, 25, 1, 123};
}

class WindowTest : public ::testing::Test {
protected:
  WindowTest() {
    application();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sovrana-windows-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    std::filesystem::create_directory(dir / "home");
  }
  ~WindowTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path settingsPath() const { return dir / "Sovrana.INI"; }
  std::string settingsText() const { return fileText(settingsPath()); }
  // A key's value as the program reads it; "<missing>" when it is not there.
  std::string setting(const char *section, const char *key) const {
    return platform::profile::ProfileFile(settingsPath()).readString(section, key, "<missing>");
  }

  WindowEnvironment environment() {
    return WindowEnvironment{.messages = messages,
                             .files = files,
                             .settingsPath = settingsPath(),
                             .folders = DayFoldersFor(dir / "home", "2026-12-14"),
                             .now = fixedMoment,
                             .languageTurkish = [this] { return turkish; }};
  }

  // The texts of the message boxes shown so far.
  std::vector<QString> shownTexts() const {
    std::vector<QString> texts;
    for (const auto &m : messages.shown)
      texts.push_back(m.text);
    return texts;
  }

  std::filesystem::path dir;
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  bool turkish = false;
};

} // namespace sovrana::environment_testing
