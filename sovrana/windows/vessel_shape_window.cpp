/*
 * Shows the five measures of the vessel symbol as free text and keeps them in the settings file.
 * Construction builds the fields and then loads the stored texts into them; from there texts() and
 * setTexts() carry the whole set between the fields and the load, default, check and save
 * functions. Default only fills the fields, and nothing reaches the file until the save button has
 * checked every text.
 */
#include "sovrana/windows/vessel_shape_window.h"

#include "sovrana/core/vessel_shape_settings.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sovrana {

TFShape::TFShape(WindowEnvironment services, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      services_(std::move(services)) {
  setObjectName(QStringLiteral("FShape"));
  setWindowTitle(QStringLiteral("Vessel Geometry"));
  GroupBox1 = new QGroupBox(QStringLiteral("All in one pole"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto *form = new QFormLayout(GroupBox1);
  // Takes the member pointer by reference, so that one call both creates the field and fills in
  // the member. The caption's object name is derived from the field's, as in edRadious_label, and
  // lookups by name depend on that form.
  const auto field = [&](QLineEdit *&edit, const char *name, const char *label,
                         const char *design) {
    edit = new QLineEdit(QString::fromLatin1(design), GroupBox1);
    edit->setObjectName(QString::fromLatin1(name));
    auto *caption = new QLabel(QString::fromLatin1(label), GroupBox1);
    caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("_label"));
    caption->setBuddy(edit);
    form->addRow(caption, edit);
  };
  // The last argument is only a starting text; FormCreate replaces it before the constructor ends.
  field(edAmount, "edAmount", "Total number of circles", "2");
  field(edRadious, "edRadious", "Radious of first circle", "10");
  field(edInterval, "edInterval", "Offset to next circle", "10");
  field(edBArrow, "edBArrow", "Arrow's longitudal length", "100");
  field(edLArrow, "edLArrow", "Arrow's sideward length", "10");

  Label1 = new QLabel(QStringLiteral("Changes requires restart of program."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  bDefault = new QPushButton(QStringLiteral("Default"), this);
  bDefault->setObjectName(QStringLiteral("bDefault"));
  BitBtn1 = new QPushButton(QStringLiteral("Save && Hide"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(bDefault);
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(Label1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(bDefault, &QPushButton::clicked, this,
          [this] { Guarded(services_, this, [this] { bDefaultClick(); }); });
  connect(BitBtn1, &QPushButton::clicked, this,
          [this] { Guarded(services_, this, [this] { BitBtn1Click(); }); });
  // Must stay after the field() calls, because setTexts writes through the five pointers they set.
  FormCreate();
}

// The values are matched by position, in the struct's order and not that of the form's rows. All
// are strings, so a swapped pair would still compile and would store the radius as the interval.
VesselShapeTexts TFShape::texts() const {
  return {edAmount->text().toStdString(), edInterval->text().toStdString(),
          edRadious->text().toStdString(), edBArrow->text().toStdString(),
          edLArrow->text().toStdString()};
}

void TFShape::setTexts(const VesselShapeTexts &t) {
  edRadious->setText(Q(t.edRadious));
  edInterval->setText(Q(t.edInterval));
  edBArrow->setText(Q(t.edBArrow));
  edAmount->setText(Q(t.edAmount));
  edLArrow->setText(Q(t.edLArrow));
}

void TFShape::FormCreate() {
  // A key that is absent or holds no number comes back as that key's default, so the fields show a
  // usable set even on a first start.
  setTexts(LoadVesselShapeTexts(platform::profile::ProfileFile(services_.settingsPath)));
}

void TFShape::bDefaultClick() {
  setTexts(DefaultVesselShapeTexts());
}

void TFShape::BitBtn1Click() {
  // A text that is no number would come back as the key's default at the
  // next start, and the symbol would silently change: refuse it here, where
  // the operator can still correct it.
  const VesselShapeTexts current = texts();
  const auto checked = CheckVesselShapeTexts(current);
  // A text such as 1OO, with letters for zeros, ends here: the message names the field, the window
  // stays open and no key has been written, not even for the valid fields.
  if (const auto *error = std::get_if<FieldError>(&checked)) {
    ShowFieldError(services_, *this, *error);
    return;
  }
  platform::profile::ProfileFile settings(services_.settingsPath);
  // Saves the same copy that was checked, rather than reading the fields a second time.
  if (!SaveVesselShapeTexts(settings, current)) {
    // The language is asked for at the moment of failure, so the message follows the current
    // setting and not the one at construction.
    const bool tr = services_.turkish();
    services_.messages.show(this, kApplicationTitle,
                            Q(tr ? "Araç geometrisi ayar dosyasına yazılamadı: "
                                 : "The vessel shape could not be "
                                   "written to the settings file: ") +
                                QString::fromStdString(services_.settingsPath.string()),
                            platform::qt::MessageIcon::Error, platform::qt::MessageButtons::Ok);
    // Leaves the window visible, so the operator's texts stay on screen for another try.
    return;
  }
  // Hiding keeps the object and its texts; a later show does not load the file again, since only
  // the constructor does that.
  hide();
}

} // namespace sovrana
