/*
 * Builds a fixed-size settings dialog of four tabs and moves its contents to and from a settings
 * file. The constructor creates the widgets under fixed object names, connects the signals, then
 * loads the file; those names matter because fields are later found by name through shared field
 * tables. Toggling the lock box checks the fields when the operator sets it, enables or disables
 * the three setting tabs and writes all the settings in one call. The two Set buttons pass a tab's
 * texts to a receiver object. Errors from these paths meet in one routine that turns to the right
 * tab, shows a message and puts the focus in the field.
 */
#include "sovrana/windows/device_settings_window.h"

#include "sovrana/core/date_texts.h"
#include "sovrana/core/day_folders.h"
#include "sovrana/core/scan_numbers.h"
#include "sovrana/core/settings_file.h"
#include "sovrana/core/settings_writes.h"
#include "sovrana/core/sounder_messages.h"
#include "sovrana/windows/language_captions.h"
#include "sovrana/windows/port_settings_apply.h"
#include "sovrana/windows/window_basics.h"

#include "platform/profile/profile_file.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace sovrana {

namespace {

// These lists are suggestions, not limits: the combo boxes filled from them are editable, and the
// field texts are read from what is typed or shown, not from a list index.
const QStringList kBaudRates{"110",   "300",   "600",    "1200",   "2400",
                             "4800",  "9600",  "14400",  "19200",  "38400",
                             "56000", "57600", "115200", "128000", "256000"};
const QStringList kDelays{"1",    "5",    "10",    "100",   "200",   "300",   "400",
                          "500",  "600",  "700",   "800",   "900",   "1000",  "2000",
                          "3000", "5000", "10000", "20000", "50000", "100000"};
const QStringList kTrueFalse{"True", "False"};

// `NoInsert` keeps typed text out of the drop-down list. The design text is set after the items
// because adding items to an empty combo box selects the first one, which would otherwise be left
// showing.
QComboBox *portCombo(QWidget *parent, const char *name, const QStringList &items,
                     const QString &design) {
  auto *box = new QComboBox(parent);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  box->setEditText(design);
  return box;
}

// The buddy ties a caption to its field, so that a mnemonic in the caption moves the focus there.
QLabel *label(QWidget *parent, const char *name, const QString &text, QWidget *buddy) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setBuddy(buddy);
  return l;
}

// The object name is more than decoration: `geodeticFields` and `FormCreate` find these edits
// through `findChild` by the name in the field table.
QLineEdit *edit(QWidget *parent, const char *name) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &text) {
  auto *c = new QCheckBox(text, parent);
  c->setObjectName(name);
  return c;
}

QGroupBox *group(QWidget *parent, const char *name, const QString &title) {
  auto *g = new QGroupBox(title, parent);
  g->setObjectName(name);
  return g;
}

// The line count a memo shows: an empty memo has none.
std::size_t lineCount(const QPlainTextEdit &memo) {
  // A text document keeps one block even when it is empty, so `blockCount` alone would answer 1
  // for a cleared memo.
  return memo.document()->isEmpty() ? 0 : static_cast<std::size_t>(memo.blockCount());
}

} // namespace

