// The about box `formAbout`: the program's name and version, and its maker.
#pragma once

#include "sovrana/windows/window_basics.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace sovrana {

inline constexpr const char *kSovranaVersion = "Version 5.20";

class TformAbout : public QDialog {
  Q_OBJECT
public:
  explicit TformAbout(QWidget *parent = nullptr);

  QLabel *SoftName, *Version, *MakerName, *WebAddress;
  QPushButton *BitBtn2;

  void applyLanguage(bool turkish) { ApplyLanguageColumn(*this, "formAbout", turkish); }
};

} // namespace sovrana
