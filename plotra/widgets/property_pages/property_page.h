#pragma once
// One page of the control's layer and shape property sheets: a QWidget that
// edits one layer or one shape of a running control, reading and writing
// only through the control's automation interface IPlotra. The page learns
// what it edits from the control itself (HiddenViewDialogType and
// HiddenViewDialogData, set by ViewDialogShow before the sheet opens).
//
// Life of a page, as a property frame drives it: SetObjects (the objects
// the page edits, normally just the control), Activate (fills the fields
// from the first object), edits (each accepted change marks the page dirty
// and tells the frame), Apply (writes to every object that provides IPlotra
// and clears the dirty mark), Deactivate (once, when the frame closes).
// Changes made while the page fills its own fields do not count as edits.

#include "plotra/automation/plotra_interface.h"

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

namespace plotra {

class PropertyPage : public QWidget {
public:
  ~PropertyPage() override;

  // The page's tab caption.
  const QString &Title() const noexcept { return title_; }

  // The objects the page edits; each is asked for IPlotra when used.
  void SetObjects(std::vector<platform::com::ComPtr<IUnknown>> objects);
  // Fills the fields from the first object. E_UNEXPECTED when there is no
  // object or it does not provide IPlotra; otherwise S_OK or the failure of
  // a getter the page cannot do without.
  HRESULT Activate();
  // Writes the page to every object that provides IPlotra (one that does
  // not is skipped) and clears the dirty mark. A page that writes only its
  // edits does nothing while it is clean.
  HRESULT Apply();
  // The frame is closing the page.
  void Deactivate();

  bool IsDirty() const noexcept { return dirty_; }
  // Told of every change of the dirty mark (the page site's status).
  std::function<void(bool dirty)> onStatusChange;

protected:
  explicit PropertyPage(QString title, QWidget *parent = nullptr);

  // Reads the page's fields from `plotra`; HiddenViewDialogData is in
  // `dialogData` and HiddenViewDialogType in `dialogType`.
  virtual HRESULT Fill(IPlotra &plotra, SHORT dialogType, LONG dialogData) = 0;
  // Writes the page through `plotra`.
  virtual void Write(IPlotra &plotra) = 0;
  // Whether Apply writes while the page is clean.
  virtual bool WritesWhenClean() const { return false; }
  // The frame is closing the page; `plotra` is the first object's
  // interface (null when it has none).
  virtual void Leave(IPlotra *) {}

  // An edit: marks the page dirty unless it is filling its own fields.
  void Changed();
  bool Filling() const noexcept { return filling_; }
  // Sets the filling flag for the lifetime of the scope.
  class FillingScope {
  public:
    explicit FillingScope(PropertyPage &page) : page_(page), was_(page.filling_) {
      page.filling_ = true;
    }
    ~FillingScope() { page_.filling_ = was_; }
    FillingScope(const FillingScope &) = delete;
    FillingScope &operator=(const FillingScope &) = delete;

  private:
    PropertyPage &page_;
    bool was_;
  };

  // The first object's IPlotra, or null.
  platform::com::ComPtr<IPlotra> FirstPlotra() const;

private:
  void SetDirty(bool dirty);

  QString title_;
  std::vector<platform::com::ComPtr<IUnknown>> objects_;
  bool dirty_ = false;
  bool filling_ = true;
  bool active_ = false;
};

// Keeps only the characters of a number ("1234567890-.+") in `field`, as
// it is typed: the width and coordinate fields take nothing else, so "12a"
// stays "12". The text is replaced only when something was dropped.
void KeepNumberCharacters(QLineEdit &field);

// Asks the user for a colour starting from `initial` (0x00BBGGRR); the
// chosen colour, or nullopt when the chooser is cancelled.
using ColorChooser = std::function<std::optional<OLE_COLOR>(QWidget *parent, OLE_COLOR initial)>;

// The text of a BSTR, and a BSTR of a text (owned by the holder).
QString FromBstr(BSTR text);
platform::com::Bstr ToBstr(const QString &text);

} // namespace plotra
