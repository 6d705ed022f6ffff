// What Sovrana's windows share (WindowEnvironment): window placement in the
// settings file, field errors, the handler guard, and one column of the
// language table put onto a window's controls.
#pragma once

#include "sovrana/core/field_error.h"
#include "sovrana/windows/language_captions.h"
#include "sovrana/windows/window_environment.h"

#include "platform/qt/dialogs.h"

#include <QPoint>
#include <QString>

#include <filesystem>
#include <functional>
#include <string_view>

class QWidget;

namespace sovrana {

inline constexpr const char *kApplicationTitle = "Sovrana";

inline QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// `LoadFormPlacement`: the window's position (the top-left corner of its
// frame, also while the window is being shown for the first time and the
// window manager has not framed it yet) and, with `restoreSize`, the size of
// its client area, from its section, kept on the primary screen. A window whose
// section holds no position is placed by the environment's `placeUnsaved`
// instead of at the screen's top-left corner, where its title bar would lie
// off the screen and the window over the main window's menus; one whose
// section holds one is placed there by the environment's `placeSaved`, which
// keeps it reachable on this screen.
void LoadPlacement(QWidget &window, const WindowEnvironment &environment,
                   std::string_view windowName, bool restoreSize);
// A window's placement as `LoadPlacement` takes it from its section: kept on
// the primary screen, with the stored client size when `restoreSize` (the
// window's own otherwise); `asStored` false where the screen had to take it
// in, so that it is not the placement stored; `stored` as the section
// holds it, wherever that lies (on a larger screen, beyond this one).
struct LoadedPlacement {
  FormPlacement placement;
  bool asStored = true;
  FormPlacement stored;
};
LoadedPlacement LoadStoredPlacement(const platform::profile::ProfileReading &settings,
                                    const QWidget &window, std::string_view windowName,
                                    bool restoreSize);

// The top-left corner of the window's frame, as the window manager frames it
// now, or framed it when it was last shown.
QPoint FrameCorner(const QWidget &window);

// Puts the top-left corner of the window's frame at `corner`, also while the
// window is being shown for the first time and the window manager has not
// framed it yet.
void MoveFrameTo(QWidget &window, QPoint corner);

// Opens a window for the operator to act in: shown, raised above every
// other window of the program (the panels that stay on top included) and
// given the focus, also where a box or a menu that just closed hands the
// focus back to the window it came from, or a panel the operator clicked
// meanwhile was raised over it.
void OpenForOperator(QWidget &window);

// Keeps the window at least as wide as its title needs in a desktop's title
// bar (the bar's icon and buttons beside it), in whatever language the
// title is, so that the window manager does not cut it ("Gerçek ... anlı
// Veri"); from now on and whenever the title changes.
void KeepTitleWhole(QWidget &window);

// For a window whose place is never stored: the environment's
// `placeUnsaved` places it when it is first shown; from then on it stays
// where the operator moves it.
void PlaceWhenFirstShown(QWidget &window, const WindowEnvironment &environment);

// `SaveFormPlacement`: the top-left corner of the window's frame and the
// size of its client area, as `LoadPlacement` restores them. A window not
// shown in this run leaves its section as it is. False when the settings
// file could not be written.
bool SavePlacement(const QWidget &window, const std::filesystem::path &settings,
                   std::string_view windowName);

// Tells in an error box that the settings file could not be written (the
// window's values were not stored), in the language of the moment.
void TellSettingsNotWritten(const WindowEnvironment &services, QWidget *window);

// The caption the window shows for a field (the label whose buddy it is,
// in the language of the moment, without its colon); empty when it has none.
QString ShownLabel(const QWidget &window, const QWidget &field);

// Shows a field's error in a warning box, naming the field as the window
// shows it (in either language), and puts the focus on the field (the
// child of `window` named by the error's control).
void ShowFieldError(const WindowEnvironment &services, QWidget &window, const FieldError &error);

// Runs a handler under the application's error display.
void Guarded(const WindowEnvironment &services, QWidget *window,
             const std::function<void()> &handler);

} // namespace sovrana
