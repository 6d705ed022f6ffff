/*
 * Builds the dialog in which two datums, A and B, are edited, and moves their values between the
 * edits, DatumDefinition objects and datum files. Both sides are built by one loop over a table,
 * and a bool picks the side in the later methods. Opening reads a file into a DatumDefinition and
 * then sets the edits; saving goes the other way, after a check. edits() lists the widgets in the
 * order of datumFileFields, so values can be copied by index. A change in an edit calls the
 * owner's callback, if one is set.
 */
#include "terravix/windows/datum_window.h"

#include "terravix/core/field_check.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace terravix {

namespace {

QLineEdit *edit(const char *name, const char *colour) {
  auto *e = new QLineEdit;
  e->setObjectName(name);
  e->setStyleSheet(QString("QLineEdit { background-color: %1; }").arg(colour));
  // Always the edit's own height (the designed 21 pixels or what the font
  // needs), so that no layout squeezes its text.
  e->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return e;
}

// Rows of edits as close as the designed window has them.
template <typename Layout> Layout *compact(Layout *layout) {
  layout->setContentsMargins(6, 2, 6, 4);
  layout->setSpacing(3);
  return layout;
}

QToolButton *glyphButton(const char *name, QStyle::StandardPixmap icon, const QString &tip) {
  auto *b = new QToolButton;
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setFixedSize(23, 22);
  b->setIcon(b->style()->standardIcon(icon));
  b->setToolTip(tip);
  return b;
}

// Both dialogs start in a Datum folder under the working folder. Only saving asks before it
// overwrites, and only saving proposes a name.
platform::qt::FileDialogOptions datumDialog(bool save, const QString &name) {
  platform::qt::FileDialogOptions o;
  o.title = save ? "Save Datum As" : "Open Datum";
  o.filter = "TVX Datum [*.datum]|*.datum";
  o.defaultExtension = "datum";
  o.initialFolder = QDir::current().filePath("Datum");
  o.fileName = name;
  o.confirmOverwrite = save;
  return o;
}

} // namespace

