/*
 * Exercises reading whole files, reading their start, and replacing them at once or in pieces,
 * against real files and devices. Each fixture test works in a fresh folder: it puts down old
 * content, makes the call, then checks the bytes, the error and the failed step, and often the
 * folder's listing, where a forgotten temporary would show. Failures are provoked for real, with a
 * file size limit, missing folders, a folder as target and a sparse file. Content checks read back
 * through ReadWholeFile, so a fault in reading can also fail the replacement tests.
 */
#include "platform/io/whole_file.h"

#include "testing/file_size_limit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <optional>

namespace platform::io {
namespace {

namespace fs = std::filesystem;

class WholeFile : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep test programs running at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("hs-io-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have left this folder behind; the tests that compare
    // the whole listing need it to start empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string &name) const { return (dir_ / name).string(); }
  // The stream is a temporary, so it is flushed and closed by the end of the statement and the
  // next line can already read the file.
  static void Put(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A failed read comes back as a marker text, so a missing file never compares equal to an empty
  // one, which gives "".
  static std::string Get(const std::string &path) {
    const auto bytes = ReadWholeFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
  }

  fs::path dir_;
};

TEST_F(WholeFile, ReplacesTheContentAndKeepsThePermissions) {
  const std::string target = Path("grid.txt");
  Put(target, "old content that is longer than the new one");
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(ReplaceFile(target, std::string_view("new")));
  EXPECT_EQ(Get(target), "new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(testsupport::FolderEntries(dir_.string()), std::vector<std::string>{"grid.txt"});

  // A new file, and an empty content.
  ASSERT_TRUE(ReplaceFile(Path("empty.txt"), std::string_view()));
  EXPECT_EQ(Get(Path("empty.txt")), "");
}

TEST_F(WholeFile, ANewFileTakesItsModeLessTheUmaskAnOldFileKeepsItsOwn) {
  struct Case {
    const char *name;
    mode_t umask;
    std::optional<mode_t> newFileMode; // none: the default
    std::optional<mode_t> oldMode;     // none: no old file
    mode_t expected;
  };
  // With no old file the mode asked for is cut by the umask: the default gives 0644 under 022 and
  // 0600 under 077, as 0666 would. With an old file neither counts: 0664 stays 0664 although 0600
  // is asked for, and 0755 stays whole under a umask of 077.
  const Case cases[] = {
      {"new.txt", 022, std::nullopt, std::nullopt, 0644},
      {"private.txt", 022, 0600, std::nullopt, 0600},
      {"strict umask.txt", 077, std::nullopt, std::nullopt, 0600},
      {"private under no umask.txt", 0, 0600, std::nullopt, 0600},
      {"old.txt", 022, 0600, 0664, 0664},
      {"old private.txt", 0, std::nullopt, 0600, 0600},
      {"old with more than the umask allows.txt", 077, std::nullopt, 0755, 0755},
  };
  for (const Case &c : cases) {
    if (c.oldMode) {
      Put(Path(c.name), "old");
      // Set explicitly because the mode of a file made by Put depends on the umask the test
      // program was started with.
      ASSERT_EQ(::chmod(Path(c.name).c_str(), *c.oldMode), 0);
    }
    // The umask belongs to the whole process, so it is changed for the one call only and put back
    // before the first ASSERT, which may leave the test.
    const mode_t saved = ::umask(c.umask);
    const FileResult result = c.newFileMode ? ReplaceFile(Path(c.name), "new", *c.newFileMode)
                                            : ReplaceFile(Path(c.name), "new");
    ::umask(saved);
    ASSERT_TRUE(result) << c.name << ": " << result.Describe();
    EXPECT_EQ(Get(Path(c.name)), "new") << c.name;
    struct stat st {};
    ASSERT_EQ(::stat(Path(c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected) << c.name;
  }
}

TEST_F(WholeFile, AFailedReplacementLeavesTheOldFileAndNoTemporary) {
  const std::string old = "the operator's previous file";
  const std::string big(4096, 'x');
  struct Case {
    const char *what;
    std::string target;
    int error;
    FileStep step;
    std::size_t limit; // 0: none
  };
  fs::create_directory(dir_ / "a folder");
  // The size limit stands in for a full disk, hence EFBIG: of the 4096 bytes only 100, or 1, fit.
  // The folder case gets past creating and writing and fails at the finish, so there a complete
  // temporary has to be cleared away.
  const Case cases[] = {
      {"full disk", Path("grid.txt"), EFBIG, FileStep::kWrite, 100},
      {"full disk at the first byte", Path("grid.txt"), EFBIG, FileStep::kWrite, 1},
      {"no such folder", Path("missing/grid.txt"), ENOENT, FileStep::kCreate, 0},
      {"a folder in the way", Path("a folder"), EISDIR, FileStep::kFinish, 0},
      {"no name", "", ENOENT, FileStep::kCreate, 0},
  };
  for (const Case &c : cases) {
    Put(Path("grid.txt"), old);
    FileResult result;
    if (c.limit != 0) {
      // The limit must end with this block: under a limit of 1 byte the next round's Put could not
      // write its 28 bytes.
      const testsupport::FileSizeLimit full(c.limit);
      result = ReplaceFile(c.target, std::string_view(big));
    } else {
      result = ReplaceFile(c.target, std::string_view(big));
    }
    EXPECT_FALSE(result) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what << ": " << result.Describe();
    EXPECT_EQ(result.step, c.step) << c.what;
    EXPECT_EQ(Get(Path("grid.txt")), old) << c.what;
    EXPECT_EQ(testsupport::FolderEntries(dir_.string()),
              (std::vector<std::string>{"a folder", "grid.txt"}))
        << c.what;
  }
}

TEST_F(WholeFile, ReadsEveryByteOrSaysWhyNot) {
  // Since 7 and 256 share no factor, every run of 256 bytes holds each byte value once, zero and
  // those above 127 included.
  std::string large(200000, '\0');
  for (std::size_t i = 0; i < large.size(); ++i)
    large[i] = char(i * 7);
  Put(Path("large.bin"), large);
  EXPECT_EQ(Get(Path("large.bin")), large);
  Put(Path("empty.bin"), "");
  EXPECT_EQ(Get(Path("empty.bin")), "");

  int error = 0;
  EXPECT_FALSE(ReadWholeFile(Path("missing.bin"), &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(ReadWholeFile(dir_.string(), &error));
  EXPECT_EQ(error, EISDIR);
  // A device that never ends is refused once past the bound of a stream.
  EXPECT_FALSE(ReadWholeFile("/dev/zero", &error));
  EXPECT_EQ(error, EFBIG);
  EXPECT_FALSE(ReadWholeFileHugePages("/dev/zero", &error));
  EXPECT_EQ(error, EFBIG);
  // A pipe nobody writes to holds neither the open nor the read: it is an
  // empty stream, read at once.
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  const auto piped = ReadWholeFile(Path("pipe"), &error);
  ASSERT_TRUE(piped);
  EXPECT_TRUE(piped->empty());
  EXPECT_TRUE(ReadFileStart(Path("pipe"), 10, &error));
}

TEST_F(WholeFile, AFileLargerThanABufferMayBeIsAReadThatFailsWithItsDescriptorClosed) {
  // A sparse file of the largest size a file may have; tmpfs makes one
  // without a byte of storage.
  const std::string path = "/dev/shm/hs-io-sparse-" + std::to_string(::getpid());
  // The path lies outside dir_, where TearDown does not reach, so each way out after this open has
  // to unlink it.
  const int made = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
  if (made < 0) GTEST_SKIP() << "no tmpfs at /dev/shm to hold a sparse file";
  const bool sized = ::ftruncate(made, std::numeric_limits<off_t>::max()) == 0;
  ::close(made);
  if (!sized) {
    ::unlink(path.c_str());
    GTEST_SKIP() << "/dev/shm takes no file of 2^63 - 1 bytes";
  }
  const auto openDescriptors = [] {
    // The listing's own descriptor is counted too, but equally before and after, so the two counts
    // still compare.
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto before = openDescriptors();
  int error = 0;
  // The size cannot be allocated, and that has to arrive as ENOMEM through the result, not as an
  // exception leaving the call.
  EXPECT_FALSE(ReadWholeFile(path, &error));
  EXPECT_EQ(error, ENOMEM);
  EXPECT_FALSE(ReadWholeFileHugePages(path, &error));
  EXPECT_EQ(error, ENOMEM);
  EXPECT_EQ(openDescriptors(), before);
  ::unlink(path.c_str());
}

// The start of a file: all of a shorter one, the first bytes of a longer
// one (past the first buffer too), and of a device that never ends no more
// than asked.
TEST_F(WholeFile, ReadsTheStartOfAFileUpToItsBound) {
  std::string large(200000, '\0');
  for (std::size_t i = 0; i < large.size(); ++i)
    large[i] = char(i * 7);
  Put(Path("large.bin"), large);
  struct Case {
    std::string path;
    std::size_t limit;
    std::size_t size;
  };
  // The bounds lie above, exactly at and one below the file's 200000 bytes. A bound of 0 is a
  // successful read of nothing, not a failure.
  const Case cases[] = {
      {Path("large.bin"), 300000, 200000}, {Path("large.bin"), 200000, 200000},
      {Path("large.bin"), 199999, 199999}, {Path("large.bin"), 100, 100},
      {Path("large.bin"), 0, 0},           {"/dev/zero", 150000, 150000},
  };
  for (const Case &c : cases) {
    // Starts at -1 so that the 0 expected below proves a successful read sets it.
    int error = -1;
    const auto bytes = ReadFileStart(c.path, c.limit, &error);
    ASSERT_TRUE(bytes) << c.path << " " << c.limit;
    EXPECT_EQ(error, 0);
    ASSERT_EQ(bytes->size(), c.size) << c.path << " " << c.limit;
    const std::string expected =
        c.path == "/dev/zero" ? std::string(c.size, '\0') : large.substr(0, c.size);
    // Compared inside EXPECT_TRUE so that a mismatch does not print up to 200000 bytes.
    EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == expected) << c.limit;
  }
  int error = 0;
  EXPECT_FALSE(ReadFileStart(dir_.string(), 10, &error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_FALSE(ReadFileStart(Path("missing.bin"), 10, &error));
  EXPECT_EQ(error, ENOENT);
}

// A replacement written in pieces: the target keeps its old content until
// the commit, a large file arrives whole (its writing to the disk is started
// on the way), and one dropped without a commit leaves nothing behind.
TEST_F(WholeFile, APieceByPieceReplacementShowsOnlyWhenCommitted) {
  const std::string target = Path("drawing.plt");
  Put(target, "old");
  std::string expected;
  {
    FileReplacement replacement(target);
    // 9 MiB in uneven pieces: past the step at which the disk is started.
    for (std::size_t i = 0; expected.size() < (9u << 20); ++i) {
      // Lengths run from 4093 to 4099, so seven pieces add up to 7 * 4096 bytes and the ends
      // between them fall off the 4096 boundaries. The changing letter shows pieces swapped or
      // lost.
      const std::string piece(4093 + i % 7, char('a' + i % 26));
      expected += piece;
      ASSERT_TRUE(
          replacement.Write({reinterpret_cast<const std::uint8_t *>(piece.data()), piece.size()}));
    }
    EXPECT_EQ(Get(target), "old");
    // The target and the temporary that holds the pieces so far.
    EXPECT_EQ(testsupport::FolderEntries(dir_.string()).size(), 2u);
    ASSERT_TRUE(replacement.Commit());
  }
  // Read after the replacement is destroyed: its end must not undo what was committed.
  EXPECT_EQ(Get(target), expected);
  EXPECT_EQ(testsupport::FolderEntries(dir_.string()), std::vector<std::string>{"drawing.plt"});

  {
    FileReplacement dropped(target);
    const std::string piece = "half a file";
    ASSERT_TRUE(
        dropped.Write({reinterpret_cast<const std::uint8_t *>(piece.data()), piece.size()}));
  }
  EXPECT_EQ(Get(target), expected);
  EXPECT_EQ(testsupport::FolderEntries(dir_.string()), std::vector<std::string>{"drawing.plt"});
}

TEST_F(WholeFile, APieceByPieceReplacementStopsAtItsFirstFailure) {
  const std::string target = Path("drawing.plt");
  Put(target, "old");
  const std::string piece(1000, 'x');
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(piece.data()),
                                            piece.size());
  FileReplacement replacement(target);
  {
    // The first 1000 bytes fit; the second piece would reach 2000 and is stopped at 1500, so the
    // failure shows in Write itself, before any commit.
    const testsupport::FileSizeLimit full(1500);
    EXPECT_TRUE(replacement.Write(bytes));
    EXPECT_FALSE(replacement.Write(bytes));
  }
  EXPECT_EQ(replacement.Status().error, EFBIG);
  EXPECT_EQ(replacement.Status().step, FileStep::kWrite);
  EXPECT_FALSE(replacement.Write(bytes)); // room again, but the file is already lost
  // Commit repeats the first failure and does not put the 1500 bytes in place of the old file.
  const FileResult result = replacement.Commit();
  EXPECT_EQ(result.error, EFBIG);
  EXPECT_EQ(Get(target), "old");
  // The replacement is still alive here, so the temporary must be gone by the failed Commit,
  // without waiting for the destructor.
  EXPECT_EQ(testsupport::FolderEntries(dir_.string()), std::vector<std::string>{"drawing.plt"});

  // A failure to create is kept in the status from construction on, and the later Write and Commit
  // fail with it.
  FileReplacement nowhere(Path("missing/drawing.plt"));
  EXPECT_EQ(nowhere.Status().step, FileStep::kCreate);
  EXPECT_FALSE(nowhere.Write(bytes));
  EXPECT_EQ(nowhere.Commit().error, ENOENT);
}

} // namespace
} // namespace platform::io
