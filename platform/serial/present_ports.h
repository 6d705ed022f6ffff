// The serial ports present on the machine, as the port names the programs
// use: the standard ports as "COM1" .. "COM254" (/dev/ttyS0 is "COM1"), every
// other serial device (USB adapters, modems) by its device path.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform::serial {

// Reads the terminal class folder of sysfs (or a copy of its layout, for
// tests). A terminal is a port when it has an underlying device; a standard
// port whose driver reports no hardware (type 0) is absent. Sorted by name,
// standard ports first in number order.
std::vector<std::string>
presentPortNames(const std::filesystem::path &ttyClassFolder = "/sys/class/tty");

} // namespace platform::serial
