/*
 * Makes run lines for the map in two ways, perpendicular and parallel, each with its own fields
 * and Generate button. Points picked on the map are written into both sets of fields. Generate
 * reads the texts, has the lines worked out, draws them on one shared layer that is emptied first,
 * and then stores the fields as settings, from which the constructor fills them the next time. An
 * edit's object name is also its settings key, so renaming one loses the value stored for it.
 */
#include "sovrana/windows/runline_window.h"

#include "sovrana/core/run_lines.h"
#include "sovrana/core/settings_writes.h"

#include "platform/profile/profile_file.h"
#include "platform/text/number_format.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <iterator>
#include <string>
#include <vector>

namespace sovrana {

namespace {

QGroupBox *Group(const char *name, const char *title, QWidget *parent) {
  auto *group = new QGroupBox(QString::fromLatin1(title), parent);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

QLineEdit *LabelledEdit(const char *name, const char *label, QGroupBox *group) {
  // The first edit of a group creates its form layout; the later ones find it and add a row below.
  auto *form = qobject_cast<QFormLayout *>(group->layout());
  if (!form) form = new QFormLayout(group);
  auto *edit = new QLineEdit(group);
  edit->setObjectName(QString::fromLatin1(name));
  auto *caption = new QLabel(QString::fromLatin1(label), group);
  caption->setObjectName(QString::fromLatin1(name) + QStringLiteral("_label"));
  caption->setBuddy(edit);
  form->addRow(caption, edit);
  return edit;
}

// Always two decimals, so 1234.5 becomes 1234.50. The lines are generated from the field texts, so
// a picked point counts at this precision.
QString Coordinate(double value) {
  return QString::fromStdString(platform::text::formatFixed(value, 2));
}

std::string Text(const QLineEdit *edit) {
  return edit->text().toStdString();
}

} // namespace

TfRunline1::TfRunline1(WindowEnvironment services, QWidget *parent)
    // It asks for clicks on the map: a click there raises the main window,
    // which must not then hide it.
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), services_(std::move(services)) {
  setObjectName(QStringLiteral("fRunline1"));
  setWindowTitle(QStringLiteral("Runline"));

  frParameters = Group("frParameters", "PERPENDICULAR LINES", this);
  gFromPoint1 = Group("gFromPoint1", "From Point", frParameters);
  eE1 = LabelledEdit("eE1", "Easting", gFromPoint1);
  eN1 = LabelledEdit("eN1", "Northing", gFromPoint1);
  gToPoint1 = Group("gToPoint1", "To Point", frParameters);
  eE2 = LabelledEdit("eE2", "Easting", gToPoint1);
  eN2 = LabelledEdit("eN2", "Northing", gToPoint1);
  gOffsets1 = Group("gOffsets1", "Offsets", frParameters);
  eDist = LabelledEdit("eDist", "Distance", gOffsets1);
  eSpace = LabelledEdit("eSpace", "Spacing", gOffsets1);
  Label1 = new QLabel(QStringLiteral("Click to select begining and end of runlines"), frParameters);
  Label1->setObjectName(QStringLiteral("Label1"));
  bGenerate1 = new QPushButton(QStringLiteral("Generate"), frParameters);
  bGenerate1->setObjectName(QStringLiteral("bGenerate1"));

  frParameters2 = Group("frParameters2", "PARALLEL LINES", this);
  gFromPoint2 = Group("gFromPoint2", "From Point", frParameters2);
  eE11 = LabelledEdit("eE11", "Easting", gFromPoint2);
  eN11 = LabelledEdit("eN11", "Northing", gFromPoint2);
  gToPoint2 = Group("gToPoint2", "To Point", frParameters2);
  eE22 = LabelledEdit("eE22", "Easting", gToPoint2);
  eN22 = LabelledEdit("eN22", "Northing", gToPoint2);
  gOffsets2 = Group("gOffsets2", "Offsets", frParameters2);
  eDistance = LabelledEdit("eDistance", "Distance", gOffsets2);
  eCount = LabelledEdit("eCount", "Count", gOffsets2);
  Label2 =
      new QLabel(QStringLiteral("Click to select begining and end of runlines"), frParameters2);
  Label2->setObjectName(QStringLiteral("Label2"));
  bGenerate2 = new QPushButton(QStringLiteral("Generate"), frParameters2);
  bGenerate2->setObjectName(QStringLiteral("bGenerate2"));

  // The tuples hold pointers, so the copies made by the loop still act on the window's own
  // widgets. Both frames get the same arrangement: groups side by side, then the hint, then the
  // button.
  for (auto [frame, from, to, offsets, label, generate] :
       {std::tuple{frParameters, gFromPoint1, gToPoint1, gOffsets1, Label1, bGenerate1},
        std::tuple{frParameters2, gFromPoint2, gToPoint2, gOffsets2, Label2, bGenerate2}}) {
    auto *points = new QHBoxLayout;
    points->addWidget(from);
    points->addWidget(to);
    points->addWidget(offsets);
    auto *column = new QVBoxLayout(frame);
    column->addLayout(points);
    column->addWidget(label);
    column->addWidget(generate, 0, Qt::AlignRight);
    // Stays off until `pickEnd` is called, even though `FormCreate` fills in stored coordinates.
    generate->setEnabled(false);
  }

  bClear = new QPushButton(QStringLiteral("Clear"), this);
  bClear->setObjectName(QStringLiteral("bClear"));
  bCancel = new QPushButton(QStringLiteral("Close"), this);
  bCancel->setObjectName(QStringLiteral("bCancel"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bClear);
  buttons->addWidget(bCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(frParameters);
  layout->addWidget(frParameters2);
  layout->addLayout(buttons);

  // Turns a member function into a slot that runs through `Guarded`, so the four buttons share one
  // way of handling failures.
  const auto guard = [this](void (TfRunline1::*handler)()) {
    return [this, handler] { Guarded(services_, this, [this, handler] { (this->*handler)(); }); };
  };
  connect(bGenerate1, &QPushButton::clicked, this, guard(&TfRunline1::bGenerate1Click));
  connect(bGenerate2, &QPushButton::clicked, this, guard(&TfRunline1::bGenerate2Click));
  connect(bClear, &QPushButton::clicked, this, guard(&TfRunline1::bClearClick));
  connect(bCancel, &QPushButton::clicked, this, guard(&TfRunline1::bCancelClick));
  // Has to come after the edits are built and named, since it takes its keys from their names.
  FormCreate();
}

void TfRunline1::FormCreate() {
  // Each field with the text it gets when the settings hold none: without a stored spacing,
  // `eSpace` starts at 10.
  const std::pair<QLineEdit *, const char *> fields[] = {
      {eE1, "0"},  {eN1, "0"},  {eE2, "0"},  {eN2, "0"},  {eSpace, "10"}, {eDist, "100"},
      {eE11, "0"}, {eN11, "0"}, {eE22, "0"}, {eN22, "0"}, {eCount, "50"}, {eDistance, "10"},
  };
  std::string keys[std::size(fields)];
  platform::profile::ProfileKey names[std::size(fields)];
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    keys[i] = fields[i].first->objectName().toStdString();
    names[i] = {kRunlineSection, keys[i]};
  }
  // All the keys are gathered first, so that one reading of the settings file serves the twelve
  // fields.
  const platform::profile::ProfileReading settings(
      platform::profile::ProfileFile(services_.settingsPath), names);
  for (std::size_t i = 0; i < std::size(fields); ++i)
    fields[i].first->setText(Q(settings.readString(kRunlineSection, keys[i], fields[i].second)));
}

void TfRunline1::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system, for example when the window is restored after
  // being minimised. Loading the placement then would undo a move made in the meantime.
  if (!event->spontaneous()) LoadPlacement(*this, services_, "fRunline1", false);
}

// The start goes into both sets of fields, so the operator can choose the kind of line after
// picking. It does not enable the Generate buttons.
void TfRunline1::pickStart(double easting, double northing) {
  eE1->setText(Coordinate(easting));
  eN1->setText(Coordinate(northing));
  eE11->setText(Coordinate(easting));
  eN11->setText(Coordinate(northing));
}

void TfRunline1::pickEnd(double easting, double northing) {
  eE2->setText(Coordinate(easting));
  eN2->setText(Coordinate(northing));
  // A picked end is what enables Generate; the start may have been picked, typed or read from the
  // settings.
  bGenerate1->setEnabled(true);
  eE22->setText(Coordinate(easting));
  eN22->setText(Coordinate(northing));
  bGenerate2->setEnabled(true);
}

// Answers the run line layer, emptied, or -1 while there is no map. A negative answer from
// `LayerFindByName` means that the layer does not exist yet and is opened here.
int TfRunline1::prepareLayer() {
  if (!map_) return -1;
  int layer = map_->LayerFindByName(kRunlineLayerName);
  if (layer < 0)
    layer = map_->LayerOpen(kRunlineLayerName); // a new layer is empty
  else
    map_->CadClearShapes(layer);
  return layer;
}

// The lines replace those drawn before, whichever button made them, because both ways use the same
// layer. An empty list leaves that layer empty.
void TfRunline1::draw(const std::vector<PlaneLine> &lines) {
  const int layer = prepareLayer();
  if (layer < 0) return;
  for (const PlaneLine &line : lines)
    map_->DrawLine(line.from.x, line.from.y, line.to.x, line.to.y, layer);
}

// The texts are stored as typed, not as the numbers read from them. A failed write is told to the
// operator, and the lines already drawn stay.
void TfRunline1::store(std::initializer_list<QLineEdit *> fields) {
  std::vector<SettingWrite> writes;
  for (QLineEdit *edit : fields)
    writes.push_back(
        {kRunlineSection, edit->objectName().toStdString(), edit->text().toStdString()});
  if (!WriteSettings(services_.settingsPath, writes)) TellSettingsNotWritten(services_, this);
}

void TfRunline1::bGenerate1Click() {
  // The texts are passed by position, spacing before distance; swapping them would still compile.
  // The answer holds either an error or the lines.
  const auto lines = GeneratePerpendicular(
      {Text(eE1), Text(eN1), Text(eE2), Text(eN2), Text(eSpace), Text(eDist)});
  if (const auto *error = std::get_if<FieldError>(&lines)) {
    ShowFieldError(services_, *this, *error);
    // Leaving here keeps the lines on the map and the stored settings as they were.
    return;
  }
  draw(std::get<std::vector<PlaneLine>>(lines));
  // Stored last, so only values that gave lines reach the settings file.
  store({eE1, eN1, eE2, eN2, eSpace, eDist});
}

void TfRunline1::bGenerate2Click() {
  // Here the count comes before the distance. The order in the `store` call below does not matter,
  // since each value is written under its field's name.
  const auto lines = GenerateParallel(
      {Text(eE11), Text(eN11), Text(eE22), Text(eN22), Text(eCount), Text(eDistance)});
  if (const auto *error = std::get_if<FieldError>(&lines)) {
    ShowFieldError(services_, *this, *error);
    return;
  }
  draw(std::get<std::vector<PlaneLine>>(lines));
  store({eE11, eN11, eE22, eN22, eDistance, eCount});
}

// Empties the layer, or opens an empty one if there was none. The fields, the stored settings and
// the Generate buttons stay as they are, so the same lines can be drawn again.
void TfRunline1::bClearClick() {
  prepareLayer();
}

} // namespace sovrana
