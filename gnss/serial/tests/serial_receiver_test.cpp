/*
 * Checks port names, settings, opening and sending through the receiver's public calls. The name
 * tests use a receiver with no port, where setters only store values; the fixture tests open a
 * pseudo-terminal and compare the receiver's answers with what the kernel or the device end sees.
 * Steps within a test build on each other, since a name or setting stays in force until it is set
 * again.
 */
#include "receiver_test_support.h"

#include "platform/serial/serial_port.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace gnss;
using gnss::testing::ReceiverTest;
using platform::serial::testing::kernelLineView;

TEST(SerialReceiverNames, PortNamesAndRates) {
  // Case and surrounding blanks do not matter, but the number must lie in 1 to 254 without a
  // leading zero; the other texts here read as custom.
  const struct {
    const char *text;
    TCommPort port;
  } names[] = {
      {"COM1", spCOM1},
      {" com7 ", CommPortNumber(7)},
      {"CoM254", spCOM254},
      {"COM255", spCustom},
      {"COM0", spCustom},
      {"COM07", spCustom},
      {"", spCustom},
      {"vcom1", spCustom},
      {"/dev/ttyUSB0", spCustom},
  };
  for (const auto &n : names)
    EXPECT_EQ(StringToCommPort(n.text), n.port) << n.text;

  const struct {
    std::int32_t baud;
    TBaudRate rate;
  } rates[] = {{75, br000075},     {134, br000134},    {9600, br009600},
               {7200, br007200},   {128000, br128000}, {921600, br921600},
               {250000, brCustom}, {0, brCustom},      {-1, brCustom}};
  for (const auto &r : rates) {
    EXPECT_EQ(IntToBaudRate(r.baud), r.rate) << r.baud;
    if (r.rate != brCustom) {
      EXPECT_EQ(TableBaudRate(r.rate), r.baud);
    }
  }

  TVoskGPSReceiver gps;
  EXPECT_EQ(gps.GetCommPort(), spCustom); // empty name at construction
  // "vcom1" is what this conversion gives for an empty custom name; PortName() itself stays empty,
  // as checked below.
  EXPECT_EQ(gps.CommPortToString(spCustom), "vcom1");
  EXPECT_EQ(gps.CommPortToString(CommPortNumber(12)), "COM12");
  EXPECT_EQ(gps.CommPortToString(spNone), "");
  EXPECT_EQ(gps.GetBaudRate(), br004800);
  EXPECT_EQ(gps.GetDataWidth(), dw8Bits);
  EXPECT_EQ(gps.Delay(), 1000);
  EXPECT_EQ(gps.AutoReconnectCheckInterval(), 4000u);
  EXPECT_EQ(gps.MinCheckDisconnectedInterval(), 50);
  EXPECT_TRUE(gps.CloseWhenLineStatusIsZero());

  gps.SetCustomBaudRate(250000);
  EXPECT_EQ(gps.BaudRateToInt(brCustom), 250000);
  // The empty name already reads as spCustom, so SetCommPort returns early; otherwise it would
  // store "vcom1".
  gps.SetCommPort(spCustom); // already custom: nothing changes
  EXPECT_EQ(gps.PortName(), "");
  gps.SetCustomPortName("  vcom7 "); // a stored Port before the custom name
  EXPECT_EQ(gps.PortName(), "vcom7");
  gps.SetCommPort(CommPortNumber(3));
  EXPECT_EQ(gps.PortName(), "COM3");
  // spNone stores an empty name, and an empty name reads back as spCustom.
  gps.SetCommPort(spNone);
  EXPECT_EQ(gps.PortName(), "");
  EXPECT_EQ(gps.GetCommPort(), spCustom);
}

