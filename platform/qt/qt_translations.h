// Qt's own texts (the buttons of message boxes, the file and colour dialogs,
// the edit fields' menus) in the program's language of the moment: Qt's
// translations as the system installs them in Qt's translations folder
// (Debian: qt6-translations-l10n). Qt's texts in English are its own. A
// program that switches its language holds one QtTranslations for its run
// and tells it every switch; a box or dialog made after a switch reads the
// new language. Main thread only, while the application exists.
#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace platform::qt {

class QtTranslations {
public:
  QtTranslations();
  // Qt's texts go back to English.
  ~QtTranslations();
  QtTranslations(const QtTranslations &) = delete;
  QtTranslations &operator=(const QtTranslations &) = delete;

  // Qt's texts in the language of the code ("tr"); English for "en" or an
  // empty code. False when that language's translation is not installed:
  // Qt's texts are then English.
  bool use(const QString &language);

private:
  std::unique_ptr<QTranslator> translator_;
};

} // namespace platform::qt
