// Drawings read from "http:" and "ftp:" addresses through local servers.
#include "plotra/remote/remote_drawing.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_view.h"
#include "testing/child_process.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace plotra {
namespace {

struct Drawing {
  CadBuf buf;
  ShapeView view;
  DrawingViewState state;
  Drawing() {
    view.buffer = &buf;
    view.transform.SetDeviceRect(400, 300);
    view.transform.SetWorldWindow(0, 299, 399, 0, 0);
    // A font with fixed metrics, so that files do not depend on the fonts
    // installed.
    auto font = std::make_unique<CLogFont>();
    font->logfont.height = -12;
    font->averageWidth = 904;
    font->cellHeight = 2355;
    view.fonts.Append(std::move(font));
    view.fonts.SetCurrent(0);
  }
  DrawingTarget Target() { return DrawingTarget{buf, view, state}; }
  std::vector<std::uint8_t> Save() {
    return EncodeDrawingFile(Target(), -1).value_or(std::vector<std::uint8_t>{});
  }
};

class RemoteDrawing : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("plotra_remote_drawing_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "served");
    std::filesystem::create_directories(dir_ / "tmp");
    // Fetched files go to a folder of our own, so we can see none stays.
    if (const char *old = std::getenv("TMPDIR")) oldTmp_ = old;
    ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  }
  void TearDown() override {
    if (oldTmp_)
      ::setenv("TMPDIR", oldTmp_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::filesystem::remove_all(dir_);
  }
  static std::string Script(const char *name) { return std::string(HS_TEST_DATA_DIR) + "/" + name; }
  std::filesystem::path dir_;
  std::optional<std::string> oldTmp_;
};

TEST(RemoteName, OnlyHttpAndFtpInAnyCase) {
  const std::pair<const char *, bool> cases[] = {
      {"http://host/a.plt", true},   {"HTTP://host/a.plt", true},
      {"ftp://host/a.plt", true},    {"Ftp:x", true},
      {"https://host/a.plt", false}, {"/data/http:.plt", false},
      {"file:///a.plt", false},      {"", false},
  };
  for (const auto &[name, remote] : cases)
    EXPECT_EQ(IsRemoteName(name), remote) << name;
}

TEST_F(RemoteDrawing, LoadsFromHttpAndFtpAndRefusesWhatIsNotThere) {
  if (!testsupport::pythonHasModule("http.server")) HS_SKIP_MISSING("/usr/bin/python3 is missing");
  Drawing source;
  source.buf.AddLayer("Soundings");
  for (int i = 0; i < 5; ++i) {
    auto *p = new CPointShape(CadPoint{10.0 * i, 5.0 * i});
    source.buf.AddShape(p, 2);
    source.buf.IndexShape(p, source.view);
  }
  ASSERT_TRUE(WriteDrawingFile((dir_ / "served" / "survey.plt").string(), source.Target(), -1));
  const std::string served = (dir_ / "served").string();
  {
    testsupport::ServerProcess http({testsupport::kDebianPython, Script("http_server.py"), served});
    ASSERT_NE(http.port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(http.port()) + "/";
    Drawing d;
    ASSERT_TRUE(ReadDrawingFromPathOrAddress(base + "survey.plt", d.Target(), -1, -1, 0));
    // The same drawing as the file read locally.
    Drawing local;
    ASSERT_TRUE(
        ReadDrawingFile((dir_ / "served" / "survey.plt").string(), local.Target(), -1, -1, 0));
    EXPECT_EQ(d.Save(), local.Save());
    EXPECT_EQ(d.buf.RegisteredCount(), source.buf.RegisteredCount());
    const auto before = d.Save();
    const FileResult missing =
        ReadDrawingFromPathOrAddress(base + "missing.plt", d.Target(), -1, -1, 0); // a 404
    EXPECT_EQ(missing.status, FileStatus::kRemoteFailure);
    EXPECT_EQ(d.Save(), before);
  }
  if (testsupport::pythonHasModule("pyftpdlib")) {
    testsupport::ServerProcess ftp({testsupport::kDebianPython, Script("ftp_server.py"), served});
    ASSERT_NE(ftp.port(), 0);
    Drawing d;
    EXPECT_TRUE(ReadDrawingFromPathOrAddress(
        "ftp://127.0.0.1:" + std::to_string(ftp.port()) + "/survey.plt", d.Target(), -1, -1, 0));
    EXPECT_EQ(d.buf.RegisteredCount(), source.buf.RegisteredCount());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp"));
  // A local name is read locally; one that is no address is simply not found.
  Drawing d;
  EXPECT_EQ(
      ReadDrawingFromPathOrAddress((dir_ / "none.plt").string(), d.Target(), -1, -1, 0).status,
      FileStatus::kNotFound);
  EXPECT_TRUE(ReadDrawingFromPathOrAddress((dir_ / "served" / "survey.plt").string(), d.Target(),
                                           -1, -1, 0));
}

} // namespace
} // namespace plotra
