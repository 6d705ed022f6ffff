/*
 * Builds the control's child window and runs its modal dialogs. Each dialog is executed through
 * the ModalRunner given to the constructor, so that runner decides how it is answered. For a
 * property sheet, the requested pages are made first and then passed, with the object they edit,
 * to a PropertySheet. The pages get a colour callback that runs a colour dialog on the same
 * runner, nested inside the sheet's own loop.
 */
#include "plotra/widgets/plotra_control_ui.h"

#include "plotra/widgets/property_sheet.h"
#include "plotra/widgets/view_widget_adapter.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace plotra {

namespace {

// The control's window: the widget the view paints on and takes its input
// from; the adapter goes with it and lets go of the view.
class PlotraControlWindow final : public QWidget {
public:
  PlotraControlWindow(QWidget *parent, CCadView &view)
      : QWidget(parent), adapter_(std::make_unique<ViewWidgetAdapter>(*this, view)) {
    // Qt no longer erases the widget before a paint, so the painting code has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_NoSystemBackground);
  }

private:
  // Destroyed before the QWidget base, so the adapter's destructor still runs while the base
  // widget exists.
  std::unique_ptr<ViewWidgetAdapter> adapter_;
};

} // namespace

QWidget *PlotraControlUi::CreateControlWindow(QWidget *parent, CCadView &view) {
  // A parent deletes the window with itself; with a null parent the caller has to delete it.
  return new PlotraControlWindow(parent, view);
}

std::unique_ptr<QDialog> BuildAboutBox(QWidget *parent) {
  auto dialog = std::make_unique<QDialog>(parent);
  dialog->setWindowTitle(QString::fromUtf8(kAboutBoxCaption));
  auto *layout = new QVBoxLayout(dialog.get());
  auto *title = new QLabel(QString::fromUtf8(kAboutBoxTitle), dialog.get());
  title->setObjectName("title");
  layout->addWidget(title);
  auto *copyright = new QLabel(QString::fromUtf8("Copyright \u00a9 2026 the HydroSuite developers"),
                               dialog.get());
  copyright->setObjectName("copyright");
  layout->addWidget(copyright);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog.get());
  QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  layout->addWidget(buttons);
  return dialog;
}

HRESULT PlotraControlUi::ShowAboutBox() {
  std::unique_ptr<QDialog> dialog = BuildAboutBox(QApplication::activeWindow());
  runner_.exec(*dialog);
  return S_OK;
}

HRESULT PlotraControlUi::ShowPropertySheet(QWidget *owner, std::u16string_view caption,
                                           IUnknown *object, std::span<const CLSID> pages) {
  platform::qt::ModalRunner &runner = runner_;
  // Captures the runner rather than this object. OLE_COLOR keeps red in the low byte, so 0x0000FF
  // opens the dialog on pure red.
  ColorChooser chooseColor = [&runner](QWidget *parent,
                                       OLE_COLOR initial) -> std::optional<OLE_COLOR> {
    QColorDialog dialog(
        QColor(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF)),
        parent);
    if (runner.exec(dialog) != QDialog::Accepted) return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    return OLE_COLOR(chosen.red()) | OLE_COLOR(chosen.green()) << 8 |
           OLE_COLOR(chosen.blue()) << 16;
  };
  std::vector<std::unique_ptr<PropertyPage>> made;
  for (const CLSID &clsid : pages) {
    std::unique_ptr<PropertyPage> page = MakePropertyPage(clsid, chooseColor);
    // One unknown class id fails the call before any window appears; the pages made so far are
    // freed.
    if (!page) return E_INVALIDARG;
    made.push_back(std::move(page));
  }
  PropertySheet sheet(owner, QString::fromUtf16(caption.data(), qsizetype(caption.size())), object,
                      std::move(made));
  runner_.exec(sheet);
  return S_OK;
}

PlotraControlUi &PlotraControlUi::Process() {
  // The runner is declared first because ui keeps a reference to it: statics are destroyed in
  // reverse order, so the runner outlives ui.
  static platform::qt::QtModalRunner runner;
  static PlotraControlUi ui(runner);
  return ui;
}

} // namespace plotra
