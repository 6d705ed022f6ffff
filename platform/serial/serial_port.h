// A serial port on a POSIX terminal device.
//
// The receiver components were built around the Windows communication API:
// a port is opened by name for exclusive use, gets a device control block
// (rate, data bits, parity, stop bits, modem line and flow control), reads
// return at once with what is buffered, writes are bounded by time-outs, and
// the modem lines and line errors are polled. This class gives the same
// operations on a termios device. Rates outside the classic termios table
// (7200, 14400, 128000, 256000 or any custom number) go through termios2.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::serial {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
// Disabled: the line is held low; Enabled: raised while the port is open;
// Handshake: used for hardware flow control.
enum class LineControl { Disabled, Enabled, Handshake };

struct PortSettings {
  std::int32_t baudRate = 9600;
  int dataBits = 8; // 5 to 8
  Parity parity = Parity::None;
  StopBits stopBits = StopBits::One;
  LineControl dtr = LineControl::Enabled;
  LineControl rts = LineControl::Enabled;
  bool xonXoff = false; // software flow control, both directions

  bool operator==(const PortSettings &) const = default;
};

// Time-outs in milliseconds, with the meaning of the Windows time-outs: a
// read interval of 0xFFFFFFFF with both read totals 0 makes a read return at
// once with the bytes already waiting; a write may take
// writeTotalMultiplier per byte plus writeTotalConstant.
struct Timeouts {
  std::uint32_t readInterval = 0xFFFFFFFF;
  std::uint32_t readTotalMultiplier = 0;
  std::uint32_t readTotalConstant = 0;
  std::uint32_t writeTotalMultiplier = 100;
  std::uint32_t writeTotalConstant = 1000;
};

struct ModemStatus {
  bool cts = false;
  bool dsr = false;
  bool ring = false;
  bool dcd = false;
};

// Line errors seen since the previous check.
struct LineErrors {
  bool framing = false;
  bool parity = false;
  bool overrun = false;
  bool breakSeen = false;
  bool any() const { return framing || parity || overrun || breakSeen; }
};

enum PurgeFlags : unsigned {
  PurgeInput = 1,  // discard received bytes not yet read
  PurgeOutput = 2, // discard bytes not yet sent
};

// The terminal flags (termios c_cflag and c_iflag) that carry the settings,
// the rate aside.
struct LineFlags {
  std::uint32_t control = 0;
  std::uint32_t input = 0;
};
LineFlags encodeLineFlags(const PortSettings &settings);

// The device path of a port name: "COMn" (n from 1, any letter case, no
// blanks) is the n-th standard serial port /dev/ttyS(n-1); any other name is
// taken as the device path it names.
std::string devicePathForPortName(std::string_view name);

class SerialPort {
public:
  SerialPort() = default;
  virtual ~SerialPort();
  SerialPort(const SerialPort &) = delete;
  SerialPort &operator=(const SerialPort &) = delete;

  // Opens the device for reading and writing, for this port alone. Refuses a
  // file that is not a terminal and a port another SerialPort holds. On
  // failure answers false and lastError() tells why.
  bool open(const std::string &devicePath);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  const std::string &lastError() const { return lastError_; }

  // Applies all settings at once; answers false, leaving the line settings as
  // they were, when the device refuses any of them (for example a rate it
  // cannot generate, or one and a half stop bits with more than five data
  // bits). A pseudo-terminal takes every data width and parity but keeps
  // eight bits without parity, having no wire.
  bool applySettings(const PortSettings &settings);
  // The settings as the device holds them now (nullopt when not open).
  std::optional<PortSettings> currentSettings() const;

  bool setTimeouts(const Timeouts &timeouts);
  const Timeouts &timeouts() const { return timeouts_; }

  // Number of received bytes waiting to be read; nullopt on failure.
  // Virtual, with `read`, so that tests and fuzz targets can play what a
  // device sends, cut into the blocks they choose.
  virtual std::optional<std::size_t> bytesWaiting() const;
  // Reads at most buffer.size() bytes under the time-outs; the number read,
  // or -1 on failure (the device has gone, for example).
  virtual long read(std::span<char> buffer);
  // Writes the bytes within the write time-out; the number written, or -1.
  long write(std::span<const char> bytes);
  bool purge(unsigned flags);

  // Modem lines; nullopt when the device has none (a pseudo-terminal) or
  // cannot be asked. Virtual so that tests can play the lines of a modem.
  virtual std::optional<ModemStatus> modemStatus() const;
  // Errors seen on the line since the previous call; none when the device
  // does not count them.
  LineErrors takeLineErrors();

private:
  bool fail(const std::string &what);
  bool setModemLine(int line, bool on);

  int fd_ = -1;
  std::string lastError_;
  Timeouts timeouts_;
  std::optional<std::array<int, 4>> errorCounts_;
  LineControl dtr_ = LineControl::Enabled;
  LineControl rts_ = LineControl::Enabled;
};

} // namespace platform::serial
