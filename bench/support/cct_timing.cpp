/*
 * Times an external program by spawning it twice in each benchmark iteration on inputs prepared
 * once. runCct writes both temporary files before the loop, so their making is not measured, and
 * passes each descriptor to cctSeconds, which feeds it to a child and reads the child's usage at
 * exit. Failures come back as negative values, which runCct turns into a skip.
 */
#include "bench/support/cct_timing.h"

#include "platform/text/number_format.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

namespace {

const std::string kCct = "/usr/bin/cct";

// An unlinked file of the first `count` points as cct reads them:
// longitude, latitude, height, time.
int pointFile(const std::vector<CctPoint> &points, std::size_t count) {
  char name[] = "/tmp/cct-bench-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return -1;
  // The open descriptor keeps the nameless file alive; its space is freed at the last close, even
  // if the process dies.
  unlink(name);
  std::string text;
  for (std::size_t i = 0; i < count && i < points.size(); ++i) {
    const CctPoint &p = points[i];
    using platform::text::formatGeneral;
    text += formatGeneral(p.longitude) + " " + formatGeneral(p.latitude) + " " +
            formatGeneral(p.height) + " 0\n";
  }
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

// Seconds of processor time that cct takes over the file, its output
// thrown away; negative when cct cannot run.
double cctSeconds(const std::vector<std::string> &operation, int fd) {
  // The child's standard input shares this descriptor's offset, which pointFile's write or an
  // earlier run left further on; without the rewind cct would miss points.
  lseek(fd, 0, SEEK_SET);
  std::vector<std::string> args = {kCct, "-d", "8"};
  args.insert(args.end(), operation.begin(), operation.end());
  std::vector<char *> argv;
  // argv points into the strings of args, so args must not change from here until the spawn.
  for (auto &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kCct.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

void runCct(benchmark::State &state, const std::vector<std::string> &operation,
            const std::vector<CctPoint> &points) {
  const int all = pointFile(points, points.size()), one = pointFile(points, 1);
  if (all < 0 || one < 0 || access(kCct.c_str(), X_OK) != 0) {
    state.SkipWithError("PROJ's cct is not available");
  } else {
    for (auto _ : state) {
      const double whole = cctSeconds(operation, all), startup = cctSeconds(operation, one);
      if (whole < 0 || startup < 0) {
        state.SkipWithError("cct failed");
        break;
      }
      // A whole of 1.30 s and a startup of 0.05 s give 1.25 s, which the library uses only under
      // UseManualTime.
      state.SetIterationTime(whole - startup);
    }
    // The subtraction cancels one point: 1001 points count as 1000 items an iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size() - 1));
  }
  if (all >= 0) close(all);
  if (one >= 0) close(one);
}

} // namespace bench
