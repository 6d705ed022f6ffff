// TFNav: Sovrana's main window and the application's main form. It hosts
// the map (the drawing control `fcad`), the two receivers `ZGPS1` (GNSS) and
// `ZSENSOR` (echo sounder), the map and echogram timers, the main menu, the
// tool bars `tDraw` and `tRealtime` and the bottom panel `pRealtime`, and
// owns the process-wide state (`state`).
//
// Every control carries the object name of the window's form, so that the
// language table and the other windows find it by name. Each handler is the
// one-line call of the class that does the work; every handler runs guarded
// (no exception leaves it into Qt's event loop).
#pragma once

#include "sovrana/main/loop_timer.h"
#include "sovrana/main/main_state.h"
#include "sovrana/main/sovrana_windows.h"
#include "sovrana/plotra_client/plotra_map.h"
#include "sovrana/windows/window_environment.h"

#include "gnss/serial/vosk_gps_receiver.h"

#include "platform/qt/dialogs.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string_view>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

namespace sovrana {

class MapUpdate;
class MapCommands;
class EventMarks;
class MainWindowLanguage;
class ProjectFiles;
class Acquisition;
class SoundingRoad;
struct StatusReporter;
class WindowPlaces;

class TFNav : public QMainWindow {
  Q_OBJECT
  // The owned parts come first, so that the references below bind to them.
  WindowEnvironment env_;
  platform::qt::ModalRunner &modal_;
  std::unique_ptr<PlotraMap> map_;
  std::unique_ptr<gnss::TVoskGPSReceiver> gps_;
  std::unique_ptr<gnss::TVoskGPSReceiver> sensor_;

public:
  // Creates the map control (it must be registered), the receivers with the
  // Qt main-thread invoker (so a QApplication must exist), the timers
  // (stopped: an interval of 0), the menus, tool bars and bottom panel, and
  // runs the create step.
  // The environment's language is set to the main window's own flag.
  TFNav(WindowEnvironment environment, platform::qt::ModalRunner &modal, QWidget *parent = nullptr);
  ~TFNav() override;

  MainState state;
  // The other windows, set by the program after it created them.
  SovranaWindows windows;

  PlotraMap &fcad;
  gnss::TVoskGPSReceiver &ZGPS1;
  gnss::TVoskGPSReceiver &ZSENSOR;
  LoopTimer *tMap;
  QTimer *tEchogram;

  // Main menu (the menus' own actions carry the menus' names).
  QMenu *File1Menu, *Zoom1Menu, *Settings1Menu, *opcon1Menu, *Language1Menu, *ools1Menu,
      *Runlines1Menu, *Help1Menu, *Grid1Menu;
  QAction *File1, *New1, *Open1, *Save1, *SaveAs1, *Import1, *Export1, *Exit1;
  QAction *Zoom1, *In1, *Out1, *Extents1, *Window1, *Dynamic1, *Pan1;
  QAction *Settings1, *Parameters1, *OffsetsandValues1, *SoundVelocityProfile1,
      *NavigationSettings1, *VesselShape1, *opcon1, *opconNMEAMessages1, *HemisphereGNSS1,
      *GeosunGNSS1, *LeicaGNSS1, *OpenLogFolder1, *LatencyWatchSet1, *Language1, *DilTurke1,
      *Dilngilizce1, *themeSelection1;
  QAction *ools1, *ClearUnfixedTracks1, *ClearFixedTracks1, *ClearUserAddedShapes1,
      *Deletetracksselected1, *Followvessel1, *Donotfollowvessel1, *MarkEvent1;
  QAction *Runlines1, *Generate1, *Help1, *RemoteSupport1, *About1, *Grid1;