// The order of the steps matters: widgets first, then connections, then `FormCreate`. The load
// relies on the connections, both to record the loaded type and format as the usable ones and to
// let a stored lock run `LockStateCheck1Click`.
TFGPS::TFGPS(WindowEnvironment environment, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      env_(std::move(environment)) {
  setObjectName("FGPS");
  setWindowTitle("Settings");
  setFixedSize(677, 376);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");

  // Two port tabs of the same build; the sounder's names carry an "S".
  auto buildPortFields = [&](QWidget *page, bool sounder, QComboBox **out[11]) {
    // The name, item and design tables below run in parallel with the `out` array of the caller:
    // one index means one field in all of them. Index 6, for instance, is `Delay` or `SDelay`,
    // offers `kDelays` and starts at "5". A field added or moved in one table must be added or
    // moved in all.
    const char *const gpsNames[11] = {"Port",    "BaudRate",  "DataWidth", "StopBits",
                                      "Parity",  "Priority",  "Delay",     "NMEALog",
                                      "LogTime", "EnableDTR", "EnableRTS"};
    const char *const sensorNames[11] = {"SPort",    "SBaudRate",  "SDataWidth", "SStopBits",
                                         "SParity",  "SPriority",  "SDelay",     "SNMEALog",
                                         "SLogTime", "SEnableDTR", "SEnableRTS"};
    const char *const *names = sounder ? sensorNames : gpsNames;
    QStringList ports;
    // Offers COM1 to COM256; a device path can still be typed, since the box is editable.
    for (int i = 1; i <= 256; ++i)
      ports << QString("COM%1").arg(i);
    const QStringList items[11] = {
        ports,
        kBaudRates,
        {"5", "6", "7", "8"},
        {"1", "1.5", "2"},
        {"Even", "Mark", "None", "Odd", "Space"},
        {"Higher", "Highest", "Idle", "Lower", "Lowest", "Normal", "TimeCritical"},
        kDelays,
        kTrueFalse,
        kTrueFalse,
        kTrueFalse,
        kTrueFalse};
    const QString design[11] = {"COM1", "9600",  "8",     "1",    "None", "Normal",
                                "5",    "False", "False", "True", "True"};
    // `out` holds the addresses of the window's member pointers, so this assignment is what sets
    // `Port`, `BaudRate` and the rest.
    for (int i = 0; i < 11; ++i)
      *out[i] = portCombo(page, names[i], items[i], design[i]);
  };

  // GNSS tab.
  GPSTabSheet = new QWidget;
  GPSTabSheet->setObjectName("GPSTabSheet");
  // Addresses of the members, in the order of `gpsNames`. A swap here would compile and leave a
  // member pointing at another field's combo box.
  QComboBox **gps[11] = {&Port,  &BaudRate, &DataWidth, &StopBits,  &Parity,   &Priority,
                         &Delay, &NMEALog,  &LogTime,   &EnableDTR, &EnableRTS};
  buildPortFields(GPSTabSheet, false, gps);
  // Sounder tab.
  SensorTabSheet = new QWidget;
  SensorTabSheet->setObjectName("SensorTabSheet");
  QComboBox **sensor[11] = {&SPort,  &SBaudRate, &SDataWidth, &SStopBits,  &SParity,   &SPriority,
                            &SDelay, &SNMEALog,  &SLogTime,   &SEnableDTR, &SEnableRTS};
  buildPortFields(SensorTabSheet, true, sensor);
  // A port is named "COM3" or by its device path: room for "/dev/ttyUSB0".
  for (QComboBox *port : {Port, SPort})
    port->setMinimumContentsLength(13);

  // Lays out the eleven fields of one port page in two group boxes and returns both, for the
  // caller to place. The captions and label names go by the same index as `f`.
  auto portGroups = [&](QWidget *page, QComboBox **f[11], const char *portGroup,
                        const char *optionalGroup, const char *const labelNames[11]) {
    const QString captions[11] = {"Port No:", "Baud Rate",  "Data Width", "Stop Bits",
                                  "Parity",   "Priority",   "Delay",      "NMEA Log",
                                  "Log Time", "Enable DTR", "Enable RTS"};
    auto *first = group(page, portGroup, "Port Settings");
    auto *second = group(page, optionalGroup, "Optional Settings");
    auto *g1 = new QGridLayout(first);
    auto *g2 = new QGridLayout(second);
    // Indexes 0 to 4, port number to parity, go into the first group at the row of their index.
    for (int i = 0; i < 5; ++i) {
      g1->addWidget(label(first, labelNames[i], captions[i], *f[i]), i, 0);
      g1->addWidget(*f[i], i, 1);
      (*f[i])->setParent(first);
    }
    // Indexes 5 to 10 go into the second group, with the row counted from 0 again: `Delay`, index
    // 6, lands in row 1.
    for (int i = 5; i < 11; ++i) {
      g2->addWidget(label(second, labelNames[i], captions[i], *f[i]), i - 5, 0);
      g2->addWidget(*f[i], i - 5, 1);
      (*f[i])->setParent(second);
    }
    return std::pair{first, second};
  };
  // The numbers in these names do not follow the field order; only the position counts. Index 5,
  // Priority, has "Label9" and index 7, NMEA Log, has "Label7".
  const char *const gpsLabels[11] = {"Label1", "Label2", "Label3",  "Label4", "Label5", "Label9",
                                     "Label8", "Label7", "Label10", "Label6", "Label11"};
  const char *const sensorLabels[11] = {"Label12", "Label13", "Label14", "Label15",
                                        "Label16", "Label17", "Label18", "Label19",
                                        "Label20", "Label21", "Label22"};
  {
    auto [ports, optional] = portGroups(GPSTabSheet, gps, "GroupBox1", "GroupBox2", gpsLabels);
    GPSSet = new QPushButton("GPS Set", GPSTabSheet);
    GPSSet->setObjectName("GPSSet");
    GyroEnabled = check(GPSTabSheet, "GyroEnabled", "Enable Gyro");
    // Only a starting state: `FormCreate` sets the box again from the file, with 1 as the default.
    GyroEnabled->setChecked(true);
    auto *layout = new QGridLayout(GPSTabSheet);
    layout->addWidget(ports, 0, 0, 2, 1);
    layout->addWidget(optional, 0, 1, 2, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(GyroEnabled);
    side->addStretch();
    side->addWidget(GPSSet);
    layout->addLayout(side, 0, 2, 2, 1);
  }
  {
    auto [ports, optional] =
        portGroups(SensorTabSheet, sensor, "GroupBox4", "GroupBox8", sensorLabels);
    SensorSet = new QPushButton("SBES Set", SensorTabSheet);
    SensorSet->setObjectName("SensorSet");
    SensorEnabled = check(SensorTabSheet, "SensorEnabled", "Sensor Enabled");
    SensorEnabled->setChecked(true);
    auto *message = group(SensorTabSheet, "GroupBox5", "SBESMessage");
    cSBESMessage = new QComboBox(message);
    cSBESMessage->setObjectName("cSBESMessage");
    cSBESMessage->setEditable(true);
    cSBESMessage->setInsertPolicy(QComboBox::NoInsert);
    for (const SounderMessageType &type : SounderMessageTypes())
      cSBESMessage->addItem(ToQString(type.name));
    // The same text is the default in `FormCreate` and the first value of `usableType_`; the three
    // must agree, or a refused entry could bring back a type that was not the one shown.
    cSBESMessage->setEditText("Marvesta SMT");
    eSBESFormat = edit(message, "eSBESFormat");
    // By the scanf rules this skips up to eight non-blank characters, then expects a comma and
    // reads a double: "ABCDEFGH,12.5" gives 12.5. `FormCreate` and `usableFormat_` start from the
    // same text.
    eSBESFormat->setText("%*8s,%lf");
    auto *m = new QVBoxLayout(message);
    m->addWidget(cSBESMessage);
    m->addWidget(eSBESFormat);
    auto *layout = new QGridLayout(SensorTabSheet);
    layout->addWidget(ports, 0, 0, 2, 1);
    layout->addWidget(optional, 0, 1, 2, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(SensorEnabled);
    side->addWidget(message);
    side->addStretch();
    side->addWidget(SensorSet);
    layout->addLayout(side, 0, 2, 2, 1);
  }

  // Geodetic tab: the datum on the left, the projection on the right, in
  // the window's fixed client area. Margins and spacing are tighter than the
  // style's, and every edit is wide enough for a parameter of its kind.
  ParametersTabSheet = new QWidget;
  ParametersTabSheet->setObjectName("ParametersTabSheet");
  {
    // A shift or scale with its sign and three decimals, inside the edit's
    // frame (two pixels a side) and text margins (two a side).
    const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("-0000.000")) + 10;
    // Returns the grid it was given, so that a layout can be created and tightened in one
    // expression.
    auto compact = [](QGridLayout *grid) {
      grid->setContentsMargins(6, 4, 6, 4);
      grid->setHorizontalSpacing(6);
      grid->setVerticalSpacing(4);
      return grid;
    };
    // Makes one caption and edit pair in columns `c` and `c + 1`, which is why a second pair in a
    // row starts at column 2. `e` is a reference to the member pointer and is set here. The label
    // is named after the edit, as in "edCMLabel".
    auto field = [&](QGridLayout *grid, int r, int c, QWidget *parent, QLineEdit *&e,
                     const char *name, const char *caption) {
      e = edit(parent, name);
      e->setMinimumWidth(numberWidth);
      grid->addWidget(label(parent, (std::string(name) + "Label").c_str(), caption, e), r, c);
      grid->addWidget(e, r, c + 1);
    };
    auto *tm = group(ParametersTabSheet, "GrPar", "TM Parameters");
    auto *tmGrid = compact(new QGridLayout(tm));
    field(tmGrid, 0, 0, tm, edCM, "edCM", "Central Meridian");
    field(tmGrid, 1, 0, tm, edRL, "edRL", "Reference Latitude");
    field(tmGrid, 2, 0, tm, edSF, "edSF", "Scale Factor");
    field(tmGrid, 3, 0, tm, edFE, "edFE", "False Easting");
    field(tmGrid, 4, 0, tm, edFN, "edFN", "False Northing");
    cbUseProjection = check(tm, "cbUseProjection", "Use Projection");
    tmGrid->addWidget(cbUseProjection, 5, 0, 1, 2);
    // The empty row 6 takes the spare height, so the rows above stay together at the top.
    tmGrid->setRowStretch(6, 1);

    auto *datum = group(ParametersTabSheet, "GroupBox6", "Datum");
    auto *datumLayout = new QVBoxLayout(datum);
    datumLayout->setContentsMargins(6, 4, 6, 4);
    datumLayout->setSpacing(4);
    auto *nameGrid = compact(new QGridLayout);
    // This grid is nested in `datumLayout`, which already has margins; its own would indent the
    // name row twice.
    nameGrid->setContentsMargins(0, 0, 0, 0);
    field(nameGrid, 0, 0, datum, edNameOfDatum, "edNameOfDatum", "Name of Datum");
    cbUseDTP = check(datum, "cbUseDTP", "Use DTP");
    nameGrid->addWidget(cbUseDTP, 0, 2);
    auto *ellipsoid = group(datum, "GroupBox3", "Ellipsoid");
    auto *eGrid = compact(new QGridLayout(ellipsoid));
    field(eGrid, 0, 0, ellipsoid, edSMA, "edSMA", "Semi Major Axis");
    field(eGrid, 0, 2, ellipsoid, edIF, "edIF", "Flattening");
    auto *seven = group(datum, "GroupBox7", "Transformation Parameters from WGS-84");
    auto *sGrid = compact(new QGridLayout(seven));
    field(sGrid, 0, 0, seven, edRX, "edRX", "X Rotation");
    field(sGrid, 1, 0, seven, edRY, "edRY", "Y Rotation");
    field(sGrid, 2, 0, seven, edRZ, "edRZ", "Z Rotation");
    field(sGrid, 3, 0, seven, edPPM, "edPPM", "Scale Factor");
    field(sGrid, 0, 2, seven, edSX, "edSX", "X Shift");
    field(sGrid, 1, 2, seven, edSY, "edSY", "Y Shift");
    field(sGrid, 2, 2, seven, edSZ, "edSZ", "Z Shift");
    datumLayout->addLayout(nameGrid);
    datumLayout->addWidget(ellipsoid);
    datumLayout->addWidget(seven);
    datumLayout->addStretch(1);
    // The operator cannot change these two boxes. They start checked, `FormCreate` may uncheck
    // them from the file, and `writeSettings` writes their state back.
    for (QCheckBox *box : {cbUseDTP, cbUseProjection}) {
      box->setChecked(true);
      box->setEnabled(false);
    }
    auto *layout = new QHBoxLayout(ParametersTabSheet);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    // Only the datum group has a stretch factor, so it takes the width the projection group does
    // not need.
    layout->addWidget(datum, 1);
    layout->addWidget(tm);
  }

  // Monitors.
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  {
    // The heading is ordinary memo text: it counts toward the line limit in `monitorChanged` and
    // disappears with the first clear.
    auto memo = [&](const char *name, const QString &heading) {
      auto *m = new QPlainTextEdit(TabSheet1);
      m->setObjectName(name);
      m->setLineWrapMode(QPlainTextEdit::NoWrap);
      m->setPlainText(heading);
      return m;
    };
    MemoGPS = memo("MemoGPS", "NMEA POSITION DATA");
    MemoSensor = memo("MemoSensor", "NMEA SENSOR DATA");
    auto *layout = new QHBoxLayout(TabSheet1);
    layout->addWidget(MemoGPS);
    layout->addWidget(MemoSensor);
  }

  PageControl1->addTab(GPSTabSheet, "GPS Settings");
  PageControl1->addTab(SensorTabSheet, "Sensor (SBES) Settings");
  PageControl1->addTab(ParametersTabSheet, "Godetic Parameters");
  PageControl1->addTab(TabSheet1, "I/O Port Monitor");

  LockStateCheck1 = check(this, "LockStateCheck1", "Save and lock settings");
  BitBtn2 = new QPushButton("Close", this);
  BitBtn2->setObjectName("BitBtn2");
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(LockStateCheck1);
  bottom->addStretch();
  bottom->addWidget(BitBtn2);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(bottom);

  // Wraps a click or change handler so that it runs inside `platform::qt::guarded` with this
  // window's message service and title. The handler is captured by copy, because the connection
  // outlives the constructor.
  auto guarded = [this](auto handler) {
    return [this, handler] {
      platform::qt::guarded(env_.messages, this, kSovranaTitle, [&] { handler(); });
    };
  };
  connect(GPSSet, &QPushButton::clicked, this, guarded([this] { GPSSetClick(); }));
  connect(SensorSet, &QPushButton::clicked, this, guarded([this] { SensorSetClick(); }));
  connect(BitBtn2, &QPushButton::clicked, this, guarded([this] { BitBtn2Click(); }));
  // `toggled` also fires when the program changes the box, unlike `clicked`. `setLockByProgram`
  // depends on that, and `programStep_` tells the two cases apart.
  connect(LockStateCheck1, &QCheckBox::toggled, this, guarded([this] { LockStateCheck1Click(); }));
  // The operator's choice or typing changes the type; loading the text does not.
  connect(cSBESMessage, &QComboBox::textActivated, this, guarded([this] { cSBESMessageChange(); }));
  connect(cSBESMessage->lineEdit(), &QLineEdit::textEdited, this,
          guarded([this] { cSBESMessageChange(); }));
  // A type or format typed that the sounder's sentences cannot be read
  // with is refused when the operator ends typing, and the last usable one
  // put back.
  connect(cSBESMessage->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] {
            refuseUnusable(cSBESMessage->lineEdit(), usableType_,
                           MessageTypeEntry(ToStdString(cSBESMessage->currentText())));
          }));
  // A format is judged together with the message type shown at that moment, not by itself.
  connect(eSBESFormat, &QLineEdit::editingFinished, this, guarded([this] {
            refuseUnusable(eSBESFormat, usableFormat_,
                           ScanFormatEntry(ToStdString(cSBESMessage->currentText()),
                                           ToStdString(eSBESFormat->text())));
          }));
  // What the program puts in (loading, the type's own format) is the text
  // put back; what the operator types, once taken.
  connect(cSBESMessage, &QComboBox::currentTextChanged, this, [this](const QString &text) {
    // `setText` resets the line edit's modified flag and typing sets it, so an unmodified text
    // came from the program or from a choice in the list. It is remembered only when
    // `MessageTypeEntry` reports no error.
    if (!cSBESMessage->lineEdit()->isModified() && !MessageTypeEntry(ToStdString(text)))
      usableType_ = text;
  });
  connect(eSBESFormat, &QLineEdit::textChanged, this, [this](const QString &text) {
    if (!eSBESFormat->isModified() &&
        !ScanFormatEntry(ToStdString(cSBESMessage->currentText()), ToStdString(text)))
      usableFormat_ = text;
  });
  connect(MemoGPS, &QPlainTextEdit::textChanged, this, [this] { monitorChanged(MemoGPS); });
  connect(MemoSensor, &QPlainTextEdit::textChanged, this, [this] { monitorChanged(MemoSensor); });

  FormCreate();
}

