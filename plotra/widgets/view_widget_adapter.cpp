/*
 * Turns Qt events on one widget into calls on a drawing view, and carries out the view's window
 * requests on that same widget. The constructor hooks the event filter and registers the adapter
 * as the view's window; after that, eventFilter converts each event into flags, a key code or a
 * point and calls the matching handler. Repaint, capture and menu requests act at once, while
 * caret requests only record state that one queued ApplyCaret later puts on a child widget. Paints
 * go through frame_, which the view draws before it is copied to the widget. The destructor undoes
 * the wiring, so the widget and the view must still exist then.
 */
#include "plotra/widgets/view_widget_adapter.h"

#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/view/cad_view.h"
#include "plotra/view/tool_menu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace plotra {

// The flags add up: the left button held with Shift gives kMkLButton | kMkShift. Other buttons and
// modifiers, such as Alt, leave no trace.
int KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  int flags = 0;
  if (buttons & Qt::LeftButton) flags |= kMkLButton;
  if (buttons & Qt::RightButton) flags |= kMkRButton;
  if (buttons & Qt::MiddleButton) flags |= kMkMButton;
  if (modifiers & Qt::ShiftModifier) flags |= kMkShift;
  if (modifiers & Qt::ControlModifier) flags |= kMkControl;
  return flags;
}

int VirtualKeyOf(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return key; // the same codes
  switch (key) {
  case Qt::Key_Backspace:
    return kVkBack;
  case Qt::Key_Tab:
    return 0x09;
  // The main and the keypad Enter share one code, so the view cannot tell them apart.
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return 0x0D;
  case Qt::Key_Shift:
    return 0x10;
  case Qt::Key_Control:
    return kVkControl;
  case Qt::Key_Alt:
    return 0x12;
  case Qt::Key_Escape:
    return 0x1B;
  case Qt::Key_Space:
    return 0x20;
  case Qt::Key_Left:
    return 0x25;
  case Qt::Key_Up:
    return 0x26;
  case Qt::Key_Right:
    return 0x27;
  case Qt::Key_Down:
    return 0x28;
  case Qt::Key_Delete:
    return kVkDelete;
  default:
    return 0;
  }
}

// The caller owns the menu although it also has a parent: it must be released before the parent
// goes, as a Qt parent deletes its remaining children itself.
std::unique_ptr<QMenu> BuildToolMenu(QWidget *parent) {
  auto menu = std::make_unique<QMenu>(parent);
  for (const ToolMenuItem &item : kToolMenuItems) {
    if (item.IsSeparator()) {
      menu->addSeparator();
      continue;
    }
    QAction *action =
        menu->addAction(QString::fromUtf8(item.caption.data(), qsizetype(item.caption.size())));
    // ShowToolMenu reads this number back when the action is triggered, so both sides must keep it
    // an int.
    action->setData(int(item.id));
  }
  return menu;
}

ViewWidgetAdapter::ViewWidgetAdapter(QWidget &widget, CCadView &view)
    : widget_(widget), view_(view) {
  // Without tracking, Qt reports moves only while a button is held, and the view could not update
  // its cursor on a plain hover.
  widget_.setMouseTracking(true);
  widget_.setFocusPolicy(Qt::StrongFocus);
  // Paint covers the whole widget with the frame, so Qt need not clear the background first.
  widget_.setAttribute(Qt::WA_OpaquePaintEvent);
  widget_.installEventFilter(this);
  view_.window = this;
  // The function stored in the view holds a guarded pointer, so a cursor change after the widget
  // has gone does nothing.
  QPointer<QWidget> target(&widget_);
  view_.cursors.show = [target](const QCursor &cursor) {
    if (target) target->setCursor(cursor);
  };
}

ViewWidgetAdapter::~ViewWidgetAdapter() {
  widget_.removeEventFilter(this);
  // Another adapter may have taken over the view in the meantime; its registration stays.
  if (view_.window == this) view_.window = nullptr;
  view_.cursors.show = nullptr;
  // The pointer is null when no caret was ever made or the widget already deleted it, and deleting
  // null does nothing.
  delete caret_.data();
}

// ---- the view's window ----

void ViewWidgetAdapter::InvalidateRect(const std::optional<DeviceRect> &area, bool) {
  // The right and bottom edges are exclusive: left 10 and right 30 give a width of 20, columns 10
  // to 29. No area means the whole widget.
  if (area)
    widget_.update(
        QRect(area->left, area->top, area->right - area->left, area->bottom - area->top));
  else
    widget_.update();
}

// The view moves the caret while it paints; a child widget cannot change
// in the middle of its parent's paint, so the caret box follows the view's
// requests once the paint is over.
void ViewWidgetAdapter::CreateCaret(int width, int height) {
  // A new caret starts hidden and keeps the last position set, until SetCaretPos and ShowCaret say
  // otherwise.
  caretSize_ = QSize(width, height);
  caretExists_ = true;
  caretShown_ = false;
  ScheduleCaret();
}

void ViewWidgetAdapter::SetCaretPos(int x, int y) {
  caretPos_ = QPoint(x, y);
  ScheduleCaret();
}

void ViewWidgetAdapter::ShowCaret() {
  caretShown_ = true;
  ScheduleCaret();
}

void ViewWidgetAdapter::HideCaret() {
  caretShown_ = false;
  ScheduleCaret();
}

// The child widget is only hidden, and the next CreateCaret uses it again.
void ViewWidgetAdapter::DestroyCaret() {
  caretExists_ = false;
  caretShown_ = false;
  ScheduleCaret();
}

