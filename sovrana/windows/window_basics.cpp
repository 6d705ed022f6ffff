#include "sovrana/windows/window_basics.h"

#include "sovrana/core/language_table.h"
#include "sovrana/core/placement.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace sovrana {

namespace {

QSize ScreenSize() {
  if (const QScreen *screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
  return {0, 0};
}

FormPlacement PlacementOf(const QWidget &window) {
  return {window.x(), window.y(), window.width(), window.height()};
}

// Places its window at the window's first showing, then goes.
class FirstShowPlacer : public QObject {
public:
  FirstShowPlacer(QWidget &window, std::function<void(QWidget &)> place)
      : QObject(&window), window_(window), place_(std::move(place)) {
    window.installEventFilter(this);
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == &window_ && event->type() == QEvent::Show && !event->spontaneous()) {
      window_.removeEventFilter(this);
      place_(window_);
      deleteLater();
    }
    return false;
  }

private:
  QWidget &window_;
  std::function<void(QWidget &)> place_;
};

} // namespace

void LoadPlacement(QWidget &window, const WindowEnvironment &environment,
                   std::string_view windowName, bool restoreSize) {
  const platform::profile::ProfileFile settings(environment.settingsPath);
  if (!HasSavedPlacement(settings, windowName) && environment.placeUnsaved) {
    environment.placeUnsaved(window);
    return;
  }
  const QSize screen = ScreenSize();
  const FormPlacement p = LoadFormPlacement(settings, windowName, PlacementOf(window), restoreSize,
                                            screen.width(), screen.height());
  window.move(p.left, p.top);
  if (restoreSize && p.width > 0 && p.height > 0) window.resize(p.width, p.height);
}

void PlaceWhenFirstShown(QWidget &window, const WindowEnvironment &environment) {
  if (environment.placeUnsaved) new FirstShowPlacer(window, environment.placeUnsaved);
}

bool SavePlacement(const QWidget &window, const std::filesystem::path &settings,
                   std::string_view windowName) {
  platform::profile::ProfileFile file(settings);
  return SaveFormPlacement(file, windowName, PlacementOf(window));
}

void ShowFieldError(const WindowEnvironment &services, QWidget &window, const FieldError &error) {
  services.messages.show(&window, kApplicationTitle, Q(error.message(services.turkish())),
                         platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
  if (auto *field = window.findChild<QWidget *>(Q(error.control))) field->setFocus();
}

void Guarded(const WindowEnvironment &services, QWidget *window,
             const std::function<void()> &handler) {
  platform::qt::guarded(services.messages, window, kApplicationTitle, handler);
}

} // namespace sovrana
