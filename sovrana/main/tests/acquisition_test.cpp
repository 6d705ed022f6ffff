#include "main_fixture.h"
#include "map_fields.h"

#include "sovrana/core/colours.h"
#include "sovrana/core/receiver_sentences.h"
#include "sovrana/main/acquisition.h"
#include "sovrana/main/main_window_language.h"
#include "sovrana/main/map_update.h"
#include "sovrana/main/project_files.h"
#include "sovrana/plotra_client/plotra_map.h"

#include "gnss/serial/vosk_gps_receiver.h"
#include "platform/text/number_format.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <map>
#include <sstream>

namespace sovrana {
namespace {

class Acquiring : public testing::AcquisitionTest {
protected:
  std::vector<QToolButton *> drawingTools() const {
    return {main->ToolButton9,  main->ToolButton10, main->ToolButton14, main->ToolButton15,
            main->ToolButton16, main->ToolButton17, main->ToolButton18, main->ToolButton19,
            main->ToolButton20, main->ToolButton22, main->ToolButton24};
  }
  bool drawingToolsHidden() const {
    for (QToolButton *button : drawingTools())
      if (!button->isHidden()) return false;
    return true;
  }
  void offsets(const char *a, const char *sv, const char *c, const char *tide) {
    Offsets->OffsetA->setText(a);
    Offsets->SV->setText(sv);
    Offsets->OffsetC->setText(c);
    Offsets->TideHt->setText(tide);
  }
  // Devices of their own for both receivers, named by the device settings,
  // whose device side a test closes as a cable is pulled.
  struct OwnDevices {
    std::unique_ptr<platform::serial::testing::PtyPair> gnss, sounder;
    std::string gnssPath, sounderPath;
  };
  OwnDevices ownDevices() {
    OwnDevices d{std::make_unique<platform::serial::testing::PtyPair>(),
                 std::make_unique<platform::serial::testing::PtyPair>(), "", ""};
    d.gnssPath = d.gnss->path();
    d.sounderPath = d.sounder->path();
    for (gnss::TVoskGPSReceiver *r : {&main->ZGPS1, &main->ZSENSOR})
      r->SetPortLister([g = d.gnssPath, s = d.sounderPath] { return std::vector{g, s}; });
    setPortFields(false, d.gnssPath);
    setPortFields(true, d.sounderPath);
    return d;
  }
  // One line through the GNSS receiver's decoding, as its reader hands it on
  // (no NMEA log: the design's log file has no folder).
  void gnssLine(const std::string &line) {
    main->ZGPS1.SetNMEALog(false);
    main->ZGPS1.FeedGPSReceiver(line + "\r\n");
  }
};

TEST_F(Acquiring, RealtimeConnectsTheGnssReceiverAndTheSecondPressUndoesEveryStep) {
  main->show();
  main->state.LanguageTurkish = false;
  Offsets->hide(); // shown at start; its values are read while it is hidden
  main->tMap->setInterval(1000);
  offsets("0.5", "1520", "1.2", "0");
  main->ConnectIcon->click(); // the device settings, whose monitor echoes the sentences
  ASSERT_TRUE(FGPS->isVisible());
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_FALSE(main->ZSENSOR.IsConnected()); // "Sensor Enabled" is not ticked
  EXPECT_TRUE(main->state.AcquisitionRunning);
  const QString connected = "Connected to GPS on " + QString::fromStdString(gpsPort.path());
  EXPECT_EQ(memoLines(), QStringList{connected});
  EXPECT_NE(eventsLog().find("Auto Event:\t2014-03-05 140730000\t" + connected.toStdString()),
            std::string::npos)
      << eventsLog();
  EXPECT_TRUE(drawingToolsHidden());
  EXPECT_TRUE(main->Realtime->isChecked());
  EXPECT_TRUE(main->tMap->isActive());
  EXPECT_EQ(main->state.VesselLayer, main->fcad.LayerFindByName("Marvesta Vessel"));
  EXPECT_EQ(main->fcad.GetLayerAction(main->state.VesselLayer), 1);
  EXPECT_FALSE(fTheme->gThemeFrame->isEnabled());
  EXPECT_FALSE(main->themeSelection1->isEnabled());

  // The example fix: RTK fixed, altitude 545.4 and separation 46.9 over an
  // antenna 1.2 above the water; then a gyro heading.
  gpsPort.send("$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42\r\n"
               "$HEHDT,123.4,T\r\n");
  ASSERT_TRUE(waitFor([&] { return main->state.GyroHeading == 123.4; }));
  EXPECT_NEAR(main->state.RtkAntennaHeight, 592.3, 1e-9);
  EXPECT_NEAR(main->state.RtkTide, 591.1, 1e-9);
  EXPECT_EQ(main->state.SoundVelocity, 1520);
  EXPECT_NEAR(main->state.CurrentLatitude, 48 + 7.038 / 60, 1e-9);
  EXPECT_EQ(boxColour(*fRealtime->GPSGroupBox), rgb(kGreen));
  EXPECT_TRUE(FGPS->MemoGPS->toPlainText().endsWith(
      "\n$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42\n$HEHDT,123.4,T"));

  main->Realtime->click();
  EXPECT_FALSE(main->ZGPS1.IsConnected());
  EXPECT_FALSE(main->state.AcquisitionRunning);
  EXPECT_EQ(memoLines().back(),
            "Disconnected from GPS on " + QString::fromStdString(gpsPort.path()));
  EXPECT_FALSE(drawingToolsHidden());
  EXPECT_FALSE(main->Realtime->isChecked());
  EXPECT_FALSE(main->tMap->isActive());
}

TEST_F(Acquiring, TheRealtimePanelShowsNoValueThatIsNotCurrent) {
  testing::SetMapFields(*windows);
  OpenStandardLayers(main->fcad, main->state, StandardLayerOrder::ShowStep);
  Offsets->hide();
  offsets("0.5", "1520", "1.2", "0");
  FGPS->SensorEnabled->setChecked(true);
  FGPS->cSBESMessage->setCurrentText("NMEA DPT");
  FGPS->eSBESFormat->setText("%*6s,%lf");
  const QColor own = boxColour(*fRealtime->GPSGroupBox);
  const auto valuesShown = [&] {
    return fRealtime->Fixed->text() == "4" && fRealtime->SatelliteLabel->text() == "8" &&
           fRealtime->lDepthHi->text() == "13.00";
  };
  const auto nothingShown = [&] {
    for (QLabel *value : {fRealtime->Fixed, fRealtime->Speed, fRealtime->SatelliteLabel,
                          fRealtime->LAntennaH, fRealtime->LTideHt})
      if (value->text() != ">>") return false;
    return fRealtime->lDepthHi->text() == "::::::::::" &&
           fRealtime->lDepthLo->text() == "::::::::::";
  };
  const auto survey = [&] {
    main->Realtime->click();
    ASSERT_TRUE(main->ZSENSOR.IsConnected());
    gpsPort.send("$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42\r\n");
    // The GNSS sentence copies the offsets' sound velocity for the sounding.
    ASSERT_TRUE(waitFor([&] { return main->state.SoundVelocity == 1520; }));
    sounderPort.send("$SDDPT,12.34,0.5\r\n");
    ASSERT_TRUE(waitFor([&] {
      main->tMapTimer();
      return valuesShown();
    })) << fRealtime->Fixed->text().toStdString()
        << " " << fRealtime->SatelliteLabel->text().toStdString() << " "
        << fRealtime->lDepthHi->text().toStdString();
    EXPECT_EQ(boxColour(*fRealtime->GPSGroupBox), rgb(kGreen));
    EXPECT_EQ(boxColour(*fRealtime->DepthFrameHi), rgb(kGreen));
  };

  // Stopped: no value is current and no box tells anything.
  survey();
  main->Realtime->click();
  EXPECT_TRUE(nothingShown());
  EXPECT_EQ(boxColour(*fRealtime->GPSGroupBox), own);
  EXPECT_EQ(boxColour(*fRealtime->DepthFrameHi), own);
  EXPECT_EQ(boxColour(*fRealtime->DepthFrameLo), own);

  // Silent: the values of before the silence are not shown, the boxes red
  // (once the main thread has heard of both silences).
  survey();
  const qsizetype told = memoLines().size();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList since = memoLines().mid(told);
        return since.contains("GPS is idle!") &&
               since.contains("Sensor timeout! Check your connection to the Sensor.");
      },
      10000));
  main->tMapTimer();
  EXPECT_TRUE(nothingShown());
  EXPECT_EQ(boxColour(*fRealtime->GPSGroupBox), rgb(kRed));
  EXPECT_EQ(boxColour(*fRealtime->DepthFrameHi), rgb(kRed));

  // Reopened and not yet heard from: still nothing current.
  main->Realtime->click();
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  main->tMapTimer();
  EXPECT_TRUE(nothingShown());
  main->Realtime->click();
}

