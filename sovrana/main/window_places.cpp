#include "sovrana/main/window_places.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

#include <algorithm>
#include <optional>

namespace sovrana {

namespace {

// A title bar and borders as the common desktops draw them, a little on the
// generous side: a frame taken too large only leaves a few pixels unused.
constexpr FrameMargins kDesktopFrame{4, 32, 4, 4};

ScreenRect FromQRect(const QRect &r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

QRect ToQRect(const ScreenRect &r) {
  return {r.left, r.top, r.width, r.height};
}

ScreenRect FrameOf(const QWidget &window) {
  return FrameAround(FromQRect(window.geometry()), AssumedFrame(window));
}

// The size the window will be shown at: a window never resized takes its
// layout's size when it is shown.
QSize ShownSize(QWidget &window) {
  if (QLayout *layout = window.layout()) layout->activate();
  if (window.testAttribute(Qt::WA_Resized)) return window.size();
  return window.sizeHint().expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
}

bool IsProgramWindow(const QWidget *widget) {
  if (!widget->isWindow() || !widget->isVisible()) return false;
  const Qt::WindowType type = widget->windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

} // namespace

FrameMargins AssumedFrame(const QWidget &window) {
  const QRect client = window.geometry();
  const QRect frame = window.frameGeometry();
  const FrameMargins reported{client.left() - frame.left(), client.top() - frame.top(),
                              frame.right() - client.right(), frame.bottom() - client.bottom()};
  if (window.windowFlags().testFlag(Qt::FramelessWindowHint)) return reported;
  return {std::max(reported.left, kDesktopFrame.left), std::max(reported.top, kDesktopFrame.top),
          std::max(reported.right, kDesktopFrame.right),
          std::max(reported.bottom, kDesktopFrame.bottom)};
}

ScreenRect WindowPlaces::area() const {
  const QScreen *screen = main_.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen ? FromQRect(screen->availableGeometry()) : ScreenRect{0, 0, 1 << 16, 1 << 16};
}

std::vector<ScreenRect> WindowPlaces::keepClear() const {
  if (!main_.isVisible()) return {};
  // From the top of the main window's frame (its title bar) down to the
  // lowest of its bars along the top.
  const ScreenRect frame = FrameOf(main_);
  int bottom = main_.geometry().top();
  const auto lower = [&](const QWidget *bar) {
    if (bar && bar->isVisibleTo(&main_))
      bottom = std::max(bottom, main_.geometry().top() + bar->geometry().bottom() + 1);
  };
  lower(main_.menuWidget());
  for (const QToolBar *bar : main_.findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
    if (main_.toolBarArea(bar) == Qt::TopToolBarArea) lower(bar);
  return {{frame.left, frame.top, frame.width, bottom - frame.top}};
}

std::vector<ScreenRect> WindowPlaces::others(const QWidget &window) const {
  std::vector<ScreenRect> frames;
  for (const QWidget *widget : QApplication::topLevelWidgets())
    if (widget != &window && widget != &main_ && IsProgramWindow(widget))
      frames.push_back(FrameOf(*widget));
  for (const Reserved &r : reserved_)
    if (r.window && r.window != &window && !r.window->isVisible()) frames.push_back(r.frame);
  return frames;
}

void WindowPlaces::place(QWidget &window) {
  const FrameMargins margins = AssumedFrame(window);
  if (&window == &main_) {
    // The designed size, widened to show the tool bars whole.
    const QSize designed = main_.size().expandedTo(main_.sizeHint());
    const ScreenRect client =
        MainWindowFirstClient({designed.width(), designed.height()}, area(), margins);
    main_.setGeometry(ToQRect(client));
    return;
  }
  const ScreenSize size = FrameSize({window.width(), window.height()}, margins);
  std::optional<ScreenRect> frame;
  const auto mine = std::find_if(reserved_.begin(), reserved_.end(),
                                 [&](const Reserved &r) { return r.window == &window; });
  if (mine != reserved_.end()) {
    // A window shown at another size than foreseen looks for a place anew.
    if (ScreenSize{mine->frame.width, mine->frame.height} == size) frame = mine->frame;
    reserved_.erase(mine);
  }
  if (!frame) frame = FirstFramePlace(size, area(), keepClear(), others(window));
  window.setGeometry(ToQRect(ClientWithin(*frame, margins)));
}

void WindowPlaces::reserve(std::span<QWidget *const> windows) {
  std::vector<QWidget *> hidden;
  for (QWidget *window : windows) {
    std::erase_if(reserved_, [&](const Reserved &r) { return !r.window || r.window == window; });
    if (!window->isVisible()) hidden.push_back(window);
  }
  std::vector<ScreenSize> sizes;
  for (QWidget *window : hidden) {
    const QSize size = ShownSize(*window);
    sizes.push_back(FrameSize({size.width(), size.height()}, AssumedFrame(*window)));
  }
  std::vector<ScreenRect> taken;
  for (const QWidget *widget : QApplication::topLevelWidgets())
    if (widget != &main_ && IsProgramWindow(widget)) taken.push_back(FrameOf(*widget));
  const std::vector<ScreenRect> frames = FirstFramePlaces(sizes, area(), keepClear(), taken);
  for (std::size_t i = 0; i < hidden.size(); ++i)
    reserved_.push_back({hidden[i], frames[i]});
}

} // namespace sovrana