// The texts fill `PortFieldTexts` by position, so the order here must be the order of its members.
// `currentText` gives the edited text, including values that are not in the list.
PortFieldTexts TFGPS::gpsPortFields() const {
  return {ToStdString(Port->currentText()),      ToStdString(BaudRate->currentText()),
          ToStdString(DataWidth->currentText()), ToStdString(StopBits->currentText()),
          ToStdString(Parity->currentText()),    ToStdString(Priority->currentText()),
          ToStdString(Delay->currentText()),     ToStdString(NMEALog->currentText()),
          ToStdString(LogTime->currentText()),   ToStdString(EnableDTR->currentText()),
          ToStdString(EnableRTS->currentText())};
}

// Follows the same member order as `gpsPortFields`, with the sounder's controls.
PortFieldTexts TFGPS::sensorPortFields() const {
  return {ToStdString(SPort->currentText()),      ToStdString(SBaudRate->currentText()),
          ToStdString(SDataWidth->currentText()), ToStdString(SStopBits->currentText()),
          ToStdString(SParity->currentText()),    ToStdString(SPriority->currentText()),
          ToStdString(SDelay->currentText()),     ToStdString(SNMEALog->currentText()),
          ToStdString(SLogTime->currentText()),   ToStdString(SEnableDTR->currentText()),
          ToStdString(SEnableRTS->currentText())};
}

