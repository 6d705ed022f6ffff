/*
 * Runs a dialog of survey offsets and names between the settings file and the operator. Each
 * showing loads the fields from the file; a number is checked when its field is left, and the
 * whole set when the operator saves. A save appends a report, stores the settings and may start
 * acquisition, while cancelling stores only the window's placement. The set `reached_` links
 * showing, event filter and exit check: it holds the number fields the operator has come to or
 * typed in since the last showing. A one-second timer keeps the clock label current.
 */
#include "sovrana/windows/offsets_window.h"

#include "sovrana/core/date_texts.h"
#include "sovrana/core/day_folders.h"
#include "sovrana/core/device_settings.h"
#include "sovrana/core/field_error.h"
#include "sovrana/core/placement.h"
#include "sovrana/core/settings_writes.h"
#include "sovrana/core/text_files.h"
#include "sovrana/windows/language_captions.h"
#include "sovrana/windows/window_basics.h"

#include "platform/profile/profile_file.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace sovrana {

namespace {

// Loading in `FormShow` and storing in `BitBtn1Click` both use this section; changing it for one
// alone would keep saved values from coming back.
constexpr const char *kOffsetsSection = "ECHOSOUNDER_OFFSETS";

// The picture beside the fields: the vessel across, with the water line, the
// transducer below it and the GNSS antenna above it, and the three
// distances the fields hold.
QPixmap offsetsPicture() {
  QPixmap pixmap(190, 250);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Pixel rows counted downwards, so the antenna at 30 is the highest. The distances drawn are A =
  // 205 - 150 = 55, B = 205 - 30 = 175 and C = 150 - 30 = 120, which keeps B = A + C true in the
  // picture.
  const int water = 150, transducer = 205, antenna = 30, mast = 95;
  p.fillRect(0, water, 190, 100, QColor(200, 225, 250));
  p.setPen(QPen(QColor(30, 90, 180), 2));
  p.drawLine(0, water, 190, water);
  QPainterPath hull;
  hull.moveTo(30, 125);
  hull.lineTo(160, 125);
  hull.cubicTo(160, 175, 130, 190, mast, 190);
  hull.cubicTo(60, 190, 30, 175, 30, 125);
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(QColor(235, 235, 235));
  p.drawPath(hull);
  p.drawLine(mast, 125, mast, antenna + 8);
  p.setBrush(Qt::black);
  p.drawEllipse(QPoint(mast, antenna), 8, 5);      // antenna
  p.drawRect(mast - 6, 190, 12, transducer - 190); // transducer
  // Draws one distance as a vertical line with a tick at each end and its letter beside the
  // middle. For A the text baseline lies at (150 + 205) / 2 + 5 = 182 in whole numbers.
  auto dimension = [&](int x, int from, int to, const QString &name) {
    p.setPen(QPen(Qt::red, 1));
    p.drawLine(x, from, x, to);
    p.drawLine(x - 4, from, x + 4, from);
    p.drawLine(x - 4, to, x + 4, to);
    p.drawText(x + 5, (from + to) / 2 + 5, name);
  };
  dimension(15, water, transducer, "A");
  dimension(170, antenna, transducer, "B");
  dimension(125, antenna, water, "C");
  return pixmap;
}

// The object name is used by the code: `numberFieldExit` passes it to the refusal message, and
// `BitBtn1Click` finds the field to focus by it. Renaming a field means keeping both in step.
QLineEdit *field(QWidget *parent, const char *name) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QWidget *buddy = nullptr) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(name);
  if (buddy) l->setBuddy(buddy);
  return l;
}

// Pairs a settings key with a pointer to member, so that one constant table serves whichever
// window object `FormShow` runs on.
struct Key {
  const char *key;
  QLineEdit *TOffsets::*field;
};
// The clock label has no row here, because its text comes from the timer and not from the file.
const Key kLoadedKeys[] = {
    {"Offset A", &TOffsets::OffsetA},      {"Offset B", &TOffsets::OffsetB},
    {"Offset C", &TOffsets::OffsetC},      {"SV", &TOffsets::SV},
    {"Tide Height", &TOffsets::TideHt},    {"SurveyLocation", &TOffsets::Location},
    {"SurveyBoat", &TOffsets::SurveyBoat}, {"Surveyor", &TOffsets::Surveyor},
};

