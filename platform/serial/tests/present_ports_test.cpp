/*
 * Builds a throwaway directory tree shaped like a terminal class directory and checks which port
 * names are listed from it. The listing takes that directory as an argument, so the result does
 * not depend on the ports of the machine running the test.
 */
#include "platform/serial/present_ports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using platform::serial::presentPortNames;

TEST(PresentPorts, ListsTerminalsWithHardwareUnderTheirPortNames) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::temp_directory_path() / ("present_ports_test_" + std::to_string(::getpid()));
  // A tree left behind by an earlier run with the same process id would add entries.
  fs::remove_all(root);
  const fs::path devices = root / "devices";
  fs::create_directories(devices);
  // name, has a device, type file content ("" = no type file)
  const struct {
    const char *name;
    bool device;
    const char *type;
  } entries[] = {
      {"tty0", false, ""},   {"console", false, ""}, {"ttyS0", true, "4"},  {"ttyS1", true, "0"},
      {"ttyS10", true, "4"}, {"ttyS2", true, "4"},   {"ttyUSB0", true, ""}, {"ttyACM1", true, ""},
      {"ptmx", false, ""},   {"ttyS254", true, "4"}, // no COM name above COM254
  };
  const fs::path cls = root / "class";
  for (const auto &e : entries) {
    fs::create_directories(cls / e.name);
    if (e.device) fs::create_directory_symlink(devices, cls / e.name / "device");
    if (*e.type) std::ofstream(cls / e.name / "type") << e.type << "\n";
  }
  // ttyS1 drops out because its type is 0, although it has a device. ttyS10 becomes COM11, and
  // stands after COM3 because the order goes by number.
  const std::vector<std::string> expected = {"COM1",         "COM3",         "COM11",
                                             "/dev/ttyACM1", "/dev/ttyS254", "/dev/ttyUSB0"};
  EXPECT_EQ(presentPortNames(cls), expected);
  EXPECT_TRUE(presentPortNames(root / "absent").empty());
  fs::remove_all(root);
}
