#include "sovrana/windows/navset_window.h"

#include "sovrana/core/navigation_settings.h"
#include "sovrana/core/settings_file.h"
#include "sovrana/core/settings_writes.h"
#include "sovrana/core/sounding_settings.h"
#include "sovrana/windows/colour_box.h"
#include "sovrana/windows/up_down_edit.h"

#include "platform/profile/profile_file.h"
#include "platform/text/number_format.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

#include <climits>
#include <vector>

namespace sovrana {

namespace {

// The fields limit what is typed, as the design's character limits do; a
// text that the program puts in (from the settings file) is kept whole.
void LimitTyping(QLineEdit *field, const QString &pattern) {
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
}

// Whether a key pressed in the field is being handled: from its press to
// its release.
class KeyBeingTyped : public QObject {
public:
  explicit KeyBeingTyped(QLineEdit *field) : QObject(field) { field->installEventFilter(this); }
  bool typing() const { return typing_; }

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::KeyPress) typing_ = true;
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut) typing_ = false;
    return false;
  }

private:
  bool typing_ = false;
};

QLabel *Caption(const QString &name, const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

} // namespace

TNavset::TNavset(WindowEnvironment services, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      services_(std::move(services)) {
  setObjectName(QStringLiteral("Navset"));
  setWindowTitle(QStringLiteral("Navigation Setings"));

  GroupBox2 = new QGroupBox(QStringLiteral("Vessel C/W"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  VesselColor = new ColourBox(QStringLiteral("VesselColor"), GroupBox2);
  VesselWidthUpDown = new UpDownEdit(QStringLiteral("VesselWidth"), 0, 15, 1, GroupBox2);
  VesselWidth = VesselWidthUpDown->edit();
  LimitTyping(VesselWidth, QStringLiteral("[0-9]{0,1}"));
  auto *vessel = new QHBoxLayout(GroupBox2);
  vessel->addWidget(VesselColor, 1);
  vessel->addWidget(VesselWidthUpDown);

  GroupBox3 = new QGroupBox(QStringLiteral("Background color"), this);
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  fcadColor = new ColourBox(QStringLiteral("fcadColor"), GroupBox3);
  (new QHBoxLayout(GroupBox3))->addWidget(fcadColor);

  GroupBox1 = new QGroupBox(QStringLiteral("Tracks (Auto, Fix, Float)"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GridColor = new ColourBox(QStringLiteral("GridColor"), GroupBox1);
  ColorTracklines1 = new ColourBox(QStringLiteral("ColorTracklines1"), GroupBox1);
  ColorTracklines0 = new ColourBox(QStringLiteral("ColorTracklines0"), GroupBox1);
  TrackWidthUpDown = new UpDownEdit(QStringLiteral("TrackWidth"), 0, 15, 1, GroupBox1);
  TrackWidth = TrackWidthUpDown->edit();
  LimitTyping(TrackWidth, QStringLiteral(".{0,2}"));
  UpdateRateUpDown = new UpDownEdit(QStringLiteral("eUpdateRate"), 100, 5000, 100, GroupBox1);
  eUpdateRate = UpdateRateUpDown->edit();
  LimitTyping(eUpdateRate, QStringLiteral("[0-9]{0,8}"));
  TrackIntervalUpDown = new UpDownEdit(QStringLiteral("TrackInterval"), 0, 500, 1, GroupBox1);
  TrackInterval = TrackIntervalUpDown->edit();
  LimitTyping(TrackInterval, QStringLiteral("[0-9]{0,8}"));
  cLineOrDot = new QCheckBox(QStringLiteral("Track As Line"), GroupBox1);
  cLineOrDot->setObjectName(QStringLiteral("cLineOrDot"));
  Label5 = Caption(QStringLiteral("Label5"), QStringLiteral("Trackline Width"), GroupBox1);
  lUpdateRate = Caption(QStringLiteral("lUpdateRate"), QStringLiteral("Update (ms.)"), GroupBox1);
  Label3 = Caption(QStringLiteral("Label3"), QStringLiteral("Mark Interval"), GroupBox1);
  auto *tracks = new QGridLayout(GroupBox1);
  tracks->addWidget(GridColor, 0, 0);
  tracks->addWidget(ColorTracklines1, 0, 1);
  tracks->addWidget(ColorTracklines0, 0, 2);
  tracks->addWidget(Label5, 1, 0);
  tracks->addWidget(lUpdateRate, 1, 1);
  tracks->addWidget(Label3, 1, 2);
  tracks->addWidget(TrackWidthUpDown, 2, 0);
  tracks->addWidget(UpdateRateUpDown, 2, 1);
  tracks->addWidget(TrackIntervalUpDown, 2, 2);
  tracks->addWidget(cLineOrDot, 3, 0, 1, 3);

  Label7 = Caption(QStringLiteral("Label7"), QStringLiteral(" Alert for sallow water"), this);
  edDepthAlert1 = new QLineEdit(this);
  edDepthAlert1->setObjectName(QStringLiteral("edDepthAlert1"));
  auto *alert = new QHBoxLayout;
  alert->addWidget(Label7);
  alert->addWidget(edDepthAlert1);

  auto *top = new QHBoxLayout;
  top->addWidget(GroupBox2);
  top->addWidget(GroupBox3);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(GroupBox1);
  layout->addLayout(alert);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The design values.
  VesselColor->setColour(kNavy);
  fcadColor->setColour(kWhite);
  GridColor->setColour(kDesignRed);
  ColorTracklines1->setColour(kDesignGreen);
  ColorTracklines0->setColour(kDesignGreen);
  VesselWidth->setText(QStringLiteral("2"));
  TrackWidth->setText(QStringLiteral("0"));
  eUpdateRate->setText(QStringLiteral("1000"));
  TrackInterval->setText(QStringLiteral("0"));
  edDepthAlert1->setText(QStringLiteral("0.5"));

  connect(fcadColor, &ColourBox::colourChosen, this, [this](Colour colour) {
    if (setMapBackColor) setMapBackColor(colour);
  });
  connect(eUpdateRate, &QLineEdit::textChanged, this,
          [this] { Guarded(services_, this, [this] { eUpdateRateChange(); }); });
  for (QLineEdit *field : {TrackInterval, TrackWidth, VesselWidth, edDepthAlert1})
    connect(field, &QLineEdit::textChanged, this, [this, field] { refillWhenEmpty(field); });
  // The alarm depth typed is refused, as the offsets are, when the operator
  // ends typing (Enter, leaving the field) with a text that cannot be used;
  // the text it held before the typing is put back. A stored text is loaded
  // as it stands: the program tells it at start and raises no alarm while
  // it cannot be used.
  usableAlarm_ = edDepthAlert1->text();
  connect(edDepthAlert1, &QLineEdit::textChanged, this, [this] {
    if (!edDepthAlert1->isModified() && std::holds_alternative<double>(depthAlert()))
      usableAlarm_ = edDepthAlert1->text();
  });
  connect(edDepthAlert1, &QLineEdit::editingFinished, this,
          [this] { Guarded(services_, this, [this] { refuseUnusableAlarm(); }); });
  // The rate and the interval take digits alone: a character typed and
  // refused (a comma, a point, a sign) is said, naming the field, rather
  // than lost without a word. (A text the program puts in is refused by the
  // validator too, and kept whole: nothing is said of it.)
  for (const auto &[field, label] :
       {std::pair{eUpdateRate, lUpdateRate}, std::pair{TrackInterval, Label3}}) {
    auto *keys = new KeyBeingTyped(field);
    connect(field, &QLineEdit::inputRejected, this, [this, keys, field = field, label = label] {
      if (!keys->typing()) return;
      Guarded(services_, this, [&] {
        ShowFieldError(services_, *this,
                       WholeNumberTypingRefused(field->objectName().toStdString(),
                                                label->text().toStdString()));
      });
    });
  }
  // Only what the operator types is refused; a stored width the map cannot
  // draw with is drawn at the nearest one it can (the map loop says so).
  for (QLineEdit *field : {TrackWidth, VesselWidth}) {
    drawableWidth_[field] = field->text();
    connect(field, &QLineEdit::textChanged, this, [this, field] {
      if (std::holds_alternative<int>(PenWidthField(field->text().toStdString(), "", "")))
        drawableWidth_[field] = field->text();
    });
    connect(field, &QLineEdit::textEdited, this, [this, field] {
      Guarded(services_, this, [this, field] { refuseUndrawableWidth(field); });
    });
  }
}

void TNavset::refuseUndrawableWidth(QLineEdit *field) {
  if (field->text().isEmpty()) return; // refilled
  const FieldResult<int> width = field == TrackWidth ? trackWidth() : vesselWidth();
  const auto *error = std::get_if<FieldError>(&width);
  if (!error) return;
  const FieldError refused = *error;
  field->setText(drawableWidth_[field]);
  ShowFieldError(services_, *this, refused);
}

void TNavset::refuseUnusableAlarm() {
  if (!edDepthAlert1->isModified()) return;
  const FieldResult<double> alarm = depthAlert();
  const auto *error = std::get_if<FieldError>(&alarm);
  if (!error) {
    usableAlarm_ = edDepthAlert1->text();
    edDepthAlert1->setModified(false);
    return;
  }
  const FieldError refused = *error;
  edDepthAlert1->setText(usableAlarm_); // no longer modified
  ShowFieldError(services_, *this, refused);
}

QLineEdit *TNavset::textField(std::string_view control) const {
  return findChild<QLineEdit *>(Q(control));
}

ColourBox *TNavset::colourBox(std::string_view control) const {
  return findChild<ColourBox *>(Q(control));
}

void TNavset::refillWhenEmpty(QLineEdit *field) {
  if (!field->text().isEmpty()) return;
  if (const auto text = RefillText(field->objectName().toStdString())) field->setText(Q(*text));
}

void TNavset::eUpdateRateChange() {
  if (eUpdateRate->text().isEmpty()) {
    eUpdateRate->setText(QStringLiteral("1000")); // runs this handler again
    return;
  }
  const auto rate = IntegerField(eUpdateRate->text().toStdString(), "eUpdateRate",
                                 lUpdateRate->text().toStdString());
  if (const auto *error = std::get_if<FieldError>(&rate)) {
    // Only a stored rate can be no whole number (typing takes digits alone).
    FieldError kept = *error;
    kept.problem = FieldError::Problem::CannotBeUsed;
    kept.detail = {"the map timer keeps the interval it has, and the track marks theirs",
                   "harita zamanlayıcısı ve iz işaretleri mevcut aralıklarını korur"};
    ShowFieldError(services_, *this, kept);
    return;
  }
  const std::int64_t ms = std::get<std::int64_t>(rate);
  if (setMapTimerInterval)
    setMapTimerInterval(ms <= 0 ? 0 : int(std::min<std::int64_t>(ms, INT_MAX)));
  if (const auto interval = TrackIntervalForUpdateRate(ms))
    TrackInterval->setText(QString::number(*interval));
}

void TNavset::FormShow() {
  LoadPlacement(*this, services_, "Navset", false);
  loadSettings();
}

void TNavset::loadSettings() {
  std::vector<platform::profile::ProfileKey> names;
  for (const NavigationKey &key : NavigationKeys())
    names.push_back({kNavigationSection, key.key});
  const platform::profile::ProfileReading settings(
      platform::profile::ProfileFile(services_.settingsPath), names);
  for (const NavigationKey &key : NavigationKeys()) {
    switch (key.kind) {
    case NavigationValue::Text:
      textField(key.control)
          ->setText(Q(settings.readString(kNavigationSection, key.key, key.fallback)));
      break;
    case NavigationValue::Colour:
      colourBox(key.control)
          ->setColour(Colour(settings.readInteger(kNavigationSection, key.key,
                                                  *platform::text::parseInteger(key.fallback))));
      break;
    case NavigationValue::Boolean:
      cLineOrDot->setChecked(settings.readInteger(kNavigationSection, key.key,
                                                  *platform::text::parseInteger(key.fallback)) !=
                             0);
      break;
    }
  }
}

void TNavset::FormCloseQuery() {
  // An alarm depth being typed that cannot be used is not stored: the last
  // usable one is.
  if (edDepthAlert1->isModified() && std::holds_alternative<FieldError>(depthAlert()))
    edDepthAlert1->setText(usableAlarm_);
  // A failed write leaves the file as it was; the settings stay in the
  // window for the run.
  std::vector<SettingWrite> writes;
  for (const NavigationKey &key : NavigationKeys()) {
    std::string value;
    switch (key.kind) {
    case NavigationValue::Text:
      value = textField(key.control)->text().toStdString();
      break;
    case NavigationValue::Colour:
      value = std::to_string(colourBox(key.control)->colour());
      break;
    case NavigationValue::Boolean:
      value = BooleanText(cLineOrDot->isChecked());
      break;
    }
    writes.push_back({kNavigationSection, std::string(key.key), std::move(value)});
  }
  const bool stored = WriteSettings(services_.settingsPath, writes);
  if (!SavePlacement(*this, services_.settingsPath, "Navset") || !stored)
    TellSettingsNotWritten(services_, this);
}

void TNavset::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) Guarded(services_, this, [this] { FormShow(); });
}

void TNavset::closeEvent(QCloseEvent *event) {
  Guarded(services_, this, [this] { FormCloseQuery(); });
  event->accept();
}

void TNavset::keyPressEvent(QKeyEvent *event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
    return QWidget::keyPressEvent(event);
  event->accept();
  Guarded(services_, this, [this] {
    const Colour background = fcadColor->colour();
    loadSettings();
    // A colour put back by the program is no choice of the operator's: the
    // map is given it here, as the choice gave it the other.
    if (fcadColor->colour() != background && setMapBackColor) setMapBackColor(fcadColor->colour());
  });
  close();
}

void TNavset::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) SavePlacement(*this, services_.settingsPath, "Navset");
}

FieldResult<int> TNavset::vesselWidth() const {
  return PenWidthField(VesselWidth->text().toStdString(), "VesselWidth", "Vessel C/W");
}

FieldResult<int> TNavset::trackWidth() const {
  return PenWidthField(TrackWidth->text().toStdString(), "TrackWidth",
                       Label5->text().toStdString());
}

FieldResult<std::int64_t> TNavset::trackInterval() const {
  return CountField(TrackInterval->text().toStdString(), "TrackInterval",
                    Label3->text().toStdString());
}

DisplaySetting TNavset::vesselWidthForDrawing() const {
  return PenWidthForDrawing(VesselWidth->text().toStdString(), "VesselWidth", "Vessel C/W");
}

DisplaySetting TNavset::trackWidthForDrawing() const {
  return PenWidthForDrawing(TrackWidth->text().toStdString(), "TrackWidth",
                            Label5->text().toStdString());
}

DisplaySetting TNavset::trackIntervalForDrawing() const {
  return TrackIntervalForDrawing(TrackInterval->text().toStdString(), Label3->text().toStdString());
}

FieldResult<double> TNavset::depthAlert() const {
  return SettingEntry(SoundingSetting::AlarmDepth, edDepthAlert1->text().toStdString(),
                      services_.turkish());
}

} // namespace sovrana
