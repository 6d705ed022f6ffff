// The navigation settings window `Navset`: the colours and pen widths of the
// vessel symbol and the tracks, the track-mark interval, the map's
// background colour and timer interval, and the shallow-water alarm depth.
// Every value lives in its control; the other windows read the controls
// (or the typed readers below) when they need a value. The window loads the
// settings file whenever it is shown and stores it whenever it is closed.
#pragma once

#include "sovrana/core/colours.h"
#include "sovrana/core/field_error.h"
#include "sovrana/core/navigation_settings.h"
#include "sovrana/windows/window_basics.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace sovrana {

class ColourBox;
class UpDownEdit;

class TNavset : public QWidget {
  Q_OBJECT
public:
  explicit TNavset(WindowEnvironment services, QWidget *parent = nullptr);

  ColourBox *VesselColor, *fcadColor, *GridColor, *ColorTracklines1, *ColorTracklines0;
  QLineEdit *VesselWidth, *TrackWidth, *eUpdateRate, *TrackInterval, *edDepthAlert1;
  UpDownEdit *VesselWidthUpDown, *TrackWidthUpDown, *UpdateRateUpDown, *TrackIntervalUpDown;
  QCheckBox *cLineOrDot;
  QLabel *Label7, *Label5, *lUpdateRate, *Label3;
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;

  // Bound by the main window: the map's `BackColor`, and the map timer's
  // interval in milliseconds (0 stops it).
  std::function<void(Colour)> setMapBackColor;
  std::function<void(int)> setMapTimerInterval;

  // The fields as their users read them; an error names the field.
  FieldResult<int> vesselWidth() const;
  FieldResult<int> trackWidth() const;
  FieldResult<std::int64_t> trackInterval() const;
  // The same as the map draws with them, whatever the fields hold (see
  // DisplaySetting).
  DisplaySetting vesselWidthForDrawing() const;
  DisplaySetting trackWidthForDrawing() const;
  DisplaySetting trackIntervalForDrawing() const;
  // The alarm depth by the rule of the numbers soundings depend on.
  FieldResult<double> depthAlert() const;

  void applyLanguage(bool turkish) { ApplyLanguageColumn(*this, "Navset", turkish); }

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  // Escape: what was changed since the window was shown goes back to what
  // the settings file keeps (the map's background and timer with it), and
  // the window closes.
  void keyPressEvent(QKeyEvent *event) override;

private:
  void FormShow();
  void loadSettings();
  void FormCloseQuery();
  void eUpdateRateChange();
  void refillWhenEmpty(QLineEdit *field);
  // A pen width typed that the map cannot draw with: refused, named, and
  // the last width the field held put back.
  void refuseUndrawableWidth(QLineEdit *field);
  // An alarm depth typed that cannot be used: refused, named, and the text
  // from before the typing put back.
  void refuseUnusableAlarm();
  QLineEdit *textField(std::string_view control) const;
  ColourBox *colourBox(std::string_view control) const;

  WindowEnvironment services_;
  std::map<const QLineEdit *, QString> drawableWidth_; // each width field's last usable text
  QString usableAlarm_; // the alarm depth's usable text from before the operator's typing
};

} // namespace sovrana