// The map loop stops with the receiver's silence or port, so the tick that
// shows the position does not come: the position goes from the windows as
// the receiver's data stops.
TEST_F(Acquiring, ASilenceOrAStopTakesThePositionOffTheWindowsWithoutWaitingForATick) {
  testing::SetMapFields(*windows);
  OpenStandardLayers(main->fcad, main->state, StandardLayerOrder::ShowStep);
  const auto positionShown = [&] {
    main->tMapTimer();
    return !main->Lat->text().isEmpty() && !main->Lon->text().isEmpty() &&
           fRealtime->Fixed->text() == "4";
  };
  const auto nothingShown = [&] {
    return main->Lat->text().isEmpty() && main->Lon->text().isEmpty() &&
           fRealtime->Fixed->text() == ">>" && fRealtime->SatelliteLabel->text() == ">>";
  };
  const char *fix = "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42\r\n";

  // Silent past its idle time.
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  gpsPort.send(fix);
  ASSERT_TRUE(waitFor(positionShown));
  const qsizetype told = memoLines().size();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return memoLines().mid(told).contains("GPS is idle!"); }, 10000));
  EXPECT_TRUE(nothingShown()) << main->Lat->text().toStdString();
  main->Realtime->click();

  // Stopped while the receiver speaks.
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  gpsPort.send(fix);
  ASSERT_TRUE(waitFor(positionShown));
  main->Realtime->click();
  ASSERT_FALSE(main->ZGPS1.IsConnected());
  EXPECT_TRUE(nothingShown()) << main->Lat->text().toStdString();
}

TEST_F(Acquiring, TheMapLoopTicksWhileConnectedAtTheUpdateRateAndAZeroRateHoldsItStill) {
  QLineEdit &rate = *Navset->eUpdateRate;
  rate.setText("0");
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_FALSE(main->tMap->isActive()); // connected, but the rate is 0
  struct Step {
    const char *rate;
    bool ticking;
  };
  for (const Step &step : {Step{"500", true}, Step{"0", false}, Step{"700", true}}) {
    rate.setText(step.rate);
    EXPECT_EQ(main->tMap->isActive(), step.ticking) << step.rate;
    if (step.ticking) {
      EXPECT_EQ(main->tMap->interval(), std::stoi(step.rate));
    }
  }
  main->Realtime->click();
  EXPECT_FALSE(main->tMap->isActive());
  rate.setText("300"); // a new rate does not start a loop that acquisition stopped
  EXPECT_FALSE(main->tMap->isActive());
}

TEST_F(Acquiring, TheSounderOpensWhenEnabledAndTheButtonStaysDownWhileAReceiverRuns) {
  FGPS->SensorEnabled->setChecked(true);
  main->Realtime->click();
  ASSERT_TRUE(main->ZSENSOR.IsConnected());
  EXPECT_EQ(memoLines().back(),
            "Connected to NMEA Sensor on " + QString::fromStdString(sounderPort.path()));
  // Closed by its time-out, as it were: the GNSS still runs.
  main->ZSENSOR.Close();
  EXPECT_EQ(memoLines().back(),
            "Disconnected from NMEA Sensor on " + QString::fromStdString(sounderPort.path()));
  EXPECT_TRUE(main->Realtime->isChecked());
  EXPECT_TRUE(main->state.AcquisitionRunning);
  // Nothing runs any more: acquisition is off, and the next press starts it.
  main->ZGPS1.Close();
  EXPECT_FALSE(main->Realtime->isChecked());
  EXPECT_FALSE(main->state.AcquisitionRunning);
  main->Realtime->click();
  EXPECT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_TRUE(main->ZSENSOR.IsConnected());
  EXPECT_TRUE(main->Realtime->isChecked());
}