// Whether the operator moved the focus into a field themselves (a click, Tab
// or a shortcut), rather than the window giving it its first field.
bool ByTheOperator(Qt::FocusReason reason) {
  // A plain `setFocus()` carries Qt::OtherFocusReason and so does not count. When the program puts
  // the focus back after a refusal, that alone does not mark the field as reached.
  return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
         reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

TOffsets::TOffsets(WindowEnvironment environment, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      env_(std::move(environment)) {
  setObjectName("Offsets");
  setWindowTitle("Offsets Essential for Post Processing / Recovery");
  setModal(false);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(offsetsPicture());

  OffsetA = field(this, "OffsetA");
  OffsetB = field(this, "OffsetB");
  OffsetC = field(this, "OffsetC");
  SV = field(this, "SV");
  TideHt = field(this, "TideHt");
  Location = field(this, "Location");
  SurveyBoat = field(this, "SurveyBoat");
  Surveyor = field(this, "Surveyor");
  time = label(this, "time", QString());
  bSVP = new QPushButton("Sound Velocity Profile", this);
  bSVP->setObjectName("bSVP");

  auto *grid = new QGridLayout;
  int row = 0;
  // `row` is captured by reference and advanced by each call, so the order of the calls is the
  // order of the rows on screen.
  auto numberRow = [&](const char *letterName, const QString &letter, QLineEdit *edit,
                       const char *unitName, const QString &unit) {
    grid->addWidget(label(this, letterName, letter, edit), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(label(this, unitName, unit), row, 2);
    ++row;
  };
  numberRow("LabelA", "A", OffsetA, "LabelAUnit", "m");
  numberRow("LabelB", "B", OffsetB, "LabelBUnit", "m");
  numberRow("LabelC", "C", OffsetC, "LabelCUnit", "m");
  numberRow("Label7", "Sound Velocity", SV, "LabelSVUnit", "m/s");
  numberRow("Label14", "Tide Ht", TideHt, "LabelTideUnit", "m");
  auto nameRow = [&](const char *name, const QString &caption, QLineEdit *edit) {
    grid->addWidget(label(this, name, caption, edit), row, 0);
    grid->addWidget(edit, row, 1, 1, 2);
    ++row;
  };
  nameRow("Label5", "Location", Location);
  nameRow("Label13", "Vessel", SurveyBoat);
  nameRow("Label6", "Surveyor", Surveyor);
  grid->addWidget(label(this, "Label1", "Date and Time (UTC)"), row, 0);
  grid->addWidget(time, row, 1, 1, 2);
  ++row;
  grid->addWidget(bSVP, row, 0, 1, 3);

  Verify = new QCheckBox("Incorrect data may cause los of data. Confirm to save.", this);
  Verify->setObjectName("Verify");
  BitBtn1 = new QPushButton("Save && Go Realtime", this);
  BitBtn1->setObjectName("BitBtn1");
  // Enter pressed in a line edit therefore runs the whole save command. With `Verify` unticked
  // that still saves the project and checks the clock before it stops.
  BitBtn1->setDefault(true);
  BitBtn3 = new QPushButton("Cancel", this);
  BitBtn3->setObjectName("BitBtn3");
  // Cancel takes no focus, so that leaving a field for it runs no check.
  BitBtn3->setFocusPolicy(Qt::NoFocus);

  auto *top = new QHBoxLayout;
  top->addWidget(Image1);
  top->addLayout(grid);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn3);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->addLayout(top);
  layout->addWidget(Verify);
  layout->addLayout(buttons);

  // Only the number fields are watched; location, vessel and surveyor may hold any text on
  // leaving. `textEdited` is emitted for the operator's typing and not for `setText`, so loading
  // the stored values marks no field as reached.
  for (QLineEdit *number : {OffsetA, OffsetB, OffsetC, SV, TideHt}) {
    number->installEventFilter(this);
    connect(number, &QLineEdit::textEdited, this, [this, number] { reached_.insert(number); });
  }

  auto guarded = [this](auto handler) {
    return [this, handler] {
      platform::qt::guarded(env_.messages, this, kSovranaTitle, [&] { handler(); });
    };
  };
  connect(BitBtn1, &QPushButton::clicked, this, guarded([this] { BitBtn1Click(); }));
  connect(BitBtn3, &QPushButton::clicked, this, guarded([this] { BitBtn3Click(); }));
  connect(bSVP, &QPushButton::clicked, this, guarded([this] { bSVPClick(); }));

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, guarded([this] { Timer1Timer(); }));
  Timer1->start();
  // Fills the clock at once, since the first timeout comes a second later.
  Timer1Timer();
  adjustSize();
}

OffsetTexts TOffsets::fields() const {
  // The values are matched to the members of `OffsetTexts` by position. Two of them exchanged
  // would still compile and end up in the wrong place, so a change to that type must be followed
  // here.
  return {
      ToStdString(OffsetA->text()),    ToStdString(OffsetB->text()),  ToStdString(OffsetC->text()),
      ToStdString(SV->text()),         ToStdString(TideHt->text()),   ToStdString(Location->text()),
      ToStdString(SurveyBoat->text()), ToStdString(Surveyor->text()), ToStdString(time->text())};
}

void TOffsets::Timer1Timer() {
  time->setText(ToQString(DateTimeText(env_.now())));
}

void TOffsets::FormShow() {
  // Every showing starts afresh: a field whose stored text is empty is not refused until the
  // operator has come to it again.
  reached_.clear();
  // Sized and filled from `kLoadedKeys`, so a new row in the table is both requested and loaded
  // without a change here.
  platform::profile::ProfileKey names[std::size(kLoadedKeys)];
  for (std::size_t i = 0; i < std::size(kLoadedKeys); ++i)
    names[i] = {kOffsetsSection, kLoadedKeys[i].key};
  const platform::profile::ProfileReading settings(
      platform::profile::ProfileFile(env_.settingsPath), names);
  // Texts that a cancelled session left in the fields are replaced here by the stored ones.
  for (const Key &key : kLoadedKeys)
    (this->*key.field)->setText(ToQString(settings.readString(kOffsetsSection, key.key)));
  LoadPlacement(*this, env_, "Offsets", false);
}

void TOffsets::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  platform::qt::guarded(env_.messages, this, kSovranaTitle, [this] { FormShow(); });
}

