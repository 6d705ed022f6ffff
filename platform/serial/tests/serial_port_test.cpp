/*
 * Exercises the serial port class against a pseudo-terminal, with no hardware. Most tests open the
 * slave path through the port, then send and receive on the master side or read the kernel's view
 * of the line from there. Name mapping and flag encoding are pure functions and are checked from
 * tables. Settings are applied before any bytes are exchanged, and each test has its own pair, so
 * no line state passes between tests.
 */
#include "platform/serial/serial_port.h"
#include "pty_pair.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace platform::serial;
using platform::serial::testing::kernelLineView;
using platform::serial::testing::PtyPair;
using namespace std::chrono_literals;

// COM254 is the last name that maps, to ttyS253. COM255, COM0 and COM07 (a leading zero) come back
// unchanged, as device paths of their own.
TEST(SerialPortName, StandardNamesMapToTheStandardDevices) {
  const struct {
    const char *name;
    const char *path;
  } cases[] = {
      {"COM1", "/dev/ttyS0"},     {"com3", "/dev/ttyS2"},
      {"COM254", "/dev/ttyS253"}, {"COM255", "COM255"},
      {"COM0", "COM0"},           {"COM07", "COM07"},
      {"COMX", "COMX"},           {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"vcom1", "vcom1"},         {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(devicePathForPortName(c.name), c.path) << c.name;
}

TEST(SerialPortOpen, RefusesWhatIsNotATerminal) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("serial_port_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "plain.txt";
  std::ofstream(file) << "$GPGGA\r\n";
  // Four different refusals: a regular file, a directory, a character device that is not a
  // terminal, and a path that does not exist.
  for (const std::string &path :
       {file.string(), dir.string(), std::string("/dev/null"), (dir / "missing").string()}) {
    SerialPort port;
    EXPECT_FALSE(port.open(path)) << path;
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.lastError().empty());
  }
  std::filesystem::remove_all(dir);
}

// The second port opens the same path successfully once the first has closed, so the earlier
// refusal came from the holder and not from the path.
TEST(SerialPortOpen, APortHasOneHolderAtATime) {
  PtyPair pty;
  SerialPort first, second;
  ASSERT_TRUE(first.open(pty.path())) << first.lastError();
  EXPECT_FALSE(second.open(pty.path()));
  first.close();
  EXPECT_TRUE(second.open(pty.path())) << second.lastError();
}

TEST(SerialPortSettings, SettingsBecomeTheTerminalFlags) {
  // Expected flags spelled with the C library's own constants.
  const struct {
    PortSettings settings;
    tcflag_t control, input;
  } cases[] = {
      {{4800, 8, Parity::None, StopBits::One, LineControl::Enabled, LineControl::Enabled, false},
       CS8,
       0},
      {{9600, 7, Parity::Even, StopBits::Two, LineControl::Disabled, LineControl::Enabled, true},
       CS7 | CSTOPB | PARENB,
       IXON | IXOFF},
      {{9600, 8, Parity::Odd, StopBits::One, LineControl::Enabled, LineControl::Handshake, false},
       CS8 | PARENB | PARODD | CRTSCTS,
       0},
      {{9600, 6, Parity::Mark, StopBits::Two, LineControl::Enabled, LineControl::Enabled, false},
       CS6 | CSTOPB | PARENB | PARODD | CMSPAR,
       0},
      {{9600, 5, Parity::Space, StopBits::OneAndHalf, LineControl::Enabled, LineControl::Disabled,
        false},
       CS5 | CSTOPB | PARENB | CMSPAR,
       0},
  };
  for (const auto &c : cases) {
    const auto flags = encodeLineFlags(c.settings);
    // These three flags are expected whatever the settings: CREAD turns the receiver on, CLOCAL
    // ignores the carrier line, and HUPCL drops the modem lines at the last close.
    EXPECT_EQ(flags.control, c.control | CREAD | CLOCAL | HUPCL) << c.settings.dataBits;
    EXPECT_EQ(flags.input, c.input);
  }
}

TEST(SerialPortSettings, AppliedSettingsReachTheLine) {
  // A pseudo-terminal keeps eight data bits without parity whatever it is
  // given; rate, stop bits, flow control and raw mode reach it.
  const PortSettings cases[] = {
      {4800, 8, Parity::None, StopBits::One, LineControl::Enabled, LineControl::Enabled, false},
      {9600, 7, Parity::Even, StopBits::Two, LineControl::Disabled, LineControl::Enabled, true},
      {115200, 8, Parity::Odd, StopBits::One, LineControl::Enabled, LineControl::Handshake, false},
      {7200, 6, Parity::Mark, StopBits::Two, LineControl::Enabled, LineControl::Enabled, false},
      {250000, 5, Parity::Space, StopBits::OneAndHalf, LineControl::Enabled, LineControl::Disabled,
       false},
      {921600, 8, Parity::None, StopBits::One, LineControl::Enabled, LineControl::Enabled, false},
  };
  // One open port goes through all the cases, so each must also clear what the one before it set:
  // XON/XOFF from the second case has to be off again in the third.
  PtyPair pty;
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path()));
  for (const auto &settings : cases) {
    SCOPED_TRACE(settings.baudRate);
    ASSERT_TRUE(port.applySettings(settings)) << port.lastError();
    const auto line = kernelLineView(pty.masterFd());
    EXPECT_EQ(line.baud, static_cast<std::uint32_t>(settings.baudRate));
    // termios has a single flag for more than one stop bit, so OneAndHalf shows up as CSTOPB just
    // as Two does.
    EXPECT_EQ(line.twoStopBits, settings.stopBits != StopBits::One);
    EXPECT_EQ(line.rtsCts, settings.rts == LineControl::Handshake);
    EXPECT_EQ(line.xonXoff, settings.xonXoff);
    EXPECT_TRUE(line.raw);
    const auto current = port.currentSettings();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->baudRate, settings.baudRate);
    EXPECT_EQ(current->rts, settings.rts);
    // DTR has no terminal flag and a pseudo-terminal has no modem lines to ask, so this value has
    // to come from what the port itself remembers.
    EXPECT_EQ(current->dtr, settings.dtr);
    EXPECT_EQ(current->xonXoff, settings.xonXoff);
  }
}

