/*
 * Builds the main window, ties its controls, the two receivers and the map to helper objects, and
 * carries settings between the settings file and the windows. The constructor makes the widgets
 * first and the helpers after them, because the helpers are handed those widgets. From then on an
 * event passes through a lambda to a helper such as Acquisition, SoundingRoad, MapUpdate,
 * MapCommands or EventMarks, which share the window's state member. The first show loads the last
 * drawing, the language and the placements and opens the start-up windows. A close saves the
 * drawing, stops acquisition, and writes placements and view back.
 */
#include "sovrana/main/main_window.h"

#include "sovrana/main/acquisition.h"
#include "sovrana/main/event_marks.h"
#include "sovrana/main/main_window_language.h"
#include "sovrana/main/map_commands.h"
#include "sovrana/main/map_update.h"
#include "sovrana/main/project_files.h"
#include "sovrana/main/setting_notes.h"
#include "sovrana/main/sounding_road.h"
#include "sovrana/main/status_reporter.h"
#include "sovrana/main/tool_pictures.h"
#include "sovrana/main/window_places.h"

#include "sovrana/core/auto_event.h"
#include "sovrana/core/date_texts.h"
#include "sovrana/core/day_folders.h"
#include "sovrana/core/placement.h"
#include "sovrana/core/settings_file.h"
#include "sovrana/core/settings_writes.h"
#include "sovrana/plotra_client/plotra_map.h"
#include "sovrana/windows/about_window.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/echogram_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/sound_velocity_window.h"
#include "sovrana/windows/window_basics.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/log/log.h"
#include "platform/mainthread/qt_main_thread_invoker.h"
#include "platform/profile/profile_file.h"
#include "platform/serial/present_ports.h"
#include "platform/text/number_format.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace sovrana {

