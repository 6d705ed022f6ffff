/*
 * Starts programs with their standard output on a pipe and reads what they print. RunProgram reads
 * to the end and then collects the exit status; ServerProcess reads up to the first newline and
 * leaves the child running until its destructor. Both get their child from Spawn, where a pid of
 * -1 marks a failed start.
 */
#include "child_process.h"

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace plotra::testing {
namespace {

struct Spawned {
  pid_t pid = -1;
  int output = -1; // read end of the child's standard output
};

Spawned Spawn(const std::vector<std::string> &args) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  std::vector<char *> argv;
  for (const auto &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds its own copy of the write end, read would not see end of file after the
  // child exits.
  close(pipeEnds[1]);
  if (rc != 0) {
    close(pipeEnds[0]);
    return {};
  }
  return {pid, pipeEnds[0]};
}

} // namespace

std::optional<std::string> RunProgram(const std::vector<std::string> &argv) {
  const Spawned child = Spawn(argv);
  if (child.pid < 0) return std::nullopt;
  std::string out;
  char buffer[4096];
  ssize_t n;
  // Reading comes before waitpid: a child with more output than the pipe holds would block in its
  // write and not exit.
  while ((n = read(child.output, buffer, sizeof buffer)) > 0)
    out.append(buffer, std::size_t(n));
  close(child.output);
  int status = 0;
  waitpid(child.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

bool PythonHasModule(const std::string &module) {
  if (access(kPython, X_OK) != 0) return false;
  return RunProgram({kPython, "-c", "import " + module}).has_value();
}

ServerProcess::ServerProcess(const std::vector<std::string> &argv) {
  const Spawned child = Spawn(argv);
  if (child.pid < 0) return;
  pid_ = child.pid;
  std::string line;
  pollfd p{child.output, POLLIN, 0};
  // The 10 seconds apply to each wait, not to the whole line.
  while (line.find('\n') == std::string::npos && poll(&p, 1, 10'000) > 0) {
    char buffer[64];
    const ssize_t n = read(child.output, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, std::size_t(n));
  }
  close(child.output);
  if (line.find('\n') != std::string::npos) port_ = std::stoi(line);
}

ServerProcess::~ServerProcess() {
  // With pid_ still -1, kill would signal every process this user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

} // namespace plotra::testing
