#include "sovrana/windows/window_basics.h"

#include "sovrana/core/device_settings.h"
#include "sovrana/core/language_table.h"
#include "sovrana/core/placement.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace sovrana {

namespace {

QSize ScreenSize() {
  if (const QScreen *screen = QGuiApplication::primaryScreen()) return screen->geometry().size();
  return {0, 0};
}

// The frame margins the window manager gave the window while it was last
// shown. A hidden window has no frame (the window manager takes it away
// with the window), yet its place is still its frame's: without these, a
// window closed before the program would store its client area's corner, a
// title bar lower than its frame, and come back lower at every start.
class FrameMemory : public QObject {
public:
  static FrameMemory &of(QWidget &window) {
    if (FrameMemory *memory = find(window)) return *memory;
    return *new FrameMemory(window);
  }
  static FrameMemory *find(const QWidget &window) {
    for (QObject *child : window.children())
      if (auto *memory = dynamic_cast<FrameMemory *>(child)) return memory;
    return nullptr;
  }
  QMargins margins() const { return margins_; }

  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Expose:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
      note();
      break;
    case QEvent::Hide:
      // The window manager may not have taken the frame away yet.
      if (const QWindow *handle = window_.windowHandle();
          handle && !handle->frameMargins().isNull())
        margins_ = handle->frameMargins();
      break;
    default:
      break;
    }
    return QObject::eventFilter(watched, event);
  }

  // The margins of the moment, while the window is shown and framed.
  void note() {
    const QWindow *handle = window_.windowHandle();
    if (handle != nullptr && window_.isVisible() && handle->isExposed())
      margins_ = handle->frameMargins();
  }

private:
  explicit FrameMemory(QWidget &window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
    note();
  }
  QWidget &window_;
  QMargins margins_;
};

// The top-left corner of the window's frame and the size of its client
// area. The frame is taken from the platform window's margins, which follow
// the window manager: the widget's own frame position can keep the frame it
// knew before the window manager framed the window (none), and would then
// store the client area's corner, a title bar lower than the frame. A
// hidden window takes the margins it had when last shown.
FormPlacement PlacementOf(const QWidget &window) {
  QPoint corner = window.geometry().topLeft();
  QMargins frame;
  if (window.isVisible()) {
    if (const QWindow *handle = window.windowHandle()) frame = handle->frameMargins();
  } else if (const FrameMemory *memory = FrameMemory::find(window)) {
    frame = memory->margins();
  }
  corner -= QPoint(frame.left(), frame.top());
  return {corner.x(), corner.y(), window.width(), window.height()};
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

// Beside the title in a desktop's title bar: its icon, three buttons and
// the padding around them, a little on the generous side (openbox's own
// look takes about 82 pixels with its smaller bold font).
constexpr int kTitleBarRoom = 110;

// Widens its window to its title: a spacer of no height in the window's
// box layout (which a layout of fixed size keeps to), or the window's
// smallest width where it has none.
class TitleWidth : public QObject {
public:
  explicit TitleWidth(QWidget &window) : QObject(&window), window_(window) {
    if (auto *box = qobject_cast<QBoxLayout *>(window.layout())) {
      spacer_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
      box->addItem(spacer_);
    }
    window.installEventFilter(this);
    update();
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == &window_ &&
        (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::FontChange))
      update();
    return false;
  }

private:
  void update() {
    QFont font = window_.font();
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(window_.windowTitle()) + kTitleBarRoom;
    if (spacer_ == nullptr) {
      window_.setMinimumWidth(width);
      return;
    }
    const QMargins margins = window_.layout()->contentsMargins();
    spacer_->changeSize(std::max(0, width - margins.left() - margins.right()), 0,
                        QSizePolicy::Fixed, QSizePolicy::Fixed);
    window_.layout()->invalidate();
  }
  QWidget &window_;
  QSpacerItem *spacer_ = nullptr;
};

} // namespace

void KeepTitleWhole(QWidget &window) {
  new TitleWidth(window);
}

QPoint FrameCorner(const QWidget &window) {
  const FormPlacement p = PlacementOf(window);
  return {p.left, p.top};
}