void TOffsets::savePlacement() {
  platform::profile::ProfileFile settings(env_.settingsPath);
  SaveFormPlacement(settings, "Offsets", {x(), y(), width(), height()});
}

// QDialog calls this for Escape and for closing the window, so both take the same way as the
// Cancel button and the placement is saved. The handler calls `QDialog::reject()` by its qualified
// name; an unqualified call would come back here without end.
void TOffsets::reject() {
  BitBtn3Click();
}

void TOffsets::BitBtn3Click() {
  savePlacement();
  QDialog::reject(); // hides; the fields keep their texts
}

void TOffsets::bSVPClick() {
  if (showProfileWindow) showProfileWindow();
}

void TOffsets::mouseDoubleClickEvent(QMouseEvent *event) {
  QDialog::mouseDoubleClickEvent(event);
  // Keeps the width and asks for a height of 410 pixels: a window of 600 by 500 becomes 600 by
  // 410.
  resize(width(), 410);
}

void TOffsets::showMessage(const QString &text, bool warning) {
  env_.messages.show(this, kSovranaTitle, text,
                     warning ? platform::qt::MessageIcon::Warning
                             : platform::qt::MessageIcon::Error,
                     platform::qt::MessageButtons::Ok);
}

// Returns true when the field may be left. Otherwise the operator is told first, and the focus
// goes back once the message call has returned.
bool TOffsets::numberFieldExit(QLineEdit *edit) {
  const std::string text = ToStdString(edit->text());
  if (ParseDecimal(text)) return true;
  // The window gives its first field the focus when it opens: left empty
  // for another field before the operator came to it, it is not yet an
  // error (the save command still checks every field).
  if (text.empty() && !reached_.contains(edit)) return true;
  showMessage(ToQString(NotANumberMessage(ToStdString(edit->objectName()), text, env_.turkish())));
  edit->setFocus();
  return false;
}

