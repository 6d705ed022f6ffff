#pragma once
// What the control shows on screen, supplied by the widgets layer: the
// control's window (a QWidget that puts the view on screen and hands it the
// input), the modal About box and the modal property sheet. The control object itself stays free of
// Qt Widgets; the class factory gives each control the process's one
// ControlUi, tests give their own.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

#include <span>
#include <string_view>

class QWidget;

namespace plotra {

class CCadView;

class ControlUi {
public:
  virtual ~ControlUi() = default;

  // The control's window as a child of `parent`, showing `view` and handing
  // it the window's input; it becomes the view's window and lets go of it
  // when deleted. Null when it cannot be made.
  virtual QWidget *CreateControlWindow(QWidget *parent, CCadView &view) = 0;

  // Shows the About box modally, owned by the active window; S_OK once it
  // is closed.
  virtual HRESULT ShowAboutBox() = 0;

  // Shows a property sheet modally over `owner` (may be null) with the
  // pages whose class identifiers `pages` names, in that order, each page
  // editing `object` (the control) through its automation interface only;
  // returns once the sheet is closed. E_INVALIDARG for a page it does not
  // know (nothing is shown then).
  virtual HRESULT ShowPropertySheet(QWidget *owner, std::u16string_view caption, IUnknown *object,
                                    std::span<const CLSID> pages) = 0;
};

} // namespace plotra
