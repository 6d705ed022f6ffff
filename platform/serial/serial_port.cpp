#include "platform/serial/serial_port.h"

// termios2 carries any rate in baud; it cannot be mixed with <termios.h> in
// one file, so this file speaks to the terminal through ioctl only.
#include <asm/termbits.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <unistd.h>

namespace platform::serial {

namespace {

struct RateCode {
  std::int32_t baud;
  unsigned code;
};

// The rates the classic interface names; every other rate is set in baud.
constexpr RateCode kClassicRates[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},
    {150, B150},       {200, B200},       {300, B300},         {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},       {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},     {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
};

std::optional<unsigned> classicCode(std::int32_t baud) {
  for (const auto &rate : kClassicRates)
    if (rate.baud == baud) return rate.code;
  return std::nullopt;
}

std::optional<std::int32_t> classicBaud(unsigned code) {
  for (const auto &rate : kClassicRates)
    if (rate.code == code) return rate.baud;
  return std::nullopt;
}

// Drivers round a rate to what their clock can make; a few per cent is what
// a UART tolerates.
bool closeEnough(std::int32_t wanted, std::int32_t got) {
  const long long diff = static_cast<long long>(wanted) - got;
  return (diff < 0 ? -diff : diff) * 100 <= static_cast<long long>(wanted) * 3;
}

bool noSuchFeature(int error) {
  return error == ENOTTY || error == EINVAL || error == ENOTSUP;
}

std::int32_t speedOf(const termios2 &t) {
  const unsigned code = t.c_cflag & CBAUD;
  if (code != BOTHER)
    if (auto baud = classicBaud(code)) return *baud;
  return static_cast<std::int32_t>(t.c_ospeed);
}

// A pseudo-terminal carries bytes, not bits on a wire: its driver always
// reports eight data bits without parity.
bool isPseudoTerminal(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const unsigned major = ::major(info.st_rdev);
  return major >= 136 && major <= 143;
}

// The settings that the device must show after they were applied.
bool sameLineSettings(const termios2 &want, const termios2 &got, bool framed) {
  const tcflag_t cflagMask =
      CSTOPB | CRTSCTS | (framed ? (CSIZE | PARENB | PARODD | CMSPAR) : tcflag_t{0});
  constexpr tcflag_t iflagMask = IXON | IXOFF;
  return (want.c_cflag & cflagMask) == (got.c_cflag & cflagMask) &&
         (want.c_iflag & iflagMask) == (got.c_iflag & iflagMask) &&
         closeEnough(speedOf(want), speedOf(got));
}

} // namespace

LineFlags encodeLineFlags(const PortSettings &settings) {
  LineFlags flags;
  flags.input = settings.xonXoff ? (IXON | IXOFF) : 0;
  flags.control = CREAD | CLOCAL | HUPCL;
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  if (settings.dataBits >= 5 && settings.dataBits <= 8)
    flags.control |= kSizes[settings.dataBits - 5];
  if (settings.stopBits != StopBits::One) flags.control |= CSTOPB;
  switch (settings.parity) {
  case Parity::None:
    break;
  case Parity::Odd:
    flags.control |= PARENB | PARODD;
    break;
  case Parity::Even:
    flags.control |= PARENB;
    break;
  case Parity::Mark:
    flags.control |= PARENB | CMSPAR | PARODD;
    break;
  case Parity::Space:
    flags.control |= PARENB | CMSPAR;
    break;
  }
  if (settings.rts == LineControl::Handshake) flags.control |= CRTSCTS;
  return flags;
}

std::string devicePathForPortName(std::string_view name) {
  if (name.size() > 3 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
      (name[2] == 'M' || name[2] == 'm') && name[3] != '0' && name.size() <= 6) {
    int number = 0;
    bool digits = true;
    for (char c : name.substr(3)) {
      if (c < '0' || c > '9') {
        digits = false;
        break;
      }
      number = number * 10 + (c - '0');
    }
    if (digits && number >= 1 && number <= 254) return "/dev/ttyS" + std::to_string(number - 1);
  }
  return std::string(name);
}

SerialPort::~SerialPort() {
  close();
}

bool SerialPort::fail(const std::string &what) {
  lastError_ = what;
  return false;
}

bool SerialPort::open(const std::string &devicePath) {
  close();
  // Only a character device is opened at all: opening other files can have
  // effects of its own (a FIFO, a tape), and none of them is a serial port.
  struct stat info {};
  if (::stat(devicePath.c_str(), &info) != 0) return fail(devicePath + ": " + std::strerror(errno));
  if (!S_ISCHR(info.st_mode)) return fail(devicePath + ": not a terminal");
  const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(devicePath + ": " + std::strerror(errno));
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) {
    ::close(fd);
    return fail(devicePath + ": not a terminal");
  }
  // A port is used by one holder at a time, as on the system the programs
  // come from. The lock also holds against privileged processes, which the
  // terminal's exclusive mode does not stop.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return fail(devicePath + ": in use");
  }
  ::ioctl(fd, TIOCEXCL);
  fd_ = fd;
  timeouts_ = Timeouts{};
  errorCounts_.reset();
  takeLineErrors(); // start counting from now
  lastError_.clear();
  return true;
}

