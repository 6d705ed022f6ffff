/*
 * Starts child programs with posix_spawn and reads their standard output through a pipe. runTool
 * gives the child its input as a file, reads until the output ends and only then asks for the exit
 * status. ServerProcess reads just far enough to learn a port, and keeps the process id so that
 * its destructor can stop the child.
 */
#include "testing/child_process.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace testsupport {
namespace {

struct Spawned {
  pid_t pid = -1;
  int output = -1; // read end of the child's standard output
};

// The input goes through an unlinked temporary file, so a child that writes
// much before reading all of it cannot block against us.
int inputFile(std::string_view input) {
  char name[] = "/tmp/hs-test-input-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return -1;
  // The name goes at once; the open descriptor keeps the file itself alive.
  unlink(name);
  std::size_t done = 0;
  while (done < input.size()) {
    const ssize_t n = write(fd, input.data() + done, input.size() - done);
    // write may take only part of the input, so the loop goes on from `done`.
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  // The child shares this file offset: without the rewind it would start at the end and read no
  // input.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

Spawned spawn(const std::vector<std::string> &args, int input) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  std::vector<char *> argv;
  for (const auto &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With an input of -1 the child keeps this process's own standard input.
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, read would never report the end of the child's output.
  close(pipeEnds[1]);
  if (rc != 0) {
    close(pipeEnds[0]);
    return {};
  }
  return {pid, pipeEnds[0]};
}

} // namespace

bool isExecutable(const std::string &path) {
  return access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> runTool(const std::string &program,
                                   const std::vector<std::string> &arguments,
                                   std::string_view input) {
  if (!isExecutable(program)) return std::nullopt;
  const int in = inputFile(input);
  if (in < 0) return std::nullopt;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const Spawned child = spawn(argv, in);
  close(in);
  if (child.pid < 0) return std::nullopt;
  std::string out;
  char buffer[8192];
  ssize_t n;
  // Read to the end before waitpid: a child blocked on a full pipe would not exit.
  while ((n = read(child.output, buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  close(child.output);
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

bool pythonHasModule(const std::string &module) {
  return runTool(kDebianPython, {"-c", "import " + module}).has_value();
}

ServerProcess::ServerProcess(const std::vector<std::string> &argv) {
  if (argv.empty() || !isExecutable(argv[0])) return;
  const Spawned child = spawn(argv, -1);
  if (child.pid < 0) return;
  pid_ = child.pid;
  std::string line;
  pollfd p{child.output, POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&p, 1, 10'000) > 0) {
    char buffer[64];
    const ssize_t n = read(child.output, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  close(child.output);
  // atoi stops at the line break, so "8021\n" gives 8021. Without a whole line port_ stays 0, but
  // pid_ is set, so the destructor still stops the child.
  if (line.find('\n') != std::string::npos) port_ = std::atoi(line.c_str());
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

} // namespace testsupport
