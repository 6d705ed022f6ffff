/*
 * Checks two joined things: a settings window that loads, checks, locks and saves device settings,
 * and the step that puts the port texts on a GPS receiver. The window tests write a settings file,
 * build the window, which reads the file while it is constructed, then work its controls and look
 * at the controls, the shown messages and the file again. The port tests skip the window and hand
 * a set of field texts straight to ApplyPortSettings, then ask the receiver or a pseudo-terminal
 * what arrived. The last test joins both halves by pressing the Set button while the port is open.
 */
#include "sovrana/core/settings_file.h"
#include "sovrana/windows/device_settings_window.h"
#include "sovrana/windows/language_captions.h"
#include "sovrana/windows/port_settings_apply.h"

#include "sovrana_windows_fixture.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/mainthread/plain_main_thread_invoker.h"
#include "pty_pair.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

using namespace sovrana;
using sovrana::environment_testing::WindowTest;

// The settings file, the recorded messages and the language switch come from WindowTest. A test
// that needs stored settings must write the file before create(), because the window loads it in
// its constructor and later changes to the file would not reach the controls.
class DeviceSettingsWindow : public WindowTest {
protected:
  std::unique_ptr<TFGPS> create() { return std::make_unique<TFGPS>(environment()); }

  // This and settingTabsDisabled are two checks rather than one and its negation: with only some
  // of the three tabs enabled both return false, so a half-applied lock fails whichever of them a
  // test expects.
  static bool settingTabsEnabled(const TFGPS &w) {
    return w.GPSTabSheet->isEnabled() && w.SensorTabSheet->isEnabled() &&
           w.ParametersTabSheet->isEnabled();
  }
  static bool settingTabsDisabled(const TFGPS &w) {
    return !w.GPSTabSheet->isEnabled() && !w.SensorTabSheet->isEnabled() &&
           !w.ParametersTabSheet->isEnabled();
  }
  // The keys of a section in the order the file holds them.
  std::vector<std::string> keysOf(const std::string &section) const {
    std::vector<std::string> keys;
    // Parses the raw text instead of using the program's own reader, so that order, padding and
    // repeated keys show exactly as the file holds them.
    std::istringstream in(settingsText());
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
      // getline cuts at the line feed only, so with CRLF endings the carriage return stays on the
      // line. Left there, it would make a header such as "[GYRO]\r" differ from the name compared
      // below.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.front() == '[') {
        // Each header sets the flag afresh, so leaving the wanted section turns it off, and a
        // section that occurs twice would give the keys of both parts.
        inside = line == "[" + section + "]";
        continue;
      }
      // The key is cut at the first '=' and keeps its padding: "Port No        =COM3" gives "Port
      // No" with its eight trailing blanks. The expected lists must therefore hold padded names
      // for the port sections.
      if (inside && line.find('=') != std::string::npos)
        keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
  }
};

TEST_F(DeviceSettingsWindow, FirstStartShowsEmptyPortFieldsAndTheDesignDefaults) {
  auto w = create();
  // The port fields start empty while the controls checked next start with values. An empty field
  // later means "never saved", which the apply step treats differently from a wrong value.
  for (QComboBox *field : {w->Port, w->BaudRate, w->Delay, w->SPort, w->SEnableRTS})
    EXPECT_EQ(field->currentText(), "") << field->objectName().toStdString();
  EXPECT_TRUE(w->SensorEnabled->isChecked());
  EXPECT_TRUE(w->GyroEnabled->isChecked());
  EXPECT_EQ(w->cSBESMessage->currentText(), "Marvesta SMT");
  EXPECT_EQ(w->eSBESFormat->text(), "%*8s,%lf");
  EXPECT_TRUE(w->cbUseDTP->isChecked() && w->cbUseProjection->isChecked());
  EXPECT_FALSE(w->cbUseDTP->isEnabled());
  EXPECT_FALSE(w->LockStateCheck1->isChecked());
  EXPECT_TRUE(settingTabsEnabled(*w));
  EXPECT_EQ(w->MemoGPS->toPlainText(), "NMEA POSITION DATA");
  EXPECT_EQ(w->MemoSensor->toPlainText(), "NMEA SENSOR DATA");
  EXPECT_EQ(w->size(), QSize(677, 376));
  EXPECT_FALSE(std::filesystem::exists(settingsPath())) << "loading writes nothing";
}

// A known message type reads with its own format from the start (a stored
// format of another text would read the first sentences otherwise, until
// the real-time panel's step ten seconds after start); the stored text is
// kept for the program to tell.
TEST_F(DeviceSettingsWindow, StoredSettingsFillTheControlsAndAKnownTypeReadsWithItsOwnFormat) {
  // The stored type and format disagree on purpose. On a sentence such as "$SDDBT,7.8,f,2.4,M" the
  // stored "%*6s,%lf" would read 7.8, while the type's own "%*6s,%*lf,%*1s,%lf" skips that number
  // and its unit and reads 2.4.
  sovrana::environment_testing::writeFile(
      settingsPath(), "[GPS1 COMUNICATION SETTINGS]\r\n"
                      "Port No        =COM3\r\n"
                      "Baud Rate      =19200\r\n"
                      "Parity         =Odd\r\n"
                      "[SENSOR COMUNICATION SETTINGS]\r\n"
                      "Port No        =/dev/ttyUSB0\r\n"
                      "Sensor Enabled =0\r\n"
                      "cSBESMessage   =NMEA DBT\r\n"
                      "eSBESFormat    =%*6s,%lf\r\n"
                      "[GYRO]\r\nGyro Enabled=0\r\n"
                      "[GEODETIC_PARAMETERS]\r\n"
                      "SemiMajorAxis=6378388\r\nInverseFlattening=0.0033670033670034\r\n"
                      "False_Easting=500000\r\nName of Datum=ED50\r\nUse DTP=0\r\n");
  auto w = create();
  EXPECT_EQ(w->Port->currentText(), "COM3");
  EXPECT_EQ(w->BaudRate->currentText(), "19200");
  EXPECT_EQ(w->Parity->currentText(), "Odd");
  EXPECT_EQ(w->SPort->currentText(), "/dev/ttyUSB0");
  EXPECT_FALSE(w->SensorEnabled->isChecked());
  EXPECT_FALSE(w->GyroEnabled->isChecked());
  EXPECT_EQ(w->cSBESMessage->currentText(), "NMEA DBT");
  EXPECT_EQ(w->eSBESFormat->text(), "%*6s,%*lf,%*1s,%lf") << "the type's own format";
  // The text from the file survives beside the replaced one, so the difference between the two can
  // still be told after loading.
  EXPECT_EQ(w->loadedSBESFormat, "%*6s,%lf");
  EXPECT_FALSE(w->DepthFrameLo) << "the message type's step itself did not run";
  EXPECT_EQ(w->edSMA->text(), "6378388");
  EXPECT_EQ(w->edIF->text(), "0.0033670033670034");
  EXPECT_EQ(w->edFE->text(), "500000");
  EXPECT_EQ(w->edNameOfDatum->text(), "ED50");
  EXPECT_FALSE(w->cbUseDTP->isChecked());
  // The file has no "Use Projection" key, so the box keeps its design state. A missing key is not
  // read as 0.
  EXPECT_TRUE(w->cbUseProjection->isChecked());
}