TEST_F(Acquiring, APortThatCannotBeOpenedIsToldAndLeavesAcquisitionOffWithTheButtonUp) {
  const QString port = QString::fromStdString((dir / "no-such-port").string());
  setPortFields(false, port.toStdString());
  for (bool turkish : {false, true}) {
    main->state.LanguageTurkish = turkish;
    main->Realtime->click();
    EXPECT_FALSE(main->ZGPS1.IsConnected());
    EXPECT_FALSE(main->state.AcquisitionRunning);
    EXPECT_FALSE(main->Realtime->isChecked());
    EXPECT_EQ(memoLines().back(), turkish ? port + QString::fromUtf8(" portuna bağlanılamadı.")
                                          : "Cannot connect to port " + port + ".");
  }
  EXPECT_EQ(memoLines().size(), 2); // each press tried again

  // A sounder that does not open takes the GNSS down with it: nothing runs
  // half, and the button says so.
  main->state.LanguageTurkish = false;
  setPortFields(false, gpsPort.path());
  setPortFields(true, port.toStdString());
  FGPS->SensorEnabled->setChecked(true);
  main->Realtime->click();
  EXPECT_FALSE(main->ZGPS1.IsConnected());
  EXPECT_FALSE(main->ZSENSOR.IsConnected());
  EXPECT_FALSE(main->state.AcquisitionRunning);
  EXPECT_FALSE(main->Realtime->isChecked());
  EXPECT_FALSE(main->tMap->isActive());
  const QString gps = QString::fromStdString(gpsPort.path());
  EXPECT_EQ(memoLines().mid(2),
            (QStringList{"Connected to GPS on " + gps, "Cannot connect to port " + port + ".",
                         "Disconnected from GPS on " + gps}));
}

TEST_F(Acquiring, AFirstPressOnSettingsNeverSavedNamesThePortNotChosenOnceAndOpensNothing) {
  // A fresh install: every port field empty.
  setPortFields(false, "");
  setPortFields(true, "");
  for (QComboBox *field : FGPS->findChildren<QComboBox *>())
    if (field != FGPS->cSBESMessage) field->setEditText("");
  FGPS->SensorEnabled->setChecked(true);
  struct Case {
    bool turkish;
    const char *text;
  };
  const Case cases[] = {
      {false, "No port is chosen for the GNSS receiver. Choose one in \"Port No\" on the "
              "\"GPS Settings\" tab of this window."},
      {true, "GNSS alıcısı için port seçilmemiş. Bu pencerenin \"GPS Ayarları\" sekmesindeki "
             "\"Port No\" alanından bir port seçin."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.turkish ? "Turkish" : "English");
    if (c.turkish)
      main->language().DilTurke1Click();
    else
      main->language().Dilngilizce1Click();
    FGPS->hide();
    messages.shown.clear();
    const qsizetype told = memoLines().size();
    main->Realtime->click();
    ASSERT_EQ(messages.shown.size(), 1u) << "one box, for the first receiver without a port";
    EXPECT_EQ(messages.shown[0].text.toStdString(), c.text);
    EXPECT_TRUE(FGPS->isVisible()) << "the window where the port is chosen is shown";
    EXPECT_EQ(FGPS->PageControl1->currentWidget(), FGPS->GPSTabSheet);
    EXPECT_FALSE(main->state.AcquisitionRunning);
    EXPECT_FALSE(main->Realtime->isChecked());
    EXPECT_EQ(memoLines().size(), told) << "no status line of a port that was never tried";
  }
  main->language().Dilngilizce1Click();

  // The GNSS port chosen, the rest left empty: the sounder's is told next;
  // with both chosen acquisition starts on the design values of the rest.
  FGPS->Port->setEditText(QString::fromStdString(gpsPort.path()));
  messages.shown.clear();
  main->Realtime->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text.toStdString(),
            "No port is chosen for the echo sounder. Choose one in \"Port No\" on the \"Sensor "
            "(SBES) Settings\" tab of this window.");
  EXPECT_FALSE(main->ZGPS1.IsConnected());
  FGPS->SPort->setEditText(QString::fromStdString(sounderPort.path()));
  messages.shown.clear();
  main->Realtime->click();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_TRUE(main->ZSENSOR.IsConnected());
  EXPECT_EQ(main->ZGPS1.BaudRateToInt(main->ZGPS1.GetBaudRate()), 9600);
  EXPECT_EQ(main->ZGPS1.Delay(), 2);
  EXPECT_TRUE(main->ZGPS1.NMEALog());
  main->Realtime->click();
}

TEST_F(Acquiring, SaveAndGoRealtimeStartsAcquisitionOnlyWhenTheGnssConnects) {
  const struct {
    std::string port;
    bool connects;
  } cases[] = {{(dir / "no-such-port").string(), false}, {gpsPort.path(), true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.port);
    setPortFields(false, c.port);
    offsets("1.20", "1500", "2.32", "0");
    Offsets->OffsetB->setText("3.50");
    Offsets->Location->setText("Bay");
    Offsets->SurveyBoat->setText("Tern");
    Offsets->Surveyor->setText("Ada");
    Offsets->Verify->setChecked(true);
    ASSERT_TRUE(Offsets->BitBtn1Click());
    EXPECT_EQ(main->state.AcquisitionRunning, c.connects);
    EXPECT_EQ(main->ZGPS1.IsConnected(), c.connects);
    EXPECT_EQ(main->Realtime->isChecked(), c.connects);
    if (c.connects) main->RealtimeClick(); // stops, for the next case
    EXPECT_FALSE(main->Realtime->isChecked());
    EXPECT_FALSE(main->state.AcquisitionRunning);
  }
}

TEST_F(Acquiring,
       AnUpdateRateOfZeroPausesTheMapLoopAndALaterRateResumesItOnlyWhileTheGnssIsConnected) {
  const auto rate = [&](const char *text) { Navset->eUpdateRate->setText(text); };
  const auto running = [&] { return main->tMap->isActive(); };
  rate("1000");
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  ASSERT_TRUE(running());
  rate("0");
  EXPECT_FALSE(running());
  rate("500");
  EXPECT_TRUE(running());
  EXPECT_EQ(main->tMap->interval(), 500);

  main->Realtime->click(); // the disconnect stops the loop; a rate does not start it
  rate("700");
  EXPECT_FALSE(running());

  rate("0"); // connecting at rate 0 waits for a rate
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_FALSE(running());
  rate("1000");
  EXPECT_TRUE(running());
  EXPECT_EQ(main->tMap->interval(), 1000);
}

