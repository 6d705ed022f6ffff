/*
 * Runs the fixed part of a page's life and leaves the content to the subclass: Activate calls
 * Fill, Apply calls Write and Deactivate calls Leave. Three flags connect the steps: filling_
 * keeps Changed from counting, dirty_ tells Apply whether there is anything to write, and active_,
 * set by a successful Activate, gates both Apply and Deactivate. The free functions at the end
 * serve the pages' text and number fields.
 */
#include "plotra/widgets/property_pages/property_page.h"

#include "platform/com/bstr.h"

#include <QLineEdit>

#include <utility>

namespace plotra {

using platform::com::ComPtr;

PropertyPage::PropertyPage(QString title, QWidget *parent)
    : QWidget(parent), title_(std::move(title)) {}

PropertyPage::~PropertyPage() = default;

void PropertyPage::SetObjects(std::vector<ComPtr<IUnknown>> objects) {
  objects_ = std::move(objects);
}

ComPtr<IPlotra> PropertyPage::FirstPlotra() const {
  ComPtr<IPlotra> plotra;
  if (objects_.empty() || !objects_.front()) return plotra;
  if (FAILED(objects_.front()->QueryInterface(
          IID_IPlotra, reinterpret_cast<void **>(plotra.ReleaseAndGetAddressOf()))))
    plotra.Reset();
  return plotra;
}

HRESULT PropertyPage::Activate() {
  ComPtr<IPlotra> plotra = FirstPlotra();
  if (!plotra) return E_UNEXPECTED;
  SHORT type = 0;
  LONG data = 0;
  plotra->get_HiddenViewDialogType(&type);
  plotra->get_HiddenViewDialogData(&data);
  // The flag already starts out true, so signals raised while a subclass constructor builds its
  // widgets do not count as edits either.
  filling_ = true;
  HRESULT hr = Fill(*plotra, type, data);
  filling_ = false;
  active_ = SUCCEEDED(hr);
  return hr;
}

HRESULT PropertyPage::Apply() {
  if (!active_) return E_UNEXPECTED;
  if (!dirty_ && !WritesWhenClean()) return S_OK;
  for (const ComPtr<IUnknown> &object : objects_) {
    ComPtr<IPlotra> plotra;
    if (!object || FAILED(object->QueryInterface(
                       IID_IPlotra, reinterpret_cast<void **>(plotra.ReleaseAndGetAddressOf()))))
      continue;
    Write(*plotra);
  }
  SetDirty(false);
  return S_OK;
}

void PropertyPage::Deactivate() {
  if (!active_) return;
  // Cleared before Leave, so a repeated call returns early and Leave runs at most once per
  // successful Activate.
  active_ = false;
  ComPtr<IPlotra> plotra = FirstPlotra();
  Leave(plotra.Get());
}

void PropertyPage::Changed() {
  if (!filling_) SetDirty(true);
}

void PropertyPage::SetDirty(bool dirty) {
  // Only transitions are reported: typing ten characters into a clean page calls onStatusChange
  // once.
  if (dirty_ == dirty) return;
  dirty_ = dirty;
  if (onStatusChange) onStatusChange(dirty);
}

void KeepNumberCharacters(QLineEdit &field) {
  const QString text = field.text();
  QString kept;
  kept.reserve(text.size());
  for (QChar c : text)
    if (QStringView(u"1234567890-.+").contains(c)) kept.append(c);
  // setText emits textChanged, which can call this function again; the second pass finds nothing
  // to drop, so the recursion ends there.
  if (kept.size() != text.size()) field.setText(kept);
}

QString FromBstr(BSTR text) {
  std::u16string_view view = platform::com::BstrView(text);
  return QString::fromUtf16(view.data(), qsizetype(view.size()));
}

platform::com::Bstr ToBstr(const QString &text) {
  return platform::com::Bstr(
      std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())));
}

} // namespace plotra