// Loading normally leaves the file alone, but a stored lock takes the same path as setting the
// lock by hand, which also saves. Most geodetic fields are empty here, and this does not stop it.
TEST_F(DeviceSettingsWindow, AStoredLockLocksTheTabsAndWritesTheLoadedSettingsBack) {
  sovrana::environment_testing::writeFile(settingsPath(),
                                          "[GPS1 COMUNICATION SETTINGS]\nPort No=COM3\n"
                                          "[GEODETIC_PARAMETERS]\nSemiMajorAxis=6378137\n"
                                          "[LOCK SETTINGS]\nLock Settings=1\n");
  auto w = create();
  EXPECT_TRUE(w->LockStateCheck1->isChecked());
  EXPECT_TRUE(settingTabsDisabled(*w));
  EXPECT_TRUE(w->TabSheet1->isEnabled());
  const std::string text = settingsText();
  // The input held the key without padding, so finding the padded form proves that the file was
  // really rewritten. The next two checks find keys the input did not have: an empty field is
  // written as an empty value, and the sensor box with its design value 1.
  EXPECT_NE(text.find("Port No        =COM3"), std::string::npos) << text;
  EXPECT_NE(text.find("Enable RTS     ="), std::string::npos) << text;
  EXPECT_NE(text.find("Sensor Enabled =1"), std::string::npos) << text;
}

TEST_F(DeviceSettingsWindow, SavingWritesEveryKeyInItsOrderAndReadsBackTheSame) {
  {
    // The inner block destroys this window before the file is examined and a second one is built,
    // so nothing but the file can carry the values over.
    auto w = create();
    w->Port->setEditText("COM2");
    w->SBaudRate->setEditText("4800");
    w->SEnableDTR->setEditText("False");
    // With "OTHER" the stored format is the one that counts. A known type would replace
    // "$SDDPT,%lf" by its own format on the next load, and the comparison at the end would fail.
    w->cSBESMessage->setEditText("OTHER");
    w->eSBESFormat->setText("$SDDPT,%lf");
    w->GyroEnabled->setChecked(false);
    // One value for each entry of GeodeticFields(), in that table's order: the fifth, 0.3, lands
    // in edRZ and the thirteenth, 500000, in edFE. A field added to the table needs a value added
    // here, or the index runs past the array.
    const char *values[] = {"6378137", "0.0033528106647474",
                            "0.1",     "0.2",
                            "0.3",     "1",
                            "2",       "3",
                            "0.5",     "33",
                            "0",       "1",
                            "500000",  "0"};
    int i = 0;
    // The controls are looked up by object name, and findChild returns null for a name no child
    // has. The names in the table and those set in the window must therefore stay the same.
    for (const GeodeticField &field : GeodeticFields())
      w->findChild<QLineEdit *>(QString::fromUtf8(field.control.data(), field.control.size()))
          ->setText(values[i++]);
    w->edNameOfDatum->setText("WGS84");
    // Checking the box is what saves: the lock is set, the fields are checked and the file is
    // written within this one call. It has to come after all the edits.
    w->LockStateCheck1->setChecked(true);
    EXPECT_TRUE(settingTabsDisabled(*w));
    // Google Test evaluates the streamed text only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(messages.shown.empty()) << shownTexts().front().toStdString();
  }
  // The expected port keys are built from PortFields(), so they follow that table when it changes.
  // The geodetic keys below are spelled out instead, which pins their names and order in the file.
  std::vector<std::string> portKeys;
  for (const PortField &field : PortFields())
    portKeys.push_back(PortSettingsKey(field.key));
  EXPECT_EQ(keysOf("GPS1 COMUNICATION SETTINGS"), portKeys);
  // The sensor section is the same port block with three keys of its own after it, so a new port
  // field shows up in both sections.
  std::vector<std::string> sensorKeys = portKeys;
  for (const char *key : {"Sensor Enabled", "cSBESMessage", "eSBESFormat"})
    sensorKeys.push_back(PortSettingsKey(key));
  EXPECT_EQ(keysOf("SENSOR COMUNICATION SETTINGS"), sensorKeys);
  EXPECT_EQ(keysOf("GEODETIC_PARAMETERS"),
            (std::vector<std::string>{"SemiMajorAxis", "InverseFlattening", "X_Rotation",
                                      "Y_Rotation", "Z_Rotation", "X_Shift", "Y_Shift", "Z_Shift",
                                      "Scale_PPM", "Central_Meridian", "Reference_Latitude",
                                      "Scale_Factor", "False_Easting", "False_Northing", "Use DTP",
                                      "Use Projection", "Name of Datum"}));
  EXPECT_EQ(keysOf("LOCK SETTINGS"), std::vector<std::string>{"Lock Settings"});
  EXPECT_EQ(keysOf("GYRO"), std::vector<std::string>{"Gyro Enabled"});

  // A new window on the file just saved. The stored lock saves again while loading, so these
  // checks also cover a second write of the same values.
  auto again = create();
  EXPECT_TRUE(again->LockStateCheck1->isChecked());
  EXPECT_EQ(again->Port->currentText(), "COM2");
  EXPECT_EQ(again->SBaudRate->currentText(), "4800");
  EXPECT_EQ(again->SEnableDTR->currentText(), "False");
  EXPECT_EQ(again->cSBESMessage->currentText(), "OTHER");
  EXPECT_EQ(again->eSBESFormat->text(), "$SDDPT,%lf");
  EXPECT_FALSE(again->GyroEnabled->isChecked());
  EXPECT_EQ(again->edRZ->text(), "0.3");
  EXPECT_EQ(again->edFE->text(), "500000");
  EXPECT_EQ(again->edNameOfDatum->text(), "WGS84");
}