TEST_F(Acquiring, SilenceAndTimeOutsAreToldInTheLanguageOfTheMomentAndPaintTheirBoxes) {
  struct Case {
    std::function<void(TFNav &)> event;
    const char *english;
    const char *turkish;
  };
  const Case cases[] = {
      {[](TFNav &m) { m.ZGPS1.OnIdle(m.ZGPS1); }, "GPS is idle!", "GPS'ten veri alınamıyor!"},
      {[](TFNav &m) { m.ZGPS1.OnTimeout(m.ZGPS1); }, "GPS Timeout!", "GPS zamanaşımına uğradı!"},
      {[](TFNav &m) { m.ZSENSOR.OnIdle(m.ZSENSOR); },
       "Sensor timeout! Check your connection to the Sensor.",
       "Sensör (SBES) zaman aşımına uğradı! Lütfen bağlantınızı kontrol ediniz."},
      {[](TFNav &m) { m.ZSENSOR.OnTimeout(m.ZSENSOR); }, "Sensor TimeOut.",
       "Sensör zaman aşımına uğradı."},
      {[](TFNav &m) { m.ZGPS1.OnDisconnect(m.ZGPS1, gnss::spCustom); },
       "Disconnected from GPS on vcom1", "vcom1 GPS baglantısı kesildi."},
  };
  for (bool turkish : {false, true}) {
    main->state.LanguageTurkish = turkish;
    for (const Case &c : cases) {
      c.event(*main);
      const QString text = QString::fromUtf8(turkish ? c.turkish : c.english);
      EXPECT_EQ(memoLines().back(), text);
      EXPECT_TRUE(eventsLog().ends_with("\t" + text.toStdString()));
    }
  }
  // GNSS idle: the map loop stops and the position is forgotten.
  main->state.CurrentLatitude = 41;
  main->tMap->start(1000);
  main->ZGPS1.OnIdle(main->ZGPS1);
  EXPECT_FALSE(main->tMap->isActive());
  EXPECT_EQ(main->state.CurrentLatitude, 0);
  EXPECT_EQ(boxColour(*fRealtime->GPSGroupBox), rgb(kRed));
  EXPECT_EQ(FGPS->MemoGPS->palette().color(QPalette::Base), rgb(kRed));
  EXPECT_EQ(boxColour(*fRealtime->DepthFrameHi), rgb(kRed));
  EXPECT_EQ(boxColour(*fRealtime->DepthFrameLo), rgb(kRed));
  // The messages pile up in the window's memo, and the log holds them in order.
  EXPECT_EQ(memoLines().size(), 2 * std::size(cases) + 1);
}

TEST_F(Acquiring, StatusLinesFindTheirFoldersAgainAndAnUnwritableEventsLogIsToldOnce) {
  const auto idle = [&] { main->ZGPS1.OnIdle(main->ZGPS1); };
  // The day's folders removed during the survey: made again for the line.
  std::filesystem::remove_all(folders().DayFolder);
  idle();
  EXPECT_TRUE(eventsLog().ends_with("\tGPS is idle!")) << eventsLog();

  // A file where the log folder belongs: each line is lost, told once.
  std::filesystem::remove_all(folders().DayLogFolder);
  std::ofstream(folders().DayLogFolder) << "not a folder";
  const std::string log = EventsLogFile(folders(), DateText(now)).string();
  const QString cannot = QString::fromStdString("The events log cannot be written: " + log +
                                                ". Status messages are shown in this window only.");
  for (int i = 0; i < 3; ++i)
    idle();
  EXPECT_EQ(memoLines().mid(1),
            (QStringList{"GPS is idle!", cannot, "GPS is idle!", "GPS is idle!"}));

  // Writable again: the line, and how many were lost, in the log too.
  std::filesystem::remove(folders().DayLogFolder);
  main->ZGPS1.OnTimeout(main->ZGPS1);
  const QString again = "The events log is written again; 3 lines could not be written.";
  EXPECT_EQ(memoLines().mid(5), (QStringList{"GPS Timeout!", again}));
  EXPECT_TRUE(eventsLog().ends_with("\tGPS Timeout!\r\nAuto Event:\t2014-03-05 140730000\t" +
                                    again.toStdString()))
      << eventsLog();
}

TEST_F(Acquiring, RealtimeMakesTheDaysFoldersSoTheConnectionAndTheFirstSentenceAreLogged) {
  // A new day, started with Realtime rather than the offsets' save command.
  std::filesystem::remove_all(folders().root);
  auto *log = FGPS->findChild<QComboBox *>(QStringLiteral("NMEALog"));
  ASSERT_NE(log, nullptr);
  log->setEditText(QStringLiteral("True"));
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_NE(eventsLog().find("\tConnected to GPS on " + gpsPort.path()), std::string::npos);
  const std::string fix = "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42";
  gpsPort.send(fix + "\r\n");
  ASSERT_TRUE(waitFor([&] { return main->state.CurrentLatitude != 0; }));
  EXPECT_NE(fileText(GnssLogFile(folders(), DateText(now))).find(fix), std::string::npos);
}

TEST_F(Acquiring, ALogFolderRemovedDuringAcquisitionIsMadeAgainAndLosesNoSentence) {
  for (const char *name : {"NMEALog", "SNMEALog"})
    FGPS->findChild<QComboBox *>(QString::fromLatin1(name))->setEditText(QStringLiteral("True"));
  FGPS->SensorEnabled->setChecked(true);
  main->Realtime->click();
  ASSERT_TRUE(main->ZSENSOR.IsConnected());
  const auto gnssLog = GnssLogFile(folders(), DateText(now));
  const auto sounderLog = SounderLogFile(folders(), DateText(now));
  const auto logged = [&](const std::filesystem::path &log, const std::string &sentence) {
    return fileText(log).find(sentence) != std::string::npos;
  };
  gpsPort.send("$GPZDA,092750.00,14,12,2026,00,00\r\n");
  ASSERT_TRUE(waitFor([&] { return logged(gnssLog, "$GPZDA,092750.00"); }));

  // The day's log folder removed by hand, and three GNSS sentences and a
  // sounding right after it: every one in the logs made again.
  std::filesystem::remove_all(folders().DayLogFolder);
  const std::vector<std::string> after{"$GPZDA,092751.00,14,12,2026,00,00",
                                       "$GPZDA,092752.00,14,12,2026,00,00",
                                       "$GPZDA,092753.00,14,12,2026,00,00"};
  for (const std::string &sentence : after)
    gpsPort.send(sentence + "\r\n");
  sounderPort.send("$SDDPT,12.34,0.5\r\n");
  ASSERT_TRUE(waitFor([&] { return logged(gnssLog, after.back()) && logged(sounderLog, "DPT"); }));
  for (const std::string &sentence : after)
    EXPECT_TRUE(logged(gnssLog, sentence)) << sentence;
  main->Realtime->click();
}

