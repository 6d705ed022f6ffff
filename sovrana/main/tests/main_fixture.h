// Sovrana's windows over the real drawing control (registered for the
// test), with the settings file and the home folder in the test's own
// folder, a fixed clock, and every dialog answered from a script.
#pragma once

#include "sovrana/main/main_window.h"
#include "sovrana/main/sovrana_program.h"

#include "registered_control.h"

#include "platform/profile/profile_file.h"
#include "platform/qt/recording_dialogs.h"
#include "pty_pair.h"

#include "sovrana/core/date_texts.h"
#include "sovrana/core/day_folders.h"
#include "sovrana/core/device_settings.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/message_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/sound_velocity_window.h"
#include "sovrana/windows/theme_window.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <fstream>
#include <functional>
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
  // The same with the main window shown and the show's events handled, as
  // the program starts on a desktop.
  std::unique_ptr<SovranaProgram> makeShownProgram() {
    auto program = makeProgram();
    program->FNav().show();
    QCoreApplication::processEvents();
    return program;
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

// One run of the program held by the fixture, with its main window and its
// windows at hand. The run ends at tear-down: before anything a derived
// fixture holds (the ports its receivers have open, a probe on its map) and
// while the control's registration and the test's folder still stand.
class ProgramTest : public MainWindowTest {
protected:
  void TearDown() override {
    program.reset();
    MainWindowTest::TearDown();
  }

  // Starts a run, ending the one before it first: two runs never share the
  // settings file at once.
  void startProgram() {
    program.reset();
    program = makeProgram();
    main = &program->FNav();
    windows = &program->windows();
  }

  std::unique_ptr<SovranaProgram> program;
  TFNav *main = nullptr;
  SovranaWindows *windows = nullptr;
};

// The program's windows with two pseudo-terminals that the receivers see as
// the machine's serial ports (the device settings name them, without NMEA
// logs), for acquisition and the sounding road.
class AcquisitionTest : public ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    startProgram();
    const SovranaWindows &w = *windows;
    FGPS = w.FGPS;
    fRealtime = w.fRealtime;
    FMsg = w.FMsg;
    Offsets = w.Offsets;
    Navset = w.Navset;
    fSVP = w.fSVP;
    fTheme = w.fTheme;
    const auto ports = [this] {
      return std::vector<std::string>{gpsPort.path(), sounderPort.path()};
    };
    main->ZGPS1.SetPortLister(ports);
    main->ZSENSOR.SetPortLister(ports);
    setPortFields(false, gpsPort.path());
    setPortFields(true, sounderPort.path());
    FGPS->SensorEnabled->setChecked(false);
    main->state.LanguageTurkish = false; // English unless a test says otherwise
    CreateDataFolders(folders());
  }

  // One tab's port fields naming `path` at 9600 Bd, without the NMEA log.
  void setPortFields(bool sounder, const std::string &path) {
    const PortFieldTexts texts{path, "9600",  "8",     "1",     "None", "Normal",
                               "2",  "False", "False", "False", "False"};
    for (const PortField &field : PortFields()) {
      const QString name = QString::fromLatin1(sounder ? "S" : "") +
                           QString::fromUtf8(field.control.data(), qsizetype(field.control.size()));
      auto *box = FGPS->findChild<QComboBox *>(name);
      ASSERT_NE(box, nullptr) << name.toStdString();
      box->setEditText(QString::fromStdString(texts.*field.text));
    }
  }

  // Handles the main thread's events until `done` holds (at most 5 s).
  static bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 5000); }

  // The message window's lines, and the day's events log.
  QStringList memoLines() const {
    QStringList lines = FMsg->Msg->toPlainText().split(QLatin1Char('\n'));
    if (lines.size() == 1 && lines.front().isEmpty()) lines.clear();
    return lines;
  }
  std::string eventsLog() const { return fileText(EventsLogFile(folders(), DateText(now))); }

  static QColor boxColour(const QWidget &box) { return box.palette().color(QPalette::Window); }
  static QColor rgb(Colour c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
  }

  platform::serial::testing::PtyPair gpsPort, sounderPort;
  TFGPS *FGPS = nullptr;
  TfRealtime *fRealtime = nullptr;
  TFMsg *FMsg = nullptr;
  TOffsets *Offsets = nullptr;
  TNavset *Navset = nullptr;
  TfSVP *fSVP = nullptr;
  TfTheme *fTheme = nullptr;
};

} // namespace sovrana::testing