// Locking is all or nothing. One field that holds unusable text stops it before the file is
// touched, the box springs back, the tabs stay open for the correction, and one message names the
// field.
TEST_F(DeviceSettingsWindow, LockingIsRefusedWithTheFieldNamedWhileAFieldCannotBeUsed) {
  struct Case {
    const char *control;
    const char *text;
    const char *named;
    bool inTurkish = false;
  };
  // The bad numbers contain a letter l and letters O that pass for digits at a glance. Of the
  // formats, "%s,%lf" has a text conversion that is not skipped with '*', and "%*8s,%lf,%lf" reads
  // two numbers where the message type gives one depth.
  const Case cases[] = {
      {"edSMA", "6378l37", "Semi Major Axis: '6378l37'"},
      {"edFN", "5OOOOO", "False Northing: '5OOOOO'"},
      {"eSBESFormat", "%s,%lf", "SBES format: '%s,%lf'"},
      {"eSBESFormat", "%*8s,%lf,%lf", "SBES format: '%*8s,%lf,%lf'"},
      {"eSBESFormat", "%s,%lf",
       "SBES formatı: '%s,%lf' 1 derinlik değeri için bir tarama formatı değil: yalnız düz "
       "metin, %*Ns, %*lf ve %lf okunur.",
       true},
  };
  for (const Case &c : cases) {
    turkish = c.inTurkish;
    // Without the file each round is a first start, and its absence after the refusal proves that
    // nothing was written. A file left by an earlier round would hide that.
    std::filesystem::remove(settingsPath());
    messages.shown.clear();
    auto w = create();
    // Valid numbers everywhere first, then one bad text on top, so the field named in the message
    // can only be the one under test.
    for (const GeodeticField &field : GeodeticFields())
      w->findChild<QLineEdit *>(QString::fromUtf8(field.control.data(), field.control.size()))
          ->setText("1");
    w->findChild<QLineEdit *>(c.control)->setText(c.text);
    w->LockStateCheck1->setChecked(true);
    EXPECT_FALSE(w->LockStateCheck1->isChecked()) << c.control;
    EXPECT_TRUE(settingTabsEnabled(*w)) << c.control;
    EXPECT_FALSE(std::filesystem::exists(settingsPath())) << c.control;
    ASSERT_EQ(messages.shown.size(), 1u) << c.control;
    EXPECT_TRUE(messages.shown[0].text.startsWith(c.named)) << messages.shown[0].text.toStdString();
    // focusWidget() gives the child that last received setFocus, even in a window that is not
    // shown or active, so this works without show().
    EXPECT_EQ(w->focusWidget(), w->findChild<QWidget *>(c.control));
  }
}

// An empty geodetic field is not an error, only a wrongly filled one is. Otherwise an operator who
// knows the port but not yet the datum could not save at all.
TEST_F(DeviceSettingsWindow, AFirstStartSavesThePortsWhileTheGeodeticFieldsAreStillEmpty) {
  auto w = create();
  w->Port->setEditText("/dev/ttyUSB0");
  w->edSMA->setText("6378388"); // typed so far; the others wait
  // Blanks alone count as empty, not as a number that cannot be read.
  w->edCM->setText("  ");
  w->LockStateCheck1->setChecked(true);
  EXPECT_TRUE(w->LockStateCheck1->isChecked());
  EXPECT_TRUE(settingTabsDisabled(*w));
  EXPECT_TRUE(messages.shown.empty()) << shownTexts().front().toStdString();
  EXPECT_EQ(setting("GPS1 COMUNICATION SETTINGS", "Port No"), "/dev/ttyUSB0");
  EXPECT_EQ(setting("GEODETIC_PARAMETERS", "SemiMajorAxis"), "6378388");
  EXPECT_EQ(setting("GEODETIC_PARAMETERS", "InverseFlattening"), "");
}

// The field check belongs to locking alone. If unlocking asked for it too, bad or unfinished
// values would keep the tabs locked and could not be corrected.
TEST_F(DeviceSettingsWindow, UnlockingNeedsNoCheckAndSavesToo) {
  sovrana::environment_testing::writeFile(settingsPath(), "[LOCK SETTINGS]\nLock Settings=1\n");
  auto w = create();
  w->LockStateCheck1->setChecked(false); // the geodetic fields are empty
  EXPECT_TRUE(settingTabsEnabled(*w));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_NE(settingsText().find("Lock Settings=0"), std::string::npos);
}

// The key is read twice by different rules: at construction only the exact words "true" and
// "false" act, at show only a number does. Each row needs both expectations, because the two
// readings can leave the tabs in different states.
TEST_F(DeviceSettingsWindow, TheHandSetLockKeyActsByWordAtStartAndByNumberAtEveryShow) {
  struct Case {
    const char *lockSettings;
    const char *handSet;
    bool tabsEnabledAtStart;
    bool tabsEnabledAfterShow;
  };
  // Traced for the fourth row: Lock Settings=0 opens the tabs, "1" is no word and changes nothing
  // at start, then show reads it as a number and locks them. The last row is the reverse: locked
  // by the stored 1, opened at show by 0.
  const Case cases[] = {
      {"0", "true", false, false}, // the word locks the tabs at start; at show it is no number
      {"1", "false", true, true},  // the word unlocks at start; at show the box is unchanged
      {"0", "TRUE", true, true},   // no exact word: nothing
      {"0", "1", true, false},     // a number acts at show
      {"1", "0", false, true},
  };
  for (const Case &c : cases) {
    sovrana::environment_testing::writeFile(
        settingsPath(), std::string("[LOCK SETTINGS]\nLock Settings=") + c.lockSettings +
                            "\nSettings Locked (true/false)=" + c.handSet + "\n");
    auto w = create();
    EXPECT_EQ(settingTabsEnabled(*w), c.tabsEnabledAtStart) << c.lockSettings << c.handSet;
    w->show();
    EXPECT_EQ(w->GPSTabSheet->isEnabled(), c.tabsEnabledAfterShow) << c.lockSettings << c.handSet;
    // In the rows with Lock Settings=1 loading has already rewritten the file, so this also shows
    // that a save keeps a key it does not write itself.
    EXPECT_NE(settingsText().find(std::string("Settings Locked (true/false)=") + c.handSet),
              std::string::npos)
        << "the program never writes the hand-set key";
  }
}

