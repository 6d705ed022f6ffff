/*
 * Shows the current and the averaged latency, colours the group box by comparing the current value
 * with the tolerance, and keeps the tolerance in the settings file. showLatency only sets texts;
 * the textChanged signal of the current edit then brings the colour up to date. The tolerance is
 * written at every change of its text but checked only when editing finishes. A new tolerance
 * reaches the colour at the next change of the current text.
 */
#include "sovrana/windows/latency_window.h"

#include "sovrana/core/field_error.h"
#include "sovrana/windows/window_basics.h"

#include "platform/profile/profile_file.h"
#include "platform/text/number_format.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <variant>

namespace sovrana {

namespace {

constexpr const char *kLatencySection = "LATENCY";
constexpr const char *kToleranceKey = "eLatencyTol";

// Puts a label above its edit as one column of the row. The parent owns both widgets. The buddy
// link is what lets a caption meant for the edit be found on its label.
QLineEdit *labelledEdit(QWidget *parent, QHBoxLayout *row, const char *name, const QString &caption,
                        bool editable) {
  auto *column = new QVBoxLayout;
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(!editable);
  auto *label = new QLabel(caption, parent);
  label->setObjectName(QString(name) + "Label");
  label->setBuddy(edit);
  column->addWidget(label);
  column->addWidget(edit);
  row->addLayout(column);
  return edit;
}

} // namespace

TfLatency::TfLatency(WindowEnvironment environment, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), env_(std::move(environment)) {
  setObjectName("fLatency");
  setWindowTitle("Latency");
  gLatency = new QGroupBox("Latency (milisecond)", this);
  gLatency->setObjectName("gLatency");
  // Without the filled background the Window colour set by eCurrentLatency1Change would not be
  // painted.
  gLatency->setAutoFillBackground(true);
  auto *row = new QHBoxLayout(gLatency);
  eCurrentLatency1 = labelledEdit(gLatency, row, "eCurrentLatency1", "Current", false);
  eLatencyAveraged = labelledEdit(gLatency, row, "eLatencyAveraged", "Averaged", false);
  eLatencyTol = labelledEdit(gLatency, row, "eLatencyTol", "Tolerence", true);
  // Set before the signals are connected, so this text does not reach the settings file.
  eLatencyTol->setText("500");
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(gLatency);
  adjustSize();

  // The handler is copied into the slot, which outlives this constructor.
  auto guarded = [this](auto handler) {
    return [this, handler] {
      platform::qt::guarded(env_.messages, this, kSovranaTitle, [&] { handler(); });
    };
  };
  // textChanged also fires for texts set by the program, which the read-only current edit depends
  // on; editingFinished waits for Enter or the loss of focus.
  connect(eLatencyTol, &QLineEdit::textChanged, this, guarded([this] { eLatencyTolChange(); }));
  connect(eCurrentLatency1, &QLineEdit::textChanged, this,
          guarded([this] { eCurrentLatency1Change(); }));
  connect(eLatencyTol, &QLineEdit::editingFinished, this, guarded([this] { toleranceEdited(); }));

  // FormCreate: the stored tolerance, written back by the change handler.
  // Putting the text there writes it back, also when it is the design text.
  const platform::profile::ProfileFile settings(env_.settingsPath);
  const ToleranceAtLoad stored =
      LatencyToleranceAtLoad(settings.readString(kLatencySection, kToleranceKey));
  storedToleranceNote_ = stored.note;
  {
    // With 300 stored, an unblocked setText would write through the signal and the call below
    // would write again. With 500 stored the text would not change and no signal would come.
    // Blocking it and calling the handler gives one write in both cases.
    const QSignalBlocker quiet(eLatencyTol);
    eLatencyTol->setText(QString::number(stored.milliseconds));
  }
  eLatencyTolChange();
}

void TfLatency::showLatency(const LatencyWatch &watch) {
  eCurrentLatency1->setText(ToQString(watch.currentText()));
  eLatencyAveraged->setText(ToQString(watch.averageText()));
}

// Stores the text as it stands, even empty or half typed; LatencyToleranceAtLoad turns whatever
// was stored into a number at the next start.
void TfLatency::eLatencyTolChange() {
  platform::profile::ProfileFile settings(env_.settingsPath);
  if (settings.writeString(kLatencySection, kToleranceKey, ToStdString(eLatencyTol->text()))) {
    // A successful write rearms the message, so a later failure is told again.
    writeFailureShown_ = false;
    return;
  }
  // Typed keystroke by keystroke: the failure is told once, not per key.
  if (writeFailureShown_) return;
  // Set before the telling, so that a change arriving meanwhile does not tell it a second time.
  writeFailureShown_ = true;
  TellSettingsNotWritten(env_, this);
}

void TfLatency::eCurrentLatency1Change() {
  // While either text is no whole number (the operator retyping the
  // tolerance, an emptied value) the colour stays as it is: the map loop
  // writes every tick and must not raise a box each time.
  const auto current = platform::text::parseInteger(ToStdString(eCurrentLatency1->text()));
  const auto tolerance = platform::text::parseInteger(ToStdString(eLatencyTol->text()));
  if (!current || !tolerance) return;
  const Colour colour = LatencyColour(*current, *tolerance);
  QPalette palette = gLatency->palette();
  // The lowest byte of a Colour is red: 0x0000FF gives QColor(255, 0, 0).
  palette.setColor(QPalette::Window, QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF),
                                            int((colour >> 16) & 0xFF)));
  gLatency->setPalette(palette);
}

// Only tells the operator about an entry that is refused; the text stays in the edit.
void TfLatency::toleranceEdited() {
  const FieldResult<std::int64_t> value = LatencyToleranceEntry(ToStdString(eLatencyTol->text()));
  if (const auto *error = std::get_if<FieldError>(&value)) {
    env_.messages.show(this, kSovranaTitle, ToQString(error->message(env_.turkish())),
                       platform::qt::MessageIcon::Warning, platform::qt::MessageButtons::Ok);
  }
}

} // namespace sovrana