// Each table entry holds a control name and a pointer to the member that receives the text. The
// result of `findChild` is used unchecked, so each name in the table must belong to a `QLineEdit`
// in this window.
GeodeticFieldTexts TFGPS::geodeticFields() const {
  GeodeticFieldTexts texts;
  for (const GeodeticField &field : GeodeticFields())
    texts.*field.text = ToStdString(findChild<QLineEdit *>(ToQString(field.control))->text());
  return texts;
}

// Collects the keys, reads them together, then fills the controls. A new setting needs an entry in
// the key list as well as its own read below, because the reads go to `settings` and not to the
// file.
void TFGPS::FormCreate() {
  // Every key of the load read in one reading of the settings file.
  std::vector<platform::profile::ProfileKey> keys;
  for (const char *section : {kGpsPortSection, kSensorPortSection})
    for (const PortField &field : PortFields())
      keys.push_back({section, field.key});
  for (const GeodeticField &field : GeodeticFields())
    keys.push_back({kGeodeticSection, field.key});
  keys.insert(keys.end(), {{kSensorPortSection, "Sensor Enabled"},
                           {kSensorPortSection, "cSBESMessage"},
                           {kSensorPortSection, "eSBESFormat"},
                           {kGyroSection, "Gyro Enabled"},
                           {kGeodeticSection, "Use Projection"},
                           {kGeodeticSection, "Use DTP"},
                           {kGeodeticSection, "Name of Datum"},
                           {kLockSection, kLockKey},
                           {kLockSection, kHandSetLockKey}});
  const platform::profile::ProfileReading settings(
      platform::profile::ProfileFile(env_.settingsPath), keys);
  // The sounder's controls carry the table's name with an "S" in front: "Port" is looked up as
  // "SPort".
  auto loadPorts = [&](const char *section, bool sounder) {
    for (const PortField &field : PortFields()) {
      const QString name = (sounder ? "S" : "") + ToQString(field.control);
      findChild<QComboBox *>(name)->setEditText(ToQString(settings.readString(section, field.key)));
    }
  };
  loadPorts(kGpsPortSection, false);
  loadPorts(kSensorPortSection, true);
  SensorEnabled->setChecked(settings.readInteger(kSensorPortSection, "Sensor Enabled", 1) != 0);
  // The type must be set before the format: the format at load is worked out from the type shown,
  // and the `textChanged` handler judges it against that type too.
  cSBESMessage->setEditText(
      ToQString(settings.readString(kSensorPortSection, "cSBESMessage", "Marvesta SMT")));
  // Kept as stored, since the next step may show a different format in the edit.
  loadedSBESFormat = settings.readString(kSensorPortSection, "eSBESFormat", "%*8s,%lf");
  eSBESFormat->setText(ToQString(
      SounderFormatAtLoad(ToStdString(cSBESMessage->currentText()), loadedSBESFormat, false)
          .format));
  GyroEnabled->setChecked(settings.readInteger(kGyroSection, "Gyro Enabled", 1) != 0);
  for (const GeodeticField &field : GeodeticFields()) {
    auto *e = findChild<QLineEdit *>(ToQString(field.control));
    // The edit's present text is passed as the default for a key the file lacks.
    e->setText(ToQString(settings.readString(kGeodeticSection, field.key, ToStdString(e->text()))));
  }
  cbUseProjection->setChecked(
      settings.readInteger(kGeodeticSection, "Use Projection", cbUseProjection->isChecked()) != 0);
  cbUseDTP->setChecked(settings.readInteger(kGeodeticSection, "Use DTP", cbUseDTP->isChecked()) !=
                       0);
  edNameOfDatum->setText(ToQString(settings.readString(kGeodeticSection, "Name of Datum")));
  // A stored lock locks the tabs and writes the loaded settings back.
  setLockByProgram(settings.readInteger(kLockSection, kLockKey, 0) != 0);
  // A recognised word switches only the tabs. The lock box keeps the state it got from `kLockKey`,
  // and nothing is written, because `setLocked` does not go through the box.
  if (const auto word = HandSetLockWord(settings.readString(kLockSection, kHandSetLockKey)))
    setLocked(*word);
}