TEST_F(DeviceSettingsWindow, TheOperatorsMessageTypeSetsTheFormatAndTheLowDepthFrame) {
  struct Case {
    const char *type;
    const char *format;
    bool lowFrameVisible;
  };
  // The formats differ in which numbers they keep. Given "ABCDEFGH,10.5,ABCDEFGH,12.5", the LO
  // format skips the first number and reads 12.5, while H/L reads both. Only these two types
  // deliver a low depth, so only they show the low frame.
  const Case cases[] = {
      {"Marvesta SMT", "%*8s,%lf", false},
      {"NMEA DPT", "%*6s,%lf", false},
      {"NMEA DBT", "%*6s,%*lf,%*1s,%lf", false},
      {"Marvesta XDR HI", "%*8s,%lf", false},
      {"ODC HI", "%*42s,%lf", false},
      {"Marvesta XDR LO", "%*8s,%*lf,%*8s,%lf", true},
      {"Marvesta XDR H/L", "%*8s,%lf,%*8s,%lf", true},
  };
  // Declared before the window, so it outlives it: the window is given a bare pointer to the
  // frame, which belongs to this panel.
  QWidget panel;
  QWidget *frame = new QWidget(&panel);
  auto w = create();
  w->DepthFrameLo = frame;
  for (const Case &c : cases) {
    // The frame and the format both start in a wrong state for the row, so a choice that does
    // nothing cannot pass by chance.
    frame->setVisible(!c.lowFrameVisible);
    w->eSBESFormat->setText("before");
    const int index = w->cSBESMessage->findText(c.type);
    ASSERT_GE(index, 0) << c.type;
    w->cSBESMessage->setCurrentIndex(index);
    // Qt sends textActivated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    emit w->cSBESMessage->textActivated(c.type); // the operator's choice from the list
    EXPECT_EQ(w->eSBESFormat->text(), c.format) << c.type;
    // The panel is never shown, so isVisible() would be false in each row. isVisibleTo() asks
    // whether the frame would appear once its parent does.
    EXPECT_EQ(frame->isVisibleTo(&panel), c.lowFrameVisible) << c.type;
  }
  // "OTHER" empties the format for the operator and leaves the frame.
  frame->setVisible(true);
  w->cSBESMessage->setEditText("OTHER");
  w->cSBESMessageChange();
  EXPECT_EQ(w->eSBESFormat->text(), "");
  EXPECT_TRUE(frame->isVisibleTo(&panel));
}

// The two typings differ in letter case alone: "nmea dpt" leaves the format as it was, "NMEA DPT"
// replaces it. The handler runs while the operator is still typing, so a loose match would
// overwrite a format he entered himself.
TEST_F(DeviceSettingsWindow, TypingATypeActsOnlyOnAnExactName) {
  auto w = create();
  w->cSBESMessage->lineEdit()->clear();
  w->eSBESFormat->setText("mine");
  QTest::keyClicks(w->cSBESMessage->lineEdit(), "nmea dpt");
  EXPECT_EQ(w->eSBESFormat->text(), "mine");
  w->cSBESMessage->lineEdit()->clear();
  QTest::keyClicks(w->cSBESMessage->lineEdit(), "NMEA DPT");
  EXPECT_EQ(w->eSBESFormat->text(), "%*6s,%lf");
}

// A type or format typed that cannot read the sounder is refused when the
// operator ends typing, named, and the last usable one put back; a usable
// one is taken.
TEST_F(DeviceSettingsWindow, ATypedMessageTypeOrFormatThatCannotBeUsedIsRefusedAndPutBack) {
  struct Case {
    bool type; // typed into the type; otherwise into the format
    const char *typed;
    const char *refused; // the start of the box; nullptr: taken
    const char *kept;
  };
  // The rows share one window, so the values kept by one row are the start of the next. The type
  // stays "NMEA DPT" throughout, which takes one depth; that is why two %lf are refused. The last
  // row is accepted and replaces the format.
  const Case cases[] = {
      {true, "DPT", "SBES message type: 'DPT' is none of the list: Marvesta SMT, ", "NMEA DPT"},
      {false, "%*6s,%s", "SBES format: '%*6s,%s' is no scan format for 1 depth value(s)",
       "%*6s,%lf"},
      {false, "%*6s,%lf,%lf", "SBES format: '%*6s,%lf,%lf' is no scan format", "%*6s,%lf"},
      {false, "$SDDPT,%lf", nullptr, "$SDDPT,%lf"},
  };
  auto w = create();
  w->cSBESMessage->setEditText("NMEA DPT");
  w->eSBESFormat->setText("%*6s,%lf");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    messages.shown.clear();
    QLineEdit *field = c.type ? w->cSBESMessage->lineEdit() : w->eSBESFormat;
    field->setFocus();
    // With the old text selected, the first key typed replaces it. Without this the new text would
    // be joined to the old one.
    field->selectAll();
    QTest::keyClicks(field, c.typed);
    // Return ends the typing and so brings on the check; until then an unfinished text may stand
    // in the field.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text().toStdString(), c.kept);
    if (c.refused) {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_TRUE(messages.shown[0].text.startsWith(c.refused))
          << messages.shown[0].text.toStdString();
    } else {
      EXPECT_TRUE(messages.shown.empty());
    }
  }
}

