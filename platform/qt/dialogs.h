// Message boxes, file dialogs, modal windows and the notification-area icon
// behind small interfaces, so that the windows' tests can answer them without
// blocking, and the guard that keeps exceptions out of Qt's event loop.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QSystemTrayIcon;
class QWidget;

namespace platform::qt {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

class MessageBoxes {
public:
  virtual ~MessageBoxes() = default;
  virtual MessageResult show(QWidget *parent, const QString &title, const QString &text,
                             MessageIcon icon, MessageButtons buttons) = 0;
};

// What a file dialog is set up with. `filter` uses the "Description|*.ext|..."
// form of the window descriptions; `defaultExtension` is added (without its
// leading "*." or ".") to a typed name that has none.
struct FileDialogOptions {
  QString title;
  QString filter;
  QString defaultExtension;
  QString initialFolder;
  QString fileName;
  bool confirmOverwrite = false;
};

class FileDialogs {
public:
  virtual ~FileDialogs() = default;
  // The chosen path, or nullopt when the user cancels.
  virtual std::optional<QString> openFile(QWidget *parent, const FileDialogOptions &options) = 0;
  virtual std::optional<QString> saveFile(QWidget *parent, const FileDialogOptions &options) = 0;
};

// Runs a window modally; tests show it without blocking.
class ModalRunner {
public:
  virtual ~ModalRunner() = default;
  virtual int exec(QDialog &dialog) = 0;
};

// The notification-area icon.
class TrayIcon {
public:
  virtual ~TrayIcon() = default;
  // Whether the desktop has a notification area at all.
  virtual bool available() const = 0;
  virtual bool isVisible() const = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void showBalloon(const QString &title, const QString &text) = 0;
};

// The Qt implementations. A message box, a file dialog and a modal window
// are modal for the whole program: each opens over the window the operator
// is working in and stays above every window of the program, also those that
// stay on top of the others, for as long as it is open, whichever of them
// the operator clicks or the program shows meanwhile. A modal window that
// lives on between its runs is given back its own owner afterwards.
class QtMessageBoxes : public MessageBoxes {
public:
  MessageResult show(QWidget *parent, const QString &title, const QString &text, MessageIcon icon,
                     MessageButtons buttons) override;
};

class QtFileDialogs : public FileDialogs {
public:
  std::optional<QString> openFile(QWidget *parent, const FileDialogOptions &options) override;
  std::optional<QString> saveFile(QWidget *parent, const FileDialogOptions &options) override;
};

class QtModalRunner : public ModalRunner {
public:
  int exec(QDialog &dialog) override;
};

// Over a QSystemTrayIcon the window owns.
class QtTrayIcon : public TrayIcon {
public:
  explicit QtTrayIcon(QSystemTrayIcon &icon) : icon_(icon) {}
  bool available() const override;
  bool isVisible() const override;
  void setVisible(bool visible) override;
  void showBalloon(const QString &title, const QString &text) override;

private:
  QSystemTrayIcon &icon_;
};

// "Text files [*.txt]|*.txt|All files [*.*]|*.*" as Qt's name filters.
QStringList nameFilters(const QString &filter);

// A typed name without an extension gets the default extension.
QString withDefaultExtension(const QString &path, const QString &defaultExtension);

// Runs a handler; an exception that escapes it is shown in an error box with
// its message (an empty message for a thrown value that is no exception), as
// the application's error display does, and goes no further.
void guarded(MessageBoxes &boxes, QWidget *parent, const QString &title,
             const std::function<void()> &handler) noexcept;

} // namespace platform::qt