TEST(SerialPortSettings, RefusedSettingsLeaveTheLineAsItWas) {
  PtyPair pty;
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path()));
  // Eight bits without parity is what a pseudo-terminal keeps, which lets the whole structure be
  // compared with currentSettings() below.
  const PortSettings good{
      19200, 8, Parity::None, StopBits::One, LineControl::Enabled, LineControl::Enabled, false};
  ASSERT_TRUE(port.applySettings(good));
  PortSettings bad[] = {good, good, good, good, good};
  bad[0].stopBits = StopBits::OneAndHalf; // only with five data bits
  bad[1].dataBits = 5;
  bad[1].stopBits = StopBits::Two; // not with five data bits
  bad[2].dtr = LineControl::Handshake;
  bad[3].dataBits = 9;
  bad[4].baudRate = 0;
  // Both views are checked after each refusal: what the port reports and what the kernel holds.
  // The last case has rate 0, so a rate applied before the check would show in the second.
  for (const auto &settings : bad) {
    EXPECT_FALSE(port.applySettings(settings));
    EXPECT_EQ(port.currentSettings(), good);
    EXPECT_EQ(kernelLineView(pty.masterFd()).baud, 19200u);
  }
}

TEST(SerialPortIo, BytesPassBothWaysUnchanged) {
  PtyPair pty;
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path()));
  ASSERT_TRUE(port.applySettings({}));
  EXPECT_EQ(port.bytesWaiting(), 0u);
  char buffer[64];
  EXPECT_EQ(port.read(buffer), 0) << "a read returns at once when nothing waits";

  using namespace std::string_literals;
  // The s suffix keeps the NUL inside the string, 19 bytes in all; a plain literal would end at
  // 12. The bytes 0x13 and 0x11 are XOFF and XON, which software flow control would swallow, and
  // the CR and LF in both orders would show any line end translation.
  const std::string withNul = "$GPGGA,1\r\n\x13\x11\0tail\n\r"s;
  pty.send(withNul);
  // Bytes written to the master reach the slave's queue a moment later, so the count is asked for
  // only after a pause.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(port.bytesWaiting(), withNul.size());
  EXPECT_EQ(port.read(buffer), static_cast<long>(withNul.size()));
  EXPECT_EQ(std::string(buffer, withNul.size()), withNul);

  EXPECT_EQ(port.write(withNul), static_cast<long>(withNul.size()));
  EXPECT_EQ(pty.receive(), withNul);

  pty.send("stale");
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(port.purge(PurgeInput | PurgeOutput));
  EXPECT_EQ(port.bytesWaiting(), 0u);
}

TEST(SerialPortIo, AWriteNobodyTakesEndsAtItsTimeout) {
  PtyPair pty;
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path()));
  ASSERT_TRUE(port.applySettings({}));
  // Nothing per byte and 100 ms in total. Under the default of 100 ms per byte, this block of
  // 1,048,576 bytes would be allowed about 29 hours.
  ASSERT_TRUE(port.setTimeouts({0xFFFFFFFF, 0, 0, 0, 100}));
  const std::string block(1 << 20, 'x'); // far more than the line buffers hold
  const auto start = std::chrono::steady_clock::now();
  const long written = port.write(block);
  const auto took = std::chrono::steady_clock::now() - start;
  // Nobody reads the master, so the line takes bytes until its buffers are full. Running out of
  // time then gives the count sent so far, not -1.
  EXPECT_GT(written, 0);
  EXPECT_LT(written, static_cast<long>(block.size()));
  // Far above the 100 ms asked for, so that a busy machine does not fail the test.
  EXPECT_LT(took, 3s);
}

TEST(SerialPortIo, APseudoTerminalHasNoModemLinesOrErrorCounts) {
  PtyPair pty;
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path()));
  EXPECT_FALSE(port.modemStatus().has_value());
  EXPECT_FALSE(port.takeLineErrors().any());
  // From here on the port is closed, and each call has to report failure in its own form: -1, an
  // empty optional or false.
  port.close();
  char buffer[4];
  EXPECT_EQ(port.read(buffer), -1);
  EXPECT_EQ(port.write(std::string("x")), -1);
  EXPECT_FALSE(port.bytesWaiting().has_value());
  EXPECT_FALSE(port.applySettings({}));
}
