#pragma once
// The control's windows: its own child window, which puts the view on a
// QWidget through ViewWidgetAdapter, the modal About box and the modal
// layer and shape property sheets.

#include "plotra/control/control_ui.h"

#include "platform/qt/dialogs.h"

#include <QString>

#include <memory>

class QDialog;

namespace plotra {

// The About box's texts.
inline constexpr const char *kAboutBoxCaption = "About Plotra CAD Control";
inline constexpr const char *kAboutBoxTitle = "Plotra CAD Control, Version 4.0";

class PlotraControlUi final : public ControlUi {
public:
  // `runner` runs the About box, the property sheets and the colour
  // chooser modally (not owned; tests answer it).
  explicit PlotraControlUi(platform::qt::ModalRunner &runner) : runner_(runner) {}

  QWidget *CreateControlWindow(QWidget *parent, CCadView &view) override;
  // Owned by the active window; OK (default) or Escape closes it.
  HRESULT ShowAboutBox() override;
  // A PropertySheet (property_sheet.h) with the pages `pages` names, the
  // colours page asking for colours with QColorDialog.
  HRESULT ShowPropertySheet(QWidget *owner, std::u16string_view caption, IUnknown *object,
                            std::span<const CLSID> pages) override;

  // The process's UI for controls made by the class factory: Qt's own modal
  // loop.
  static PlotraControlUi &Process();

private:
  platform::qt::ModalRunner &runner_;
};

// The About box, made for `parent` (may be null).
std::unique_ptr<QDialog> BuildAboutBox(QWidget *parent);

} // namespace plotra
