// The offsets window: transducer draft A, transducer-to-antenna offset B,
// antenna height C, sound velocity, tide height and the names of the survey.
// "Save && Go Realtime" saves the project, checks the values, appends the
// dated report to the day's offsets log, stores the values and starts
// acquisition. The values stay in the fields, where the sounding road reads
// them.
#pragma once

#include "sovrana/core/offsets.h"
#include "sovrana/windows/window_environment.h"

#include <QDialog>
#include <QSet>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace sovrana {

class TOffsets : public QDialog {
  Q_OBJECT
public:
  explicit TOffsets(WindowEnvironment environment, QWidget *parent = nullptr);

  // Set by the program: the main window's Save command, whether its
  // Realtime button is down and its Realtime command, whether the sound
  // velocity profile is in use, and showing the profile window.
  std::function<void()> saveProject;
  std::function<bool()> realtimeDown;
  std::function<void()> startRealtime;
  std::function<bool()> profileInUse;
  std::function<void()> showProfileWindow;

  QLabel *Image1;
  QLineEdit *OffsetA, *OffsetB, *OffsetC, *SV, *TideHt, *Location, *SurveyBoat, *Surveyor;
  QLabel *time; // the clock
  QPushButton *bSVP;
  QCheckBox *Verify;
  QPushButton *BitBtn1, *BitBtn3;
  QTimer *Timer1;

  OffsetTexts fields() const;

  // "Save && Go Realtime"; answers whether it went through to the end.
  bool BitBtn1Click();
  void BitBtn3Click();
  void Timer1Timer();
  void bSVPClick();

  void applyLanguage(bool turkish);

protected:
  void showEvent(QShowEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void reject() override; // Escape is Cancel

private:
  void FormShow();
  // The exit check of a number field; false when it put the focus back.
  bool numberFieldExit(QLineEdit *field);
  void showMessage(const QString &text, bool warning = false);
  void savePlacement();

  WindowEnvironment env_;
  // The number fields the operator has come to since the window was shown
  // (moved the focus into, or typed into).
  QSet<const QLineEdit *> reached_;
};

} // namespace sovrana