TEST(SerialReceiverNames, DataWidthAndStopBitsCombinations) {
  TVoskGPSReceiver gps;
  gps.SetStopBits(sb2Bits);
  // The inner catch checks the message and rethrows, so that EXPECT_THROW still sees the type.
  EXPECT_THROW(
      {
        try {
          gps.SetDataWidth(dw5Bits);
        } catch (const EVoskGPSReceiverException &e) {
          EXPECT_STREQ(e.what(), "Invalid data-width and stop-bits combination.");
          throw;
        }
      },
      EVoskGPSReceiverException);
  EXPECT_EQ(gps.GetDataWidth(), dw8Bits);
  gps.SetStopBits(sb1_5Bits);
  EXPECT_THROW(gps.SetDataWidth(dw7Bits), EVoskGPSReceiverException);
  gps.SetStopBits(sb1Bit);
  gps.SetDataWidth(dw5Bits);
  // SetStopBits checks only the range of its own value, and with no open port to refuse it, the
  // pair rejected above now stands.
  gps.SetStopBits(sb2Bits); // no check in this order
  EXPECT_EQ(gps.GetStopBits(), sb2Bits);
  EXPECT_EQ(gps.GetDataWidth(), dw5Bits);
}

TEST_F(ReceiverTest, OpenAppliesTheSettingsAndSettersReachTheOpenPort) {
  gps->SetBaudRate(br038400);
  gps->SetStopBits(sb2Bits);
  gps->SetHwFlowControl(hfRTSCTS);
  // Gives the receiver a position and a track, so that the reset on opening has something to
  // clear.
  gps->FeedGPSReceiver(gnss::testing::Sentence(
      "GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,"));
  ASSERT_EQ(gps->GetLatitudeDegree(), 53);
  ASSERT_GT(gps->Track().Count(), 0);
  RecordEvents();
  ASSERT_TRUE(gps->Open());
  EXPECT_EQ(gps->GetLatitudeDegree(), 0) << "opening starts from a reset position";
  EXPECT_EQ(gps->Track().Count(), 0);
  EXPECT_EQ(gps->ConnectedTo(), spCustom);
  auto line = kernelLineView(pty.masterFd());
  EXPECT_EQ(line.baud, 38400u);
  EXPECT_TRUE(line.twoStopBits);
  EXPECT_TRUE(line.rtsCts);
  EXPECT_TRUE(line.raw);
  // Name and connection both read as spCustom, so open() returns before it would close the port,
  // and no second Connect is logged.
  EXPECT_FALSE(gps->Open()) << "the open port is not opened again";
  EXPECT_EQ(Events(), std::vector<std::string>{"Connect"});

  gps->SetBaudRate(br115200);
  gps->SetSwFlowControl(sfXONXOFF);
  line = kernelLineView(pty.masterFd());
  EXPECT_EQ(line.baud, 115200u);
  EXPECT_TRUE(line.xonXoff);
  gps->SetCustomBaudRate(250000); // not the custom rate: no change
  EXPECT_EQ(kernelLineView(pty.masterFd()).baud, 115200u);
  gps->SetBaudRate(brCustom);
  EXPECT_EQ(kernelLineView(pty.masterFd()).baud, 250000u);

  // A state the port refuses keeps the previous one, on the port and in the
  // setting.
  try {
    // SetStopBits stores the value first; when the port refuses it, reapply puts the old one back,
    // applies it again and then raises.
    gps->SetStopBits(sb1_5Bits); // not with eight data bits
    ADD_FAILURE() << "a refused setting raises";
  } catch (const EVoskGPSReceiverException &e) {
    EXPECT_EQ(std::string(e.what()), "Cannot connect to port " + pty.path() + ".");
  }
  EXPECT_EQ(gps->GetStopBits(), sb2Bits);
  EXPECT_TRUE(kernelLineView(pty.masterFd()).twoStopBits);
  EXPECT_TRUE(gps->IsConnected());

  gps->Close();
  EXPECT_FALSE(gps->IsConnected());
  // Open fires Connect in the calling thread; without synchronization the reader tells Disconnect
  // in its own.
  EXPECT_EQ(Events(), (std::vector<std::string>{"Connect", "Disconnect@worker"}));
}