// While a window is being shown for the first time it has its platform
// window but no frame yet, and a widget's move then places its client area
// at `corner`: the frame would open a title bar higher than it was stored,
// one title bar more at every start. The platform window is told that the
// place is its frame's, which the window manager honours when it frames the
// window. The widget is moved too, and the platform window given the
// widget's size (a layout may have sized the widget for this showing without
// telling it), so that showing the window keeps that place instead of
// setting its client area anew.
void MoveFrameTo(QWidget &window, QPoint corner) {
  window.move(corner);
  QWindow *handle = window.windowHandle();
  if (handle == nullptr) return;
  if (handle->size() != window.size()) handle->resize(window.size());
  handle->setFramePosition(corner);
}

LoadedPlacement LoadStoredPlacement(const platform::profile::ProfileReading &settings,
                                    const QWidget &window, std::string_view windowName,
                                    bool restoreSize) {
  const QSize screen = ScreenSize();
  const FormPlacement stored =
      StoredFormPlacement(settings, windowName, PlacementOf(window), restoreSize);
  const FormPlacement kept = ClampPlacement(stored, screen.width(), screen.height());
  return {kept, kept == stored, stored};
}

void LoadPlacement(QWidget &window, const WindowEnvironment &environment,
                   std::string_view windowName, bool restoreSize) {
  FrameMemory::of(window);
  const platform::profile::ProfileReading settings(
      platform::profile::ProfileFile(environment.settingsPath), PlacementKeys(windowName));
  if (!HasSavedPlacement(settings, windowName) && environment.placeUnsaved) {
    environment.placeUnsaved(window);
    return;
  }
  const LoadedPlacement loaded = LoadStoredPlacement(settings, window, windowName, restoreSize);
  const FormPlacement &p = loaded.placement;
  if (environment.placeSaved) {
    environment.placeSaved(window, p, restoreSize, loaded.asStored);
    return;
  }
  if (restoreSize && p.width > 0 && p.height > 0) window.resize(p.width, p.height);
  MoveFrameTo(window, {p.left, p.top});
}

void OpenForOperator(QWidget &window) {
  const auto forward = [](QWidget &w) {
    w.show();
    w.raise();
    w.activateWindow();
  };
  forward(window);
  // Once the menu or box that opened it has handed the focus back.
  QTimer::singleShot(0, &window, [&window, forward] {
    if (window.isVisible()) forward(window);
  });
}

void PlaceWhenFirstShown(QWidget &window, const WindowEnvironment &environment) {
  if (environment.placeUnsaved) new FirstShowPlacer(window, environment.placeUnsaved);
}

bool SavePlacement(const QWidget &window, const std::filesystem::path &settings,
                   std::string_view windowName) {
  // A window not shown in this run has no place on the screen: its section
  // keeps the place it was given at an earlier run, or stays empty so that
  // the window opens clear of the others.
  if (window.windowHandle() == nullptr) return true;
  platform::profile::ProfileFile file(settings);
  return SaveFormPlacement(file, windowName, PlacementOf(window));
}

void TellSettingsNotWritten(const WindowEnvironment &services, QWidget *window) {
  services.messages.show(
      window, kApplicationTitle,
      Q(SettingsNotWrittenMessage(services.settingsPath.string(), services.turkish())),
      platform::qt::MessageIcon::Error, platform::qt::MessageButtons::Ok);
}

QString ShownLabel(const QWidget &window, const QWidget &field) {
  for (const QLabel *label : window.findChildren<QLabel *>())
    if (label->buddy() == &field) {
      QString text = label->text();
      while (text.endsWith(':') || text.endsWith(' '))
        text.chop(1);
      return text;
    }
  return {};
}

void ShowFieldError(const WindowEnvironment &services, QWidget &window, const FieldError &error) {
  auto *field = window.findChild<QWidget *>(Q(error.control));
  FieldError named = error;
  if (field) {
    const QString shown = ShownLabel(window, *field);
    if (!shown.isEmpty()) named.label = shown.toStdString();
  }
  services.messages.show(&window, kApplicationTitle, Q(named.message(services.turkish())),
                         platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
  if (field) field->setFocus();
}

void Guarded(const WindowEnvironment &services, QWidget *window,
             const std::function<void()> &handler) {
  platform::qt::guarded(services.messages, window, kApplicationTitle, handler);
}

} // namespace sovrana
