/*
 * Settles the paths and the theme name first, while no QApplication exists, then builds the
 * application, its dialogs and windows inside one try block and runs the event loop. The settings
 * location found at the start decides where the theme is read and where the stage files go. The
 * environment is read through a passed-in function, so the path logic can run on made-up
 * variables. Objects in RunSovrana rely on their order of declaration, since each must outlive
 * those built on it.
 */
#include "sovrana/main/startup.h"

#include "sovrana/main/main_window.h"
#include "sovrana/main/sovrana_program.h"

#include "sovrana/core/date_texts.h"
#include "sovrana/core/themes.h"
#include "sovrana/windows/theme_window.h"

#include "platform/log/log.h"
#include "platform/profile/profile_file.h"

#include <QApplication>

#include <cstdlib>
#include <exception>
#include <optional>
#include <system_error>

namespace sovrana {

namespace {

// A relative XDG_CONFIG_HOME is ignored: "conf" falls through to HOME, where /home/u gives
// /home/u/.config/Sovrana. With neither usable the result is an empty path.
std::filesystem::path ConfigFolder(const std::function<const char *(const char *)> &variable) {
  const char *config = variable("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::filesystem::path(config) / "Sovrana";
  const char *home = variable("HOME");
  if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config" / "Sovrana";
  return {};
}

// A message box needs a QApplication, so an error raised before one exists goes to the log
// instead.
void ShowStartError(const QString &text) {
  if (QApplication::instance() == nullptr) {
    platform::log::Event("sovrana", text.toStdString());
    return;
  }
  platform::qt::QtMessageBoxes boxes;
  boxes.show(nullptr, kSovranaTitle, text, platform::qt::MessageIcon::Error,
             platform::qt::MessageButtons::Ok);
}

} // namespace

StartupPaths StartupPathsFor(const std::filesystem::path &programPath, const std::string &startDate,
                             const std::function<const char *(const char *)> &variable) {
  StartupPaths paths;
  paths.programPath = programPath;
  paths.settings = LocateSettingsFile(programPath, variable(kSettingsEnvironmentVariable),
                                      ConfigFolder(variable));
  // With the program at /opt/s/sovrana and the settings fallen back to /home/u/.config/Sovrana,
  // the base is /home/u/.config/Sovrana/sovrana.
  paths.profileStagesBase = paths.settings.fallback
                                ? paths.settings.path.parent_path() / programPath.filename()
                                : programPath;
  const char *home = variable("HOME");
  paths.folders = DayFoldersFor(home != nullptr && *home != '\0' ? std::filesystem::path(home)
                                                                 : std::filesystem::current_path(),
                                startDate);
  return paths;
}

bool ApplyStartStyle(const std::string &styleName, StyleManager &styles,
                     platform::qt::MessageBoxes &messages) {
  if (styleName == kDefaultThemeName) return false;
  QString error;
  if (styles.apply(QString::fromStdString(styleName), error)) return true;
  messages.show(nullptr, kSovranaTitle, error, platform::qt::MessageIcon::Error,
                platform::qt::MessageButtons::Ok);
  return false;
}

// The error code keeps a failed link read from throwing; argv0 is then resolved against the
// current folder.
std::filesystem::path ProgramPath(const char *argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self;
  return std::filesystem::absolute(argv0 != nullptr ? argv0 : "sovrana", ec);
}

int RunSovrana(int argc, char **argv) {
  // The day's folders take the date the program starts with.
  const StartupPaths paths = StartupPathsFor(ProgramPath(argc > 0 ? argv[0] : nullptr),
                                             DateText(gnss::LocalNow()), std::getenv);
  if (paths.settings.fallback) {
    platform::log::Event("sovrana", "the program's folder cannot take the settings file; using " +
                                        paths.settings.path.string());
  }
  // A missing key yields the default theme name, for which ApplyStartStyle leaves the style
  // manager untouched.
  const std::string theme =
      platform::profile::ProfileFile(paths.settings.path)
          .readString("APPLICATION", kThemeStyleKey, std::string(kDefaultThemeName));

  // Declared outside the try block so that it is still alive in the catch handlers, where
  // ShowStartError needs it to open a box.
  std::optional<QApplication> application;
  try {
    application.emplace(argc, argv);
    QtStyleManager styles;
    platform::qt::QtMessageBoxes messages;
    ApplyStartStyle(theme, styles, messages);
    QApplication::setApplicationName(kSovranaTitle);
    // The program ends when the main window closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::qt::QtFileDialogs files;
    platform::qt::QtModalRunner modal;
    WindowEnvironment environment{messages, files, paths.settings.path, paths.folders};
    // The program keeps references to modal and styles, so both are declared before it and
    // destroyed after it.
    SovranaProgram program(ProgramServices{environment, modal, styles, paths.programPath,
                                           paths.profileStagesBase, paths.settings.fallback});
    // Quitting on the last closed window is off, so this callback is what ends exec().
    program.FNav().onClosed = [] { QCoreApplication::quit(); };
    program.FNav().show();
    QApplication::exec();
  } catch (const std::exception &error) {
    ShowStartError(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowStartError(QString());
  }
  return 0;
}

} // namespace sovrana