// The step at start differs here from cSBESMessageChange(), which empties the format when the
// operator picks "OTHER". At start that would throw away the format he had saved.
TEST_F(DeviceSettingsWindow, TheStartStepKeepsAFormatStoredUnderOther) {
  sovrana::environment_testing::writeFile(settingsPath(),
                                          "[SENSOR COMUNICATION SETTINGS]\ncSBESMessage=OTHER\n"
                                          "eSBESFormat=$SDDBT,%*lf,%*1s,%lf\n");
  auto w = create();
  w->applyMessageTypeAtStart();
  EXPECT_EQ(w->eSBESFormat->text(), "$SDDBT,%*lf,%*1s,%lf");
}

TEST_F(DeviceSettingsWindow, AMonitorOfMoreThanAHundredLinesStartsANewPageAndClosingEmptiesBoth) {
  auto w = create();
  for (int i = 2; i <= 100; ++i)
    w->MemoSensor->appendPlainText(QString("$SDDPT,%1.0,0.5").arg(i));
  EXPECT_EQ(w->MemoSensor->blockCount(), 100);
  EXPECT_TRUE(w->MemoSensor->toPlainText().startsWith("NMEA SENSOR DATA"));
  w->MemoSensor->appendPlainText("$SDDPT,101.0,0.5");
  EXPECT_EQ(w->MemoSensor->toPlainText(), "");
  w->MemoSensor->appendPlainText("$SDDPT,102.0,0.5");
  EXPECT_EQ(w->MemoSensor->toPlainText(), "$SDDPT,102.0,0.5");

  // The window must be visible first, or the check after the click would hold without the button
  // closing anything.
  w->show();
  w->BitBtn2->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->MemoGPS->toPlainText(), "");
  EXPECT_EQ(w->MemoSensor->toPlainText(), "");
}

// Both columns are applied in turn because the window starts with English texts: only a change to
// Turkish and back shows that each column is really written. The empty list returned means that no
// caption was left without its target.
TEST_F(DeviceSettingsWindow, EachLanguageColumnReachesEveryTargetOfTheWindow) {
  auto w = create();
  EXPECT_EQ(ApplyLanguageColumn(*w, "FGPS", true), QStringList());
  EXPECT_EQ(w->windowTitle(), "Ayarlar");
  EXPECT_EQ(w->GPSSet->text(), "GPS Ayarla");
  EXPECT_EQ(w->PageControl1->tabText(2), "Jeodezik Parametreler");
  EXPECT_EQ(w->MemoGPS->toPlainText(), "KONUMSAL VERİLER");
  EXPECT_EQ(ApplyLanguageColumn(*w, "FGPS", false), QStringList());
  EXPECT_EQ(w->PageControl1->tabText(2), "Geodetic Parameters");
  EXPECT_EQ(w->MemoSensor->toPlainText(), "NMEA SENSOR DATA");
}

// ---------------------------------------------------------------- apply --

class PortApply : public ::testing::Test {
protected:
  PortApply()
      : invoker(std::make_shared<platform::mainthread::PlainMainThreadInvoker>()),
        receiver(invoker) {}

  // A full set that applies without error, in the member order of PortFieldTexts: port, rate,
  // width, stop bits, parity, priority, delay, the two log switches, DTR, RTS. All members are
  // texts, so swapped entries would still compile.
  static PortFieldTexts working() {
    return {"COM3", "9600", "8", "1", "None", "Normal", "5", "False", "False", "True", "True"};
  }

  // Must stay above receiver: members are built in the order they are declared, and the receiver's
  // constructor takes this pointer.
  std::shared_ptr<platform::mainthread::PlainMainThreadInvoker> invoker;
  gnss::TVoskGPSReceiver receiver;
};

TEST_F(PortApply, EachFieldReachesItsSetting) {
  struct Case {
    void (*change)(PortFieldTexts &);
    bool (*holds)(const gnss::TVoskGPSReceiver &);
    const char *what;
  };
  // The switches do not share one rule. "1" turns the log time on, but for RTS only the word
  // counts: working() has RTS "True", and changing it to "1" leaves the line low. Ports and
  // choices are matched without regard to blanks and letter case.
  const Case cases[] = {
      {[](PortFieldTexts &) {},
       [](const gnss::TVoskGPSReceiver &r) { return r.GetCommPort() == 3; }, "COM3 is port 3"},
      {[](PortFieldTexts &f) { f.Port = " com12 "; },
       [](const gnss::TVoskGPSReceiver &r) { return r.GetCommPort() == 12; }, "com12 is port 12"},
      {[](PortFieldTexts &f) { f.Port = "COM255"; },
       [](const gnss::TVoskGPSReceiver &r) {
         return r.GetCommPort() == gnss::spCustom && r.PortName() == "COM255";
       },
       "COM255 is the custom port"},
      {[](PortFieldTexts &f) { f.Port = "/dev/ttyUSB0"; },
       [](const gnss::TVoskGPSReceiver &r) { return r.PortName() == "/dev/ttyUSB0"; },
       "a device path is the custom port"},
      {[](PortFieldTexts &f) { f.BaudRate = "19200"; },
       [](const gnss::TVoskGPSReceiver &r) { return r.GetBaudRate() == gnss::br019200; },
       "19200 baud"},
      {[](PortFieldTexts &f) { f.BaudRate = "56000"; },
       [](const gnss::TVoskGPSReceiver &r) {
         return r.GetBaudRate() == gnss::brCustom && r.CustomBaudRate() == 56000;
       },
       "56000 is a custom rate of 56000"},
      {[](PortFieldTexts &f) { f.DataWidth = "7"; },
       [](const gnss::TVoskGPSReceiver &r) { return r.GetDataWidth() == gnss::dw7Bits; }, "7 bits"},
      {[](PortFieldTexts &f) { f.StopBits = "2"; },
       [](const gnss::TVoskGPSReceiver &r) { return r.GetStopBits() == gnss::sb2Bits; }, "2 stop"},
      {[](PortFieldTexts &f) { f.Parity = "Odd"; },
       [](const gnss::TVoskGPSReceiver &r) { return r.GetParity() == gnss::pbOdd; }, "odd parity"},
      {[](PortFieldTexts &f) { f.Parity = " space "; },
       [](const gnss::TVoskGPSReceiver &r) { return r.GetParity() == gnss::pbSpace; },
       "space parity, blanks and letter case aside"},
      {[](PortFieldTexts &f) { f.Priority = "TimeCritical"; },
       [](const gnss::TVoskGPSReceiver &r) { return r.Priority() == gnss::tpTimeCritical; },
       "time-critical priority"},
      {[](PortFieldTexts &f) { f.Delay = "200"; },
       [](const gnss::TVoskGPSReceiver &r) { return r.Delay() == 200; }, "delay 200"},
      {[](PortFieldTexts &f) { f.NMEALog = "TRUE"; },
       [](const gnss::TVoskGPSReceiver &r) { return r.NMEALog(); }, "NMEA log on"},
      {[](PortFieldTexts &f) { f.LogTime = "1"; },
       [](const gnss::TVoskGPSReceiver &r) { return r.LogDateTime(); }, "log time by number"},
      {[](PortFieldTexts &f) { f.EnableDTR = "False"; },
       [](const gnss::TVoskGPSReceiver &r) { return !r.EnableDTROnOpen(); }, "DTR low"},
      {[](PortFieldTexts &f) { f.EnableRTS = "tRUE"; },
       [](const gnss::TVoskGPSReceiver &r) { return r.EnableRTSOnOpen(); }, "RTS in any case"},
      {[](PortFieldTexts &f) { f.EnableRTS = "1"; },
       [](const gnss::TVoskGPSReceiver &r) { return !r.EnableRTSOnOpen(); }, "RTS only by word"},
      {[](PortFieldTexts &) {},
       [](const gnss::TVoskGPSReceiver &r) { return r.LogFile() == "/logs/x SVR_GNSS_V3.log"; },
       "the log file"},
  };
  for (const Case &c : cases) {
    PortFieldTexts fields = working();
    c.change(fields);
    // A new receiver for each row, so that a setting left by an earlier row cannot satisfy a later
    // one.
    gnss::TVoskGPSReceiver r(invoker);
    EXPECT_FALSE(ApplyPortSettings(fields, r, "/logs/x SVR_GNSS_V3.log")) << c.what;
    EXPECT_TRUE(c.holds(r)) << c.what;
  }
}

