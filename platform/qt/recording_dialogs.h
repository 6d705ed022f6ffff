// Answers for the dialog interfaces from a script, for tests: every message
// box, file dialog, modal run and tray request is recorded, and nothing
// blocks.
#pragma once

#include "platform/qt/dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace platform::qt {

struct ShownMessage {
  QString title;
  QString text;
  MessageIcon icon;
  MessageButtons buttons;
  const QWidget *parent = nullptr; // the window the box was shown over
};

class RecordingMessageBoxes : public MessageBoxes {
public:
  // Answers given in order; when none is left, Ok (or Yes for Yes/No boxes).
  std::deque<MessageResult> answers;
  std::vector<ShownMessage> shown;
  // Run while a box is up, before it is answered: what the operator does
  // meanwhile elsewhere (a click on another window).
  std::function<void()> whileShown;

  MessageResult show(QWidget *parent, const QString &title, const QString &text, MessageIcon icon,
                     MessageButtons buttons) override {
    shown.push_back({title, text, icon, buttons, parent});
    if (whileShown) whileShown();
    if (!answers.empty()) {
      MessageResult r = answers.front();
      answers.pop_front();
      return r;
    }
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel
               ? MessageResult::Yes
               : MessageResult::Ok;
  }
};

class RecordingFileDialogs : public FileDialogs {
public:
  // Paths handed out in order; a null QString cancels the dialog, as does
  // an empty queue.
  std::deque<QString> answers;
  std::vector<FileDialogOptions> opened;
  std::vector<FileDialogOptions> saved;

  std::optional<QString> openFile(QWidget *, const FileDialogOptions &options) override {
    opened.push_back(options);
    return next(options);
  }
  std::optional<QString> saveFile(QWidget *, const FileDialogOptions &options) override {
    saved.push_back(options);
    std::optional<QString> path = next(options);
    if (path) return withDefaultExtension(*path, options.defaultExtension);
    return path;
  }

private:
  std::optional<QString> next(const FileDialogOptions &) {
    if (answers.empty()) return std::nullopt;
    std::optional<QString> r = answers.front();
    answers.pop_front();
    return r;
  }
};

// Shows the window without blocking and answers with `result`.
class RecordingModalRunner : public ModalRunner {
public:
  int result = 1;
  std::vector<QDialog *> ran;
  int exec(QDialog &dialog) override;
};

class RecordingTrayIcon : public TrayIcon {
public:
  bool hasTray = true;
  bool visible = false;
  std::vector<std::pair<QString, QString>> balloons;

  bool available() const override { return hasTray; }
  bool isVisible() const override { return visible; }
  void setVisible(bool v) override { visible = v; }
  void showBalloon(const QString &title, const QString &text) override {
    balloons.emplace_back(title, text);
  }
};

} // namespace platform::qt
