/*
 * Keeps at most one Qt translator installed in the application and replaces it at each language
 * switch.
 */
#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform::qt {

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations() {
  use({});
}

bool QtTranslations::use(const QString &language) {
  // The old translator is uninstalled before it is freed and before the new one is loaded, so a
  // failure below leaves Qt's texts in English.
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  if (language.isEmpty() || language == QLatin1String("en")) return true;
  // The widgets' texts are in Qt's base module.
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + language,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  if (!QCoreApplication::installTranslator(translator.get())) return false;
  translator_ = std::move(translator);
  return true;
}

} // namespace platform::qt
