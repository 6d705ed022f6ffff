/*
 * Acts as the frame around a set of property pages, one tab each. The constructor hands every page
 * the object and activates it, OK and Apply write through ApplyAll, and the destructor closes the
 * pages. pages_ and active_ run in parallel by index, and the Apply button follows the pages'
 * dirty marks through onStatusChange. MakePropertyPage supplies the page for a class id, or null
 * for an unknown one.
 */
#include "plotra/widgets/property_sheet.h"

#include "plotra/control/plotra_class_ids.h"
#include "plotra/widgets/property_pages/property_pages.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace plotra {

PropertySheet::PropertySheet(QWidget *owner, const QString &caption, IUnknown *object,
                             std::vector<std::unique_ptr<PropertyPage>> pages)
    : QDialog(owner) {
  setWindowTitle(caption);
  auto *layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  auto *buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  apply_ = buttons->button(QDialogButtonBox::Apply);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    ApplyAll();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, [this] { ApplyAll(); });

  for (std::unique_ptr<PropertyPage> &owned : pages) {
    PropertyPage *page = owned.release();
    tabs_->addTab(page, page->Title()); // the tab widget owns the page now
    pages_.push_back(page);
    page->SetObjects({platform::com::ComPtr<IUnknown>(object)});
    page->onStatusChange = [this](bool) { UpdateApplyButton(); };
    const bool filled = SUCCEEDED(page->Activate());
    active_.push_back(filled);
    // A page that could not be filled keeps its tab, greyed out, so the indexes still match;
    // ApplyAll skips it.
    tabs_->setTabEnabled(tabs_->count() - 1, filled);
  }
  UpdateApplyButton();
}

PropertySheet::~PropertySheet() {
  // OK and Cancel both end here. The pages still exist at this point, because QWidget deletes its
  // children only after this body has run.
  for (PropertyPage *page : pages_)
    page->Deactivate();
}

void PropertySheet::ApplyAll() {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (active_[i]) pages_[i]->Apply();
  UpdateApplyButton();
}

void PropertySheet::UpdateApplyButton() {
  apply_->setEnabled(
      std::any_of(pages_.begin(), pages_.end(), [](PropertyPage *p) { return p->IsDirty(); }));
}

// Only the brush page uses `chooseColor`; the other makers ignore it.
std::unique_ptr<PropertyPage> MakePropertyPage(const CLSID &clsid, ColorChooser chooseColor) {
  if (clsid == CLSID_LayerActionPage) return MakeLayerActionPage();
  if (clsid == CLSID_BrushPage) return MakeBrushPage(std::move(chooseColor));
  if (clsid == CLSID_LayerSearchPage) return MakeLayerSearchPage();
  if (clsid == CLSID_ShapeGeneralPage) return MakeShapeGeneralPage();
  if (clsid == CLSID_ShapePointPage) return MakeShapePointPage();
  return nullptr;
}

} // namespace plotra
