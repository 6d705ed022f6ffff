#include "sovrana/main/sovrana_program.h"

#include "sovrana/main/main_window.h"
#include "sovrana/plotra_client/plotra_map.h"

#include "sovrana/windows/about_window.h"
#include "sovrana/windows/colour_box.h"
#include "sovrana/windows/depth_fall_window.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/echogram_window.h"
#include "sovrana/windows/latency_window.h"
#include "sovrana/windows/message_window.h"
#include "sovrana/windows/navset_window.h"
#include "sovrana/windows/offsets_window.h"
#include "sovrana/windows/realtime_panel.h"
#include "sovrana/windows/remote_support.h"
#include "sovrana/windows/runline_window.h"
#include "sovrana/windows/sound_velocity_window.h"
#include "sovrana/windows/theme_window.h"
#include "sovrana/windows/vessel_shape_window.h"
#include "sovrana/windows/window_basics.h"

#include "gnss/serial/vosk_gps_receiver.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace sovrana {

namespace {

// The run-line window's view of the map.
class MapForRunlines final : public RunlineMap {
public:
  explicit MapForRunlines(PlotraMap &map) : map_(map) {}
  int LayerFindByName(const std::string &name) override {
    return map_.LayerFindByName(QString::fromStdString(name));
  }
  int LayerOpen(const std::string &name) override {
    return map_.LayerOpen(QString::fromStdString(name));
  }
  void CadClearShapes(int layer) override { map_.CadClearShapes(static_cast<short>(layer)); }
  int DrawLine(double x1, double y1, double x2, double y2, int layer) override {
    return map_.DrawLine(x1, y1, x2, y2, static_cast<short>(layer));
  }

private:
  PlotraMap &map_;
};

} // namespace

SovranaProgram::SovranaProgram(ProgramServices services) : services_(std::move(services)) {
  auto keep = [this](auto window) {
    auto *raw = window.get();
    owned_.push_back(std::move(window));
    return raw;
  };
  TFNav *main = keep(std::make_unique<TFNav>(services_.environment, services_.modal));
  windows_.FNav = main;
  main->tellSettingsElsewhere = services_.settingsElsewhere;
  // The windows read the language of the moment from the main window.
  const WindowEnvironment &env = main->environment();

  windows_.FShape = keep(std::make_unique<TFShape>(env));
  windows_.fFall = keep(std::make_unique<TfFall>(env));
  windows_.FGPS = keep(std::make_unique<TFGPS>(env));
  windows_.fRealtime = keep(std::make_unique<TfRealtime>(env));
  windows_.FMsg = keep(std::make_unique<TFMsg>());
  windows_.Offsets = keep(std::make_unique<TOffsets>(env));
  windows_.formAbout = keep(std::make_unique<TformAbout>());
  windows_.Navset = keep(std::make_unique<TNavset>(env));
  SvpBindings profile;
  profile.saveProject = [main] { main->Save1Click(); };
  profile.profileUseChanged = [this](bool velocityEditEnabled, const QString &caption) {
    windows_.Offsets->SV->setEnabled(velocityEditEnabled);
    windows_.Offsets->bSVP->setText(caption);
  };
  const std::filesystem::path &stagesBase =
      services_.profileStagesBase.empty() ? services_.programPath : services_.profileStagesBase;
  windows_.fSVP = keep(std::make_unique<TfSVP>(env, stagesBase, std::move(profile)));
  windows_.fTheme = keep(std::make_unique<TfTheme>(env, services_.styles));
  windows_.fRunline1 = keep(std::make_unique<TfRunline1>(env));
  windows_.fLatency = keep(std::make_unique<TfLatency>(env));
  windows_.fCanvas = keep(std::make_unique<TfCanvas>(env));
  bind();
}

SovranaProgram::~SovranaProgram() {
  // The main window's close step may still reach the others: it goes first
  // only after its receivers are closed (and none is reopened by itself),
  // then the rest in reverse order.
  if (windows_.FNav != nullptr) windows_.FNav->StopAcquisition();
  while (!owned_.empty())
    owned_.pop_back();
}

