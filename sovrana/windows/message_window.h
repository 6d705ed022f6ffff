// The message window: status messages of the receivers pile up in its memo;
// it shows itself with each message and hides itself four seconds after it
// appeared; a click hides it and clears it.
#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTimer;

namespace sovrana {

class TFMsg : public QWidget {
  Q_OBJECT
public:
  explicit TFMsg(QWidget *parent = nullptr);

  QPlainTextEdit *Msg;
  QTimer *Timer1; // 4000 ms

  // Shows the window (without taking the focus) and appends the line.
  void showMessage(const QString &text);

  void Timer1Timer();
  void MsgClick();

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace sovrana
