/*
 * Runs a program as a child process, feeds it a text and collects what it prints, then turns such
 * output into numbers line by line. The input goes through a temporary file and the output through
 * a pipe, so the parent has just one stream to serve and the two processes cannot block each
 * other. Failures along the way end in std::nullopt.
 */
#include "reference_tool.h"

#include "platform/text/number_format.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace terravix::testing {

std::optional<std::string> runReferenceTool(const std::string &program,
                                            const std::vector<std::string> &arguments,
                                            std::string_view input) {
  if (access(program.c_str(), X_OK) != 0) return std::nullopt;
  char inputName[] = "/tmp/terravix-reference-XXXXXX";
  const int inputFd = mkstemp(inputName);
  if (inputFd < 0) return std::nullopt;
  // A short write counts as a failure, so the program is not run on part of the input.
  const bool written =
      write(inputFd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(inputFd);
  int out[2];
  if (!written || pipe(out) != 0) {
    unlink(inputName);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputName, O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char *> argp;
  // The pointers refer into the strings of argv, which must not change from here until the spawn.
  // The list ends with a null pointer, as posix_spawn requires.
  for (auto &a : argv)
    argp.push_back(a.data());
  argp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argp.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading; while it is open, read would never
  // report the end of the output.
  close(out[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
      output.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  unlink(inputName);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  // Waits after the pipe has been drained, as a child with more output than the pipe holds could
  // not exit before that.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

// Words that are not numbers are skipped, and a line without a number gives no entry, so an index
// counts the lines with numbers and not the lines of the output.
std::vector<std::vector<long double>> numberLines(std::string_view output) {
  std::vector<std::vector<long double>> lines;
  while (!output.empty()) {
    const auto end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    std::vector<long double> numbers;
    while (!line.empty()) {
      const auto start = line.find_first_not_of(" \t\r");
      if (start == std::string_view::npos) break;
      line.remove_prefix(start);
      const auto stop = line.find_first_of(" \t\r");
      if (auto value = platform::text::parseNumber(line.substr(0, stop))) numbers.push_back(*value);
      line = stop == std::string_view::npos ? std::string_view() : line.substr(stop);
    }
    if (!numbers.empty()) lines.push_back(std::move(numbers));
  }
  return lines;
}

} // namespace terravix::testing
