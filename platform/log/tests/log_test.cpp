/*
 * Checks the log through a real file: the fixture points the log variable at a path holding the
 * process id, and tests read the file back after logging. The cases cover the line format,
 * concurrent writers and the fallback when the file cannot be opened. Since the variable is read
 * at each event, a test can redirect it midway.
 */
#include "platform/log/log.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace platform::log {
namespace {

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogFile : public ::testing::Test {
protected:
  void SetUp() override {
    path_ =
        (std::filesystem::temp_directory_path() / ("hs-log-" + std::to_string(::getpid()) + ".log"))
            .string();
    // The log appends, so lines left by an earlier run under the same process id would spoil the
    // counts.
    std::filesystem::remove(path_);
    setenv(kLogFileVariable, path_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(kLogFileVariable);
    std::filesystem::remove(path_);
  }
  std::string path_;
};

TEST_F(LogFile, OneLinePerEventWithTimeComponentAndMessage) {
  Event("gnss/serial", "reader thread stopped:\nport gone");
  try {
    throw std::runtime_error("no such device");
  } catch (...) {
    CaughtException("terravix", "saving the grid");
  }
  try {
    throw 42;
  } catch (...) {
    CaughtException("plotra", "host handler");
  }
  std::istringstream lines(ReadAll(path_));
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);)
    got.push_back(line);
  // The first message holds a line break; three lines, not four, show that it became a space.
  ASSERT_EQ(got.size(), 3u);
  const std::string expected[] = {
      "gnss/serial: reader thread stopped: port gone",
      "terravix: saving the grid: no such device",
      "plotra: host handler: unknown exception",
  };
  for (std::size_t i = 0; i < 3; ++i) {
    // "YYYY-MM-DDTHH:MM:SSZ " before the text.
    ASSERT_GT(got[i].size(), 21u);
    EXPECT_EQ(got[i][10], 'T');
    EXPECT_EQ(got[i][19], 'Z');
    EXPECT_EQ(got[i].substr(21), expected[i]);
  }
}

TEST_F(LogFile, LinesOfManyThreadsNeverMix) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i)
        Event("thread" + std::to_string(t), std::string(300, char('a' + t)));
    });
  for (std::thread &t : threads)
    t.join();
  std::istringstream lines(ReadAll(path_));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    const std::string text = line.substr(21);
    ASSERT_EQ(text.size(), std::string("threadN: ").size() + 300) << line;
    // The digit follows the six letters of "thread": for thread 3, the 300 characters from index 9
    // must all be 'd'.
    const char c = char('a' + (text[6] - '0'));
    EXPECT_EQ(text.substr(9), std::string(300, c));
  }
  EXPECT_EQ(count, 8 * 200);
}

TEST_F(LogFile, AnUnwritableLogFileFallsBackToStandardError) {
  // O_CREAT makes a file but no folders, so the open fails here.
  setenv(kLogFileVariable, "/nonexistent-folder/hs.log", 1);
  ::testing::internal::CaptureStderr();
  Event("platform/io", "write failed");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("platform/io: write failed\n"),
            std::string::npos);
}

} // namespace
} // namespace platform::log
