/*
 * Pops up a small always-on-top memo and takes it away by itself. Each message shows the window
 * first, the show event starts a four-second timer, and the timeout hides it. The hide event stops
 * the timer, so however the window disappears, its next showing begins a fresh count.
 */
#include "sovrana/windows/message_window.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace sovrana {

TFMsg::TFMsg(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("FMsg");
  setWindowTitle("Message Window");
  setAttribute(Qt::WA_ShowWithoutActivating);
  Msg = new QPlainTextEdit(this);
  Msg->setObjectName("Msg");
  Msg->setReadOnly(true);
  Msg->viewport()->installEventFilter(this);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Msg);
  resize(413, 192);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(4000);
  Timer1->setTimerType(Qt::PreciseTimer);
  connect(Timer1, &QTimer::timeout, this, &TFMsg::Timer1Timer);
}

void TFMsg::showMessage(const QString &text) {
  show();
  Msg->appendPlainText(text);
}

void TFMsg::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Every showing from hidden lasts the full interval; messages that arrive
  // while the window is shown do not prolong it.
  if (!Timer1->isActive()) Timer1->start();
}

void TFMsg::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  Timer1->stop();
}

void TFMsg::Timer1Timer() {
  hide(); // the memo keeps its text
}

void TFMsg::MsgClick() {
  hide();
  Msg->clear();
}

bool TFMsg::eventFilter(QObject *watched, QEvent *event) {
  // The memo's viewport receives the mouse events, so the filter is installed there. The release
  // of any button counts as the click, and returning true keeps that release from the memo.
  if (watched == Msg->viewport() && event->type() == QEvent::MouseButtonRelease) {
    MsgClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace sovrana