TEST_F(PortApply, TheFirstFieldThatCannotBeAppliedEndsTheApplyAndIsNamed) {
  struct Case {
    gnss::TDataWidth heldWidth;
    gnss::TStopBits heldStop;
    const char *dataWidth;
    const char *stopBits;
    const char *parity;
    const char *delay;
    const char *baud;
    const char *failing; // nullptr: every step applied
    gnss::TDataWidth widthAfter;
    gnss::TStopBits stopAfter;
  };
  using enum gnss::TDataWidth;
  using enum gnss::TStopBits;
  // The rows also fix the order of the steps. A bad rate leaves width and stop bits as held, so
  // the rate comes before them; a bad parity or delay finds 7/2 already applied, so those come
  // after. An empty stop field is filled from the receiver: "8" with a held 1.5 is refused, while
  // both fields empty keep 7/2.
  const Case cases[] = {
      // Every pair a line carries is taken, whatever the receiver held.
      {dw5Bits, sb1_5Bits, "8", "1", "None", "5", "9600", nullptr, dw8Bits, sb1Bit},
      {dw5Bits, sb1_5Bits, "8", "2", "None", "5", "9600", nullptr, dw8Bits, sb2Bits},
      {dw8Bits, sb2Bits, "5", "1.5", "None", "5", "9600", nullptr, dw5Bits, sb1_5Bits},
      {dw8Bits, sb2Bits, "5", "1", "None", "5", "9600", nullptr, dw5Bits, sb1Bit},
      {dw8Bits, sb1Bit, "7", "2", "None", "5", "9600", nullptr, dw7Bits, sb2Bits},
      // A pair no line carries, or no width at all, is refused on the width.
      {dw8Bits, sb1Bit, "8", "1.5", "None", "5", "9600", "DataWidth", dw8Bits, sb1Bit},
      {dw8Bits, sb1Bit, "5", "2", "None", "5", "9600", "DataWidth", dw8Bits, sb1Bit},
      {dw5Bits, sb1_5Bits, "8", "", "None", "5", "9600", "DataWidth", dw5Bits, sb1_5Bits},
      {dw8Bits, sb1Bit, "9", "2", "None", "5", "9600", "DataWidth", dw8Bits, sb1Bit},
      {dw8Bits, sb1Bit, "7", "2", "Evens", "5", "9600", "Parity", dw7Bits, sb2Bits},
      {dw8Bits, sb1Bit, "7", "2", "None", "5 ms", "9600", "Delay", dw7Bits, sb2Bits},
      {dw8Bits, sb1Bit, "7", "2", "None", "5", "96OO", "BaudRate", dw8Bits, sb1Bit},
      {dw8Bits, sb1Bit, "7", "2", "None", "5", "-9600", "BaudRate", dw8Bits, sb1Bit},
      // A field left empty (settings never saved) keeps the receiver's value.
      {dw8Bits, sb1Bit, "7", "2", "", "", "", nullptr, dw7Bits, sb2Bits},
      {dw7Bits, sb2Bits, "", "", "None", "5", "9600", nullptr, dw7Bits, sb2Bits},
  };
  for (const Case &c : cases) {
    gnss::TVoskGPSReceiver r(invoker);
    // Brings the receiver to the held pair through pairs that are allowed. Going straight from 8/2
    // to 5 bits or from 8/1 to 1.5 stop bits would pass through a refused pair; one stop bit goes
    // with each width used here.
    r.SetStopBits(sb1Bit);
    r.SetDataWidth(c.heldWidth);
    r.SetStopBits(c.heldStop);
    // A value that no row enters, so finding it afterwards shows that an empty delay field was
    // skipped and not replaced by a default.
    r.SetDelay(77);
    PortFieldTexts fields = working();
    fields.DataWidth = c.dataWidth;
    fields.StopBits = c.stopBits;
    fields.Parity = c.parity;
    fields.Delay = c.delay;
    fields.BaudRate = c.baud;
    // Serves as a marker: the log switch comes after each step that can fail in this table, so it
    // is on only if the apply ran to that point.
    fields.NMEALog = "True";
    const auto error = ApplyPortSettings(fields, r, "/logs/x");
    const std::string name = std::string(c.dataWidth) + "/" + c.stopBits + " parity '" + c.parity +
                             "' delay '" + c.delay + "' baud '" + c.baud + "'";
    if (!c.failing) {
      EXPECT_FALSE(error) << name;
    } else {
      // An ASSERT, because the next line reads the error and must not be reached when there is
      // none.
      ASSERT_TRUE(error) << name;
      EXPECT_EQ(error->control, c.failing) << name;
    }
    EXPECT_EQ(r.GetDataWidth(), c.widthAfter) << name;
    EXPECT_EQ(r.GetStopBits(), c.stopAfter) << name;
    EXPECT_EQ(r.NMEALog(), !c.failing) << name << ": the steps after the failing one are skipped";
    EXPECT_EQ(r.LogFile().empty(), c.failing != nullptr) << name;
    if (!c.failing && std::string(c.delay).empty()) {
      EXPECT_EQ(r.Delay(), 77) << name;
    }
  }
  // The messages of the two new refusals.
  PortFieldTexts fields = working();
  fields.StopBits = "1.5";
  EXPECT_EQ(ApplyPortSettings(fields, receiver, "/logs/x")->message(false),
            "Data Width: '8' cannot be applied: Invalid data-width and stop-bits combination.");
  fields = working();
  fields.Parity = "Evens";
  EXPECT_EQ(ApplyPortSettings(fields, receiver, "/logs/x")->message(false),
            "Parity: 'Evens' must be None, Odd, Even, Mark or Space.");
}

