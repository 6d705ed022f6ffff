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

protected:
  void showEvent(QShowEvent *event) override;
  // Escape: a style tried since the window was shown (the arrow keys try
  // each as they pass it) is undone, the style in use before put back, and
  // the window closes without storing anything.
  void keyPressEvent(QKeyEvent *event) override;

private:
  WindowEnvironment services_;
  StyleManager &styles_;
  // The style in use: the one the program started with, or the last one
  // this window applied; and the list's text and that style when the window
  // was shown.
  QString inUse_;
  QString shownText_, inUseWhenShown_;
};

} // namespace sovrana
