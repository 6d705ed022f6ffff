#pragma once
// The control's property sheets: a modal dialog with one tab per property
// page and the buttons OK (apply every page, close), Cancel (close) and
// Apply (apply every page, stay open; enabled while a page has edits).
// Every page is filled when the sheet opens and closed with the sheet; a
// page that cannot be filled keeps its tab disabled and is never applied.

#include "plotra/widgets/property_pages/property_page.h"

#include "platform/com/guid.h"

#include <QDialog>

#include <memory>
#include <vector>

class QPushButton;
class QTabWidget;

namespace plotra {

class PropertySheet final : public QDialog {
public:
  // The pages edit `object` (the control, held for the sheet's lifetime).
  PropertySheet(QWidget *owner, const QString &caption, IUnknown *object,
                std::vector<std::unique_ptr<PropertyPage>> pages);
  ~PropertySheet() override;

  // Applies every page that was filled.
  void ApplyAll();

private:
  void UpdateApplyButton();

  QTabWidget *tabs_ = nullptr;
  QPushButton *apply_ = nullptr;
  std::vector<PropertyPage *> pages_;
  std::vector<bool> active_;
};

// The page with class identifier `clsid` (the five pages of the layer and
// shape sheets), or null for any other. The colours page asks for colours
// through `chooseColor`.
std::unique_ptr<PropertyPage> MakePropertyPage(const CLSID &clsid, ColorChooser chooseColor);

} // namespace plotra