// Every refusal of a port field, composed when it is shown, in the language
// of that moment: what a value must be, in English or in Turkish, the
// choices named as the fields list them.
TEST_F(PortApply, EveryRefusalReadsInTheLanguageOfTheMoment) {
  struct Case {
    void (*change)(PortFieldTexts &);
    const char *english, *turkish;
  };
  const Case cases[] = {
      {[](PortFieldTexts &f) { f.DataWidth = "9"; }, "Data Width: '9' must be 5, 6, 7 or 8.",
       "Data Width: '9' 5, 6, 7 ya da 8 olmalıdır."},
      {[](PortFieldTexts &f) { f.StopBits = "1.5"; },
       "Data Width: '8' cannot be applied: Invalid data-width and stop-bits combination.",
       "Data Width: '8' uygulanamaz: bu veri genişliği bu durma biti sayısıyla kullanılamaz."},
      {[](PortFieldTexts &f) { f.Parity = "Evens"; },
       "Parity: 'Evens' must be None, Odd, Even, Mark or Space.",
       "Parity: 'Evens' None, Odd, Even, Mark ya da Space olmalıdır."},
      {[](PortFieldTexts &f) { f.Priority = "Urgent"; },
       "Priority: 'Urgent' must be Idle, Lowest, Lower, Normal, Higher, Highest or TimeCritical.",
       "Priority: 'Urgent' Idle, Lowest, Lower, Normal, Higher, Highest ya da TimeCritical "
       "olmalıdır."},
      {[](PortFieldTexts &f) { f.NMEALog = "Yes"; }, "NMEA Log: 'Yes' must be True or False.",
       "NMEA Log: 'Yes' True ya da False olmalıdır."},
      {[](PortFieldTexts &f) { f.LogTime = "Maybe"; }, "Log Time: 'Maybe' must be True or False.",
       "Log Time: 'Maybe' True ya da False olmalıdır."},
      {[](PortFieldTexts &f) { f.Delay = "0"; }, "Delay: '0' must be greater than 0.",
       "Delay: '0' sıfırdan büyük olmalıdır."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.english);
    PortFieldTexts fields = working();
    c.change(fields);
    // The rows share the fixture's receiver. A refused apply leaves the steps before the failing
    // one in place, but working() fills each field anew, so no row depends on the one before.
    const std::optional<FieldError> error = ApplyPortSettings(fields, receiver, "/logs/x");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(false), c.english);
    EXPECT_EQ(error->message(true), c.turkish);
  }
}

TEST_F(PortApply, DataBitsStopBitsAndParityReachTheOpenPortAsChosen) {
  platform::serial::testing::PtyPair pty;
  // The receiver sees only the pseudo-terminal's path, whatever ports the machine has. The lambda
  // refers to the local pty, which is destroyed before the fixture's receiver, so the list must
  // not be asked for after this test.
  receiver.SetPortLister([&] { return std::vector<std::string>{pty.path()}; });
  receiver.SetDelay(5);
  PortFieldTexts fields = working();
  fields.Port = pty.path();
  ASSERT_FALSE(ApplyPortSettings(fields, receiver, "/logs/x"));
  ASSERT_TRUE(receiver.Open());
  // A pseudo-terminal has no wire: it always shows eight data bits without
  // the parity bit, but keeps the stop bits and which parity it was given.
  const struct {
    // Parity is seen as two flags: stick with odd is Mark, stick without odd is Space. One and a
    // half stop bits show as two, since the line has a single flag for more than one.
    const char *dataWidth, *stopBits, *parity;
    gnss::TParityBits value;
    bool twoStopBits, odd, stick;
  } cases[] = {
      {"7", "2", "Odd", gnss::pbOdd, true, true, false},
      {"5", "1.5", "Mark", gnss::pbMark, true, true, true},
      {"8", "1", "Space", gnss::pbSpace, false, false, true},
      {"6", "2", "Even", gnss::pbEven, true, false, false},
      {"8", "1", "None", gnss::pbNone, false, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.dataWidth) + " " + c.stopBits + " " + c.parity);
    fields.DataWidth = c.dataWidth;
    fields.StopBits = c.stopBits;
    fields.Parity = c.parity;
    const auto error = ApplyPortSettings(fields, receiver, "/logs/x");
    // The port remains open from row to row, so each apply has to move the live line from the
    // previous framing to the next, for example from 7/2 to 5/1.5. The message is read only on
    // failure, when an error exists.
    EXPECT_FALSE(error) << error->message(false);
    EXPECT_EQ(receiver.GetParity(), c.value);
    // Relies on the widths being consecutive from dw5Bits: '7' - '5' is 2, which gives dw7Bits.
    // The receiver is asked because the pseudo-terminal cannot show the width.
    EXPECT_EQ(receiver.GetDataWidth(), gnss::dw5Bits + (c.dataWidth[0] - '5'));
    const auto line = platform::serial::testing::kernelLineView(pty.masterFd());
    EXPECT_EQ(line.twoStopBits, c.twoStopBits);
    EXPECT_EQ(line.parityOdd, c.odd);
    EXPECT_EQ(line.stickParity, c.stick);
  }
  // Closed while the terminal still exists: pty ends with this test body, the receiver only with
  // the fixture.
  receiver.Close();
}