TEST_F(Acquiring, AnUnpluggedDeviceIsToldAsSilenceAndTimeOutBeforeItsDisconnect) {
  // Devices of their own, whose device side the test closes as a cable is
  // pulled: the receiver then finds its port dead at once, without the
  // silence that would have told it.
  auto [gnss, sounder, gnssPath, sounderPath] = ownDevices();
  FGPS->SensorEnabled->setChecked(true);
  Offsets->hide();
  main->tMap->setInterval(1000);
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  ASSERT_TRUE(main->ZSENSOR.IsConnected());
  // Each device has just sent a sentence when its cable is pulled, so that
  // no silence of its own has begun (a sounder sentence turns the frame
  // green).
  TfRealtime::SetBoxColour(*fRealtime->DepthFrameHi, kRed);
  struct Case {
    std::unique_ptr<platform::serial::testing::PtyPair> *device;
    gnss::TVoskGPSReceiver *receiver;
    const char *sentence;
    std::function<bool()> handled;
    QStringList told;
  };
  const Case cases[] = {
      {&sounder,
       &main->ZSENSOR,
       "$SDDPT,12.34,0.5",
       [&] { return boxColour(*fRealtime->DepthFrameHi) == rgb(kGreen); },
       {"Sensor timeout! Check your connection to the Sensor.", "Sensor TimeOut.",
        "NMEA Sensor port " + QString::fromStdString(sounderPath) +
            " is lost; it is opened again when it returns.",
        "Disconnected from NMEA Sensor on " + QString::fromStdString(sounderPath)}},
      {&gnss,
       &main->ZGPS1,
       "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42",
       [&] { return main->state.CurrentLatitude != 0; },
       {"GPS is idle!", "GPS Timeout!",
        "GPS port " + QString::fromStdString(gnssPath) +
            " is lost; it is opened again when it returns.",
        "Disconnected from GPS on " + QString::fromStdString(gnssPath)}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.told.back().toStdString());
    (*c.device)->send(std::string(c.sentence) + "\r\n");
    ASSERT_TRUE(waitFor(c.handled));
    const qsizetype before = memoLines().size();
    c.device->reset();
    // The receiver ends the connection at once; the main thread hears of it
    // when it takes the receiver's events, the disconnect last.
    ASSERT_TRUE(
        waitFor([&] { return !c.receiver->IsConnected() && memoLines().contains(c.told.back()); }));
    EXPECT_EQ(memoLines().mid(before), c.told);
    EXPECT_TRUE(eventsLog().ends_with("\t" + c.told.back().toStdString())) << eventsLog();
  }
  EXPECT_EQ(boxColour(*fRealtime->DepthFrameHi), rgb(kRed));
  EXPECT_EQ(boxColour(*fRealtime->DepthFrameLo), rgb(kRed));
  // No sounding can be logged with the last fix of a receiver that is gone.
  EXPECT_EQ(main->state.CurrentLatitude, 0);
  EXPECT_EQ(main->state.CurrentLongitude, 0);
  EXPECT_FALSE(main->tMap->isActive());
  EXPECT_EQ(boxColour(*fRealtime->GPSGroupBox), rgb(kRed));
  // Nothing of the receiver that is gone is shown as current.
  EXPECT_EQ(fRealtime->Fixed->text(), ">>");
  EXPECT_EQ(fRealtime->SatelliteLabel->text(), ">>");
  EXPECT_EQ(fRealtime->lDepthHi->text(), "::::::::::");
}

TEST_F(Acquiring, ADeviceSilentBeforeItIsPulledIsToldSilentOnce) {
  auto sounder = std::make_unique<platform::serial::testing::PtyPair>();
  const std::string path = sounder->path();
  main->ZSENSOR.SetPortLister([path] { return std::vector{path}; });
  setPortFields(true, path);
  FGPS->SensorEnabled->setChecked(true);
  main->Realtime->click();
  ASSERT_TRUE(main->ZSENSOR.IsConnected());
  sounder->send("$SDDPT,12.34,0.5\r\n");
  const QString silent = "Sensor timeout! Check your connection to the Sensor.";
  ASSERT_TRUE(QTest::qWaitFor([&] { return memoLines().contains(silent); }, 10000));
  const qsizetype before = memoLines().size();
  sounder.reset(); // pulled while silent
  const QString gone = "Disconnected from NMEA Sensor on " + QString::fromStdString(path);
  ASSERT_TRUE(waitFor([&] { return memoLines().contains(gone); }));
  EXPECT_EQ(memoLines().mid(before),
            (QStringList{"Sensor TimeOut.",
                         "NMEA Sensor port " + QString::fromStdString(path) +
                             " is lost; it is opened again when it returns.",
                         gone}));
  main->Realtime->click();
}

TEST_F(Acquiring, ADeviceSilentPastItsTimeOutAndThenPulledIsToldTimedOutOnce) {
  // Acquisition keeps a timed-out port, so a device silent past its time-out
  // may then be pulled: its loss tells nothing of the silence again.
  struct Case {
    bool sounder;
    const char *idle, *timeout, *lostAs, *disconnected;
  };
  const Case cases[] = {
      {false, "GPS is idle!", "GPS Timeout!",
       "GPS port %1 is lost; it is opened again when it returns.", "Disconnected from GPS on %1"},
      {true, "Sensor timeout! Check your connection to the Sensor.", "Sensor TimeOut.",
       "NMEA Sensor port %1 is lost; it is opened again when it returns.",
       "Disconnected from NMEA Sensor on %1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.timeout);
    auto [gnss, sounder, gnssPath, sounderPath] = ownDevices();
    FGPS->SensorEnabled->setChecked(c.sounder);
    main->Realtime->click();
    gnss::TVoskGPSReceiver &receiver = c.sounder ? main->ZSENSOR : main->ZGPS1;
    ASSERT_TRUE(receiver.IsConnected());
    receiver.SetConnectionTimeout(c.sounder ? 3 : 2); // past the idle interval
    auto &device = c.sounder ? sounder : gnss;
    device->send(c.sounder
                     ? "$SDDPT,12.34,0.5\r\n"
                     : "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42\r\n");
    // This device's lines of the memo (the other may fall silent too).
    const QString name = QString::fromStdString(c.sounder ? sounderPath : gnssPath);
    const auto mine = [&] {
      QStringList lines;
      for (const QString &line : memoLines())
        if (line.contains(c.sounder ? "Sensor" : "GPS")) lines.append(line);
      return lines;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return mine().contains(c.timeout); }, 10000));
    const qsizetype before = mine().size();
    device.reset(); // pulled while timed out
    const QString gone = QString::fromUtf8(c.disconnected).arg(name);
    ASSERT_TRUE(waitFor([&] { return mine().contains(gone); }));
    EXPECT_EQ(mine().mid(before), (QStringList{QString::fromUtf8(c.lostAs).arg(name), gone}));
    EXPECT_EQ(mine().count(c.idle), 1);
    EXPECT_EQ(mine().count(c.timeout), 1);
    main->Realtime->click();
    FMsg->Msg->clear();
  }
}