void SerialPort::close() {
  if (fd_ < 0) return;
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

bool SerialPort::setModemLine(int line, bool on) {
  int bits = line;
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
  return noSuchFeature(errno); // a device without modem lines has nothing to set
}

bool SerialPort::applySettings(const PortSettings &settings) {
  if (fd_ < 0) return fail("port not open");
  if (settings.dataBits < 5 || settings.dataBits > 8) return fail("data bits out of range");
  if (settings.baudRate <= 0) return fail("invalid rate");
  // One and a half stop bits exist only with five data bits, two stop bits
  // only with six or more: the line has no other forms.
  if ((settings.stopBits == StopBits::OneAndHalf) != (settings.dataBits == 5) &&
      settings.stopBits != StopBits::One)
    return fail("invalid data bits and stop bits combination");
  if (settings.dtr == LineControl::Handshake)
    return fail("DTR/DSR flow control is not available on this system");

  termios2 before{};
  if (::ioctl(fd_, TCGETS2, &before) != 0) return fail(std::strerror(errno));
  termios2 t = before;
  const LineFlags flags = encodeLineFlags(settings);
  // Raw bytes in both directions, no line editing, no echo, no translation:
  // sentences must arrive exactly as the device sent them.
  t.c_iflag = flags.input;
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cflag = flags.control;
  if (auto code = classicCode(settings.baudRate)) {
    t.c_cflag |= *code;
  } else {
    t.c_cflag |= BOTHER;
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(settings.baudRate);
  }
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::ioctl(fd_, TCSETS2, &t) != 0) return fail(std::strerror(errno));
  // The call succeeds when any part was taken; what the device holds now
  // tells whether all of it was.
  termios2 now{};
  if (::ioctl(fd_, TCGETS2, &now) != 0 || !sameLineSettings(t, now, !isPseudoTerminal(fd_))) {
    ::ioctl(fd_, TCSETS2, &before);
    return fail("the device refused the settings");
  }
  const bool linesSet = (settings.dtr == LineControl::Handshake ||
                         setModemLine(TIOCM_DTR, settings.dtr == LineControl::Enabled)) &&
                        (settings.rts == LineControl::Handshake ||
                         setModemLine(TIOCM_RTS, settings.rts == LineControl::Enabled));
  if (!linesSet) {
    ::ioctl(fd_, TCSETS2, &before);
    return fail(std::string("modem lines: ") + std::strerror(errno));
  }
  dtr_ = settings.dtr;
  rts_ = settings.rts;
  return true;
}

std::optional<PortSettings> SerialPort::currentSettings() const {
  termios2 t{};
  if (fd_ < 0 || ::ioctl(fd_, TCGETS2, &t) != 0) return std::nullopt;
  PortSettings s;
  s.baudRate = speedOf(t);
  switch (t.c_cflag & CSIZE) {
  case CS5:
    s.dataBits = 5;
    break;
  case CS6:
    s.dataBits = 6;
    break;
  case CS7:
    s.dataBits = 7;
    break;
  default:
    s.dataBits = 8;
  }
  if (t.c_cflag & CSTOPB) s.stopBits = s.dataBits == 5 ? StopBits::OneAndHalf : StopBits::Two;
  if (t.c_cflag & PARENB) {
    const bool odd = t.c_cflag & PARODD;
    if (t.c_cflag & CMSPAR)
      s.parity = odd ? Parity::Mark : Parity::Space;
    else
      s.parity = odd ? Parity::Odd : Parity::Even;
  }
  s.xonXoff = (t.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF);
  s.dtr = dtr_;
  s.rts = (t.c_cflag & CRTSCTS) ? LineControl::Handshake : rts_;
  int bits = 0;
  if (::ioctl(fd_, TIOCMGET, &bits) == 0) {
    if (s.dtr != LineControl::Handshake)
      s.dtr = (bits & TIOCM_DTR) ? LineControl::Enabled : LineControl::Disabled;
    if (s.rts != LineControl::Handshake)
      s.rts = (bits & TIOCM_RTS) ? LineControl::Enabled : LineControl::Disabled;
  }
  return s;
}

