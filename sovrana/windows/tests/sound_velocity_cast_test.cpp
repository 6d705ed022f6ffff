// A probe's cast file taken through the sound-velocity window's four stages
// by its own buttons, against the same stages computed with numpy by
// svp_reference.py (the Debian interpreter): the texts must agree to the
// last printed decimal.
#include "sovrana/windows/sound_velocity_window.h"

#include "window_fixture.h"

#include "testing/child_process.h"
#include "testing/missing.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <sstream>

namespace sovrana {
namespace {

class SoundVelocityCast : public testing::WindowTest {};

// The reference's output: the stages, each ended by a line "--".
std::vector<Lines> Stages(const std::string &output) {
  std::vector<Lines> stages(1);
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line == "--")
      stages.emplace_back();
    else
      stages.back().push_back(line);
  }
  stages.pop_back();
  return stages;
}

TEST_F(SoundVelocityCast, TheFourStagesOfACastEqualTheReferenceComputedWithNumpy) {
  // The cast: a header line, 31 samples from 0.2 to 12.6 m of which one
  // velocity is out of range, depths on half metres (rounded away from
  // zero), one to three samples a metre, and a deeper spike at 12.5 m.
  const std::string cast = HS_TEST_DATA_DIR "/sound_velocity_cast.txt";
  const char *maxDepth = "16"; // three rows below the deepest sample (13 m)
  if (!testsupport::pythonHasModule("numpy"))
    HS_SKIP_MISSING("python3-numpy is not installed: the reference cannot run");
  const std::optional<std::string> reference = testsupport::runTool(
      testsupport::kDebianPython,
      {HS_SOURCE_DIR "/sovrana/windows/tests/svp_reference.py", cast, maxDepth});
  ASSERT_TRUE(reference.has_value()) << "svp_reference.py failed";
  const std::vector<Lines> expected = Stages(*reference);
  ASSERT_EQ(expected.size(), 3u) << *reference;

  SvpBindings bindings;
  bindings.saveProject = [] {};
  bindings.profileUseChanged = [](bool, const QString &) {};
  TfSVP w(services(), dir / "Sovrana", bindings);
  w.Defaults1Click(); // the default cast format, sound velocity first
  w.eMaxDepth->setText(QString::fromLatin1(maxDepth));
  files.answers.push_back(QString::fromStdString(cast));
  w.BitBtn1->click();
  EXPECT_EQ(MemoLines(*w.mRawSVData).size(), 33u);

  messages.answers = {platform::qt::MessageResult::Ok}; // skip the 1621.5 m/s sample
  w.bRawToSVV->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(lastMessage().find("1621.5 value at line 11"), std::string::npos) << lastMessage();
  EXPECT_EQ(MemoLines(*w.mRawSVExtracted), expected[0]);

  w.bSVVtoAveragedSV->click();
  EXPECT_EQ(MemoLines(*w.mSortedAveragedSV), expected[1]);

  w.bAveragedSVtoSVP->click();
  EXPECT_EQ(w.profileLines(), expected[2]);
  EXPECT_TRUE(w.bSaveClose->isEnabled());
  EXPECT_EQ(messages.shown.size(), 1u) << lastMessage();
}

} // namespace
} // namespace sovrana
