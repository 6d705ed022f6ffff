// Places Sovrana's windows that the settings file keeps no placement for
// (every window at a first start, and the windows whose places are never
// stored) by the rules of first_places.h: on the screen's available area
// with their whole frame, off the main window's title, menu and tool bars,
// beside the program's other shown windows where the screen has room.
//
// Before a window is first shown the window manager's frame around it is
// not known, and a window placed while it is being shown is placed by its
// client area: the frame is taken as what the platform reports, and never
// less than a common desktop's title bar and borders.
#pragma once

#include "sovrana/core/first_places.h"
#include "sovrana/core/placement.h"
#include "sovrana/core/start_places.h"
#include "sovrana/windows/window_basics.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <span>
#include <vector>

class QMainWindow;

namespace sovrana {

// The frame the platform reports around `window` now (none, under a window
// manager, before it framed the window).
FrameMargins ReportedFrame(const QWidget &window);
// The frame taken to lie around `window`: the reported one, and never less
// than a common desktop's.
FrameMargins AssumedFrame(const QWidget &window);

class WindowPlaces {
public:
  // `map` is the part of the main window that other windows may cover;
  // the rest of it (its title, menu and tool bars above the map, its
  // coordinate bar below) they keep clear of.
  WindowPlaces(QMainWindow &main, const QWidget &map) : main_(main), map_(map) {}

  // The main window: its frame at the top-left corner of the available
  // area, its designed size widened to show its tool bars whole, made
  // smaller only where the area is. Any other window:
  // its reserved place when it has one of its size, otherwise a place of
  // its own clear of the main window's bars and, where the screen has room,
  // of the shown windows and the places reserved for others.
  void place(QWidget &window);

  // A window whose place the settings file keeps: its frame's corner there,
  // with its client area of the stored size when `restoreSize` (otherwise of
  // the size it will be shown at). Where that frame would not lie whole on
  // the screen's available area, or (every window but the main one) would
  // cover the main window's title, menu or tool bars unless the operator
  // left it there, it is kept as `KeepSavedFrame` keeps it: moved the least,
  // clear of the program's shown windows where the screen has room, and
  // made smaller where it is larger than the area. A window the operator
  // left over the bars comes back there when both its placement and the
  // main window's are `asStored` and the main window came back where and as
  // large as it was left (not closed maximised, nor stored on a larger
  // screen, nor moved since). A placement not `asStored` was taken onto the
  // screen by the program, often to its top-left corner: no operator left
  // a window there.
  void restore(QWidget &window, const FormPlacement &placement, bool restoreSize, bool asStored);

  // A window about to be shown with others at the start, with the placement
  // its section keeps (with the size stored), if any, and whether it comes
  // back at the size stored.
  struct StartWindow {
    QWidget *window = nullptr;
    std::optional<LoadedPlacement> stored;
    bool restoreSize = false;
  };

  // Reserves places for windows about to be shown together (the start-up
  // windows), so that the first shown does not take the room the others
  // need: a stored place that will stay as it is (see `restore`) is kept
  // free for its window, and the others (none stored, or one this screen
  // cannot hold as it is) are given places together as `ArrangeStartFrames`
  // gives them, with the sizes they will be shown at, clear of those. A main
  // window the program placed (not as the operator left it, nor maximised)
  // is first made as much smaller as they need to lie apart beside its bars
  // (a screen the map would fill). Beside a main window that did not come
  // back as it was left, where the places kept as stored leave the others
  // no room apart, every window is placed anew near its stored place. Each
  // window then takes its place when it is shown (`place`, `restore`).
  void reserve(std::span<const StartWindow> windows);

private:
  struct Reserved {
    QPointer<QWidget> window;
    ScreenRect frame;
  };

  ScreenRect area() const;
  // The place reserved for the window, taken (and no longer reserved)
  // when it is of the frame size given, or (`mayShrink`) no larger.
  std::optional<ScreenRect> takeReserved(const QWidget &window, ScreenSize frame, bool mayShrink);
  // The frame a stored placement gives the window where it stays as it is,
  // as `restore` keeps it; none where the window must move.
  std::optional<ScreenRect> frameKeptAsStored(QWidget &window, const FormPlacement &placement,
                                              bool restoreSize, bool asStored) const;
  // The main window's frame, and the heights of its bars above and below
  // the map within it.
  struct MainBars {
    ScreenRect frame;
    int above = 0, below = 0;
  };
  MainBars mainBars() const;
  std::vector<ScreenRect> keepClear() const;
  // A main window the program places is made smaller where the start-up
  // windows could not lie apart beside its bars (MainFrameForStart).
  void makeRoomBesideMainWindow(std::span<const StartFrame> frames,
                                std::span<const ScreenRect> taken);
  std::vector<ScreenRect> others(const QWidget &window) const;

  QMainWindow &main_;
  const QWidget &map_;
  std::vector<Reserved> reserved_;
  // The main window's frame as restored, until the window manager frames
  // it: its client area stands at that corner until then.
  std::optional<ScreenRect> mainRestored_;
  // The main window's frame corner and client size, when it came back where
  // and as large as it was stored.
  std::optional<FormPlacement> mainAsLeft_;
};

} // namespace sovrana