// Runs at each show event and reads the file anew. The box's present state is the default, so
// without a hand-set key nothing toggles; a differing value toggles the box, which locks or
// unlocks the tabs and writes the settings.
void TFGPS::FormShow() {
  const platform::profile::ProfileFile settings(env_.settingsPath);
  setLockByProgram(
      settings.readInteger(kLockSection, kHandSetLockKey, LockStateCheck1->isChecked()) != 0);
}

void TFGPS::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Centres the window on the first show only, so that a place the operator later moves it to is
  // kept. The frame geometry is used so that the title bar counts in the centring.
  if (!centred_) {
    centred_ = true;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  platform::qt::guarded(env_.messages, this, kSovranaTitle, [this] { FormShow(); });
}

// Empties both monitors, headings included, before the window goes. Each `clear` runs
// `monitorChanged`, which finds no lines and does nothing more.
void TFGPS::closeEvent(QCloseEvent *event) {
  MemoGPS->clear();
  MemoSensor->clear();
  event->accept();
}

void TFGPS::BitBtn2Click() {
  close();
}

// `setChecked` emits `toggled` before it returns, so the flag is still true while
// `LockStateCheck1Click` runs. When the box already has the wanted state there is no signal, and
// therefore no tab change and no write.
void TFGPS::setLockByProgram(bool locked) {
  programStep_ = true;
  LockStateCheck1->setChecked(locked); // runs LockStateCheck1Click when it changes
  programStep_ = false;
}