Tfd::Tfd(platform::qt::MessageBoxes &messages, platform::qt::FileDialogs &files, QWidget *parent)
    : QDialog(parent, Qt::Tool), messages_(messages), files_(files) {
  setObjectName("fd");
  setWindowTitle("Datum Definition");
  setFont(QFont("Tahoma", 8));
  setSizeGripEnabled(true);

  // One side of the dialog. names follows the layout: name, semi major axis, inverse flattening,
  // then scale, rotations and shifts; the assignments below depend on these positions. edits()
  // uses another order, that of the datum file.
  struct SideSpec {
    bool a;
    const char *colour;
    const char *panel;
    const char *nameCaption;
    const char *ellipsoidCaption;
    std::array<const char *, 10> names;
    const char *open;
    const char *save;
  };
  const SideSpec sides[] = {
      {true,
       "aqua",
       "TargetPanel",
       "Datum A [Blue]; Name && Description",
       "Ellipsoid Definition",
       {"TargetDatumName", "WGSa", "WGSf_1", "WGSm", "WGSrx", "WGSry", "WGSrz", "WGSdx", "WGSdy",
        "WGSdz"},
       "Datum1Open",
       "Datum1Save"},
      {false,
       "lime",
       "SourcePanel",
       "Datum B [Green]; Name && Description",
       "Source Ellipsoid Definition",
       {"SourceDatumName", "LOCa", "LOCf_1", "LOCm", "LOCrx", "LOCry", "LOCrz", "LOCdx", "LOCdy",
        "LOCdz"},
       "Datum2Open",
       "Datum2Save"},
  };
  auto *outer = new QVBoxLayout(this);
  auto *panels = new QHBoxLayout;
  outer->addLayout(panels);
  for (const SideSpec &side : sides) {
    std::array<QLineEdit *, 10> e;
    for (std::size_t i = 0; i < e.size(); ++i)
      e[i] = edit(side.names[i], side.colour);
    if (side.a) {
      TargetDatumName = e[0], WGSa = e[1], WGSf_1 = e[2], WGSm = e[3], WGSrx = e[4];
      WGSry = e[5], WGSrz = e[6], WGSdx = e[7], WGSdy = e[8], WGSdz = e[9];
    } else {
      SourceDatumName = e[0], LOCa = e[1], LOCf_1 = e[2], LOCm = e[3], LOCrx = e[4];
      LOCry = e[5], LOCrz = e[6], LOCdx = e[7], LOCdy = e[8], LOCdz = e[9];
    }
    auto *panel = new QWidget;
    panel->setObjectName(side.panel);
    panel->setMinimumWidth(360);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    // "&&" shows one ampersand in a caption.
    auto *nameBox = new QGroupBox(side.nameCaption);
    auto *nameRow = compact(new QHBoxLayout(nameBox));
    e[0]->setToolTip("Description of datum");
    // textEdited comes only from typing, so the setText here does not call the handler again, and
    // names set by setDatum keep their case. setText moves the cursor to the end; without
    // restoring its position, typing in the middle of a name would jump.
    connect(e[0], &QLineEdit::textEdited, e[0], [field = e[0]](const QString &text) {
      const int cursor = field->cursorPosition();
      field->setText(text.toUpper());
      field->setCursorPosition(cursor);
    });
    auto *open = glyphButton(side.open, QStyle::SP_DialogOpenButton, "Open datum file");
    auto *save = glyphButton(side.save, QStyle::SP_DialogSaveButton, "Save datum file");
    (side.a ? Datum1Open : Datum2Open) = open;
    (side.a ? Datum1Save : Datum2Save) = save;
    nameRow->addWidget(e[0]);
    nameRow->addWidget(open);
    nameRow->addWidget(save);
    column->addWidget(nameBox);

    auto *ellipsoidBox = new QGroupBox(side.ellipsoidCaption);
    auto *ellipsoidForm = compact(new QFormLayout(ellipsoidBox));
    ellipsoidForm->addRow("Semi major axis", e[1]);
    ellipsoidForm->addRow("Inverse flattening", e[2]);
    column->addWidget(ellipsoidBox);

    auto *parameterBox = new QGroupBox("Transformation Parameters to WGS-84");
    auto *parameterForm = compact(new QFormLayout(parameterBox));
    const char *labels[] = {"Scale Difference:", "X Rotation:", "Y Rotation:", "Z Rotation:",
                            "X Shift:",          "Y Shift:",    "Z Shift:"};
    // The seven parameters start at index 3: label 0, the scale, goes with e[3], and label 6, the
    // Z shift, with e[9].
    for (int i = 0; i < 7; ++i)
      parameterForm->addRow(labels[i], e[static_cast<std::size_t>(i + 3)]);
    column->addWidget(parameterBox);
    column->addStretch();
    panels->addWidget(panel);

    // The callback is looked up at each change because the owner sets it after construction. Qt
    // sends textChanged for an edit only when its text really changes, so opening a datum that
    // differs in all ten values calls it ten times.
    for (QLineEdit *field : e)
      connect(field, &QLineEdit::textChanged, this, [this] {
        if (TargetDatumNameChange) TargetDatumNameChange();
      });
  }
  BitBtn1 = new QPushButton("&Close");
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setFixedSize(76, 30);
  outer->addWidget(BitBtn1, 0, Qt::AlignRight);

  connect(BitBtn1, &QPushButton::clicked, this, [this] { guard([this] { BitBtn1Click(); }); });
  connect(Datum1Open, &QToolButton::clicked, this,
          [this] { guard([this] { Datum1OpenClick(); }); });
  connect(Datum2Open, &QToolButton::clicked, this,
          [this] { guard([this] { Datum2OpenClick(); }); });
  connect(Datum1Save, &QToolButton::clicked, this,
          [this] { guard([this] { Datum1SaveClick(); }); });
  connect(Datum2Save, &QToolButton::clicked, this,
          [this] { guard([this] { Datum2SaveClick(); }); });
  // The designed size, or what the edits at their full height need.
  ensurePolished();
  resize(QSize(728, 386).expandedTo(minimumSizeHint()));
}

