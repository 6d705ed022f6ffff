// QtOleControl: OleControlImpl whose window is a QWidget, made as a child
// of the container's widget when the control activates in place, moved on
// SetObjectRects and deleted when it deactivates.
//
//   class Control : public ComObject<IControl, QtOleControl, ...> {
//     QWidget *CreateControlWidget(QWidget *parent) override {
//       return new ControlWidget(this, parent);
//     }
//   };
//
// A control whose widget refers back to it deactivates in its own
// destructor (InPlaceDeactivate), so that the widget goes before the
// control's members; whatever widget is left is deleted here.
#pragma once

#include "platform/com/ole_control.h"

#include <QPointer>
#include <QWidget>

namespace platform::com {

class QtOleControl : public OleControlImpl {
public:
  // The control's widget while active in place, else null.
  QWidget *ControlWidget() const noexcept { return widget_.data(); }

protected:
  QtOleControl() = default;
  ~QtOleControl() override;

  // Makes the control's widget as a child of `parent`; the glue places,
  // shows, hides and deletes it.
  virtual QWidget *CreateControlWidget(QWidget *parent) = 0;

  HRESULT CreateControlWindow(HWND parent, const RECT &position, HWND *window) override;
  void MoveControlWindow(const RECT &position) override;
  void ShowControlWindow(bool show) override;
  void DestroyControlWindow() override;

private:
  QPointer<QWidget> widget_;
};

} // namespace platform::com