  // Tool bar tDraw: file, zoom and drawing-tool buttons, "Clear User
  // Shapes", "Add Event No".
  QToolBar *tDraw;
  QToolButton *ToolButton156, *ToolButton158, *ToolButton2, *Zoomin, *Zoomout, *Zoomextents,
      *Zoomwindow, *Zoomdynamic, *Zoompan, *ToolButton159, *ToolButton26, *ToolButton25;
  QToolButton *ToolButton16, *ToolButton9, *ToolButton19, *ToolButton14, *ToolButton15,
      *ToolButton17, *ToolButton20, *ToolButton22, *ToolButton24, *ToolButton10, *ToolButton18;
  QToolButton *ToolButton11, *ToolButton1, *btEventAdd;

  // Tool bar tRealtime.
  QToolBar *tRealtime;
  QToolButton *Realtime, *ConnectIcon, *tbRunline, *ToolButton23, *ToolButton7, *ToolButton6,
      *ToolButton4, *ToolButton5, *ToolButton13, *ToolButton3;
  QLabel *lLanguage; // hidden; enabled when English may be chosen

  // Bottom panel.
  QWidget *pRealtime;
  QLineEdit *Lat, *Lon, *Easting, *Northing, *eGridSize;
  QCheckBox *cGrid;
  QLabel *LEasting, *LNorthing;

  QWidget *Panel4; // holds the map

  // The dialogs' titles (switched by the language tables).
  QString OpenDialog1Title = QStringLiteral("Dialog Open");
  QString SaveDialog1Title = QStringLiteral("Dialog Save");

  // Handlers of this window's own File and Help commands and its steps.
  // (The grid check box's own handler is to follow its `toggled` signal:
  // the show step's setting runs it when the state changes.)
  void FormCreate();
  void FormShow();
  void FormCloseQuery();
  void New1Click();
  void Open1Click();
  void Save1Click();
  void SaveAs1Click();
  void Import1Click();
  void Export1Click();
  void Exit1Click();
  void About1Click();
  // Tools, Language: "Türkçe" and "English".
  void DilTurke1Click();
  void Dilngilizce1Click();
  MainWindowLanguage &language() const { return *language_; }

  // The map loop (tMap's tick), the map commands and the event marks; their
  // handlers are bound to the menus, buttons and map events.
  std::unique_ptr<MapUpdate> mapUpdate;
  std::unique_ptr<MapCommands> mapCommands;
  std::unique_ptr<EventMarks> eventMarks;
  void tMapTimer();

  // `AppendAutoEvent` into the day's events log (`EventsLogFile`, named by
  // today's date), through the log every status line takes (see
  // StatusReporter): the day's folders are made when missing; a line that
  // still cannot be written is told once. Answers whether the log took it.
  bool AppendAutoEvent(const QString &message);
  // Acquisition and the receivers' events, and the sounding road.
  void RealtimeClick();
  // Acquisition ends whatever its state: no port reopened any more, both
  // receivers closed, and every sounding still waiting for its fix logged
  // or withheld and told (the close step, and the program's end).
  void StopAcquisition();
  void ConnectIconClick();
  void HemisphereGNSS1Click();
  void ActivateNMEAMessages1Click();
  void ZSENSORNewCommand(std::string_view sentence);
  SoundingRoad &soundingRoad() const { return *soundingRoad_; }

  // Called when the window has closed (the program ends its message loop).
  std::function<void()> onClosed;
  // The settings file is not beside the program: the show step ends by
  // telling the operator where it is.
  bool tellSettingsElsewhere = false;

  // Runs `handler` under the application's error display.
  void guarded(const std::function<void()> &handler);

  const WindowEnvironment &environment() const { return env_; }
  platform::qt::ModalRunner &modalRunner() const { return modal_; }

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  void buildMenus();
  void buildToolBars();
  void buildBottomPanel();
  void bindAcquisition();
  void unbindAcquisition();
  void bindMapHandlers();

  std::unique_ptr<ProjectFiles> project_;
  std::unique_ptr<StatusReporter> report_;
  std::unique_ptr<Acquisition> acquisition_;
  std::unique_ptr<SoundingRoad> soundingRoad_;
  std::unique_ptr<MainWindowLanguage> language_;
  std::unique_ptr<WindowPlaces> places_;
  bool shown_ = false;
};

} // namespace sovrana
