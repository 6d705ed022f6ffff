// The device settings window: the two serial devices' port fields, the
// sounder's message type and scan format, the gyro and sounder switches, the
// local datum and projection, two monitors of the received sentences, and
// the check box that saves every setting and locks the setting tabs.
//
// The controls are the settings: other windows read them through the
// window's members. The window lives for the whole run; closing it hides it.
#pragma once

#include "sovrana/core/device_settings.h"
#include "sovrana/windows/window_environment.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace gnss {
class TVoskGPSReceiver;
}

namespace sovrana {

class TFGPS : public QWidget {
  Q_OBJECT
public:
  // Loads every setting from the settings file (`FormCreate`).
  explicit TFGPS(WindowEnvironment environment, QWidget *parent = nullptr);

  // Set by the program: the receivers the Set buttons apply to, and the
  // real-time panel's low-frequency depth frame that the message type shows
  // or hides. Each may stay null (that step is then skipped).
  gnss::TVoskGPSReceiver *ZGPS1 = nullptr;
  gnss::TVoskGPSReceiver *ZSENSOR = nullptr;
  QWidget *DepthFrameLo = nullptr;

  QTabWidget *PageControl1;
  QWidget *GPSTabSheet, *SensorTabSheet, *ParametersTabSheet, *TabSheet1;
  QComboBox *Port, *BaudRate, *DataWidth, *StopBits, *Parity, *Priority, *Delay, *NMEALog, *LogTime,
      *EnableDTR, *EnableRTS;
  QComboBox *SPort, *SBaudRate, *SDataWidth, *SStopBits, *SParity, *SPriority, *SDelay, *SNMEALog,
      *SLogTime, *SEnableDTR, *SEnableRTS;
  QCheckBox *GyroEnabled, *SensorEnabled;
  QComboBox *cSBESMessage;
  QLineEdit *eSBESFormat;
  // The scan format as the settings file held it at load; `eSBESFormat`
  // holds the format sentences are read with (SounderFormatAtLoad), told at
  // start when the two differ.
  std::string loadedSBESFormat;
  QPushButton *GPSSet, *SensorSet;
  QLineEdit *edSMA, *edIF, *edRX, *edRY, *edRZ, *edSX, *edSY, *edSZ, *edPPM, *edNameOfDatum, *edCM,
      *edRL, *edSF, *edFE, *edFN;
  QCheckBox *cbUseDTP, *cbUseProjection;
  QPlainTextEdit *MemoGPS, *MemoSensor;
  QCheckBox *LockStateCheck1;
  QPushButton *BitBtn2;

  // The fields as texts, for the commands that read them.
  PortFieldTexts gpsPortFields() const;
  PortFieldTexts sensorPortFields() const;
  GeodeticFieldTexts geodeticFields() const;

  // Applies the GNSS tab to ZGPS1, the sounder tab to ZSENSOR; a field that
  // cannot be applied ends the apply and is named in a message box, with the
  // focus in it. Answers whether every step was applied.
  bool GPSSetClick();
  bool SensorSetClick();
  // Sets the scan format and the low-frequency frame for the message type.
  void cSBESMessageChange();
  // The same, run once by the real-time panel after start: a format the
  // operator keeps under "OTHER" survives it.
  void applyMessageTypeAtStart();
  // Shows or hides the low-frequency frame as the message type loaded wants
  // it, and nothing else: bound at start, so that the real-time panel opens
  // at the size it keeps once the type is applied, as it was left.
  void showLowFrameOfMessageType();
  // Locks or unlocks the setting tabs and writes every setting.
  void LockStateCheck1Click();
  void BitBtn2Click();

  void applyLanguage(bool turkish);

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void FormCreate();
  void FormShow();
  void applyMessageType(bool keepTypedFormat);
  bool applyPortSettings(bool sounder);
  void setLocked(bool locked);
  bool writeSettings();
  // A program step that sets the lock box (no check of the fields then).
  void setLockByProgram(bool locked);
  void showFieldError(QWidget *field, const QString &label, const FieldError &error);
  // A type or format the operator typed: taken as the `usable` one, or,
  // when it cannot be used (`error`), refused, named, and `usable` put back.
  void refuseUnusable(QLineEdit *field, QString &usable, const std::optional<FieldError> &error);
  // The box of a receiver whose port was never chosen: which receiver, and
  // the tab and field where it is chosen (as the window shows them).
  static QString NoPortChosenText(bool sounder, const QString &tab, const QString &label,
                                  bool turkish);
  QString shownLabel(const QWidget *field) const;
  void monitorChanged(QPlainTextEdit *memo);

  WindowEnvironment env_;
  bool programStep_ = false;
  bool centred_ = false;
  // The last message type and scan format that could be used, put back
  // when a typed one is refused (the design texts until others are loaded).
  QString usableType_ = "Marvesta SMT";
  QString usableFormat_ = "%*8s,%lf";
};

} // namespace sovrana