TEST_F(PortApply, AFirstStartRefusesAPortNeverChosenAndKeepsTheDesignValuesOfEmptyFields) {
  // Settings never saved: every field empty. No port has been chosen, and
  // that is what is said; nothing is applied.
  // Values of the program's design, none of them the component's default.
  receiver.SetBaudRate(gnss::IntToBaudRate(9600));
  receiver.SetDelay(2);
  receiver.SetPriority(gnss::tpTimeCritical);
  receiver.SetNMEALog(true);
  receiver.SetLogDateTime(true);
  receiver.SetEnableDTROnOpen(false);
  receiver.SetEnableRTSOnOpen(false);
  const auto none = ApplyPortSettings(PortFieldTexts{}, receiver, "/logs/x");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->control, "Port");
  EXPECT_EQ(none->problem, FieldError::Problem::Empty);
  // The log file is otherwise set even when its neighbours are empty, so an empty name shows that
  // the missing port ended the apply before that step.
  EXPECT_TRUE(receiver.LogFile().empty());

  // A port chosen, the rest still empty: the receiver keeps its design rate,
  // framing, poll, priority, logs and lines.
  PortFieldTexts fields;
  fields.Port = "/dev/ttyUSB0";
  // Taken after the refused apply and just before the next one, so the comparisons below measure
  // what a port with ten empty fields beside it changes.
  const std::int32_t rate = receiver.BaudRateToInt(receiver.GetBaudRate());
  const auto width = receiver.GetDataWidth();
  const auto stop = receiver.GetStopBits();
  const auto priority = receiver.Priority();
  const std::int32_t delay = receiver.Delay();
  const bool log = receiver.NMEALog(), logTime = receiver.LogDateTime();
  const bool dtr = receiver.EnableDTROnOpen(), rts = receiver.EnableRTSOnOpen();
  const auto error = ApplyPortSettings(fields, receiver, "/logs/x");
  EXPECT_FALSE(error) << error->message(false);
  EXPECT_EQ(receiver.PortName(), "/dev/ttyUSB0");
  EXPECT_EQ(receiver.BaudRateToInt(receiver.GetBaudRate()), rate);
  EXPECT_EQ(receiver.GetDataWidth(), width);
  EXPECT_EQ(receiver.GetStopBits(), stop);
  EXPECT_EQ(receiver.Priority(), priority);
  EXPECT_EQ(receiver.Delay(), delay);
  EXPECT_EQ(receiver.NMEALog(), log);
  EXPECT_EQ(receiver.LogDateTime(), logTime);
  EXPECT_EQ(receiver.EnableDTROnOpen(), dtr);
  EXPECT_EQ(receiver.EnableRTSOnOpen(), rts);
  EXPECT_EQ(receiver.LogFile(), "/logs/x");
}

// The Set button on a port that is open: the new rate reaches the line.
TEST_F(DeviceSettingsWindow, TheSetButtonAppliesTheRateToTheOpenPortAndNamesAFieldItCannotApply) {
  platform::serial::testing::PtyPair pty;
  auto invoker = std::make_shared<platform::mainthread::PlainMainThreadInvoker>();
  gnss::TVoskGPSReceiver gps(invoker);
  gps.SetPortLister([&] { return std::vector<std::string>{pty.path()}; });
  gps.SetDelay(5);
  auto w = create();
  // The window gets a bare pointer to a receiver on the stack. It is declared after gps, so it is
  // destroyed first and never holds a pointer to a dead receiver.
  w->ZGPS1 = &gps;
  const QString path = QString::fromStdString(pty.path());
  const PortFieldTexts texts{pty.path(), "4800",  "8",     "1",    "None", "Normal",
                             "5",        "False", "False", "True", "True"};
  int i = 0;
  // The controls must stand in the order of PortFields(), because the index picks the text member
  // that belongs to each one. The subscript binds tighter than .*, so the table entry is taken
  // first and its member pointer then applied to texts.
  for (QComboBox *field : {w->Port, w->BaudRate, w->DataWidth, w->StopBits, w->Parity, w->Priority,
                           w->Delay, w->NMEALog, w->LogTime, w->EnableDTR, w->EnableRTS})
    field->setEditText(QString::fromStdString(texts.*PortFields()[i++].text));
  // The first press comes before Open(), since it is what tells the receiver which port to use.
  w->GPSSet->click();
  ASSERT_TRUE(messages.shown.empty());
  ASSERT_TRUE(gps.Open());
  EXPECT_EQ(platform::serial::testing::kernelLineView(pty.masterFd()).baud, 4800u);

  w->BaudRate->setEditText("19200");
  w->GPSSet->click();
  EXPECT_EQ(platform::serial::testing::kernelLineView(pty.masterFd()).baud, 19200u);
  // The log file is set by the same press. The expected path holds a fixed day, so it matches only
  // as long as the fixture sets the date that the window sees.
  EXPECT_EQ(gps.LogFile(),
            (dir / "home" / "SOV" / "2026-12-14" / "LOG" / "2026-12-14 SVR_GNSS_V3.log").string());

  w->BaudRate->setEditText("96OO");
  w->GPSSet->click();
  // The list was not cleared after the two good presses, so a count of one also shows that the
  // second of them raised no message.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "GPS Settings - Baud Rate: '96OO' is not a valid whole number.");
  // A rate that cannot be read leaves the open line at the last good one; it is neither closed nor
  // reset.
  EXPECT_EQ(platform::serial::testing::kernelLineView(pty.masterFd()).baud, 19200u);
  gps.Close();
}

} // namespace
