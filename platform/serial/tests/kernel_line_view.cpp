// Kept apart from pty_pair.cpp: termios2 and <termios.h> cannot meet in one file.
#include "pty_pair.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <stdexcept>

namespace platform::serial::testing {

// Asks through the master descriptor, which on a pseudo-terminal answers with the slave side's
// settings.
KernelLineView kernelLineView(int masterFd) {
  termios2 t{};
  if (::ioctl(masterFd, TCGETS2, &t) != 0) throw std::runtime_error("TCGETS2 failed");
  KernelLineView v;
  // c_ospeed holds the rate as a plain number, so a custom rate such as 250000 reads back as
  // 250000.
  v.baud = t.c_ospeed;
  switch (t.c_cflag & CSIZE) {
  case CS5:
    v.dataBits = 5;
    break;
  case CS6:
    v.dataBits = 6;
    break;
  case CS7:
    v.dataBits = 7;
    break;
  default:
    v.dataBits = 8;
  }
  v.twoStopBits = t.c_cflag & CSTOPB;
  v.parityOn = t.c_cflag & PARENB;
  v.parityOdd = t.c_cflag & PARODD;
  v.stickParity = t.c_cflag & CMSPAR;
  v.rtsCts = t.c_cflag & CRTSCTS;
  v.xonXoff = (t.c_iflag & IXON) && (t.c_iflag & IXOFF);
  // One flag left on is enough to make this false, for example ICRNL, which would turn a received
  // CR into LF.
  v.raw = (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_oflag & OPOST) == 0 &&
          (t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP)) == 0;
  return v;
}

} // namespace platform::serial::testing
