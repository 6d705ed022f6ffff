// Child processes for the tests: an independent reference tool run to
// completion, and a local server that runs until the test is done. Programs
// are named by absolute path and get their arguments as a list: no shell is
// involved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// The Debian interpreter, which has pynmea2, numpy, Pillow, ezdxf and
// pyftpdlib (the first python3 on PATH may be another one).
inline constexpr const char *kDebianPython = "/usr/bin/python3";

bool isExecutable(const std::string &path);

// Runs `program` with `arguments`, `input` on its standard input, and
// answers its standard output; std::nullopt when it could not be started or
// did not exit with 0.
std::optional<std::string> runTool(const std::string &program,
                                   const std::vector<std::string> &arguments,
                                   std::string_view input = {});

// Whether the Debian interpreter can import a module.
bool pythonHasModule(const std::string &module);

// A server started from a script that prints its port on its first line.
// Stopped (SIGTERM, then waited for) when destroyed.
class ServerProcess {
public:
  explicit ServerProcess(const std::vector<std::string> &argv);
  ~ServerProcess();
  ServerProcess(const ServerProcess &) = delete;
  ServerProcess &operator=(const ServerProcess &) = delete;

  // 0 when the server did not come up.
  int port() const { return port_; }

private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The whitespace-separated numbers of each line of a tool's output.
std::vector<std::vector<long double>> numberLines(std::string_view output);

} // namespace testsupport
