// The generator refuses a table whose members do not fit together, naming
// the line, so that a slip in the table stops the build.
#include "testing/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

const std::string kGenerator =
    std::string(HS_SOURCE_DIR) + "/plotra/automation/generate_automation.py";
const std::string kTable = std::string(HS_SOURCE_DIR) + "/plotra/automation/type_library.table";

// A file that cannot be opened yields an empty string, not an error, so the caller has to check
// for that.
std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  // Stays -1 when the generator could not be run at all, which is neither its success (0) nor its
  // refusal (1).
  int exitCode = -1;
  std::string errors;
};

// Runs the generator on `table` and tells how it ended.
Outcome Generate(const std::string &table) {
  // mkdtemp overwrites the X's in place, so this must be a writable array, and `dir` points into
  // it.
  char pattern[] = "/tmp/plotra-generator-XXXXXX";
  const char *dir = mkdtemp(pattern);
  if (dir == nullptr) return {};
  const fs::path folder(dir);
  // The temporary stream is closed at the end of this statement, so the whole table is on disk
  // before the generator starts.
  std::ofstream(folder / "table") << table;
  // The interpreter reports the generator's exit code and messages.
  const char *script = "import subprocess, sys\n"
                       "r = subprocess.run([sys.executable] + sys.argv[1:], capture_output=True,"
                       " text=True)\n"
                       "print(r.returncode)\n"
                       "print(r.stderr, end='')\n";
  // With -c, sys.argv[1:] holds the generator, the table and the output folder, so the script
  // starts the same interpreter on those three.
  const auto output = testsupport::runTool(
      testsupport::kDebianPython,
      {"-c", script, kGenerator, (folder / "table").string(), (folder / "out").string()});
  Outcome outcome;
  if (output) {
    std::istringstream lines(*output);
    // The exit code is read first and everything after it is kept unchanged, including the line
    // break. Output of "1", a line break and a message gives exitCode 1 and errors starting with
    // that break, which does not disturb the substring searches below.
    lines >> outcome.exitCode;
    outcome.errors.assign(std::istreambuf_iterator<char>(lines), {});
  }
  // A zero exit code counts as success only if the header was really written. The check has to
  // come before the folder is removed.
  if (outcome.exitCode == 0 && !fs::exists(folder / "out" / "plotra_interface.h"))
    outcome.exitCode = -2;
  fs::remove_all(folder);
  return outcome;
}

// Works on its own copy, so every case starts from the unaltered table, and changes the first
// occurrence only. Throwing when `from` is absent keeps a case from silently running on an
// unchanged table after the table's text or spacing has been edited.
std::string Replaced(std::string text, const std::string &from, const std::string &to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("not in the table: " + from);
  return text.replace(at, from.size(), to);
}

TEST(Generator, RefusesTablesWhoseMembersDoNotFitTogether) {
  if (!testsupport::isExecutable(testsupport::kDebianPython))
    GTEST_SKIP() << testsupport::kDebianPython << " is not installed";
  const std::string table = ReadFile(kTable);
  ASSERT_FALSE(table.empty());
  // The unaltered table must be accepted first; only then can a refusal below be put down to the
  // replacement.
  ASSERT_EQ(Generate(table).exitCode, 0) << "the table itself";

  struct Case {
    const char *what;
    std::string from, to;
    std::string message;
  };
  // Each case makes one change. The first turns the positions 3 and 2 of a getter and putter into
  // 3 and 3, so they collide; the second moves Refresh from 0 to 447, so position 0 is left empty
  // and is the one reported.
  const Case cases[] = {
      {"two functions at one position", "-501  get/put  3    2 ", "-501  get/put  3    3 ",
       "position 3 is also"},
      {"a position left out", "\nRefresh                         -550  method   0 ",
       "\nRefresh                         -550  method   447 ", "leave out [0]"},
      {"one dispatch identifier for two members", "ShapeType                       1 ",
       "ShapeType                       2 ", "dispatch identifier 2 is also"},
      {"two names differing in case", "\nAboutBox   ", "\nREFRESH    ", "given twice"},
      {"an unknown type", "WorldLeft                       52    get/put  307  308  -  R8",
       "WorldLeft                       52    get/put  307  308  -  R4", "unknown type"},
      {"a run-time-only method", "Refresh                         -550  method   0    -    - ",
       "Refresh                         -550  method   0    -    R ", "R marks a getter"},
      {"a putter of a read-only property", "CadShapeCount                   189   get      20   - ",
       "CadShapeCount                   189   get      20   447 ", "only a get/put"},
      {"an argument without a name", "I4 ShapeNumber, I2 LayerNumber, BOOL Copy",
       "I4 ShapeNumber, I2, BOOL Copy", "TYPE Name"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = Generate(Replaced(table, c.from, c.to));
    // Exactly 1 is required, so the negative codes for a run that failed otherwise do not pass as
    // a refusal.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("table"), std::string::npos) << outcome.errors;
  }
}

} // namespace