void SovranaProgram::bind() {
  TFNav &main = *windows_.FNav;
  main.windows = windows_;
  SovranaWindows &w = windows_;

  w.FGPS->ZGPS1 = &main.ZGPS1;
  w.FGPS->ZSENSOR = &main.ZSENSOR;
  w.FGPS->DepthFrameLo = w.fRealtime->DepthFrameLo;
  w.FGPS->showLowFrameOfMessageType();

  w.fFall->lDepthHi = w.fRealtime->lDepthHi;

  w.fRealtime->FNav = &main;
  w.fRealtime->Navset = w.Navset;
  w.fRealtime->Offsets = w.Offsets;
  w.fRealtime->FGPS = w.FGPS;
  w.fRealtime->ZGPS1 = &main.ZGPS1;
  w.fRealtime->openFolder = [](const QString &folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  };

  w.Offsets->saveProject = [&main] { main.Save1Click(); };
  w.Offsets->realtimeDown = [&main] { return main.Realtime->isChecked(); };
  // The command itself, as the button's own press runs it: the button shows
  // down only once the GNSS receiver has connected.
  w.Offsets->startRealtime = [&main] { main.RealtimeClick(); };
  w.Offsets->profileInUse = [&w] { return w.fSVP->cUseSVP->isChecked(); };
  w.Offsets->showProfileWindow = [&w] { w.fSVP->show(); };

  w.Navset->setMapBackColor = [&main](Colour colour) { main.fcad.SetBackColor(colour); };
  // An interval of 0 pauses the map loop; a later rate resumes it while the
  // GNSS receiver is connected.
  w.Navset->setMapTimerInterval = [&main](int milliseconds) {
    main.tMap->SetIntervalMs(milliseconds);
  };

  runlineMap_ = std::make_unique<MapForRunlines>(main.fcad);
  w.fRunline1->setMap(runlineMap_.get());

  // The echogram's timer is the echogram window's own; the main window
  // names it as its tEchogram.
  main.tEchogram->deleteLater();
  main.tEchogram = w.fCanvas->tEchogram;
  w.fCanvas->takeNewDepth = [&main]() -> std::optional<double> {
    if (!main.state.NewDepthFlag) return std::nullopt;
    main.state.NewDepthFlag = false;
    return main.state.TrueDepthHigh;
  };
  w.fCanvas->backgroundColour = [&w] { return w.Navset->fcadColor->colour(); };

  // The menu commands that open the other windows.
  const auto on = [&main](QAction *action, std::function<void()> handler) {
    QObject::connect(action, &QAction::triggered, &main,
                     [&main, handler = std::move(handler)] { main.guarded(handler); });
  };
  // Each opens its window for the operator to act in: in front and with
  // the focus, from a click or from the keys alike (and, already shown,
  // perhaps behind another window, brought forward).
  const auto opens = [&on](QAction *action, QWidget *window) {
    on(action, [window] { OpenForOperator(*window); });
  };
  opens(main.Parameters1, w.FGPS);
  opens(main.OffsetsandValues1, w.Offsets);
  opens(main.SoundVelocityProfile1, w.fSVP);
  opens(main.NavigationSettings1, w.Navset);
  opens(main.VesselShape1, w.FShape);
  on(main.OpenLogFolder1, [&w] { w.fRealtime->btOpenLogFolder->click(); });
  opens(main.LatencyWatchSet1, w.fLatency);
  opens(main.themeSelection1, w.fTheme);
  on(main.Generate1, [this, &main, &w] {
    main.Save1Click();
    LoadPlacement(*w.fRunline1, main.environment(), "fRunline1", false);
    OpenForOperator(*w.fRunline1);
  });
  QObject::connect(main.tbRunline, &QToolButton::clicked, &main,
                   [&main] { main.Generate1->trigger(); });
  // The windows whose titles the language tables switch: no title cut.
  for (QWidget *window :
       std::initializer_list<QWidget *>{w.FGPS, w.Offsets, w.fSVP, w.Navset, w.FShape, w.fRunline1,
                                        w.fRealtime, w.fTheme, w.formAbout})
    KeepTitleWhole(*window);
  // The windows whose places are never stored: placed when first shown.
  for (QWidget *window : std::initializer_list<QWidget *>{w.FMsg, w.fLatency, w.FShape, w.fTheme})
    PlaceWhenFirstShown(*window, main.environment());
  on(main.RemoteSupport1,
     [this, &main] { StartRemoteSupport(main.environment(), &main, services_.programPath); });
}

} // namespace sovrana
