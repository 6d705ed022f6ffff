// Child processes for the tests: a reference tool run to completion, and a
// local server that runs until the test is done.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace plotra::testing {

// The Debian interpreter, which has Pillow and pyftpdlib.
inline constexpr const char *kPython = "/usr/bin/python3";

// Runs a program and answers its standard output, or nothing when it could
// not be started or did not exit with 0.
std::optional<std::string> RunProgram(const std::vector<std::string> &argv);

// Whether the Debian interpreter can import a module.
bool PythonHasModule(const std::string &module);

// A server started from a script that prints its port on its first line.
// Stopped (SIGTERM, then waited for) when destroyed.
class ServerProcess {
public:
  explicit ServerProcess(const std::vector<std::string> &argv);
  ~ServerProcess();
  ServerProcess(const ServerProcess &) = delete;
  ServerProcess &operator=(const ServerProcess &) = delete;

  // 0 when the server did not come up.
  int Port() const { return port_; }

private:
  pid_t pid_ = -1;
  int port_ = 0;
};

} // namespace plotra::testing