bool SerialPort::setTimeouts(const Timeouts &timeouts) {
  if (fd_ < 0) return fail("port not open");
  timeouts_ = timeouts;
  return true;
}

std::optional<std::size_t> SerialPort::bytesWaiting() const {
  int count = 0;
  if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &count) != 0 || count < 0) return std::nullopt;
  return static_cast<std::size_t>(count);
}

namespace {

// Waits for `events` on fd for at most `ms` milliseconds; true when ready.
bool waitFor(int fd, short events, long ms) {
  pollfd p{fd, events, 0};
  const int n = ::poll(&p, 1, static_cast<int>(ms < 0 ? 0 : ms));
  return n > 0 && (p.revents & events) != 0;
}

long elapsedMs(std::chrono::steady_clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - since)
                               .count());
}

} // namespace

long SerialPort::read(std::span<char> buffer) {
  if (fd_ < 0) return -1;
  if (buffer.empty()) return 0;
  const bool returnAtOnce = timeouts_.readInterval == 0xFFFFFFFF &&
                            timeouts_.readTotalMultiplier == 0 && timeouts_.readTotalConstant == 0;
  if (!returnAtOnce) {
    const long total =
        static_cast<long>(timeouts_.readTotalConstant) +
        static_cast<long>(timeouts_.readTotalMultiplier) * static_cast<long>(buffer.size());
    waitFor(fd_, POLLIN, total);
  }
  const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
  if (n >= 0) return static_cast<long>(n);
  return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
}

long SerialPort::write(std::span<const char> bytes) {
  if (fd_ < 0) return -1;
  const long limit =
      static_cast<long>(timeouts_.writeTotalConstant) +
      static_cast<long>(timeouts_.writeTotalMultiplier) * static_cast<long>(bytes.size());
  const auto start = std::chrono::steady_clock::now();
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR)
      return written > 0 ? static_cast<long>(written) : -1;
    const long left = limit - elapsedMs(start);
    if (left <= 0 || !waitFor(fd_, POLLOUT, left)) break;
  }
  return static_cast<long>(written);
}

bool SerialPort::purge(unsigned flags) {
  if (fd_ < 0) return false;
  int which = -1;
  if ((flags & PurgeInput) && (flags & PurgeOutput))
    which = TCIOFLUSH;
  else if (flags & PurgeInput)
    which = TCIFLUSH;
  else if (flags & PurgeOutput)
    which = TCOFLUSH;
  if (which < 0) return true;
  return ::ioctl(fd_, TCFLSH, which) == 0;
}

std::optional<ModemStatus> SerialPort::modemStatus() const {
  int bits = 0;
  if (fd_ < 0 || ::ioctl(fd_, TIOCMGET, &bits) != 0) return std::nullopt;
  return ModemStatus{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_RI) != 0,
                     (bits & TIOCM_CD) != 0};
}

LineErrors SerialPort::takeLineErrors() {
  serial_icounter_struct counts{};
  if (fd_ < 0 || ::ioctl(fd_, TIOCGICOUNT, &counts) != 0) return {};
  const std::array<int, 4> now{counts.frame, counts.parity, counts.overrun, counts.brk};
  LineErrors errors;
  if (errorCounts_) {
    errors.framing = now[0] != (*errorCounts_)[0];
    errors.parity = now[1] != (*errorCounts_)[1];
    errors.overrun = now[2] != (*errorCounts_)[2];
    errors.breakSeen = now[3] != (*errorCounts_)[3];
  }
  errorCounts_ = now;
  return errors;
}

} // namespace platform::serial
