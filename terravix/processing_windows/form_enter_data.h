// "Set As New Datum": turns the parameters of the last seven-parameter
// estimation into datum A or datum B of the datum window.
#pragma once

#include "terravix/estimation/helmert_estimation.h"

#include "platform/qt/dialogs.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace terravix {

// The ten edits of one datum in the datum window.
struct DatumEdits {
  QLineEdit *name, *a, *inverseFlattening, *scale, *rx, *ry, *rz, *dx, *dy, *dz;
};

class TFormEnterData : public QDialog {
  Q_OBJECT
public:
  // `parameters` are the texts the chosen datum receives: the estimated
  // model from the local datum to WGS-84 at full precision, in the sign the
  // datum definition takes (not the page's rounded presentation of the
  // inverse).
  TFormEnterData(platform::qt::MessageBoxes &messages, DatumEdits datumA, DatumEdits datumB,
                 estimation::HelmertLabels parameters, QWidget *parent = nullptr);

  QGroupBox *RadioGroup1;
  QRadioButton *RBA, *RBB;
  QLineEdit *NOD, *SMA, *IFL;
  QPushButton *BitBtn1, *BitBtn2;

  void FormShow();
  void RBAEnter() { takeEllipsoid(datumA_); }
  void RBBEnter() { takeEllipsoid(datumB_); }
  void BitBtn1Click();

  // Whether the operator has typed in the edit since the program last set it.
  bool changedByUser(const QLineEdit *edit) const;

  static constexpr const char *kCaption = "Set As New Datum";

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void setByProgram(QLineEdit *edit, const QString &text);
  void takeEllipsoid(const DatumEdits &datum);
  bool confirmEllipsoid(bool datumA);
  void write(const DatumEdits &datum);

  platform::qt::MessageBoxes &messages_;
  DatumEdits datumA_, datumB_;
  estimation::HelmertLabels parameters_;
};

} // namespace terravix