bool TOffsets::eventFilter(QObject *watched, QEvent *event) {
  // A click into the field that has the focus already comes to it too.
  const bool comes = event->type() == QEvent::MouseButtonPress ||
                     (event->type() == QEvent::FocusIn &&
                      ByTheOperator(static_cast<QFocusEvent *>(event)->reason()));
  if (comes)
    if (auto *edit = qobject_cast<QLineEdit *>(watched)) reached_.insert(edit);
  // Only a field of the shown window is left by the operator (not one that
  // loses its focus while the window hides or goes).
  if (event->type() == QEvent::FocusOut && isVisible()) {
    // The cast relies on the event type tested just above.
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    // Leaving the window (for a message box too) is no exit from the field.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      if (auto *edit = qobject_cast<QLineEdit *>(watched))
        platform::qt::guarded(env_.messages, this, kSovranaTitle, [&] { numberFieldExit(edit); });
  }
  // The filter only observes: the events go on to the field, which keeps its normal editing and
  // focus behaviour.
  return QDialog::eventFilter(watched, event);
}

// Returns true only when the dialog was accepted. Both early returns come before the report and
// the settings are written, but the project has been saved by then. A report or settings file that
// cannot be written is told and does not hold up acquisition, which is started only if both
// callbacks are bound and it is down.
bool TOffsets::BitBtn1Click() {
  const bool turkish = env_.turkish();
  // 1. The project is saved whatever follows.
  if (saveProject) saveProject();
  // 2. The clock must show the program's own formats.
  if (ClockFormatChanged(ToStdString(time->text())))
    showMessage(ToQString(ClockFormatWarning(turkish)), true);
  // 3. Nothing more without the operator's confirmation.
  if (!Verify->isChecked()) return false;
  // 4. The day's folders (the log below tells when they cannot be made).
  CreateDataFolders(env_.folders);
  // 5. The values.
  const OffsetTexts values = fields();
  // The failure names the field to focus; if no line edit has that name, the message alone is
  // shown. `Verify` stays ticked on this path, so the corrected values can be saved without
  // confirming anew.
  if (const std::optional<OffsetsCheckFailure> failure = CheckOffsets(values, turkish)) {
    auto *focus = findChild<QLineEdit *>(ToQString(failure->focus));
    showMessage(ToQString(failure->message), true);
    if (focus) focus->setFocus();
    return false;
  }
  // 6. The report. A report that cannot be written is told, and the values
  //    are still stored.
  const std::filesystem::path log = OffsetsFile(env_.folders, DateText(env_.now()));
  // An unbound `profileInUse` counts as no profile. The file's date is read from the clock now,
  // whereas `values` carries the time text as the label last showed it.
  if (!AppendToLog(log, WithCrLf(OffsetsReport(values, turkish, profileInUse && profileInUse()))))
    showMessage(
        (turkish ? "Ofset raporu yazılamadı: " : "The offsets report could not be written to ") +
            ToQString(log.string()),
        true);
  // 7. The settings.
  std::vector<SettingWrite> writes;
  // The keys come from `OffsetsSettings` and not from `kLoadedKeys`; the two must agree for a
  // saved value to be loaded at the next showing.
  for (const SettingsValue &value : OffsetsSettings(values))
    writes.push_back({kOffsetsSection, value.key, value.value});
  if (!WriteSettings(env_.settingsPath, writes))
    showMessage(ToQString(SettingsNotWrittenMessage(env_.settingsPath.string(), turkish)));
  // 8. Acquisition.
  if (realtimeDown && !realtimeDown() && startRealtime) startRealtime();
  // 9, 10.
  Verify->setChecked(false);
  // Taken while the window is still on screen, as on cancelling; `done` then hides it. The
  // confirmation was cleared just before, so it holds for one save only.
  savePlacement();
  QDialog::done(QDialog::Accepted);
  return true;
}

void TOffsets::applyLanguage(bool turkish) {
  ApplyLanguageColumn(*this, "Offsets", turkish);
}

} // namespace sovrana
