// Remote files against real servers on 127.0.0.1: Python's HTTP server
// (with a few paths that misbehave on purpose) and pyftpdlib.
#include "plotra/remote/remote_file.h"

#include "testing/child_process.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace plotra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::pythonHasModule;
using testsupport::ServerProcess;

std::string ReadAll(int handle) {
  std::string data;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(handle, buffer, sizeof buffer)) > 0)
    data.append(buffer, std::size_t(n));
  return data;
}

std::string Payload(std::size_t size) {
  std::string data(size, '\0');
  std::uint32_t state = 12345;
  for (char &c : data) {
    state = state * 1103515245u + 12345u;
    c = char(state >> 24);
  }
  return data;
}

// Short limits so that every failure shows within a few seconds.
FetchLimits TestLimits() {
  FetchLimits limits;
  limits.connectTimeout = 2s;
  limits.stallTimeout = 1s;
  limits.totalTimeout = 3s;
  limits.maxBytes = 64 * 1024;
  return limits;
}

TEST(RemoteAddress, SplitsSchemeServerAndObject) {
  struct Case {
    const char *name;
    bool ftp;
    const char *host;
    const char *port;
    const char *object;
  };
  const Case cases[] = {
      {"http://survey.example/maps/harbour.plt", false, "survey.example", "", "maps/harbour.plt"},
      {"ftp://files.example/harbour.plt", true, "files.example", "", "harbour.plt"},
      {"HTTP://127.0.0.1:8080/a/b?x=1", false, "127.0.0.1", "8080", "a/b?x=1"},
      {"http://[::1]:21/x", false, "[::1]", "21", "x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto address = ParseRemoteAddress(c.name);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->ftp, c.ftp);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->object, c.object);
  }
}

TEST(RemoteAddress, RefusesWhatIsNotAnHttpOrFtpAddressWithAnObject) {
  for (const char *name : {
           "http://survey.example",         // no object name
           "http://survey.example/",        // the same with a closing slash
           "ftp://",                        // no server
           "http:///x.plt",                 // empty server
           "https://survey.example/x.plt",  // another scheme
           "file:///etc/passwd",            //
           "c:\\drawings\\x.plt",           // a local name
           "http:/survey.example/x.plt",    // one slash
           "http://user:secret@host/x.plt", // credentials are not taken
           "http://host:0/x.plt",           // ports out of range
           "http://host:65536/x.plt",       //
           "http://host:/x.plt",            //
           "http://ho st/x.plt",            //
           "http://[0]/x.plt",              // no IPv6 address in the brackets
           "http://[1:2:3]/x.plt",          //
           "ftp://host/a\r\nDELE b",        // control characters
       }) {
    EXPECT_FALSE(ParseRemoteAddress(name)) << name;
  }
}

class RemoteFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!pythonHasModule("http.server")) HS_SKIP_MISSING("/usr/bin/python3 is missing");
    root_ = fs::temp_directory_path() / ("plotra-remote-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "served" / "dir");
    fs::create_directories(root_ / "tmp");
    payload_ = Payload(40'000);
    big_ = Payload(200'000);
    Write(root_ / "served" / "dir" / "drawing.bin", payload_);
    Write(root_ / "served" / "drawing.bin", payload_);
    Write(root_ / "served" / "big.bin", big_);
    // Fetched files go to a folder of our own, so we can see that none
    // stays behind.
    oldTmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  }
  void TearDown() override {
    if (root_.empty()) return;
    if (oldTmp_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    fs::remove_all(root_);
  }

  static void Write(const fs::path &path, const std::string &data) {
    std::ofstream(path, std::ios::binary) << data;
  }
  bool TempFolderEmpty() const { return fs::is_empty(root_ / "tmp"); }
  std::string DataFile(const char *name) const {
    return std::string(HS_TEST_DATA_DIR) + "/" + name;
  }

  fs::path root_;
  std::string oldTmp_;
  std::string payload_;
  std::string big_;
};

void ExpectFetched(const std::string &address, const std::string &expected,
                   const std::function<bool()> &tempEmpty) {
  {
    auto fetched = FetchToTempFile(address, TestLimits());
    ASSERT_TRUE(fetched) << address;
    EXPECT_EQ(ReadAll(fetched->Handle()), expected);
    struct stat info {};
    ASSERT_EQ(::stat(fetched->Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the temporary file is private";
  }
  EXPECT_TRUE(tempEmpty()) << "the temporary file goes with the fetched file";
}

TEST_F(RemoteFileTest, FetchesOverHttp) {
  ServerProcess server(
      {testsupport::kDebianPython, DataFile("http_server.py"), (root_ / "served").string()});
  ASSERT_NE(server.port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  ExpectFetched(base + "dir/drawing.bin", payload_, [this] { return TempFolderEmpty(); });
  ExpectFetched(base + "redirect-ok", payload_, [this] { return TempFolderEmpty(); });
}

TEST_F(RemoteFileTest, FetchesOverFtp) {
  if (!pythonHasModule("pyftpdlib")) HS_SKIP_MISSING("python3-pyftpdlib is missing");
  ServerProcess server(
      {testsupport::kDebianPython, DataFile("ftp_server.py"), (root_ / "served").string()});
  ASSERT_NE(server.port(), 0);
  const std::string base = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/";
  ExpectFetched(base + "drawing.bin", payload_, [this] { return TempFolderEmpty(); });
  ExpectFetched(base + "dir/drawing.bin", payload_, [this] { return TempFolderEmpty(); });
}

// Every failure is a failure, comes within the time limits and leaves no
// temporary file.
void ExpectFailsInTime(const std::string &address, const FetchLimits &limits,
                       const std::function<bool()> &tempEmpty) {
  const auto start = std::chrono::steady_clock::now();
  const auto fetched = FetchToTempFile(address, limits);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(fetched) << address;
  EXPECT_LT(elapsed, limits.totalTimeout + 1s) << address;
  EXPECT_TRUE(tempEmpty()) << address;
}

TEST_F(RemoteFileTest, HttpFailures) {
  ServerProcess server(
      {testsupport::kDebianPython, DataFile("http_server.py"), (root_ / "served").string()});
  ASSERT_NE(server.port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  for (const char *path : {
           "missing.bin",   // 404
           "error-page",    // 500 with a page: the page is not the file
           "truncated",     // the server hangs up early
           "big.bin",       // larger than the limit, length announced
           "chunked",       // larger than the limit, no length announced
           "stall-body",    // stops sending after a few bytes
           "stall-headers", // never answers
           "redirect-loop", // redirects are bounded
           "redirect-ftp",  // a redirect may not change the protocol
       }) {
    ExpectFailsInTime(base + path, TestLimits(), [this] { return TempFolderEmpty(); });
  }
}

TEST_F(RemoteFileTest, FtpFailures) {
  if (!pythonHasModule("pyftpdlib")) HS_SKIP_MISSING("python3-pyftpdlib is missing");
  ServerProcess server(
      {testsupport::kDebianPython, DataFile("ftp_server.py"), (root_ / "served").string()});
  ASSERT_NE(server.port(), 0);
  const std::string base = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/";
  for (const char *path : {"missing.bin", "big.bin"})
    ExpectFailsInTime(base + path, TestLimits(), [this] { return TempFolderEmpty(); });
}

TEST_F(RemoteFileTest, ClosedPortAndLocalNamesFail) {
  // A port nobody listens on: one a server had until it stopped.
  int port = 0;
  {
    ServerProcess server(
        {testsupport::kDebianPython, DataFile("http_server.py"), (root_ / "served").string()});
    port = server.port();
  }
  ASSERT_NE(port, 0);
  ExpectFailsInTime("http://127.0.0.1:" + std::to_string(port) + "/drawing.bin", TestLimits(),
                    [this] { return TempFolderEmpty(); });
  ExpectFailsInTime("/no/such/drawing.plt", TestLimits(), [this] { return TempFolderEmpty(); });
}

TEST_F(RemoteFileTest, HostCanCancelThroughProgress) {
  ServerProcess server(
      {testsupport::kDebianPython, DataFile("http_server.py"), (root_ / "served").string()});
  ASSERT_NE(server.port(), 0);
  FetchLimits limits = TestLimits();
  limits.totalTimeout = 10s;
  limits.stallTimeout = 10s;
  int calls = 0;
  limits.progress = [&calls](std::uint64_t) { return ++calls < 2; };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(
      FetchToTempFile("http://127.0.0.1:" + std::to_string(server.port()) + "/stall-body", limits));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_GE(calls, 2);
  EXPECT_TRUE(TempFolderEmpty());
}

} // namespace
} // namespace plotra
