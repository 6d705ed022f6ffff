#include "platform/qt/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWindow>

#include <exception>

namespace platform::qt {

namespace {

// The window a box belongs to: the one the operator is working in when that
// is another (a command of one window that reports through another, a
// window that stays on top of the caller's), so that the box opens over it
// rather than beneath it; otherwise the caller's.
QWidget *BoxOwner(QWidget *parent) {
  QWidget *owner = parent ? parent->window() : nullptr;
  QWidget *active = QApplication::activeWindow();
  if (active && active != owner && active->windowType() != Qt::Popup) return active;
  return owner;
}

// A modal window is modal for the whole program and stays above every window
// of it for as long as it is open. It is application-modal; its platform
// window is transient for the program as a whole (the window group of all
// its windows) rather than for the window that owns it, which the window
// manager keeps above every window of the group, also when the operator
// clicks one of them or one is shown after it (a window transient for one
// window stays above that window only: a click on a panel beside it would
// raise the panel over it, and a window shown together with it could cover
// it); and it lies in the layer of the windows that stay on
// top of the others, where the panels are, since in the ordinary layer it
// would open beneath them and block the program unseen. As a widget it keeps
// its owner, over which it opens centred and which takes the focus back.
void MakeProgramModal(QDialog &dialog) {
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  dialog.winId(); // the platform window, made with the owner's as its transient parent
  dialog.windowHandle()->setTransientParent(nullptr);
}

// A dialog that lives on between its runs (an About box) is owned by the
// window in use and program-modal only while it runs, and given back its
// own owner, flags and modality afterwards.
class RunOnTop {
public:
  explicit RunOnTop(QDialog &dialog)
      : dialog_(dialog), parent_(dialog.parentWidget()), flags_(dialog.windowFlags()),
        modality_(dialog.windowModality()) {
    QWidget *owner = BoxOwner(parent_);
    if (owner == &dialog_) owner = parent_;
    dialog_.setParent(owner, flags_);
    MakeProgramModal(dialog_);
  }
  ~RunOnTop() {
    if (dialog_.isVisible()) return;
    dialog_.setParent(parent_, flags_);
    dialog_.setWindowModality(modality_);
  }
  RunOnTop(const RunOnTop &) = delete;
  RunOnTop &operator=(const RunOnTop &) = delete;

private:
  QDialog &dialog_;
  QPointer<QWidget> parent_;
  Qt::WindowFlags flags_;
  Qt::WindowModality modality_;
};

} // namespace

MessageResult QtMessageBoxes::show(QWidget *parent, const QString &title, const QString &text,
                                   MessageIcon icon, MessageButtons buttons) {
  QMessageBox::Icon qtIcon = QMessageBox::Information;
  switch (icon) {
  case MessageIcon::Information:
    qtIcon = QMessageBox::Information;
    break;
  case MessageIcon::Warning:
    qtIcon = QMessageBox::Warning;
    break;
  case MessageIcon::Error:
    qtIcon = QMessageBox::Critical;
    break;
  case MessageIcon::Question:
    qtIcon = QMessageBox::Question;
    break;
  }
  QMessageBox::StandardButtons qtButtons = QMessageBox::Ok;
  switch (buttons) {
  case MessageButtons::Ok:
    qtButtons = QMessageBox::Ok;
    break;
  case MessageButtons::YesNo:
    qtButtons = QMessageBox::Yes | QMessageBox::No;
    break;
  case MessageButtons::OkCancel:
    qtButtons = QMessageBox::Ok | QMessageBox::Cancel;
    break;
  case MessageButtons::YesNoCancel:
    qtButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    break;
  }
  QMessageBox box(qtIcon, title, text, qtButtons, BoxOwner(parent));
  MakeProgramModal(box);
  switch (box.exec()) {
  case QMessageBox::Yes:
    return MessageResult::Yes;
  case QMessageBox::No:
    return MessageResult::No;
  case QMessageBox::Ok:
    return MessageResult::Ok;
  default:
    return MessageResult::Cancel;
  }
}

QStringList nameFilters(const QString &filter) {
  QStringList parts = filter.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    filters << parts[i] + " (" + patterns + ")";
  }
  return filters;
}

QString withDefaultExtension(const QString &path, const QString &defaultExtension) {
  QString extension = defaultExtension;
  while (extension.startsWith('*') || extension.startsWith('.'))
    extension.remove(0, 1);
  if (extension.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + "." + extension;
}

namespace {
void setUp(QFileDialog &dialog, const FileDialogOptions &options) {
  // The desktop's own dialog is a window of another toolkit, which cannot be
  // put on top of the program's panels.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  MakeProgramModal(dialog);
  dialog.setWindowTitle(options.title);
  dialog.setNameFilters(nameFilters(options.filter));
  if (!options.initialFolder.isEmpty()) dialog.setDirectory(options.initialFolder);
  if (!options.fileName.isEmpty()) dialog.selectFile(options.fileName);
  QString extension = options.defaultExtension;
  while (extension.startsWith('*') || extension.startsWith('.'))
    extension.remove(0, 1);
  dialog.setDefaultSuffix(extension);
}
} // namespace

std::optional<QString> QtFileDialogs::openFile(QWidget *parent, const FileDialogOptions &options) {
  QFileDialog dialog(BoxOwner(parent));
  setUp(dialog, options);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> QtFileDialogs::saveFile(QWidget *parent, const FileDialogOptions &options) {
  QFileDialog dialog(BoxOwner(parent));
  setUp(dialog, options);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return withDefaultExtension(dialog.selectedFiles().front(), options.defaultExtension);
}

bool QtTrayIcon::available() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}
bool QtTrayIcon::isVisible() const {
  return icon_.isVisible();
}
void QtTrayIcon::setVisible(bool visible) {
  icon_.setVisible(visible);
}
void QtTrayIcon::showBalloon(const QString &title, const QString &text) {
  icon_.showMessage(title, text, QSystemTrayIcon::Information);
}

int QtModalRunner::exec(QDialog &dialog) {
  if (dialog.isVisible()) return dialog.exec();
  RunOnTop onTop(dialog);
  return dialog.exec();
}

void guarded(MessageBoxes &boxes, QWidget *parent, const QString &title,
             const std::function<void()> &handler) noexcept {
  QString message;
  try {
    handler();
    return;
  } catch (const std::exception &e) {
    message = QString::fromUtf8(e.what());
  } catch (...) {
    message.clear();
  }
  try {
    boxes.show(parent, title, message, MessageIcon::Error, MessageButtons::Ok);
  } catch (...) {
    // The error box itself failed: nothing more can be shown.
  }
}

} // namespace platform::qt
