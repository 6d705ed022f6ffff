/*
 * Runs a program directly, without a shell, and collects what it prints. The input is first
 * written whole to a temporary file that becomes the child's standard input, then the output is
 * drained from a pipe, and only after that is the child waited for. numberLines turns such output
 * into rows of numbers.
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

namespace geodetic::testing {

namespace {

// The input goes through an unlinked temporary file so that a large output
// cannot block the child while we are still writing.
int inputFile(std::string_view input) {
  char name[] = "/tmp/geodetic-reference-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return -1;
  // The open descriptor keeps the file alive, so nothing is left to clean up on any later path.
  unlink(name);
  std::size_t done = 0;
  while (done < input.size()) {
    // write may accept fewer bytes than asked, so the loop continues from the first unwritten one.
    const ssize_t n = write(fd, input.data() + done, input.size() - done);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  // The child inherits this file offset; without the rewind it would start reading at the end.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

} // namespace

std::optional<std::string> runReferenceTool(const std::string &program,
                                            const std::vector<std::string> &arguments,
                                            std::string_view input) {
  if (access(program.c_str(), X_OK) != 0) return std::nullopt;
  const int in = inputFile(input);
  if (in < 0) return std::nullopt;
  int out[2];
  if (pipe(out) != 0) {
    close(in);
    return std::nullopt;
  }
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const auto &a : arguments)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in);
  // The read loop ends only once every write end of the pipe is closed, ours included.
  close(out[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
      output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  // Waiting before the pipe is drained could hang: a child with a full pipe never exits.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

std::vector<std::vector<long double>> numberLines(std::string_view output) {
  std::vector<std::vector<long double>> lines;
  while (!output.empty()) {
    const auto end = output.find('\n');
    std::string_view line = output.substr(0, end);
    // A final newline adds no row, but a blank line in between gives an empty one.
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    std::vector<long double> numbers;
    while (!line.empty()) {
      const auto start = line.find_first_not_of(" \t");
      if (start == std::string_view::npos) break;
      line.remove_prefix(start);
      const auto stop = line.find_first_of(" \t");
      const auto word = line.substr(0, stop);
      // Words that are not numbers are dropped, so later numbers move to lower indexes.
      if (auto v = platform::text::parseNumber(word)) numbers.push_back(*v);
      line = stop == std::string_view::npos ? std::string_view() : line.substr(stop);
    }
    lines.push_back(std::move(numbers));
  }
  return lines;
}

} // namespace geodetic::testing