TEST_F(ReceiverTest, OpenFailuresHoldNoPort) {
  RecordEvents();
  const auto dir = std::filesystem::temp_directory_path() /
                   ("gnss_serial_open_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string plainFile = (dir / "not-a-port").string();
  std::ofstream(plainFile) << "$GPGGA\r\n";

  // A port that is not present: false, silently.
  gps->SetCustomPortName("/dev/does-not-exist");
  // The presence check fails before a port object is made, so nothing is raised.
  EXPECT_FALSE(gps->Open());

  // Present but not a terminal, or a setting the port refuses: raised, and
  // the port is free afterwards.
  listed = {pty.path(), plainFile};
  gps->SetCustomPortName(plainFile);
  try {
    gps->Open();
    ADD_FAILURE() << "a file is not a port";
  } catch (const EVoskGPSReceiverException &e) {
    EXPECT_EQ(std::string(e.what()), "Cannot connect to port " + plainFile + ".");
  }
  gps->SetCustomPortName(pty.path());
  // With no port open the setter accepts this; the refusal comes when Open applies the settings.
  gps->SetStopBits(sb1_5Bits);
  EXPECT_THROW(gps->Open(), EVoskGPSReceiverException);
  EXPECT_FALSE(gps->IsConnected());
  platform::serial::SerialPort other;
  EXPECT_TRUE(other.open(pty.path())) << "the refused port was not left open";
  other.close();
  EXPECT_TRUE(Events().empty());

  // Told to skip a failed set-up, the port opens anyway.
  gps->SetSkipSetupFailed(true);
  // The refused stop bits are still set; the flag also passes over the presence check.
  EXPECT_TRUE(gps->Open());
  gps->Close();
  std::filesystem::remove_all(dir);
}

TEST_F(ReceiverTest, SendWritesTheTextAsACString) {
  std::vector<std::string> sent;
  gps->OnSend = [&](TVoskCustomGPSReceiver &, std::string_view text) { sent.emplace_back(text); };
  using namespace std::string_literals;
  // The s suffix keeps all 12 characters; a plain C string would end after 7.
  const std::string withNul = "$PABC,1\0tail"s;

  const std::string notOpen = "Port " + pty.path() + " is not open.";
  const std::string notConnected = pty.path() + " is not open. Serial port is not connected.";
  auto message = [](auto &&call) -> std::string {
    try {
      call();
    } catch (const EVoskGPSReceiverException &e) {
      return e.what();
    }
    return "no exception";
  };
  EXPECT_EQ(message([&] { gps->Send("x"); }), notOpen);
  EXPECT_EQ(message([&] { gps->SendChars("x"); }), notConnected);
  EXPECT_EQ(message([&] { gps->UploadRoute(TRoute()); }), notOpen);

  ASSERT_TRUE(gps->Open());
  EXPECT_EQ(gps->Send(withNul), 7);
  EXPECT_EQ(pty.receive(), "$PABC,1");
  EXPECT_EQ(gps->SendChars(withNul), static_cast<std::int32_t>(withNul.size()));
  EXPECT_EQ(pty.receive(), withNul);
  EXPECT_EQ(gps->SendChar('!'), 1);
  // SendChars returns 0 for empty text before it reaches SendData, which raises on size 0 even
  // with the port open.
  EXPECT_EQ(gps->SendChars(""), 0);
  EXPECT_EQ(message([&] { gps->SendData("x", 0); }), notConnected);
  EXPECT_EQ(pty.receive(std::chrono::milliseconds(50)), "!");
  // OnSend gets the bytes written, so Send's text ends before the NUL and the empty calls leave no
  // entry.
  EXPECT_EQ(sent, (std::vector<std::string>{"$PABC,1", withNul, "!"}));
}
