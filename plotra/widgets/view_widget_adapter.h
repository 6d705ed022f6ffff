#pragma once
// Puts a drawing view on any QWidget. The adapter filters the widget's
// events and hands them to the view's handlers as the view's window
// messages would arrive (mouse buttons, moves and double-clicks with their
// key-state flags, key presses and releases with the characters they type,
// size changes and paints), and serves as the view's window: repaint
// requests, the mouse capture, cursor moves and shapes, the text caret,
// the message pump and the tool popup menu.
//
// The wheel and a context-menu request from the keyboard are left to the
// widget (they go on to its parent, as the view handles neither); the
// context-menu request that follows a right click is swallowed, the right
// button having been handled already.
//
//   ViewWidgetAdapter adapter(*widget, view);  // lives no longer than either
//
// The adapter must not outlive the widget or the view; it detaches itself
// from the view (window, cursor display) when it goes.

#include "plotra/view/view_window.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

class QMenu;
class QWidget;

namespace plotra {

class CCadView;

class ViewWidgetAdapter final : public QObject, public ViewWindow {
public:
  ViewWidgetAdapter(QWidget &widget, CCadView &view);
  ~ViewWidgetAdapter() override;
  ViewWidgetAdapter(const ViewWidgetAdapter &) = delete;
  ViewWidgetAdapter &operator=(const ViewWidgetAdapter &) = delete;

  // ---- the view's window ----
  void InvalidateRect(const std::optional<DeviceRect> &area, bool erase) override;
  void CreateCaret(int width, int height) override;
  void SetCaretPos(int x, int y) override;
  void ShowCaret() override;
  void HideCaret() override;
  void DestroyCaret() override;
  void ReleaseCapture() override;
  void SetCapture() override;
  void MoveCursorBy(std::int32_t dx, std::int32_t dy) override;
  void ShowToolMenu(DevicePoint at) override;
  void PumpMessages() override;

  // The tool menu last opened (null before the first); its choice goes to
  // the view's OnToolMenuCommand.
  QMenu *ToolMenu() const { return menu_.get(); }
  // Whether the caret box shows (after the pending events are processed).
  bool CaretShown() const { return caret_ != nullptr && caret_->isVisible(); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Paint();
  void ScheduleCaret();
  void ApplyCaret();

  QWidget &widget_;
  CCadView &view_;
  // The frame each paint is composed in before it goes to the widget,
  // kept at the widget's size from one paint to the next: a map
  // repainted several times a second would otherwise take and touch
  // megabytes of fresh memory for every paint.
  QImage frame_;
  QPointer<QWidget> caret_;
  QSize caretSize_;
  QPoint caretPos_;
  bool caretExists_ = false;
  bool caretShown_ = false;
  bool caretScheduled_ = false;
  std::unique_ptr<QMenu> menu_;
};

// The tool popup menu: one action per tool in the table's order (the tool
// code as the action's data) and the separator, none checked or greyed.
std::unique_ptr<QMenu> BuildToolMenu(QWidget *parent);

// The MK_ key-state flags of Qt's buttons and modifiers.
int KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The virtual key code of a Qt key (0 for keys the view does not know).
int VirtualKeyOf(int qtKey);

} // namespace plotra
