// "Datum Definition": the edits of datum A (blue) and datum B (green), their
// datum files, and the warning about equal names.
#pragma once

#include "terravix/core/datum.h"

#include "platform/qt/dialogs.h"

#include <QDialog>

#include <array>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QPushButton;

namespace terravix {

class Tfd : public QDialog {
  Q_OBJECT
public:
  Tfd(platform::qt::MessageBoxes &messages, platform::qt::FileDialogs &files,
      QWidget *parent = nullptr);

  // Datum A's edits.
  QLineEdit *TargetDatumName, *WGSa, *WGSf_1, *WGSm, *WGSrx, *WGSry, *WGSrz, *WGSdx, *WGSdy, *WGSdz;
  // Datum B's edits.
  QLineEdit *SourceDatumName, *LOCa, *LOCf_1, *LOCm, *LOCrx, *LOCry, *LOCrz, *LOCdx, *LOCdy, *LOCdz;
  QToolButton *Datum1Open, *Datum1Save, *Datum2Open, *Datum2Save;
  QPushButton *BitBtn1;

  // Runs after any change of any of the twenty edits, typed or set.
  std::function<void()> TargetDatumNameChange;
  // The main window's hidden line buffer that datum files pass through.
  QPlainTextEdit *TempMemo = nullptr;

  Datums datums() const;
  DatumDefinition datum(bool a) const;
  void setDatum(bool a, const DatumDefinition &datum);

  void BitBtn1Click();
  void Datum1OpenClick() { openInto(true); }
  void Datum2OpenClick() { openInto(false); }
  void Datum1SaveClick() { saveFrom(true); }
  void Datum2SaveClick() { saveFrom(false); }

  static constexpr const char *kSameNamesMessage =
      "Boom! Names are the same. Too difficult to work with.";

private:
  std::array<QLineEdit *, 10> edits(bool a) const;
  void openInto(bool a);
  void saveFrom(bool a);
  void guard(const std::function<void()> &handler);
  platform::qt::MessageBoxes &messages_;
  platform::qt::FileDialogs &files_;
};

} // namespace terravix
