// The real-time data panel: fix, speed, satellites, antenna height, tide,
// the two corrected depths and the distance and bearing measured on the map,
// in large figures, with a small tool bar (compact mode, zoom, log folder,
// offsets window). Other windows write its labels and colours.
#pragma once

#include "sovrana/core/colours.h"
#include "sovrana/windows/window_environment.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QMainWindow;
class QTimer;
class QToolBar;
class QToolButton;

namespace gnss {
class TVoskCustomGPSReceiver;
}

namespace sovrana {

class TFGPS;

class TfRealtime : public QWidget {
  Q_OBJECT
public:
  // Starts the one-shot timer that applies the device settings' message
  // type ten seconds after start.
  explicit TfRealtime(WindowEnvironment environment, QWidget *parent = nullptr);

  // Set by the program. The main window is reached by the names of its
  // parts: the tool bars "tRealtime" and "tDraw", the bottom panel
  // "pRealtime", and the zoom commands "Zoomin" and "Zoomout" (an action or
  // a button of that name); its menu bar is its own.
  QMainWindow *FNav = nullptr;
  QWidget *Navset = nullptr;  // navigation settings window
  QWidget *Offsets = nullptr; // offsets window
  TFGPS *FGPS = nullptr;
  const gnss::TVoskCustomGPSReceiver *ZGPS1 = nullptr;
  // Opens a folder in the desktop's file manager; answers whether it did.
  std::function<bool(const QString &folder)> openFolder;

  QGroupBox *GPSGroupBox, *DepthFrameLo, *DepthFrameHi, *GroupBox1;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label6;
  QLabel *Fixed, *Speed, *SatelliteLabel, *LAntennaH, *LTideHt;
  QLabel *lDepthLo, *lDepthHi, *lAzimuth, *lDistance;
  QToolBar *ToolBar1;
  QToolButton *btHide, *ToolButton2, *ToolButton3, *btOpenLogFolder, *btShowOffsets;
  QTimer *Timer1; // null once it has fired

  // The image index of btHide: 0 in normal mode, 1 in compact mode.
  int hideImageIndex() const { return hideImageIndex_; }

  void btHideClick();
  void ToolButton2Click();
  void ToolButton3Click();
  void btOpenLogFolderClick();
  void btShowOffsetsClick();
  void Timer1Timer();

  // Fills a group box with a colour (0x00BBGGRR).
  static void SetBoxColour(QGroupBox &box, Colour colour);
  // Gives a box back the window's own colour: it tells nothing any more
  // (its device is closed).
  static void ClearBoxColour(QGroupBox &box);

  // What the value labels show while they hold no current value (before the
  // first value, during a silence, once the device is closed): their design
  // captions, the same in both languages.
  static constexpr const char *kNoValue = ">>";
  static constexpr const char *kNoDepth = "::::::::::";
  // The GNSS values (fix, speed, satellites, antenna height, tide) and the
  // two depths, shown as not current.
  void ShowNoGnssValues();
  void ShowNoDepths();
  // The depth a depth label shows; empty while it shows none.
  static QString ShownDepth(const QLabel &label);

  void applyLanguage(bool turkish);

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void setHideImage(int index);
  void invokeMainCommand(const char *name);

  WindowEnvironment env_;
  int hideImageIndex_ = 0;
  // Whether the main window was maximised when compact mode was turned on.
  bool maximisedBeforeCompact_ = false;
};

} // namespace sovrana
