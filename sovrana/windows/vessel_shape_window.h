// The vessel shape window `FShape`: the five dimensions of the vessel
// symbol (circles around the antenna and the arrow to the bow). Loaded from
// the settings file once, when the window is created; stored by "Save &&
// Hide" after every field has been checked. The map loop takes the values
// on its first tick, hence the notice that changes need a restart.
#pragma once

#include "sovrana/core/field_error.h"
#include "sovrana/core/map_parameters.h"
#include "sovrana/windows/window_basics.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sovrana {

class TFShape : public QWidget {
  Q_OBJECT
public:
  explicit TFShape(WindowEnvironment services, QWidget *parent = nullptr);

  QLineEdit *edAmount, *edRadious, *edInterval, *edBArrow, *edLArrow;
  QGroupBox *GroupBox1;
  QLabel *Label1;
  QPushButton *bDefault, *BitBtn1;

  // The fields' texts as the map loop reads them.
  VesselShapeTexts texts() const;

  void applyLanguage(bool turkish) { ApplyLanguageColumn(*this, "FShape", turkish); }

  void BitBtn1Click();
  void bDefaultClick();

private:
  void FormCreate();
  void setTexts(const VesselShapeTexts &texts);

  WindowEnvironment services_;
};

} // namespace sovrana