TEST_F(Acquiring, AGnssGapBetweenIdleAndTimeOutHoldsTheMapOnlyUntilDataReturns) {
  testing::SetMapFields(*windows);
  OpenStandardLayers(main->fcad, main->state, StandardLayerOrder::ShowStep);
  Offsets->hide();
  Navset->eUpdateRate->setText("100");
  offsets("0", "1500", "0", "0");
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  // RTK fixes without checksums; B is 0.1' north and east of A.
  const auto fix = [&](const char *minutes) {
    gpsPort.send(std::string("$GPGGA,120000.00,4100.") + minutes + ",N,02830." + minutes +
                 ",E,4,14,0.7,12.3,M,36.5,M,,\r\n");
  };
  fix("000");
  ASSERT_TRUE(waitFor([&] { return main->Lat->text() == "41.00000000"; }));
  const double eastingA = main->state.CurrentEasting;

  // Silence: idle stops the loop; the time-out (5 s) is not reached.
  ASSERT_TRUE(QTest::qWaitFor([&] { return memoLines().contains("GPS is idle!"); }, 10000));
  EXPECT_FALSE(main->tMap->isActive());
  EXPECT_EQ(boxColour(*fRealtime->GPSGroupBox), rgb(kRed));

  // Data returns: the loop runs again and the vessel moves.
  fix("100");
  ASSERT_TRUE(waitFor([&] { return main->Lat->text() == "41.00166667"; }));
  EXPECT_TRUE(main->tMap->isActive());
  EXPECT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_GT(main->state.CurrentEasting, eastingA + 100);
  EXPECT_EQ(boxColour(*fRealtime->GPSGroupBox), rgb(kGreen)); // the same quality, shown again
  EXPECT_FALSE(memoLines().contains("GPS Timeout!"));

  // Another silence, and the data returns at the position it had: the map
  // goes on from that fix, not from the position the silence cleared.
  main->tMapTimer();
  const double eastingB = main->state.CurrentEasting;
  ASSERT_TRUE(QTest::qWaitFor([&] { return memoLines().count("GPS is idle!") == 2; }, 10000));
  fix("100");
  ASSERT_TRUE(waitFor([&] { return main->tMap->isActive(); }));
  EXPECT_DOUBLE_EQ(main->state.CurrentLatitude, 41 + 0.1 / 60);
  main->tMapTimer();
  EXPECT_NEAR(main->state.CurrentEasting, eastingB, 0.01);
}

TEST_F(Acquiring, AnEventMarkTakesTheNewestFixOrSaysThatItHasNone) {
  testing::SetMapFields(*windows);
  OpenStandardLayers(main->fcad, main->state, StandardLayerOrder::ShowStep);
  Offsets->hide();
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  gpsPort.send("$GPGGA,120000.00,4100.000,N,02830.000,E,4,14,0.7,12.3,M,36.5,M,,\r\n");
  ASSERT_TRUE(waitFor([&] { return main->state.CurrentLatitude != 0; }));
  main->tMapTimer();
  const double tickEasting = main->state.CurrentEasting;
  // A newer fix, not yet drawn by the loop (held still at rate 0).
  Navset->eUpdateRate->setText("0");
  gpsPort.send("$GPGGA,120001.00,4100.100,N,02830.100,E,4,14,0.7,12.3,M,36.5,M,,\r\n");
  ASSERT_TRUE(waitFor([&] { return main->state.CurrentLatitude > 41.001; }));
  const auto newest = main->mapUpdate->gridPositionOf(41 + 0.1 / 60, 28.5 + 0.1 / 60);
  ASSERT_TRUE(newest);
  main->btEventAdd->click();
  const std::string marked = eventsLog();
  const std::string line = marked.substr(marked.rfind("Event No:"));
  EXPECT_NE(line.find(",\tEasting:" + platform::text::formatFixed(newest->easting, 1) +
                      ",\tNorthing:" + platform::text::formatFixed(newest->northing, 1)),
            std::string::npos)
      << line;
  EXPECT_EQ(main->state.CurrentEasting, tickEasting); // the loop's own position is left as drawn

  // Without a current fix (the receiver silent, its position cleared) the
  // mark takes the last position it reported and says so, with its age.
  ASSERT_TRUE(QTest::qWaitFor([&] { return memoLines().contains("GPS is idle!"); }, 10000));
  main->btEventAdd->click();
  const std::string told = memoLines().back().toStdString();
  const std::string head =
      "Event mark 2 has no current GNSS fix: it is placed at the last known position (E " +
      platform::text::formatFixed(newest->easting, 1) + ", N " +
      platform::text::formatFixed(newest->northing, 1) + "), read ";
  EXPECT_EQ(told.substr(0, head.size()), head) << told;
  EXPECT_TRUE(told.ends_with(" s before the mark.")) << told;
  EXPECT_NE(eventsLog().find("Event No:2,"), std::string::npos);
}