// The monitor tab is left out and stays usable. The lock box sits outside the tabs, so it can
// still be reached to unlock them.
void TFGPS::setLocked(bool locked) {
  for (QWidget *page : {GPSTabSheet, SensorTabSheet, ParametersTabSheet})
    page->setEnabled(!locked);
}

// Falls back to the object name, so that an error message still names a field for which no label
// is found.
QString TFGPS::shownLabel(const QWidget *field) const {
  const QString shown = ShownLabel(*this, *field);
  return shown.isEmpty() ? field->objectName() : shown;
}

// `field` must not be null. The loop climbs from the field through its parents until one is a page
// of the tab widget: from `edSMA` it passes the Ellipsoid and Datum groups and reaches
// `ParametersTabSheet`, index 2. The page is turned before the message, so the field is in view
// when it is named.
void TFGPS::showFieldError(QWidget *field, const QString &label, const FieldError &error) {
  FieldError named = error;
  named.label = ToStdString(label);
  for (QWidget *page = field; page; page = page->parentWidget()) {
    const int index = PageControl1->indexOf(page);
    if (index >= 0) {
      PageControl1->setCurrentIndex(index);
      break;
    }
  }
  env_.messages.show(this, kSovranaTitle, ToQString(named.message(env_.turkish())),
                     platform::qt::MessageIcon::Error, platform::qt::MessageButtons::Ok);
  field->setFocus();
}