// Joins all requests made before the event loop runs into one call: hide, move and show within one
// paint leave the caret shown at its new place, with no flicker between. As the adapter is the
// call's context object, Qt drops the call if the adapter is destroyed first.
void ViewWidgetAdapter::ScheduleCaret() {
  if (caretScheduled_) return;
  caretScheduled_ = true;
  QMetaObject::invokeMethod(
      this, [this] { ApplyCaret(); }, Qt::QueuedConnection);
}

void ViewWidgetAdapter::ApplyCaret() {
  // Cleared first, so that a request made from here on queues a call of its own.
  caretScheduled_ = false;
  if (!caretExists_) {
    if (caret_) caret_->hide();
    return;
  }
  if (!caret_) {
    caret_ = new QWidget(&widget_);
    // Clicks on the caret box go through to the widget, and so to the event filter.
    caret_->setAttribute(Qt::WA_TransparentForMouseEvents);
    caret_->setAutoFillBackground(true);
    QPalette palette = caret_->palette();
    palette.setColor(QPalette::Window, Qt::black);
    caret_->setPalette(palette);
  }
  caret_->setGeometry(QRect(caretPos_, caretSize_));
  caret_->setVisible(caretShown_);
}

void ViewWidgetAdapter::SetCapture() {
  // Platforms without a pointer grab (offscreen) keep only the implicit
  // grab of a held button.
  if (widget_.isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
    widget_.grabMouse();
}

void ViewWidgetAdapter::ReleaseCapture() {
  // Leaves a grab held by another widget alone, and does nothing when SetCapture took none.
  if (QWidget::mouseGrabber() == &widget_) widget_.releaseMouse();
}

void ViewWidgetAdapter::MoveCursorBy(std::int32_t dx, std::int32_t dy) {
  QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
}

void ViewWidgetAdapter::ShowToolMenu(DevicePoint at) {
  // Replacing the pointer deletes the menu opened before, together with its connection.
  menu_ = BuildToolMenu(&widget_);
  // The menu goes with the adapter, and the view with it: a choice never
  // reaches a view that is gone.
  QObject::connect(menu_.get(), &QMenu::triggered, this,
                   [this](QAction *action) { view_.OnToolMenuCommand(action->data().toInt()); });
  // popup returns at once; the choice arrives later through the triggered signal.
  menu_->popup(widget_.mapToGlobal(QPoint(at.x, at.y)));
}

void ViewWidgetAdapter::PumpMessages() {
  // Input, paints and the queued caret update can all run in here, so the view's handlers may be
  // entered again before this returns.
  QCoreApplication::processEvents();
}

// ---- events ----

void ViewWidgetAdapter::Paint() {
  // Call this only while the widget's paint event is being handled, as Qt allows a painter on a
  // widget at no other time.
  const QSize size = widget_.size();
  if (size.isEmpty()) return;
  // A new image has undefined pixels, while a kept one still shows the last picture; the view is
  // asked for the full area either way.
  if (frame_.size() != size) frame_ = QImage(size, QImage::Format_RGB32);
  {
    // The block ends the device context before the frame is read below.
    platform::gdi::PainterDeviceContext dc(frame_);
    view_.OnDraw(
        DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, size.width(), size.height()}});
  }
  QPainter painter(&widget_);
  painter.drawImage(0, 0, frame_);
}

// Returning true keeps the event from the widget's own handler; false lets it through.
bool ViewWidgetAdapter::eventFilter(QObject *watched, QEvent *event) {
  if (watched != &widget_) return false;
  switch (event->type()) {
  case QEvent::Paint:
    Paint();
    return true;
  case QEvent::Resize: {
    bool handled = false;
    // The view's answer is not used: the widget gets the resize in either case.
    view_.OnSize(handled);
    return false;
  }
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove: {
    const auto *m = static_cast<QMouseEvent *>(event);
    const QPoint p = m->position().toPoint();
    const DevicePoint at{p.x(), p.y()};
    // On a release, Qt's buttons() no longer holds the button that went up, so its flag is absent.
    const int flags = KeyStateOf(m->buttons(), m->modifiers());
    const Qt::MouseButton button = m->button();
    if (event->type() == QEvent::MouseMove) {
      view_.OnSetCursor();
      view_.OnMouseMove(flags, at);
    } else if (event->type() == QEvent::MouseButtonPress) {
      if (button == Qt::LeftButton) {
        widget_.setFocus(Qt::MouseFocusReason);
        view_.OnLButtonDown(flags, at);
      } else if (button == Qt::RightButton) {
        view_.OnRButtonDown(flags, at);
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      if (button == Qt::LeftButton)
        view_.OnLButtonUp(flags, at);
      else if (button == Qt::RightButton)
        view_.OnRButtonUp(flags, at);
    } else if (button == Qt::LeftButton) {
      // Qt sends this in place of the second press, so a double-click reaches the view as down,
      // up, double-click, up.
      view_.OnLButtonDblClk(flags, at);
    }
    return true;
  }
  case QEvent::KeyPress: {
    const auto *k = static_cast<QKeyEvent *>(event);
    // Handling the key may destroy the adapter; the check after the call stops before view_ is
    // read through a dead object.
    const QPointer<ViewWidgetAdapter> alive(this);
    view_.OnKeyDown(VirtualKeyOf(k->key()));
    if (!alive) return true;
    // The characters the key types; Delete types none.
    for (char32_t ch : k->text().toUcs4())
      if (ch != 0x7F) view_.OnChar(ch);
    return true;
  }
  case QEvent::KeyRelease: {
    const auto *k = static_cast<QKeyEvent *>(event);
    // A held key makes Qt send repeated release and press pairs; the view gets the repeated
    // presses but only the final release.
    if (!k->isAutoRepeat()) view_.OnKeyUp(VirtualKeyOf(k->key()));
    return true;
  }
  case QEvent::ContextMenu:
    return static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Mouse;
  default:
    return false;
  }
}

} // namespace plotra
