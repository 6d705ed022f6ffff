// Feeds arbitrary bytes to Sovrana as its settings file, read as the
// program reads it from the start: the theme the program starts with, then
// every window created over the real drawing control (registered once for
// the run) and the main window shown, whose show step reads the grid,
// "Last File Saved" (a drawing it then loads), the language, the canvas's
// world window and the placements of the main window and the windows it
// opens with; then an event mark (the events section), the depth-fall,
// theme, about and message windows shown as their menus show them, and the
// main window closed, which writes its settings back.
//
// The control never reaches another machine: a "Last File Saved" that
// names an address is fetched through a proxy on 127.0.0.1 that refuses
// at once.
//
// Checked beyond the sanitizers: no exception leaves the program's steps
// (each handler shows a box for what it catches).
#include "sovrana/main/main_window.h"
#include "sovrana/main/sovrana_program.h"
#include "sovrana/main/startup.h"

#include "sovrana/core/themes.h"
#include "sovrana/windows/about_window.h"
#include "sovrana/windows/depth_fall_window.h"
#include "sovrana/windows/message_window.h"
#include "sovrana/windows/theme_window.h"

#include "platform/com/activation.h"
#include "platform/profile/profile_file.h"
#include "platform/qt/recording_dialogs.h"
#include "testing/fuzz_support.h"

#include <QApplication>
#include <QToolButton>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    const auto path = testsupport::FuzzScratchFolder("hs-sovrana-main-settings");
    std::filesystem::create_directories(path / "home");
    std::filesystem::create_directories(path / "bin");
    return path;
  }();
  return folder;
}

// Once for the run: the control registered in a registration file of the
// run's own, and every proxy of the transfer library pointed at a port of
// 127.0.0.1 where nothing listens.
void PrepareOnce() {
  static const bool prepared = [] {
    ::setenv("HYDROSUITE_COM_REGISTRY", (Folder() / "com-registry.reg").c_str(), 1);
    std::string error;
    if (platform::com::CallServerRegistration(PLOTRA_LIBRARY_PATH, false, &error) != S_OK)
      std::abort();
    for (const char *name :
         {"http_proxy", "HTTP_PROXY", "ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
      ::setenv(name, "http://127.0.0.1:9", 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    return true;
  }();
  (void)prepared;
}

template <class Window> void ShowAndHide(Window *window) {
  if (window == nullptr) return;
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->show();
  QApplication::processEvents();
  window->hide();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  PrepareOnce();
  // Each input starts with no day's logs: its event mark's line would
  // otherwise grow one events log for the whole run.
  std::error_code ignored;
  std::filesystem::remove_all(Folder() / "home", ignored);
  const std::filesystem::path settings = Folder() / "Sovrana.INI";
  std::ofstream(settings, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(data), std::streamsize(size));

  static sovrana::QtStyleManager styles;
  platform::qt::RecordingMessageBoxes messages;
  platform::qt::RecordingFileDialogs files;
  platform::qt::RecordingModalRunner modal;
  try {
    const std::string theme = platform::profile::ProfileFile(settings).readString(
        "APPLICATION", sovrana::kThemeStyleKey, std::string(sovrana::kDefaultThemeName));
    sovrana::ApplyStartStyle(theme, styles, messages);
    sovrana::WindowEnvironment environment{messages, files, settings,
                                           sovrana::DayFoldersFor(Folder() / "home", "2026-12-14")};
    environment.now = [] { return gnss::TDateTimeParts{2026, 12, 14, 14, 25, 1, 123}; };
    {
      sovrana::SovranaProgram program(
          sovrana::ProgramServices{environment, modal, styles, Folder() / "bin" / "sovrana"});
      sovrana::TFNav &main = program.FNav();
      main.setAttribute(Qt::WA_DontShowOnScreen);
      main.show();
      QApplication::processEvents();
      main.btEventAdd->click();
      const sovrana::SovranaWindows &windows = program.windows();
      ShowAndHide(windows.fFall);
      ShowAndHide(windows.fTheme);
      ShowAndHide(windows.formAbout);
      ShowAndHide(windows.FMsg);
      main.close();
      QApplication::processEvents();
    }
  } catch (...) {
    __builtin_trap();
  }
  // The next input starts with the plain look, as a program does.
  QString error;
  styles.apply(QString::fromUtf8(sovrana::kDefaultThemeName.data(),
                                 qsizetype(sovrana::kDefaultThemeName.size())),
               error);
  return 0;
}