// Runs on each change of the box, in either direction. Only a lock set by the operator is checked
// first; unlocking and program steps go straight to switching the tabs and writing. A failed check
// unchecks the box and returns, so the tabs stay open and nothing is written.
void TFGPS::LockStateCheck1Click() {
  const bool locked = LockStateCheck1->isChecked();
  if (locked && !programStep_) {
    // The operator saves: what the map loop and the sounder handler will
    // read must be usable.
    std::optional<FieldError> error = CheckGeodeticFields(geodeticFields());
    QWidget *field = error ? findChild<QWidget *>(ToQString(error->control)) : nullptr;
    if (!error) {
      // The format is checked only when the geodetic fields passed, so the operator gets one error
      // at a time.
      error = ScanFormatEntry(ToStdString(cSBESMessage->currentText()),
                              ToStdString(eSBESFormat->text()));
      if (error) field = eSBESFormat;
    }
    if (error) {
      {
        // Without the blocker, unchecking the box would run this handler again as an unlock and
        // write the very settings just refused.
        const QSignalBlocker blocker(LockStateCheck1);
        LockStateCheck1->setChecked(false);
      }
      showFieldError(field,
                     field == eSBESFormat ? QString(env_.turkish() ? "SBES formatı" : "SBES format")
                                          : shownLabel(field),
                     *error);
      return;
    }
  }
  setLocked(locked);
  // The tabs have already been switched here; a failed write is reported and does not undo that.
  if (!writeSettings()) TellSettingsNotWritten(env_, this);
}

// Gathers the settings as section, key and text, and hands them over in a single call whose answer
// it returns.
bool TFGPS::writeSettings() {
  std::vector<SettingWrite> writes;
  auto write = [&](const char *section, const std::string &key, const QString &value) {
    writes.push_back({section, key, ToStdString(value)});
  };
  auto boolean = [](bool value) { return ToQString(BooleanText(value)); };
  // `kHandSetLockKey` is read by this window but is not among these writes.
  write(kLockSection, kLockKey, boolean(LockStateCheck1->isChecked()));
  auto writePorts = [&](const char *section, const PortFieldTexts &texts) {
    for (const PortField &field : PortFields())
      write(section, PortSettingsKey(field.key), ToQString(texts.*field.text));
  };
  writePorts(kGpsPortSection, gpsPortFields());
  writePorts(kSensorPortSection, sensorPortFields());
  write(kSensorPortSection, PortSettingsKey("Sensor Enabled"), boolean(SensorEnabled->isChecked()));
  write(kSensorPortSection, PortSettingsKey("cSBESMessage"), cSBESMessage->currentText());
  write(kSensorPortSection, PortSettingsKey("eSBESFormat"), eSBESFormat->text());
  write(kGyroSection, "Gyro Enabled", boolean(GyroEnabled->isChecked()));
  const GeodeticFieldTexts geodetic = geodeticFields();
  for (const GeodeticField &field : GeodeticFields())
    write(kGeodeticSection, std::string(field.key), ToQString(geodetic.*field.text));
  write(kGeodeticSection, "Use DTP", boolean(cbUseDTP->isChecked()));
  write(kGeodeticSection, "Use Projection", boolean(cbUseProjection->isChecked()));
  write(kGeodeticSection, "Name of Datum", edNameOfDatum->text());
  // One replacement of the file: the save lands whole or not at all.
  return WriteSettings(env_.settingsPath, writes);
}

// Answers true only when the receiver exists and took the settings without an error. A null
// receiver gives false with no message. The log file name is built from today's date at each
// apply.
bool TFGPS::applyPortSettings(bool sounder) {
  gnss::TVoskGPSReceiver *receiver = sounder ? ZSENSOR : ZGPS1;
  if (!receiver) return false;
  const std::string today = DateText(env_.now());
  const std::string logFile =
      (sounder ? SounderLogFile(env_.folders, today) : GnssLogFile(env_.folders, today)).string();
  const std::optional<FieldError> error =
      ApplyPortSettings(sounder ? sensorPortFields() : gpsPortFields(), *receiver, logFile);
  if (!error) return true;
  auto *field = findChild<QWidget *>((sounder ? "S" : "") + ToQString(error->control));
  // Qt writes a literal ampersand in a tab caption as "&&"; a message needs the plain form, so "A
  // && B" becomes "A & B".
  const QString tab =
      QString(PageControl1->tabText(PageControl1->indexOf(sounder ? SensorTabSheet : GPSTabSheet)))
          .replace("&&", "&");
  if (error->control == "Port" && error->problem == FieldError::Problem::Empty) {
    // A port never chosen (a first start): the window opens where it is
    // chosen, and the box says which receiver and where. Once the box is
    // answered the window is the operator's, above whatever they clicked
    // while the box was up, with the focus in the field.
    OpenForOperator(*this);
    // The problem is changed to `Other` with its own text in place of the general message for an
    // empty field. The English text comes first and the Turkish second.
    FieldError named = *error;
    named.problem = FieldError::Problem::Other;
    named.detail = {ToStdString(NoPortChosenText(sounder, tab, shownLabel(field), false)),
                    ToStdString(NoPortChosenText(sounder, tab, shownLabel(field), true))};
    showFieldError(field, shownLabel(field), named);
    OpenForOperator(*this);
    field->setFocus();
    return false;
  }
  // The tab's caption goes in front of the label because both port tabs have fields with the same
  // captions.
  showFieldError(field, tab + " - " + shownLabel(field), *error);
  return false;
}