TEST_F(Acquiring, EachLostDeviceIsReopenedWhenItReturnsWithEverySentenceSentAfterItsReturnLogged) {
  // Each device behind a link, as /dev/serial/by-id names an adapter; the
  // link is listed while it leads to a device.
  struct Device {
    std::unique_ptr<platform::serial::testing::PtyPair> pty;
    std::filesystem::path link;
    gnss::TVoskGPSReceiver *receiver;
    std::filesystem::path log;
    const char *lost, *connected, *sentence;
  };
  Device devices[] = {
      {nullptr, dir / "sounder-port", &main->ZSENSOR, SounderLogFile(folders(), DateText(now)),
       "NMEA Sensor port %1 is lost; it is opened again when it returns.",
       "Connected to NMEA Sensor on %1", "$SDDPT,%1.00"},
      {nullptr, dir / "gnss-port", &main->ZGPS1, GnssLogFile(folders(), DateText(now)),
       "GPS port %1 is lost; it is opened again when it returns.", "Connected to GPS on %1",
       "$GPHDT,%1.0,T"},
  };
  const auto plugIn = [](Device &d) {
    d.pty = std::make_unique<platform::serial::testing::PtyPair>();
    std::filesystem::create_symlink(d.pty->path(), d.link);
  };
  for (Device &d : devices) {
    plugIn(d);
    d.receiver->SetPortLister([link = d.link] {
      return std::filesystem::exists(link) ? std::vector{link.string()}
                                           : std::vector<std::string>{};
    });
  }
  setPortFields(true, devices[0].link.string());
  setPortFields(false, devices[1].link.string());
  for (const char *log : {"NMEALog", "SNMEALog"})
    FGPS->findChild<QComboBox *>(log)->setEditText("True");
  FGPS->SensorEnabled->setChecked(true);
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  ASSERT_TRUE(main->ZSENSOR.IsConnected());
  // Every device but the one under test talks all along, as on a survey:
  // no silence of its own ends in a time-out meanwhile.
  const Device *tested = nullptr;
  QTimer talk;
  talk.callOnTimeout([&] {
    for (Device &d : devices)
      if (&d != tested && d.pty) d.pty->send(std::string(d.sentence) + "\r\n");
  });
  talk.start(100);

  for (Device &d : devices) {
    tested = &d;
    const QString link = QString::fromStdString(d.link.string());
    SCOPED_TRACE(link.toStdString());
    // Pulled: the device and its link go (as udev removes a by-id link).
    d.pty.reset();
    std::filesystem::remove(d.link);
    // The receiver ends the connection at once; the main thread hears of it
    // when it takes the receiver's events.
    ASSERT_TRUE(waitFor([&] {
      return !d.receiver->IsConnected() &&
             memoLines().contains(QString::fromUtf8(d.lost).arg(link));
    }));
    // Acquisition goes on, waiting for the device.
    EXPECT_TRUE(main->state.AcquisitionRunning);
    EXPECT_TRUE(main->Realtime->isChecked());

    // Plugged back, the device talks at once, before it is found again.
    const auto before = fileText(d.log).size();
    plugIn(d);
    std::string sent;
    for (int i = 0; i < 30; ++i) {
      const std::string sentence = QString::fromUtf8(d.sentence).arg(i).toStdString();
      d.pty->send(sentence + "\r\n");
      sent += sentence + "\n";
      QTest::qWait(50);
    }
    ASSERT_TRUE(
        waitFor([&] { return memoLines().count(QString::fromUtf8(d.connected).arg(link)) == 2; }));
    // The log's sentences since the device returned, without their stamps.
    const auto loggedSince = [&] {
      std::string logged;
      std::istringstream lines(fileText(d.log).substr(before));
      for (std::string line; std::getline(lines, line);)
        logged += line.substr(line.find('$'), line.find('\r') - line.find('$')) + "\n";
      return logged;
    };
    waitFor([&] { return loggedSince().size() >= sent.size(); });
    EXPECT_EQ(loggedSince(), sent);
  }
  EXPECT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_TRUE(main->ZSENSOR.IsConnected());
  EXPECT_TRUE(main->Realtime->isChecked());
}

// The receiver reopens its port by itself before the main thread hears that
// it was lost: acquisition, with no other device, waits for it all the same
// and goes on once the main thread takes the events.
TEST_F(Acquiring, AGnssLostAndBackWhileTheMainThreadIsHeldKeepsAcquisitionRunning) {
  const std::filesystem::path link = dir / "gnss-port";
  std::unique_ptr<platform::serial::testing::PtyPair> device;
  const auto plugIn = [&] {
    device = std::make_unique<platform::serial::testing::PtyPair>();
    std::filesystem::create_symlink(device->path(), link);
  };
  plugIn();
  main->ZGPS1.SetPortLister([link] {
    return std::filesystem::exists(link) ? std::vector{link.string()} : std::vector<std::string>{};
  });
  setPortFields(false, link.string());
  FGPS->SensorEnabled->setChecked(false);
  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  ASSERT_FALSE(main->ZSENSOR.IsConnected());
  const QString connected = "Connected to GPS on " + QString::fromStdString(link.string());
  ASSERT_EQ(memoLines().count(connected), 1);

  // Pulled and plugged back while the main thread takes nothing.
  device.reset();
  std::filesystem::remove(link);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  plugIn();
  for (int i = 0; i < 40 && !main->ZGPS1.IsConnected(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(main->ZGPS1.IsConnected()) << "reopened by the receiver itself";

  ASSERT_TRUE(waitFor([&] { return memoLines().count(connected) == 2; }));
  QTest::qWait(100);
  EXPECT_TRUE(main->state.AcquisitionRunning);
  EXPECT_TRUE(main->Realtime->isChecked());
  EXPECT_TRUE(main->ZGPS1.IsConnected());
  EXPECT_NE(FGPS->MemoGPS->palette().color(QPalette::Base), rgb(kRed))
      << "the lost port's time-out is over";
  main->Realtime->click();
}

TEST_F(Acquiring, OffsetsAreCopiedWhileTheirWindowIsHiddenEachByItself) {
  const std::string rtk = "$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,*42";
  offsets("0.5", "1520", "1.2", "0.3");
  gnssLine(rtk);
  EXPECT_EQ(main->state.TransducerDraft, 0.5);
  EXPECT_EQ(main->state.SoundVelocity, 1520);
  EXPECT_EQ(main->state.AntennaHeightAboveWater, 1.2);
  EXPECT_EQ(main->state.ManualTide, 0.3);
  EXPECT_NEAR(main->state.RtkTide, 591.1, 1e-9);

  Offsets->show(); // while the operator types, the last values stay in use
  offsets("9", "9", "9", "9");
  gnssLine(rtk);
  EXPECT_EQ(main->state.TransducerDraft, 0.5);
  Offsets->hide();

  // A sound velocity that is no number stops no other offset and none of
  // the sentence's handling: it is 1500 m/s, said when a sounding uses it.
  offsets("0.75", "15x0", "2.2", "0.4");
  gnssLine("$GPGGA,123520,4807.038,N,01131.000,E,5,08,0.9,545.4,M,46.9,M,,*49");
  EXPECT_EQ(main->state.TransducerDraft, 0.75);
  EXPECT_EQ(main->state.SoundVelocity, 1500);
  EXPECT_EQ(main->state.AntennaHeightAboveWater, 2.2);
  EXPECT_EQ(main->state.ManualTide, 0.4);
  EXPECT_EQ(main->state.LastFixQuality, 5);

  // Quality 5 keeps the last RTK-fixed values and turns the box yellow.
  offsets("0.75", "1500", "2.2", "0.4");
  gnssLine("$GPGGA,123520,4807.038,N,01131.000,E,5,08,0.9,545.4,M,46.9,M,,*49");
  EXPECT_NEAR(main->state.RtkTide, 591.1, 1e-9);
  EXPECT_EQ(boxColour(*fRealtime->GPSGroupBox), rgb(kYellow));
  // An empty separation: the altitude alone.
  gnssLine("$GPGGA,123521,4807.038,N,01131.000,E,4,08,0.9,545.4,M,,M,,*");
  EXPECT_NEAR(main->state.RtkAntennaHeight, 545.4, 1e-9);
  EXPECT_NEAR(main->state.RtkTide, 543.2, 1e-9);
}

TEST_F(Acquiring, HeadingAndFixColourFollowRealCapturesAsPynmea2ReadsThem) {
  const std::filesystem::path captures = std::filesystem::path(HS_SHARED_DIR) / "testdata" / "nmea";
  if (!std::filesystem::exists(captures / "hemi.log"))
    HS_SKIP_MISSING("no receiver captures in " << captures);
  if (!testsupport::pythonHasModule("pynmea2"))
    HS_SKIP_MISSING("pynmea2 (Debian python3-nmea2) is not installed");
  offsets("0", "1500", "0", "0");
  std::size_t headings = 0, colours = 0;
  for (const char *name : {"hemi.log", "humminbird-M37.log", "GPSmap-76S.log"}) {
    const auto reference = testsupport::runTool(
        testsupport::kDebianPython,
        {HS_SOURCE_DIR "/sovrana/main/tests/sentence_reference.py", (captures / name).string()});
    ASSERT_TRUE(reference) << name;
    std::map<int, std::pair<std::string, double>> expected;
    std::istringstream rows(*reference);
    for (std::string row; std::getline(rows, row);) {
      std::istringstream cols(row);
      int line = 0;
      std::string key;
      double value = 0;
      cols >> line >> key >> value;
      expected[line] = {key, value};
    }
    std::istringstream text(fileText(captures / name));
    int number = 0;
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line.front() == '#') continue;
      gnssLine(line);
      const auto it = expected.find(number++);
      if (it == expected.end()) continue;
      const auto &[key, value] = it->second;
      if (key == "heading") {
        EXPECT_DOUBLE_EQ(main->state.GyroHeading, value) << name << ": " << line;
        ++headings;
      } else if (key == "quality" && main->state.LastFixQuality != 0) {
        EXPECT_EQ(main->state.LastFixQuality, int(value)) << name << ": " << line;
        EXPECT_EQ(boxColour(*fRealtime->GPSGroupBox), rgb(FixQualityColour(int(value))))
            << name << ": " << line;
        ++colours;
      }
    }
  }
  EXPECT_GT(headings, 0u);
  EXPECT_GT(colours, 0u);
}

