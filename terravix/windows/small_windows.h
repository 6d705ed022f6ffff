// The output-precision window, the program's own clipboard window and the
// About window.
#pragma once

#include "terravix/core/precision.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace terravix {

// "Units": four decimals counts, each an integer 0 to 10 stepped by its
// up-down; every command reads them when it runs.
class TFormUnits : public QDialog {
  Q_OBJECT
public:
  explicit TFormUnits(QWidget *parent = nullptr);
  QSpinBox *UDist, *UDeg, *UMin, *USec;
  Precision precision() const;
};

// "Terravix Clipboard": three texts that the point boxes copy to and paste
// from; unrelated to the desktop's clipboard.
class Tfc : public QDialog {
  Q_OBJECT
public:
  explicit Tfc(QWidget *parent = nullptr);
  QLineEdit *Edit1, *Edit2, *Edit3;
  QPushButton *BitBtn1;
};

class TformAbout : public QDialog {
  Q_OBJECT
public:
  explicit TformAbout(QWidget *parent = nullptr);
  QLabel *SoftName, *Version, *WebAddress;
  QPushButton *BitBtn1;
  // Opens the maker's web page; set by the program (tests record it).
  std::function<void(const QString &)> openUrl;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

inline constexpr const char *kMakerWebAddress = "https://www.marvesta.com";

} // namespace terravix
