#include "sovrana/main/window_places.h"

#include "sovrana/core/saved_places.h"
#include "sovrana/core/start_places.h"
#include "sovrana/windows/window_basics.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace sovrana {

namespace {

// A title bar and borders as the common desktops draw them, a little on the
// generous side: a frame taken too large only leaves a few pixels unused.
// The bottom border is the widest: some desktops draw a grip for resizing
// there (5 pixels under openbox's own look).
constexpr FrameMargins kDesktopFrame{4, 32, 4, 8};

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

// The client size a stored placement gives the window.
QSize RestoredClient(QWidget &window, const FormPlacement &placement, bool restoreSize) {
  if (restoreSize && placement.width > 0 && placement.height > 0)
    return {placement.width, placement.height};
  return ShownSize(window);
}

// Gives the window that client size. A main window made narrower keeps the
// width its tool bars needed as they lay, until they lie anew at the new
// width: it is asked again while that brings it nearer.
void ResizeClient(QWidget &window, QSize size) {
  for (int asked = 0; asked < 3 && window.size() != size; ++asked) {
    const QSize before = window.size();
    window.resize(size);
    if (asked > 0 && window.size() == before) break;
  }
}

bool IsProgramWindow(const QWidget *widget) {
  if (!widget->isWindow() || !widget->isVisible()) return false;
  const Qt::WindowType type = widget->windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

} // namespace

FrameMargins ReportedFrame(const QWidget &window) {
  const QRect client = window.geometry();
  const QRect frame = window.frameGeometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

FrameMargins AssumedFrame(const QWidget &window) {
  const FrameMargins reported = ReportedFrame(window);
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

WindowPlaces::MainBars WindowPlaces::mainBars() const {
  // Above the map, from the top of the main window's frame (its title bar)
  // down to the lowest of its bars; below the map, its coordinate bar down
  // to the foot of the frame.
  const FrameMargins margins = AssumedFrame(main_);
  MainBars bars{FrameOf(main_), 0, 0};
  // Until the window is on the screen (framed and exposed), its frame is
  // where it was restored, or over the whole area where it is to be
  // maximised, its bars as high as they are now.
  const QWindow *handle = main_.windowHandle();
  const bool placed = handle && !handle->frameMargins().isNull() && handle->isExposed();
  if (main_.isMaximized() && !placed) {
    bars.frame = area();
  } else if (mainRestored_ && !placed && !main_.windowFlags().testFlag(Qt::FramelessWindowHint)) {
    bars.frame = *mainRestored_;
  }
  const int clientHeight = main_.height();
  const bool mapShown = map_.isVisibleTo(&main_);
  const int mapTop = mapShown ? map_.mapTo(&main_, QPoint(0, 0)).y() : 0;
  const int mapHeight = mapShown ? map_.height() : clientHeight;
  bars.above = margins.top + mapTop;
  bars.below = std::max(0, clientHeight - mapTop - mapHeight) + margins.bottom;
  return bars;
}

std::vector<ScreenRect> WindowPlaces::keepClear() const {
  if (!main_.isVisible()) return {};
  const MainBars bars = mainBars();
  return MainWindowBars(bars.frame, bars.above, bars.below);
}

void WindowPlaces::makeRoomBesideMainWindow(std::span<const StartFrame> frames,
                                            std::span<const ScreenRect> taken) {
  // Only a main window the program places: one that came back as the
  // operator left it, or maximised, keeps its size.
  if (mainAsLeft_ || !main_.isVisible() || main_.isMaximized() ||
      main_.windowFlags().testFlag(Qt::FramelessWindowHint))
    return;
  // As small as its menus and bars let it be, as its layout keeps it once
  // it has taken the texts of the language shown.
  if (QLayout *layout = main_.layout()) {
    layout->invalidate();
    layout->activate();
  }
  const MainBars bars = mainBars();
  const FrameMargins margins = AssumedFrame(main_);
  QSize least = main_.minimumSizeHint().expandedTo(main_.minimumSize());
  if (const QLayout *layout = main_.layout()) least = least.expandedTo(layout->totalMinimumSize());
  const ScreenRect frame =
      MainFrameForStart(bars.frame, FrameSize({least.width(), least.height()}, margins), bars.above,
                        bars.below, frames, area(), taken);
  if (frame == bars.frame) return;
  const ScreenRect client = ClientWithin(frame, margins);
  ResizeClient(main_, {client.width, client.height});
  // The map takes its new size at once, for the bars read from it.
  if (QLayout *layout = main_.layout()) layout->activate();
  if (mainRestored_) {
    // Restored by its frame's corner, which a new size must not undo.
    mainRestored_ = frame;
    MoveFrameTo(main_, {frame.left, frame.top});
  }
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
  // A window never shown has no size of its own yet, only Qt's default:
  // the place is made for the size it will be shown at, and kept at the
  // next start, where the window's layout gives its size.
  const QSize shown = ShownSize(window);
  const ScreenSize size = FrameSize({shown.width(), shown.height()}, margins);
  std::optional<ScreenRect> frame = takeReserved(window, size, false);
  if (!frame) frame = FirstFramePlace(size, area(), keepClear(), others(window));
  window.setGeometry(ToQRect(ClientWithin(*frame, margins)));
}

std::optional<ScreenRect> WindowPlaces::frameKeptAsStored(QWidget &window,
                                                          const FormPlacement &placement,
                                                          bool restoreSize, bool asStored) const {
  const bool isMain = &window == &main_;
  // A place the operator left beside a main window that stands where it
  // stood then (it came back as it was left, and has not moved since) is
  // theirs, over its bars or not: it comes back as it was left whenever it
  // lies whole on the screen.
  const bool besideMainAsLeft = !isMain && asStored && mainAsLeft_ &&
                                FormPlacement{FrameCorner(main_).x(), FrameCorner(main_).y(),
                                              main_.width(), main_.height()} == *mainAsLeft_;
  const std::vector<ScreenRect> keptClear =
      isMain || besideMainAsLeft ? std::vector<ScreenRect>{} : keepClear();
  const ScreenRect room = area();
  // The stored corner is that of the frame the window manager drew, which
  // may be narrower than the frame taken for a window not framed yet: a
  // place that is good with the frame the platform reports now is kept, so
  // that a window put against an edge or a neighbour by a first start comes
  // back to the same pixel. A size stored whole is kept only where it fits
  // with the frame taken (a window closed maximised has no borders).
  const QSize client = RestoredClient(window, placement, restoreSize);
  const ScreenSize size{client.width(), client.height()};
  const ScreenSize thinnest = FrameSize(size, ReportedFrame(window)),
                   framed = FrameSize(size, AssumedFrame(window));
  const ScreenRect least{placement.left, placement.top, thinnest.width, thinnest.height};
  if (restoreSize && (framed.width > room.width || framed.height > room.height))
    return std::nullopt;
  if (KeepSavedFrame(least, thinnest, room, keptClear, {}) != least) return std::nullopt;
  return ScreenRect{placement.left, placement.top, framed.width, framed.height};
}

std::optional<ScreenRect> WindowPlaces::takeReserved(const QWidget &window, ScreenSize frame,
                                                     bool mayShrink) {
  std::optional<ScreenRect> place;
  const auto mine = std::find_if(reserved_.begin(), reserved_.end(),
                                 [&](const Reserved &r) { return r.window == &window; });
  if (mine != reserved_.end()) {
    // A window shown at another size than foreseen looks for a place anew.
    const ScreenRect &r = mine->frame;
    if (ScreenSize{r.width, r.height} == frame ||
        (mayShrink && r.width <= frame.width && r.height <= frame.height))
      place = r;
    reserved_.erase(mine);
  }
  std::erase_if(reserved_, [](const Reserved &r) { return !r.window; });
  return place;
}

void WindowPlaces::restore(QWidget &window, const FormPlacement &placement, bool restoreSize,
                           bool asStored) {
  const bool isMain = &window == &main_;
  const QSize client = RestoredClient(window, placement, restoreSize);
  const FrameMargins taken = AssumedFrame(window);
  std::optional<ScreenRect> frame =
      takeReserved(window, FrameSize({client.width(), client.height()}, taken), restoreSize);
  if (!frame) frame = frameKeptAsStored(window, placement, restoreSize, asStored);
  if (!frame) {
    const QSize smallest =
        restoreSize ? window.minimumSize().expandedTo(window.minimumSizeHint()).boundedTo(client)
                    : client;
    const ScreenSize framed = FrameSize({client.width(), client.height()}, taken);
    frame = KeepSavedFrame({placement.left, placement.top, framed.width, framed.height},
                           FrameSize({smallest.width(), smallest.height()}, taken), area(),
                           isMain ? std::vector<ScreenRect>{} : keepClear(),
                           isMain ? std::vector<ScreenRect>{} : others(window));
  }
  if (restoreSize) {
    const ScreenRect kept = ClientWithin(*frame, taken);
    ResizeClient(window, {kept.width, kept.height});
  }
  MoveFrameTo(window, {frame->left, frame->top});
  if (!isMain) return;
  mainRestored_ = frame;
  mainAsLeft_.reset();
  const FormPlacement asRestored{frame->left, frame->top, window.width(), window.height()};
  if (asStored &&
      asRestored == FormPlacement{placement.left, placement.top, client.width(), client.height()})
    mainAsLeft_ = asRestored;
}

void WindowPlaces::reserve(std::span<const StartWindow> windows) {
  std::vector<ScreenRect> shown;
  for (const QWidget *widget : QApplication::topLevelWidgets())
    if (widget != &main_ && IsProgramWindow(widget)) shown.push_back(FrameOf(*widget));
  const ScreenRect room = area();
  // Each window to be shown: its frame kept as stored (where it stays as
  // the operator left it), and as one the program places.
  struct Start {
    QWidget *window;
    std::optional<ScreenRect> kept;
    StartFrame frame;
  };
  std::vector<Start> starts;
  for (const StartWindow &start : windows) {
    QWidget *window = start.window;
    std::erase_if(reserved_, [&](const Reserved &r) { return !r.window || r.window == window; });
    if (window->isVisible()) continue;
    Start &s = starts.emplace_back(Start{window, std::nullopt, {}});
    const FormPlacement *stored = start.stored ? &start.stored->placement : nullptr;
    // A place the screen had to take in (stored beyond its edge) is no
    // place the operator left: it moves with the others.
    if (stored && start.stored->asStored)
      s.kept = frameKeptAsStored(*window, *stored, start.restoreSize, start.stored->asStored);
    const QSize client =
        stored ? RestoredClient(*window, *stored, start.restoreSize) : ShownSize(*window);
    ScreenSize size = FrameSize({client.width(), client.height()}, AssumedFrame(*window));
    if (start.restoreSize) {
      // A window that comes back at its stored size is made smaller where
      // the screen is, down to its smallest.
      const QSize smallest = window->minimumSize().expandedTo(window->minimumSizeHint());
      const ScreenSize least =
          FrameSize({smallest.width(), smallest.height()}, AssumedFrame(*window));
      size = {std::max(std::min(size.width, room.width), std::min(least.width, size.width)),
              std::max(std::min(size.height, room.height), std::min(least.height, size.height))};
    }
    s.frame.size = size;
    if (start.stored) {
      // Where the operator left it, on whatever screen that was.
      const FormPlacement &left = start.stored->stored;
      s.frame.stored = ScreenRect{left.left, left.top, size.width, size.height};
    }
  }
  // The places kept as stored stay, the others are placed clear of them;
  // but beside a main window that did not come back as it was left (the
  // arrangement the operator made around it is gone), where those places
  // cannot lie apart, every window is placed anew, each near its stored
  // place.
  const auto plan = [&](bool keepStored) {
    std::vector<ScreenRect> taken = shown;
    std::vector<StartFrame> frames;
    for (const Start &s : starts) {
      if (keepStored && s.kept)
        taken.push_back(*s.kept);
      else
        frames.push_back(s.frame);
    }
    makeRoomBesideMainWindow(frames, taken);
    const std::vector<ScreenRect> bars = keepClear();
    const std::vector<ScreenRect> places = ArrangeStartFrames(frames, room, bars, taken);
    bool apart = true;
    for (std::size_t i = 0; i < places.size(); ++i) {
      if (CoveredArea(places[i], bars) > 0 || CoveredArea(places[i], taken) > 0) apart = false;
      taken.push_back(places[i]);
    }
    return std::pair{places, apart};
  };
  auto [places, apart] = plan(true);
  const bool anyKept =
      std::any_of(starts.begin(), starts.end(), [](const Start &s) { return s.kept; });
  const bool keepStored = apart || mainAsLeft_ || !anyKept;
  if (!keepStored) places = plan(false).first;
  std::size_t next = 0;
  for (const Start &s : starts)
    reserved_.push_back({s.window, keepStored && s.kept ? *s.kept : places[next++]});
}

} // namespace sovrana
