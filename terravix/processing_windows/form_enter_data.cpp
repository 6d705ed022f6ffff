/*
 * A modal form copies an estimate's seven parameters, with a name and an ellipsoid typed or
 * confirmed by the operator, into the edits of datum A or B. Focus on a radio button loads that
 * datum's ellipsoid values, and a property on each edit records whether its text was typed or set
 * by the program. The OK handler uses those marks to decide what to refuse or ask about, and
 * writes to the datum only after its checks pass. Cancel writes nothing.
 */
#include "terravix/processing_windows/form_enter_data.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace terravix {
namespace {

// Name of the dynamic property that holds the typed mark on each edit.
constexpr const char *kUserChanged = "changedByUser";

} // namespace

TFormEnterData::TFormEnterData(platform::qt::MessageBoxes &messages, DatumEdits datumA,
                               DatumEdits datumB, estimation::HelmertLabels parameters,
                               QWidget *parent)
    : QDialog(parent), messages_(messages), datumA_(datumA), datumB_(datumB),
      parameters_(std::move(parameters)) {
  setWindowTitle(kCaption);
  setWindowFlag(Qt::Tool);
  resize(342, 263);
  setFont(QFont("MS Sans Serif", 8));

  RadioGroup1 = new QGroupBox("Select to set new datum", this);
  // Lets the box hold the focus itself when BitBtn1Click sends it here. Otherwise QGroupBox passes
  // focus to a child, and focus on a radio button reloads the ellipsoid edits.
  RadioGroup1->setFocusPolicy(Qt::StrongFocus);
  // The two buttons are siblings: choosing one clears the other, and
  // neither is chosen at first.
  RBA = new QRadioButton("Replace A", this);
  RBB = new QRadioButton("Replace B", this);
  auto *choices = new QVBoxLayout(RadioGroup1);
  choices->addWidget(RBA);
  choices->addWidget(RBB);

  auto *nameBox = new QGroupBox("Name of new datum", this);
  // This text counts as unset because its mark starts false, so OK refuses it until the operator
  // types.
  NOD = new QLineEdit("UNKNOWN DATUM NAME", nameBox);
  (new QVBoxLayout(nameBox))->addWidget(NOD);

  auto *ellipsoidBox = new QGroupBox("Ellipsoid Definition", this);
  SMA = new QLineEdit("UNKNOWN SEMI MAJOR AXIS", ellipsoidBox);
  IFL = new QLineEdit("UNKNOWN INVERSE FLATENNING", ellipsoidBox);
  auto *ellipsoidForm = new QFormLayout(ellipsoidBox);
  ellipsoidForm->addRow("Semi major axis", SMA);
  ellipsoidForm->addRow("Inverse flattening", IFL);

  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton("Cancel", this);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroup1);
  layout->addWidget(nameBox);
  layout->addWidget(ellipsoidBox);
  layout->addLayout(buttons);

  for (QLineEdit *edit : {NOD, SMA, IFL}) {
    edit->setProperty(kUserChanged, false);
    // textEdited fires for typing but not for setText, which is what separates the operator's
    // changes from the program's.
    connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setProperty(kUserChanged, true); });
  }
  RBA->installEventFilter(this);
  RBB->installEventFilter(this);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormEnterData::changedByUser(const QLineEdit *edit) const {
  return edit->property(kUserChanged).toBool();
}

// The mark is cleared explicitly because setText leaves it as it was, true if the operator had
// typed earlier.
void TFormEnterData::setByProgram(QLineEdit *edit, const QString &text) {
  edit->setText(text);
  edit->setProperty(kUserChanged, false);
}

void TFormEnterData::showEvent(QShowEvent *event) {
  // Runs before the base handler so the captions carry the datum names current at this showing.
  FormShow();
  QDialog::showEvent(event);
}

void TFormEnterData::FormShow() {
  RBA->setText("Overwrite A: " + datumA_.name->text());
  RBB->setText("Overwrite B: " + datumB_.name->text());
}

bool TFormEnterData::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::FocusIn) {
    // Focus does the loading, not the checked state: returning to a button already chosen replaces
    // a typed axis with the datum's value and clears its mark.
    if (watched == RBA) RBAEnter();
    if (watched == RBB) RBBEnter();
  }
  // The event is passed on so the button still receives its focus normally.
  return QDialog::eventFilter(watched, event);
}

void TFormEnterData::takeEllipsoid(const DatumEdits &datum) {
  setByProgram(SMA, datum.a->text());
  setByProgram(IFL, datum.inverseFlattening->text());
}

bool TFormEnterData::confirmEllipsoid(bool datumA) {
  using platform::qt::MessageButtons;
  // Both values must have been typed to skip the question; with only one typed, the operator is
  // still asked.
  if (changedByUser(SMA) && changedByUser(IFL)) return true;
  const QString question =
      datumA ? "The values in the 'Ellipsoid Definition' are also correct. Are you sure?"
             : "Confirmation needed for the values in 'Ellipsoid Definition'. \nAre they also "
               "correct?";
  // No, Cancel and closing the box all count as refusal, and the form stays open with its entries.
  return messages_.show(this, kCaption, question, platform::qt::MessageIcon::Warning,
                        datumA ? MessageButtons::YesNo : MessageButtons::YesNoCancel) ==
         platform::qt::MessageResult::Yes;
}

void TFormEnterData::write(const DatumEdits &datum) {
  datum.name->setText(NOD->text());
  datum.a->setText(SMA->text());
  datum.inverseFlattening->setText(IFL->text());
  // Pairs each edit with its text; the pointers refer to parameters_, so the texts are copied only
  // in the loop below.
  const std::pair<QLineEdit *, const std::string *> values[] = {
      {datum.scale, &parameters_.scale}, {datum.rx, &parameters_.rx}, {datum.ry, &parameters_.ry},
      {datum.rz, &parameters_.rz},       {datum.dx, &parameters_.dx}, {datum.dy, &parameters_.dy},
      {datum.dz, &parameters_.dz}};
  for (const auto &[edit, text] : values)
    edit->setText(QString::fromStdString(*text));
}

void TFormEnterData::BitBtn1Click() {
  const bool datumA = RBA->isChecked();
  // Neither button is checked at first, so this case has to be caught before datumA can be read as
  // a choice between two.
  if (!datumA && !RBB->isChecked()) {
    messages_.show(this, kCaption, "Error: No address was identified to overwrite.",
                   platform::qt::MessageIcon::Information, platform::qt::MessageButtons::Ok);
    RadioGroup1->setFocus();
    return;
  }
  if (!changedByUser(NOD)) {
    messages_.show(this, kCaption, "Error: Invalid datum name.",
                   platform::qt::MessageIcon::Information, platform::qt::MessageButtons::Ok);
    NOD->setFocus();
    return;
  }
  // Asked last, after the choice and the name are settled, because a yes leads straight to
  // overwriting the datum.
  if (!confirmEllipsoid(datumA)) return;
  write(datumA ? datumA_ : datumB_);
  accept();
}

} // namespace terravix
