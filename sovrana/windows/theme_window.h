// The theme window `fTheme`: a visual style tried at once on the running
// program, and stored for the next start by "Save && Exit".
#pragma once

#include "sovrana/windows/window_basics.h"

#include "sovrana/core/themes.h"

#include <QPalette>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace sovrana {

// The platform's style manager: applies a style by name, or says why not.
class StyleManager {
public:
  virtual ~StyleManager() = default;
  // True when the style is now in use; otherwise `error` says why and the
  // current style stays.
  virtual bool apply(const QString &styleName, QString &error) = 0;
};

// The toolkit palette of a look's colours.
QPalette ThemeQPalette(const ThemePalette &colours);

// Applies the looks of the style list: the toolkit's widget style with the
// look's palette; any other name is refused with the manager's message.
// The plain look is the application's style and palette when the manager
// is made, which the program does before it applies any look: one look,
// whether it is shown at start or chosen in the theme window.
class QtStyleManager : public StyleManager {
public:
  QtStyleManager();
  bool apply(const QString &styleName, QString &error) override;

private:
  QString plainStyle_;
  QPalette plainPalette_;
};

class TfTheme : public QWidget {
  Q_OBJECT
public:
  TfTheme(WindowEnvironment services, StyleManager &styles, QWidget *parent = nullptr);

  QGroupBox *gThemeFrame;
  QComboBox *cThemeList;
  QPushButton *bSaveExit;

  void cThemeListChange();
  void bSaveExitClick();

  void applyLanguage(bool turkish) { ApplyLanguageColumn(*this, "fTheme", turkish); }

private:
  WindowEnvironment services_;
  StyleManager &styles_;
};

} // namespace sovrana