void TFGPS::refuseUnusable(QLineEdit *field, QString &usable,
                           const std::optional<FieldError> &error) {
  // `editingFinished` also fires when the focus merely leaves the field. An unmodified text was
  // not typed, so it is not judged.
  if (!field->isModified()) return;
  if (!error) {
    usable = field->text();
    // Marks the text as dealt with, so that leaving the field again without typing does not repeat
    // the check.
    field->setModified(false);
    return;
  }
  field->setText(usable); // no longer modified
  // `field` may be the line edit inside the combo box; the error is then shown for the combo box
  // itself.
  QWidget *named = field == eSBESFormat ? static_cast<QWidget *>(eSBESFormat) : cSBESMessage;
  showFieldError(named,
                 named == eSBESFormat
                     ? QString(env_.turkish() ? "SBES formatı" : "SBES format")
                     : QString(env_.turkish() ? "SBES mesaj tipi" : "SBES message type"),
                 *error);
}

// The language is a parameter, not taken from `env_`, because the caller needs the text in both
// languages at once.
QString TFGPS::NoPortChosenText(bool sounder, const QString &tab, const QString &label,
                                bool turkish) {
  const QString quotedTab = "\"" + tab + "\"", quotedLabel = "\"" + label + "\"";
  if (turkish)
    return QString(sounder ? "İskandil (SBES) için port seçilmemiş."
                           : "GNSS alıcısı için port "
                             "seçilmemiş.") +
           " Bu pencerenin " + quotedTab + " sekmesindeki " + quotedLabel +
           " alanından bir port seçin.";
  return QString(sounder ? "No port is chosen for the echo sounder."
                         : "No port is chosen for the GNSS receiver.") +
         " Choose one in " + quotedLabel + " on the " + quotedTab + " tab of this window.";
}

bool TFGPS::GPSSetClick() {
  return applyPortSettings(false);
}

bool TFGPS::SensorSetClick() {
  return applyPortSettings(true);
}

void TFGPS::cSBESMessageChange() {
  applyMessageType(false);
}

void TFGPS::applyMessageTypeAtStart() {
  applyMessageType(true);
}

// A text that matches no known type, such as a half-typed name, changes nothing. A type with its
// own format replaces the one in the edit in either mode; `keepTypedFormat` matters only for a
// type without one, where false empties the edit and true leaves it.
void TFGPS::applyMessageType(bool keepTypedFormat) {
  const SounderMessageType *type = FindSounderMessageType(ToStdString(cSBESMessage->currentText()));
  if (!type) return;
  if (!type->format.empty())
    eSBESFormat->setText(ToQString(type->format));
  else if (!keepTypedFormat)
    eSBESFormat->clear(); // for the operator to type one
  showLowFrameOfMessageType();
}

// The frame is left as it is when the type is unknown, when no frame was set, or when the type
// asks for `Unchanged`.
void TFGPS::showLowFrameOfMessageType() {
  const SounderMessageType *type = FindSounderMessageType(ToStdString(cSBESMessage->currentText()));
  if (type && DepthFrameLo && type->lowFrame != LowFrameVisibility::Unchanged)
    DepthFrameLo->setVisible(type->lowFrame == LowFrameVisibility::Shown);
}

// A memo at exactly the limit is kept; one line more empties it whole. `clear` emits `textChanged`
// and so calls this again, but the count is then 0 and the recursion ends.
void TFGPS::monitorChanged(QPlainTextEdit *memo) {
  if (lineCount(*memo) > kMonitorLineLimit) memo->clear();
}

// Changes the window's captions only. The error messages ask `env_.turkish()` at the moment they
// are shown.
void TFGPS::applyLanguage(bool turkish) {
  ApplyLanguageColumn(*this, "FGPS", turkish);
}

} // namespace sovrana