namespace {

// One invoker for both receivers: their events run on the main thread.
std::shared_ptr<platform::mainthread::MainThreadInvoker> MainThreadInvoker() {
  // The static holds only a weak pointer, so the invoker lives as long as someone holds the
  // returned pointer and not until the process ends. A call made while one is alive shares it; a
  // call after the last holder is gone makes a new one.
  static std::weak_ptr<platform::mainthread::QtMainThreadInvoker> shared;
  auto invoker = shared.lock();
  if (!invoker) {
    invoker = std::make_shared<platform::mainthread::QtMainThreadInvoker>();
    shared = invoker;
  }
  return invoker;
}

// Whether the path names a terminal device (a serial adapter, a pseudo-
// terminal): such a custom port counts as present even when the terminal
// class does not list it. Decided by the device number against the kernel's
// terminal drivers, without opening the device (opening a serial port may
// toggle its modem lines).
bool IsTerminalDevice(const std::string &path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a serial device is judged by the device it leads to.
  // A path that does not exist, or names a regular file or folder, ends here.
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const unsigned major = ::major(info.st_rdev);
  const unsigned minor = ::minor(info.st_rdev);
  // If this list cannot be opened, the loop below runs no turn and the path does not count as a
  // terminal.
  std::ifstream drivers("/proc/tty/drivers");
  // "<driver> <node> <major> <minor or first-last> <type>"; only serial
  // lines and pseudo-terminal slaves, not the console or /dev/tty.
  for (std::string line; std::getline(drivers, line);) {
    std::istringstream fields(line);
    std::string driver, node, minors, type;
    unsigned driverMajor = 0;
    // A line with fewer than five fields, or without a number in the third, fails to parse and is
    // passed over like a line of another driver.
    if (!(fields >> driver >> node >> driverMajor >> minors >> type) || driverMajor != major)
      continue;
    if (type != "serial" && type != "pty:slave") continue;
    unsigned first = 0, last = 0;
    // The minors field is one number or a range. "0-511" has its dash at index 1 and gives first 0
    // and last 511; "64" has no dash, so substr takes the whole text and last becomes 64 too.
    const std::size_t dash = minors.find('-');
    try {
      first = static_cast<unsigned>(std::stoul(minors.substr(0, dash)));
      last = dash == std::string::npos ? first
                                       : static_cast<unsigned>(std::stoul(minors.substr(dash + 1)));
    } catch (const std::exception &) {
      // stoul throws on text without digits and on a number too large for it. Such a line is
      // skipped so that the remaining drivers are still looked at.
      continue;
    }
    // Both ends belong to the range. A miss does not end the search, because several drivers can
    // share one major number with different minors: with ranges 1-63 and 64-95 under one major,
    // minor 70 is found on the second line.
    if (minor >= first && minor <= last) return true;
  }
  return false;
}

// Makes a receiver whose port list is the system's present ports plus its own custom port, when
// that names an existing terminal device. Both the GNSS receiver and the sounder are made here, so
// a change affects both.
std::unique_ptr<gnss::TVoskGPSReceiver> MakeReceiver() {
  auto receiver = std::make_unique<gnss::TVoskGPSReceiver>(MainThreadInvoker());
  receiver->SetNeedSynchronization(true);
  // The lister belongs to the receiver it asks, so it captures a plain pointer; holding an owning
  // one would keep the receiver alive through itself. The custom name is read at each listing, so
  // a changed name is taken up without setting the lister again.
  receiver->SetPortLister([r = receiver.get()] {
    std::vector<std::string> names = platform::serial::presentPortNames();
    const std::string custom = r->CustomPortName();
    // The cheap tests come first: the device is looked up only for a name that is not empty and
    // not already listed. This also keeps the port from appearing twice.
    if (!custom.empty() && std::find(names.begin(), names.end(), custom) == names.end() &&
        IsTerminalDevice(custom))
      names.push_back(custom);
    return names;
  });
  return receiver;
}

// The menu owns the action it returns. The name becomes the Qt object name, and an empty shortcut
// leaves the action without a key.
QAction *MenuItem(QMenu *menu, const char *name, const QString &caption,
                  const QKeySequence &shortcut = {}) {
  auto *action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

// Hands back two handles to one submenu: the menu, which takes items, and through the last
// argument its action, which carries the caption and can be hidden or bound. For "File1" the
// action is named "File1" and the menu "File1Menu". The owner deletes the menu, but the caller
// must still add it to the bar or to another menu for it to appear.
QMenu *SubMenu(QWidget *owner, const char *name, const QString &caption, QAction **action) {
  auto *menu = new QMenu(caption, owner);
  menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  *action = menu->menuAction();
  return menu;
}

// The caption decides the style: without one the button shows only its icon, with one only its
// text. A picture given to a captioned button therefore stays unseen until the style is changed as
// well.
QToolButton *Button(QToolBar *bar, const char *name, const QString &caption = {}) {
  auto *button = new QToolButton(bar);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
  bar->addWidget(button);
  return button;
}

// Falls back when the text is not a number, so one damaged value costs that value alone and not
// the reading of the others.
double ReadReal(const platform::profile::ProfileFile &settings, std::string_view section,
                std::string_view key, double fallback) {
  const std::optional<long double> value =
      platform::text::parseNumber(settings.readString(section, key));
  return value ? static_cast<double>(*value) : fallback;
}

// Writes a number in the form that ReadReal reads back at the next start.
std::string RealText(double value) {
  return platform::text::formatGeneral(value);
}

// Beside the main window's placement: whether it was closed maximised.
constexpr const char *kMaximisedKey = "Maximized";

// The windows by their form class, as widgets (null when not created).
template <class Window> QWidget *Cast(Window *window) {
  // The conversion to QWidget needs the full definition of the window's class, so each window
  // passed here must have its header included above. A null pointer stays null, and the callers
  // test for it.
  return window;
}

} // namespace

// The references fcad, ZGPS1 and ZSENSOR name objects owned by map_, gps_ and sensor_. Those three
// pointers must be initialised before the references and must not be replaced while the window
// lives. The second receiver is made while the first exists.
TFNav::TFNav(WindowEnvironment environment, platform::qt::ModalRunner &modal, QWidget *parent)
    : QMainWindow(parent), env_(std::move(environment)), modal_(modal),
      map_(std::make_unique<PlotraMap>(nullptr)), gps_(MakeReceiver()), sensor_(MakeReceiver()),
      fcad(*map_), ZGPS1(*gps_), ZSENSOR(*sensor_) {
  setObjectName(QStringLiteral("FNav"));
  setWindowTitle(kSovranaTitle);
  // These callbacks are set before any helper is made, because EventMarks, for one, keeps its own
  // copy of the environment, and a copy taken earlier would lack them. The language is asked at
  // each call, so copies follow a later switch. The placing callbacks use places_, which is made
  // further down, and must not be called before that.
  env_.languageTurkish = [this] { return state.LanguageTurkish; };
  env_.placeUnsaved = [this](QWidget &window) { places_->place(window); };
  env_.placeSaved = [this](QWidget &window, const FormPlacement &placement, bool restoreSize,
                           bool asStored) {
    places_->restore(window, placement, restoreSize, asStored);
  };

  // tMap runs the map loop, tEchogram the echogram's painting; both stay
  // stopped (interval 0) until their windows set them.
  tMap = new LoopTimer(this);
  tMap->setObjectName(QStringLiteral("tMap"));
  tEchogram = new QTimer(this);
  tEchogram->setObjectName(QStringLiteral("tEchogram"));

  Panel4 = new QWidget(this);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  auto *mapLayout = new QVBoxLayout(Panel4);
  mapLayout->setContentsMargins(0, 0, 0, 0);
  mapLayout->addWidget(fcad.widget());
  fcad.widget()->setObjectName(QStringLiteral("fcad"));
  // Takes the map panel as well as the window, so it comes after Panel4 has been made.
  places_ = std::make_unique<WindowPlaces>(*this, *Panel4);

  auto *central = new QWidget(this);
  auto *centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(0, 0, 0, 0);
  centralLayout->setSpacing(0);
  // The map has stretch 1 and the bottom panel, added later, has none, so extra height goes to the
  // map.
  centralLayout->addWidget(Panel4, 1);
  setCentralWidget(central);

  // The order matters. SetToolPictures works on the whole window and needs the buttons in place,
  // and buildBottomPanel makes pRealtime, which the layout takes right after. The two bind steps
  // further down use these controls, and bindMapHandlers also needs the reporter that
  // bindAcquisition makes.
  buildMenus();
  buildToolBars();
  SetToolPictures(*this);
  buildBottomPanel();
  centralLayout->addWidget(pRealtime);
  resize(1024, 700);

  // The dialog titles and the sound velocity window are passed as functions, so they are read when
  // a file command runs and not fixed at their values during construction.
  project_ = std::make_unique<ProjectFiles>(
      ProjectFiles::Parts{state, fcad, env_, env_.files, *this, [this] { return OpenDialog1Title; },
                          [this] { return SaveDialog1Title; }, [this] { return windows.fSVP; }});
  // This sets the interval through QTimer and starts nothing, because the timer is not yet
  // enabled. A later SetEnabled(true) finds 1000 ms and ticks once a second, unless the interval
  // was changed in between.
  tMap->setInterval(1000);
  bindAcquisition();
  bindMapHandlers();
  language_ = std::make_unique<MainWindowLanguage>(*this, env_.settingsPath);

  // Guarded, so that an exception in this step shows a box and does not leave the constructor.
  guarded([this] { FormCreate(); });
}

TFNav::~TFNav() {
  unbindAcquisition();
}

// Makes the reporter, the acquisition and the sounding road, then points the receivers' events at
// them. The reporter comes first because both others are given it, and the design settings are
// applied before any handler is attached.
void TFNav::bindAcquisition() {
  SetGnssReceiverDesignSettings(ZGPS1);
  SetSounderReceiverDesignSettings(ZSENSOR);
  // The events log is held by a shared pointer, so copies of the reporter, such as the one
  // EventMarks keeps, write through the same log object.
  report_ = std::make_unique<StatusReporter>(
      StatusReporter{windows, std::make_shared<EventsLog>(env_.folders), env_.now,
                     [this] { return state.LanguageTurkish; }});
  const StatusReporter &report = *report_;
  acquisition_ = std::make_unique<Acquisition>(
      state, fcad, ZGPS1, ZSENSOR, windows,
      AcquisitionControls{Realtime,
                          {ToolButton9, ToolButton10, ToolButton14, ToolButton15, ToolButton16,
                           ToolButton17, ToolButton18, ToolButton19, ToolButton20, ToolButton22,
                           ToolButton24},
                          tMap,
                          themeSelection1},
      report);
  soundingRoad_ = std::make_unique<SoundingRoad>(state, fcad, ZSENSOR, windows, report);
  // The lambdas below capture this reference, which binds them to the Acquisition object and not
  // to the local name. They stay valid after this function returns, as long as acquisition_ is not
  // replaced.
  Acquisition &a = *acquisition_;
  a.onGnssHandled = [this] { soundingRoad_->Settle(); };
  // The map update is made later, in bindMapHandlers, so a position cleared before then finds
  // none.
  a.onPositionCleared = [this] {
    if (mapUpdate) mapUpdate->showReceiverStatus();
  };
  // No fix comes any more: the records still waiting for theirs are written
  // with what is known now, or withheld and told, before anything (the
  // program's end) can drop them; a stretch of records withheld or lost
  // ends with the run and is told.
  a.onStopped = [this] {
    // The flush comes first because it can still withhold records, and those belong to the
    // stretches that the next call ends.
    soundingRoad_->Flush();
    soundingRoad_->EndStretches();
  };
  // The receivers drop what a sentence or position handler throws; the
  // port events run guarded.
  ZGPS1.OnConnect = [this, &a](auto &, gnss::TCommPort p) { guarded([&] { a.ZGPS1Connect(p); }); };
  ZGPS1.OnDisconnect = [this, &a](auto &, gnss::TCommPort p) {
    guarded([&] { a.ZGPS1Disconnect(p); });
  };
  ZGPS1.OnIdle = [this, &a](auto &) { guarded([&] { a.ZGPS1Idle(); }); };
  ZGPS1.OnTimeout = [this, &a](auto &) { guarded([&] { a.ZGPS1Timeout(); }); };
  ZGPS1.OnResume = [this, &a](auto &) { guarded([&] { a.ZGPS1Resume(); }); };
  ZGPS1.OnOverrun = [this, &a](auto &, std::uint64_t lines) {
    guarded([&] { a.ZGPS1Overrun(lines); });
  };
  ZGPS1.OnFault = [this, &a](auto &, gnss::TCommPort) { guarded([&] { a.ZGPS1Fault(); }); };
  ZGPS1.OnSend = [this, &a](auto &, std::string_view bytes) {
    guarded([&] { a.ZGPS1Send(bytes); });
  };
  ZGPS1.OnNewCommand = [&a](auto &, std::string_view sentence) { a.ZGPS1NewCommand(sentence); };
  ZGPS1.OnPosition3DChange = [&a](auto &, long double lat, long double lon, long double alt) {
    a.ZGPS1Position3DChange(lat, lon, alt);
  };
  ZGPS1.OnSpeedChange = [&a](auto &, long double speed) { a.ZGPS1SpeedChange(speed); };
  ZSENSOR.OnConnect = [this, &a](auto &, gnss::TCommPort p) {
    guarded([&] { a.ZSENSORConnect(p); });
  };
  ZSENSOR.OnDisconnect = [this, &a](auto &, gnss::TCommPort p) {
    guarded([&] { a.ZSENSORDisconnect(p); });
  };
  ZSENSOR.OnIdle = [this, &a](auto &) { guarded([&] { a.ZSENSORIdle(); }); };
  ZSENSOR.OnTimeout = [this, &a](auto &) { guarded([&] { a.ZSENSORTimeout(); }); };
  ZSENSOR.OnResume = [this, &a](auto &) { guarded([&] { a.ZSENSORResume(); }); };
  ZSENSOR.OnOverrun = [this, &a](auto &, std::uint64_t lines) {
    guarded([&] { a.ZSENSOROverrun(lines); });
  };
  ZSENSOR.OnFault = [this, &a](auto &, gnss::TCommPort) { guarded([&] { a.ZSENSORFault(); }); };
  // Sounder sentences go to the sounding road, while those of the GNSS receiver go to the
  // acquisition. The port events of both receivers go to the acquisition.
  ZSENSOR.OnNewCommand = [this](auto &, std::string_view sentence) { ZSENSORNewCommand(sentence); };
  // Qt sends clicked for a user's click or a call of click(), but not for setChecked, so code that
  // only changes the button's check mark does not start or stop anything through this connection.
  connect(Realtime, &QToolButton::clicked, this, [this] { guarded([this] { RealtimeClick(); }); });
  connect(ConnectIcon, &QToolButton::clicked, this,
          [this] { guarded([this] { ConnectIconClick(); }); });
  connect(HemisphereGNSS1, &QAction::triggered, this,
          [this] { guarded([this] { HemisphereGNSS1Click(); }); });
  connect(opconNMEAMessages1, &QAction::triggered, this,
          [this] { guarded([this] { ActivateNMEAMessages1Click(); }); });
}

// The receivers outlive the handlers' objects: their last events (a close
// from their destructors) must find nothing to call.
void TFNav::unbindAcquisition() {
  // One list serves both receivers, though the sounder has no handler for some of these events;
  // clearing an empty one does nothing. An event newly bound in bindAcquisition has to be added
  // here too, or it could still reach objects that are already gone.
  for (gnss::TVoskGPSReceiver *r : {&ZGPS1, &ZSENSOR}) {
    r->OnConnect = nullptr;
    r->OnDisconnect = nullptr;
    r->OnIdle = nullptr;
    r->OnTimeout = nullptr;
    r->OnResume = nullptr;
    r->OnOverrun = nullptr;
    r->OnFault = nullptr;
    r->OnSend = nullptr;
    r->OnNewCommand = nullptr;
    r->OnPosition3DChange = nullptr;
    r->OnSpeedChange = nullptr;
  }
}

void TFNav::RealtimeClick() {
  acquisition_->RealtimeClick();
}
void TFNav::StopAcquisition() {
  acquisition_->Stop();
}
void TFNav::ConnectIconClick() {
  acquisition_->ConnectIconClick();
}
void TFNav::HemisphereGNSS1Click() {
  acquisition_->HemisphereGNSS1Click();
}
void TFNav::ActivateNMEAMessages1Click() {
  acquisition_->ActivateNMEAMessages1Click();
}
void TFNav::ZSENSORNewCommand(std::string_view sentence) {
  soundingRoad_->ZSENSORNewCommand(sentence);
}

// Creates the menus in the order in which they appear and connects the file, about and language
// items. The map commands cannot be connected yet, since MapCommands is made later;
// bindMapHandlers does that with the action pointers stored here.
void TFNav::buildMenus() {
  QMenuBar *bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  File1Menu = SubMenu(this, "File1", QStringLiteral("File"), &File1);
  New1 = MenuItem(File1Menu, "New1", QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N));
  Open1 =
      MenuItem(File1Menu, "Open1", QStringLiteral("Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
  Save1 = MenuItem(File1Menu, "Save1", QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
  SaveAs1 = MenuItem(File1Menu, "SaveAs1", QStringLiteral("Save As..."),
                     QKeySequence(Qt::CTRL | Qt::Key_W));
  Import1 = MenuItem(File1Menu, "Import1", QStringLiteral("Import..."),
                     QKeySequence(Qt::CTRL | Qt::Key_I));
  Export1 = MenuItem(File1Menu, "Export1", QStringLiteral("Export..."),
                     QKeySequence(Qt::CTRL | Qt::Key_X));
  Exit1 = MenuItem(File1Menu, "Exit1", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
  bar->addMenu(File1Menu);

  Zoom1Menu = SubMenu(this, "Zoom1", QStringLiteral("Zoom"), &Zoom1);
  In1 = MenuItem(Zoom1Menu, "In1", QStringLiteral("In"), QKeySequence(Qt::Key_F2));
  Out1 = MenuItem(Zoom1Menu, "Out1", QStringLiteral("Out"), QKeySequence(Qt::Key_F3));
  Extents1 = MenuItem(Zoom1Menu, "Extents1", QStringLiteral("Extents"), QKeySequence(Qt::Key_F5));
  Window1 = MenuItem(Zoom1Menu, "Window1", QStringLiteral("Window"), QKeySequence(Qt::Key_F4));
  Dynamic1 = MenuItem(Zoom1Menu, "Dynamic1", QStringLiteral("Dynamic"), QKeySequence(Qt::Key_F6));
  // addSeparator returns the action that draws the line, so the separator can carry an object name
  // like the items.
  Zoom1Menu->addSeparator()->setObjectName(QStringLiteral("N4"));
  Pan1 = MenuItem(Zoom1Menu, "Pan1", QStringLiteral("Pan"), QKeySequence(Qt::Key_F7));
  bar->addMenu(Zoom1Menu);

  Settings1Menu = SubMenu(this, "Settings1", QStringLiteral("Tools"), &Settings1);
  Parameters1 = MenuItem(Settings1Menu, "Parameters1", QStringLiteral("Device Settings..."),
                         QKeySequence(Qt::Key_F10));
  OffsetsandValues1 = MenuItem(Settings1Menu, "OffsetsandValues1", QStringLiteral("Offsets..."));
  SoundVelocityProfile1 =
      MenuItem(Settings1Menu, "SoundVelocityProfile1", QStringLiteral("Sound Velocity Profile..."));
  NavigationSettings1 =
      MenuItem(Settings1Menu, "NavigationSettings1", QStringLiteral("Navigation Settings..."));
  VesselShape1 = MenuItem(Settings1Menu, "VesselShape1", QStringLiteral("Vessel Shape..."));
  // The receivers' set-up commands: present but not visible.
  opcon1Menu = SubMenu(this, "opcon1", QStringLiteral("Set GPS for NMEA Messages"), &opcon1);
  opconNMEAMessages1 = MenuItem(opcon1Menu, "opconNMEAMessages1", QStringLiteral("Topcon GNSS"));
  HemisphereGNSS1 = MenuItem(opcon1Menu, "HemisphereGNSS1", QStringLiteral("Hemisphere GNSS"));
  GeosunGNSS1 = MenuItem(opcon1Menu, "GeosunGNSS1", QStringLiteral("Geosun GNSS"));
  LeicaGNSS1 = MenuItem(opcon1Menu, "LeicaGNSS1", QStringLiteral("Leica GNSS"));
  Settings1Menu->addAction(opcon1);
  // Hiding the submenu's own action takes the whole submenu out of the Tools menu. Its items still
  // exist, so bindAcquisition can connect to them.
  opcon1->setVisible(false);
  Settings1Menu->addSeparator()->setObjectName(QStringLiteral("N7"));
  OpenLogFolder1 = MenuItem(Settings1Menu, "OpenLogFolder1", QStringLiteral("Open Log Folder"),
                            QKeySequence(Qt::CTRL | Qt::Key_L));
  LatencyWatchSet1 =
      MenuItem(Settings1Menu, "LatencyWatchSet1", QStringLiteral("Latency Watch/Set"));
  Language1Menu = SubMenu(this, "Language1", QStringLiteral("Language"), &Language1);
  DilTurke1 = MenuItem(Language1Menu, "DilTurke1", QStringLiteral("Türkçe"),
                       QKeySequence(Qt::CTRL | Qt::Key_T));
  Dilngilizce1 = MenuItem(Language1Menu, "Dilngilizce1", QStringLiteral("English"),
                          QKeySequence(Qt::CTRL | Qt::Key_E));
  // A submenu enters its parent through its action, and the place of this call sets its position
  // among the items.
  Settings1Menu->addAction(Language1);
  themeSelection1 =
      MenuItem(Settings1Menu, "themeSelection1", QStringLiteral("Theme Selection..."));
  bar->addMenu(Settings1Menu);

  ools1Menu = SubMenu(this, "ools1", QStringLiteral("Edit"), &ools1);
  ClearUnfixedTracks1 =
      MenuItem(ools1Menu, "ClearUnfixedTracks1", QStringLiteral("Clear tracks unfixed"));
  ClearFixedTracks1 =
      MenuItem(ools1Menu, "ClearFixedTracks1", QStringLiteral("Clear tracks fixed"));
  ClearUserAddedShapes1 =
      MenuItem(ools1Menu, "ClearUserAddedShapes1", QStringLiteral("Clear shapes user added"));
  Deletetracksselected1 =
      MenuItem(ools1Menu, "Deletetracksselected1", QStringLiteral("Delete tracks selected"));
  ools1Menu->addSeparator()->setObjectName(QStringLiteral("N6"));
  Followvessel1 = MenuItem(ools1Menu, "Followvessel1", QStringLiteral("Follow vessel"));
  Donotfollowvessel1 =
      MenuItem(ools1Menu, "Donotfollowvessel1", QStringLiteral("Do not follow vessel"));
  ools1Menu->addSeparator()->setObjectName(QStringLiteral("N8"));
  MarkEvent1 =
      MenuItem(ools1Menu, "MarkEvent1", QStringLiteral("Mark Event"), QKeySequence(Qt::Key_F12));
  bar->addMenu(ools1Menu);

  Runlines1Menu = SubMenu(this, "Runlines1", QStringLiteral("Runlines"), &Runlines1);
  Generate1 = MenuItem(Runlines1Menu, "Generate1", QStringLiteral("Generate..."));
  bar->addMenu(Runlines1Menu);

  Help1Menu = SubMenu(this, "Help1", QStringLiteral("Help"), &Help1);
  RemoteSupport1 = MenuItem(Help1Menu, "RemoteSupport1", QStringLiteral("Remote Support..."));
  About1 = MenuItem(Help1Menu, "About1", QStringLiteral("About..."));
  bar->addMenu(Help1Menu);

  Grid1Menu = SubMenu(this, "Grid1", QStringLiteral("Grid"), &Grid1);
  bar->addMenu(Grid1Menu);
  // The action is hidden on the bar but stays a valid object, which bindMapHandlers connects to
  // Grid1Click.
  Grid1->setVisible(false);

  // The member pointer is copied into the stored lambda, because the lambda runs long after this
  // function has returned. The inner lambda may capture by reference, since guarded runs it at
  // once.
  const auto bind = [this](QAction *action, void (TFNav::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { guarded([&] { (this->*handler)(); }); });
  };
  bind(New1, &TFNav::New1Click);
  bind(Open1, &TFNav::Open1Click);
  bind(Save1, &TFNav::Save1Click);
  bind(SaveAs1, &TFNav::SaveAs1Click);
  bind(Import1, &TFNav::Import1Click);
  bind(Export1, &TFNav::Export1Click);
  bind(Exit1, &TFNav::Exit1Click);
  bind(About1, &TFNav::About1Click);
  // Each choice toggles its own item's check mark; the two are not grouped.
  DilTurke1->setCheckable(true);
  // Qt flips the mark of a checkable action before it sends triggered, so the handler already
  // meets the new state.
  Dilngilizce1->setCheckable(true);
  bind(DilTurke1, &TFNav::DilTurke1Click);
  bind(Dilngilizce1, &TFNav::Dilngilizce1Click);
}

// Buttons appear in the order of creation, which does not follow the numbers in their names. This
// must run before the bind steps, which take the pointers set here.
void TFNav::buildToolBars() {
  tDraw = new QToolBar(this);
  tDraw->setObjectName(QStringLiteral("tDraw"));
  ToolButton2 = Button(tDraw, "ToolButton2");
  ToolButton156 = Button(tDraw, "ToolButton156", QStringLiteral("Open"));
  ToolButton158 = Button(tDraw, "ToolButton158", QStringLiteral("Save"));
  Zoomin = Button(tDraw, "Zoomin", QStringLiteral("Zoom In"));
  Zoomout = Button(tDraw, "Zoomout", QStringLiteral("Zoom Out"));
  Zoomextents = Button(tDraw, "Zoomextents");
  Zoomwindow = Button(tDraw, "Zoomwindow");
  Zoomdynamic = Button(tDraw, "Zoomdynamic");
  Zoompan = Button(tDraw, "Zoompan");
  ToolButton159 = Button(tDraw, "ToolButton159");
  ToolButton26 = Button(tDraw, "ToolButton26");
  ToolButton25 = Button(tDraw, "ToolButton25");
  ToolButton10 = Button(tDraw, "ToolButton10");
  ToolButton9 = Button(tDraw, "ToolButton9");
  ToolButton16 = Button(tDraw, "ToolButton16");
  ToolButton14 = Button(tDraw, "ToolButton14");
  ToolButton19 = Button(tDraw, "ToolButton19");
  ToolButton15 = Button(tDraw, "ToolButton15");
  ToolButton17 = Button(tDraw, "ToolButton17");
  ToolButton20 = Button(tDraw, "ToolButton20");
  ToolButton22 = Button(tDraw, "ToolButton22");
  ToolButton18 = Button(tDraw, "ToolButton18");
  ToolButton24 = Button(tDraw, "ToolButton24");
  ToolButton11 = Button(tDraw, "ToolButton11", QStringLiteral("Clear User Shapes"));
  ToolButton1 = Button(tDraw, "ToolButton1");
  btEventAdd = Button(tDraw, "btEventAdd", QStringLiteral("Add Event No"));
  addToolBar(Qt::TopToolBarArea, tDraw);
  // The break puts the next bar, tRealtime, on a row of its own below this one.
  addToolBarBreak(Qt::TopToolBarArea);
  // The bar's file buttons run the File menu's commands of the same caption.
  connect(ToolButton156, &QToolButton::clicked, this,
          [this] { guarded([this] { Open1Click(); }); });
  connect(ToolButton158, &QToolButton::clicked, this,
          [this] { guarded([this] { Save1Click(); }); });

  tRealtime = new QToolBar(this);
  tRealtime->setObjectName(QStringLiteral("tRealtime"));
  Realtime = Button(tRealtime, "Realtime", QStringLiteral("Realtime"));
  Realtime->setCheckable(true);
  tbRunline = Button(tRealtime, "tbRunline", QStringLiteral("Runline"));
  ConnectIcon = Button(tRealtime, "ConnectIcon", QStringLiteral("Settings"));
  ToolButton23 = Button(tRealtime, "ToolButton23", QStringLiteral("Delete Fix Tracks"));
  ToolButton7 = Button(tRealtime, "ToolButton7", QStringLiteral("Delete Unfix Tracks"));
  ToolButton6 = Button(tRealtime, "ToolButton6", QStringLiteral("Select Track"));
  ToolButton4 = Button(tRealtime, "ToolButton4", QStringLiteral("Delete Slected"));
  ToolButton3 = Button(tRealtime, "ToolButton3");
  ToolButton5 = Button(tRealtime, "ToolButton5", QStringLiteral("Follow"));
  ToolButton13 = Button(tRealtime, "ToolButton13", QStringLiteral("No follow"));
  lLanguage = new QLabel(tRealtime);
  lLanguage->setObjectName(QStringLiteral("lLanguage"));
  lLanguage->setEnabled(false);
  // A widget in a tool bar is shown and hidden through the action that addWidget returns; hiding
  // the label itself would not hold, because the bar manages its visibility.
  tRealtime->addWidget(lLanguage)->setVisible(false);
  addToolBar(Qt::TopToolBarArea, tRealtime);
}

void TFNav::buildBottomPanel() {
  pRealtime = new QWidget(this);
  pRealtime->setObjectName(QStringLiteral("pRealtime"));
  auto *layout = new QHBoxLayout(pRealtime);
  // Adds a caption and its edit field side by side and returns the field. The label goes into the
  // layout first and so stands to the left, and the buddy link ties the two together for keyboard
  // access.
  const auto labelled = [&](const char *name, const QString &caption) {
    auto *edit = new QLineEdit(pRealtime);
    edit->setObjectName(QString::fromLatin1(name));
    auto *label = new QLabel(caption, pRealtime);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
  };
  Lat = labelled("Lat", QStringLiteral("Latitude"));
  Lon = labelled("Lon", QStringLiteral("Longitude"));
  Easting = labelled("Easting", QStringLiteral("Easting"));
  Northing = labelled("Northing", QStringLiteral("Northing"));
  eGridSize = labelled("eGridSize", QStringLiteral("Grid Size"));
  cGrid = new QCheckBox(QStringLiteral("Grid"), pRealtime);
  cGrid->setObjectName(QStringLiteral("cGrid"));
  layout->addWidget(cGrid);
  LEasting = new QLabel(pRealtime);
  LEasting->setObjectName(QStringLiteral("LEasting"));
  LNorthing = new QLabel(pRealtime);
  LNorthing->setObjectName(QStringLiteral("LNorthing"));
  layout->addWidget(LEasting);
  layout->addWidget(LNorthing);
  // The stretch at the end takes the spare width, so the fields and labels stay together at the
  // left.
  layout->addStretch(1);
}

// The map update is made first because the map commands and the event marks call it through their
// lambdas. The reporter must already exist, so bindAcquisition has to run earlier.
void TFNav::bindMapHandlers() {
  mapUpdate =
      std::make_unique<MapUpdate>(state, fcad, ZGPS1, windows,
                                  MapUpdate::Panel{*Lat, *Lon, *eGridSize, *cGrid}, env_, *report_);
  mapCommands = std::make_unique<MapCommands>(
      state, fcad, windows, MapCommands::Parts{*cGrid, Deletetracksselected1, this}, env_.messages,
      env_.settingsPath,
      [this](const DisplaySetting &setting) { return mapUpdate->drawnWith(setting); });
  eventMarks = std::make_unique<EventMarks>(
      state, fcad, windows, EventMarks::Panel{*LEasting, *LNorthing, *Easting, *Northing, this},
      env_, *report_, [this](double latitude, double longitude) -> std::optional<PlanePoint> {
        const auto position = mapUpdate->gridPositionOf(latitude, longitude);
        // An empty result is passed on as it is; EventMarks then logs the mark without a position
        // and draws no label.
        if (!position) return std::nullopt;
        return PlanePoint{position->easting, position->northing};
      });

  connect(tMap, &QTimer::timeout, this, [this] { tMapTimer(); });
  // Picks the signal by the control's real type: clicked for a button, triggered for an action. An
  // object of another type, or a null pointer, is passed over without a message, so the controls
  // must have been built before this runs.
  const auto bind = [this](QObject *control, auto handler) {
    const auto run = [this, handler] { guarded([&] { handler(); }); };
    if (auto *button = qobject_cast<QAbstractButton *>(control))
      connect(button, &QAbstractButton::clicked, this, run);
    else if (auto *action = qobject_cast<QAction *>(control))
      connect(action, &QAction::triggered, this, run);
  };
  MapCommands &c = *mapCommands;
  // One row ties one control to one command, so a tool button and its menu item share a handler by
  // naming it in two rows: Zoomin and In1 both lead to ZoominClick. A further control for an
  // existing command needs just another row.
  const std::pair<QObject *, void (MapCommands::*)()> commands[] = {
      {ToolButton16, &MapCommands::ToolButton16Click},
      {ToolButton9, &MapCommands::ToolButton9Click},
      {ToolButton19, &MapCommands::ToolButton19Click},
      {ToolButton14, &MapCommands::ToolButton14Click},
      {ToolButton15, &MapCommands::ToolButton15Click},
      {ToolButton17, &MapCommands::ToolButton17Click},
      {ToolButton20, &MapCommands::ToolButton20Click},
      {ToolButton22, &MapCommands::ToolButton22Click},
      {ToolButton24, &MapCommands::ToolButton24Click},
      {ToolButton10, &MapCommands::ToolButton10Click},
      {ToolButton18, &MapCommands::ToolButton18Click},
      {Zoomin, &MapCommands::ZoominClick},
      {In1, &MapCommands::ZoominClick},
      {Zoomout, &MapCommands::ZoomoutClick},
      {Out1, &MapCommands::ZoomoutClick},
      {Zoomextents, &MapCommands::ZoomextentsClick},
      {Extents1, &MapCommands::ZoomextentsClick},
      {Zoomwindow, &MapCommands::ZoomwindowClick},
      {Window1, &MapCommands::ZoomwindowClick},
      {Zoomdynamic, &MapCommands::ZoomdynamicClick},
      {Dynamic1, &MapCommands::ZoomdynamicClick},
      {Zoompan, &MapCommands::ZoompanClick},
      {Pan1, &MapCommands::ZoompanClick},
      {ToolButton11, &MapCommands::ToolButton11Click},
      {ClearUserAddedShapes1, &MapCommands::ToolButton11Click},
      {ToolButton23, &MapCommands::ToolButton23Click},
      {ClearFixedTracks1, &MapCommands::ToolButton23Click},
      {ToolButton7, &MapCommands::ToolButton7Click},
      {ClearUnfixedTracks1, &MapCommands::ToolButton7Click},
      {ToolButton6, &MapCommands::ToolButton6Click},
      {ToolButton26, &MapCommands::ToolButton26Click},
      {ToolButton4, &MapCommands::ToolButton4Click},
      {Deletetracksselected1, &MapCommands::ToolButton4Click},
      {ToolButton5, &MapCommands::ToolButton5Click},
      {Followvessel1, &MapCommands::ToolButton5Click},
      {ToolButton13, &MapCommands::ToolButton13Click},
      {Donotfollowvessel1, &MapCommands::ToolButton13Click},
      {Grid1, &MapCommands::Grid1Click},
  };
  // The handler is copied into the lambda under its own name, since the table is a local that ends
  // with this function. The captured c stands for the MapCommands object and remains valid while
  // mapCommands is kept.
  for (const auto &[control, handler] : commands)
    bind(control, [&c, handler = handler] { (c.*handler)(); });
  // Setting the box from the settings runs its handler too.
  connect(cGrid, &QCheckBox::toggled, this,
          [this] { guarded([this] { mapCommands->cGridClick(); }); });
  // The casts give the button and the action a common type, which the braced list needs.
  for (QObject *control : {static_cast<QObject *>(btEventAdd), static_cast<QObject *>(MarkEvent1)})
    bind(control, [this] { eventMarks->btEventAddClick(); });
  // The map's callbacks are guarded as well, so an exception from a handler becomes a box here and
  // does not pass back into the map control.
  fcad.OnWorldMouseMove = [this](double x, double y) {
    guarded([&] { eventMarks->fcadWorldMouseMove(x, y); });
  };
  fcad.OnWorldMouseDown = [this](double x, double y) {
    guarded([&] { eventMarks->fcadWorldMouseDown(x, y); });
  };
  fcad.OnShapeNumberSelected = [this](short type, int shape) {
    guarded([&] { mapCommands->fcadShapeNumberSelected(type, shape); });
  };
}

void TFNav::tMapTimer() {
  guarded([this] { mapUpdate->tMapTimer(); });
}

// The wheel over the window or the map (which leaves it to its window).
void TFNav::wheelEvent(QWheelEvent *event) {
  // Only the sign of the vertical turn counts, not its size: -120 gives one step down, and both
  // 120 and 240 give one step up. A purely horizontal turn has 0 here and goes to the base class.
  const int turn = event->angleDelta().y();
  if (turn == 0) return QMainWindow::wheelEvent(event);
  // Accepting the event ends its way here, so no parent handles the same turn again.
  event->accept();
  guarded([&] {
    if (turn < 0)
      mapCommands->FormMouseWheelDown();
    else
      mapCommands->FormMouseWheelUp();
  });
}

bool TFNav::AppendAutoEvent(const QString &message) {
  // The time is taken once and used both for the text of the line and for the log call, so around
  // midnight the two cannot fall on different days. The result tells the caller whether the line
  // was written.
  const gnss::TDateTimeParts now = env_.now();
  return report_->log(AutoEventLine(message.toStdString(), now), now);
}

// The common way for handlers to run: an exception that leaves the handler is shown in a box over
// this window, under the program's title, and goes no further.
void TFNav::guarded(const std::function<void()> &handler) {
  platform::qt::guarded(env_.messages, this, kSovranaTitle, handler);
}

void TFNav::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // Qt sends a show event each time the window appears again, for example after being minimised,
  // but the settings are to be loaded once. The flag is set before FormShow, so a show event that
  // arrives while that step is still running does not start it a second time.
  if (shown_) return;
  shown_ = true;
  guarded([this] { FormShow(); });
}

void TFNav::closeEvent(QCloseEvent *event) {
  // If this step throws, the box is shown and the window closes all the same. onClosed is called
  // last, when the settings have been written and the other windows closed, and may be unset.
  guarded([this] { FormCloseQuery(); });
  event->accept(); // closing is always allowed
  if (onClosed) onClosed();
}

void TFNav::FormCreate() {
  // The receivers' NMEA log lines carry the program's date and time formats.
  ZGPS1.SetLogDateTimeFormat(SovranaFormats());
  ZSENSOR.SetLogDateTimeFormat(SovranaFormats());
}

// Restores the last session in a fixed order: drawing, language and view, then the layers, this
// window's place, the start-up windows, and last the messages to the operator.
void TFNav::FormShow() {
  const platform::profile::ProfileFile settings(env_.settingsPath);
  // One exception skips everything after it in this block. If loading the drawing throws, the
  // caption, the stored language and the view are not restored either, while the steps below the
  // block still run.
  try {
    // Setting the box runs its own handler when the state changes.
    cGrid->setChecked(settings.readInteger("GRID SETTINGS", "Grid Show", 1) != 0);
    const std::string last = settings.readString("FILE", "Last File Saved");
    // With no stored name nothing is loaded, but the caption is still set from the empty name.
    if (!last.empty()) fcad.CadLoad(QString::fromStdString(last), -1, -1, 0);
    setWindowTitle(SavedCaption(QString::fromStdString(last)));
    // The messages at the end of this function are composed in the language set here, so it must
    // come before them.
    language_->ReplayStoredChoice();
    // The view is set after the drawing is loaded, so the stored edges have the last word. Each
    // edge has its own fallback: with nothing stored, the view runs from 0 to 1000 in both
    // directions, with the larger value at the top.
    fcad.SetWorldLeft(ReadReal(settings, "CANVAS", "PlanWorldLeft", 0));
    fcad.SetWorldRight(ReadReal(settings, "CANVAS", "PlanWorldRight", 1000));
    fcad.SetWorldTop(ReadReal(settings, "CANVAS", "PlanWorldTop", 1000));
    fcad.SetWorldBottom(ReadReal(settings, "CANVAS", "PlanWorldBottom", 0));
  } catch (...) {
    // The rest of the settings is skipped; the layers and windows still come.
  }
  // This follows the loading because the layer numbers it puts into the state must belong to the
  // drawing that is now open.
  OpenStandardLayers(fcad, state, StandardLayerOrder::ShowStep);
  // The stored place is applied before the maximised state, so the window has an ordinary place to
  // return to when it is no longer maximised.
  LoadPlacement(*this, env_, "FNav", true);
  // A window closed maximised comes back maximised (over the screen it is
  // shown on, whatever screen it was closed on).
  if (platform::profile::ProfileFile(env_.settingsPath).readInteger("FNav", kMaximisedKey, 0) != 0)
    setWindowState(windowState() | Qt::WindowMaximized);
  // The start-up windows, and whether each comes back at its stored size
  // (as its own show step restores it).
  struct StartWindow {
    QWidget *window;
    bool restoreSize;
  };
  std::vector<StartWindow> startWindows;
  // Windows that were not created are left out. The order of this list is also the order in which
  // the windows are shown, and fCanvas alone asks for its stored size.
  for (const StartWindow &start :
       {StartWindow{Cast(windows.Navset), false}, StartWindow{Cast(windows.Offsets), false},
        StartWindow{Cast(windows.fRealtime), false}, StartWindow{Cast(windows.fCanvas), true}})
    if (start.window != nullptr) startWindows.push_back(start);
  // The windows are given their places together, before the first of them
  // takes the room the others need: a stored place that stays as it is
  // is kept for its window, and the others are placed together clear of
  // those.
  std::vector<std::string> names;
  // Each window's object name is also the name its placement is stored under, so it must match the
  // name that FormCloseQuery saves with.
  for (const StartWindow &start : startWindows)
    names.push_back(start.window->objectName().toStdString());
  std::vector<platform::profile::ProfileKey> keys;
  // The keys of all the windows are gathered first, so that one reading serves them all.
  for (const std::string &name : names)
    for (const platform::profile::ProfileKey &key : PlacementKeys(name))
      keys.push_back(key);
  const platform::profile::ProfileReading placements(
      platform::profile::ProfileFile(env_.settingsPath), keys);
  std::vector<WindowPlaces::StartWindow> starting;
  for (std::size_t i = 0; i < startWindows.size(); ++i) {
    // The same index is used for startWindows, names and starting, so the three must stay in step.
    // The reference from emplace_back is used only within this turn, since the next one may move
    // the elements. A window without a saved placement keeps its stored field unset.
    WindowPlaces::StartWindow &start = starting.emplace_back();
    start.window = startWindows[i].window;
    start.restoreSize = startWindows[i].restoreSize;
    if (HasSavedPlacement(placements, names[i]))
      start.stored = LoadStoredPlacement(placements, *start.window, names[i], start.restoreSize);
  }
  places_->reserve(starting);
  for (const StartWindow &start : startWindows)
    start.window->show();
  // The windows hold the settings file's values now: what a sounding or a
  // fix could not use is told before acquisition starts.
  TellUnusableSettingsAtStart(windows, state, *report_);
  // This box comes last, when the windows it might cover are already in place.
  if (tellSettingsElsewhere) {
    env_.messages.show(
        this, kSovranaTitle,
        ToQString(SettingsElsewhereText(env_.settingsPath.string(), state.LanguageTurkish)),
        platform::qt::MessageIcon::Information, platform::qt::MessageButtons::Ok);
  }
}

// Saves the drawing, stops acquisition, stores the placements, closes the windows and writes the
// view, in that order. Acquisition stops while the windows still exist, because its last records
// and messages may need them.
void TFNav::FormCloseQuery() {
  Save1Click();
  // Both receivers closed, and neither reopened by itself afterwards; the
  // records still waiting for their fix written or told.
  StopAcquisition();
  // The names must match those FormShow reads by: "FNav" for this window and the object names for
  // the start-up windows. The placements are stored before the loop further down closes the
  // windows.
  const std::pair<QWidget *, const char *> placements[] = {
      {Cast(windows.Offsets), "Offsets"},
      {Cast(windows.Navset), "Navset"},
      {this, "FNav"},
      {Cast(windows.fRealtime), "fRealtime"},
      {Cast(windows.fSVP), "fSVP"},
      {Cast(windows.fRunline1), "fRunline1"},
      {Cast(windows.fCanvas), "fCanvas"},
  };
  // A failed placement is only remembered, so the others are still saved and the operator gets one
  // message at the end, not one for each window.
  bool stored = true;
  for (const auto &[window, name] : placements)
    if (window != nullptr && !SavePlacement(*window, env_.settingsPath, name)) stored = false;
  // This list differs from the one above: FGPS is closed without its placement being saved here,
  // and fSVP has its placement saved but is not closed here.
  for (QWidget *window : std::initializer_list<QWidget *>{
           Cast(windows.Navset), Cast(windows.Offsets), Cast(windows.FGPS), Cast(windows.fRealtime),
           Cast(windows.fRunline1), Cast(windows.fCanvas)}) {
    if (window != nullptr) window->close();
  }
  // The maximised flag is written as text and read back as an integer in FormShow, where anything
  // but 0 counts as maximised. The four edges are read by ReadReal under the same keys.
  const SettingWrite writes[] = {{"FNav", kMaximisedKey, isMaximized() ? "1" : "0"},
                                 {"CANVAS", "PlanWorldLeft", RealText(fcad.GetWorldLeft())},
                                 {"CANVAS", "PlanWorldRight", RealText(fcad.GetWorldRight())},
                                 {"CANVAS", "PlanWorldTop", RealText(fcad.GetWorldTop())},
                                 {"CANVAS", "PlanWorldBottom", RealText(fcad.GetWorldBottom())}};
  // The write stands first in the condition so that it is carried out even when a placement has
  // already failed; with the two swapped, a failed placement would skip it.
  if (!WriteSettings(env_.settingsPath, writes) || !stored) TellSettingsNotWritten(env_, this);
}

void TFNav::New1Click() {
  project_->New();
}
void TFNav::Open1Click() {
  project_->Open();
}
// Besides the menu item, the tool button, Exit1Click and FormCloseQuery come through here, so a
// change to saving also changes how the program ends.
void TFNav::Save1Click() {
  project_->Save();
}
void TFNav::SaveAs1Click() {
  project_->SaveAs();
}
void TFNav::Import1Click() {
  project_->Import();
}
void TFNav::Export1Click() {
  project_->Export();
}
void TFNav::Exit1Click() {
  Save1Click();
  // close() leads to closeEvent and so to FormCloseQuery, which means that leaving by the menu
  // runs the same closing steps as closing the window.
  close();
}
void TFNav::About1Click() {
  // The window is run through modal_ and not directly, so a caller can supply a runner of its own,
  // as the fuzzer does with a recording one.
  if (windows.formAbout != nullptr) modal_.exec(*windows.formAbout);
}

void TFNav::DilTurke1Click() {
  language_->DilTurke1Click();
}

void TFNav::Dilngilizce1Click() {
  language_->Dilngilizce1Click();
}

} // namespace sovrana