void Tfd::guard(const std::function<void()> &handler) {
  platform::qt::guarded(messages_, this, "Terravix", handler);
}

// The order must stay that of datumFileFields, since datum() and setDatum() pair the two lists by
// index alone; swapping two entries here would silently swap two parameters.
std::array<QLineEdit *, 10> Tfd::edits(bool a) const {
  // Datum-file order: name, m, rx, ry, rz, dx, dy, dz, a, 1/f.
  if (a) return {TargetDatumName, WGSm, WGSrx, WGSry, WGSrz, WGSdx, WGSdy, WGSdz, WGSa, WGSf_1};
  return {SourceDatumName, LOCm, LOCrx, LOCry, LOCrz, LOCdx, LOCdy, LOCdz, LOCa, LOCf_1};
}

DatumDefinition Tfd::datum(bool a) const {
  DatumDefinition d;
  // The pointers lead into d, so the loop fills d itself. Texts are taken as typed, without a
  // check; saveFrom tests them with datumProblem.
  auto fields = datumFileFields(d);
  auto e = edits(a);
  for (std::size_t i = 0; i < fields.size(); ++i)
    *fields[i] = e[i]->text().toStdString();
  return d;
}

Datums Tfd::datums() const {
  return {datum(true), datum(false)};
}

void Tfd::setDatum(bool a, const DatumDefinition &d) {
  auto fields = datumFileFields(d);
  auto e = edits(a);
  for (std::size_t i = 0; i < fields.size(); ++i)
    e[i]->setText(QString::fromStdString(*fields[i]));
}

// Equal names only bring up the message; the window is hidden either way. The comparison is exact,
// so two empty names are equal, while ED50 and Ed50 differ.
void Tfd::BitBtn1Click() {
  if (SourceDatumName->text() == TargetDatumName->text())
    messages_.show(this, "Terravix", kSameNamesMessage, platform::qt::MessageIcon::Information,
                   platform::qt::MessageButtons::Ok);
  hide();
}

// Cancelling the dialog leaves everything alone. setDatum comes last, so an exception from the
// read skips it; the changes it makes run the TargetDatumNameChange callback.
void Tfd::openInto(bool a) {
  auto path = files_.openFile(this, datumDialog(false, {}));
  if (!path) return;
  // Read and checked before anything changes: a file that cannot be read or
  // is no datum file leaves the edits as they were.
  DatumDefinition d = readDatumFile(path->toStdString());
  // Null until the main window attaches its memo.
  if (TempMemo) {
    QStringList lines;
    for (const std::string *field : datumFileFields(d))
      lines << QString::fromStdString(*field);
    TempMemo->setPlainText(lines.join('\n'));
  }
  setDatum(a, d);
}

// The check comes before the file dialog, so a datum with a problem never gets as far as choosing
// a path. The edits are read once: the datum that was checked is the one written.
void Tfd::saveFrom(bool a) {
  const DatumDefinition d = datum(a);
  // Only a datum that opens again is saved.
  if (auto problem = datumProblem(d, a ? kDatumALabel : kDatumBLabel)) {
    messages_.show(this, "Terravix", QString::fromStdString("This datum is not saved: " + *problem),
                   platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
    return;
  }
  auto path = files_.saveFile(this, datumDialog(true, QString::fromStdString(d.name)));
  if (!path) return;
  // Each CRLF becomes one character first, so that chopped(1) can take off a whole line end.
  if (TempMemo)
    TempMemo->setPlainText(
        QString::fromStdString(datumFileText(d)).replace("\r\n", "\n").chopped(1));
  writeDatumFile(d, path->toStdString());
}

} // namespace terravix