TEST_F(Acquiring, SetUpCommandsWriteTheirExactBytesAndStopAtAPortThatIsNotOpen) {
  EXPECT_FALSE(main->opcon1->isVisible());
  main->HemisphereGNSS1->trigger(); // the port is not open
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text.toStdString(), "Port vcom1 is not open.");
  EXPECT_TRUE(memoLines().isEmpty());

  main->Realtime->click();
  ASSERT_TRUE(main->ZGPS1.IsConnected());
  const qsizetype before = memoLines().size();
  main->HemisphereGNSS1->trigger();
  main->opconNMEAMessages1->trigger();
  std::string written;
  const std::string expected = "$JASC,GPGGA,5\r\n$JASC,GPVTG,5\r\n$JASC,GPZDA,10\r\n"
                               "%%dm\n%%em,/dev/ser/a,nmea/VTG:1\n%%em,/dev/ser/a,nmea/ZDA:30\n"
                               "%%em,/dev/ser/a,nmea/GGA:0.5\n";
  while (written.size() < expected.size()) {
    const std::string more = gpsPort.receive();
    if (more.empty()) break;
    written += more;
  }
  EXPECT_EQ(written, expected);
  const QStringList lines = memoLines().mid(before);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines.front(), "Command sent to device: $JASC,GPGGA,5");
  // One message per text, line ends included (the memo shows them as lines).
  EXPECT_NE(eventsLog().find("Command sent to device: %%em,/dev/ser/a,nmea/GGA:0.5\r\n"),
            std::string::npos);
  EXPECT_NE(eventsLog().find("Command sent to device: $JASC,GPZDA,10\r\n\r\n"), std::string::npos);
}

TEST_F(Acquiring, ReceiversStartWithTheirDesignSettingsAndSpeedShowsKnots) {
  struct Case {
    gnss::TVoskGPSReceiver *receiver;
    const char *logFile;
    int timeout, idle;
  };
  for (const Case &c : {Case{&main->ZGPS1, "marvesta_GPS.log", 5, 1},
                        Case{&main->ZSENSOR, "marvesta_SBES.log", 10, 2}}) {
    gnss::TVoskGPSReceiver &r = *c.receiver;
    EXPECT_EQ(r.GetCommPort(), gnss::spCustom);
    EXPECT_EQ(r.CustomPortName(), "vcom1");
    EXPECT_EQ(r.BaudRateToInt(r.GetBaudRate()), 9600);
    EXPECT_FALSE(r.EnableDTROnOpen());
    EXPECT_FALSE(r.EnableRTSOnOpen());
    EXPECT_EQ(r.Priority(), gnss::tpTimeCritical);
    EXPECT_FALSE(r.ForceCheckSum());
    EXPECT_TRUE(r.NMEALog());
    EXPECT_TRUE(r.LogDateTime());
    EXPECT_EQ(r.LogFile(), c.logFile);
    EXPECT_EQ(r.Commands(), gnss::AllNMEACommands);
    EXPECT_EQ(r.Delay(), 2);
    EXPECT_EQ(r.ConnectionTimeout(), c.timeout);
    EXPECT_EQ(r.IdleInterval(), c.idle);
    EXPECT_TRUE(r.NeedSynchronization());
  }
  for (const auto &[kmh, knots] : {std::pair{18.52L, "10.0"}, {10.0L, "5.4"}}) {
    main->ZGPS1.OnSpeedChange(main->ZGPS1, kmh);
    EXPECT_EQ(fRealtime->Speed->text().toStdString(), knots);
  }
}

} // namespace
} // namespace sovrana
