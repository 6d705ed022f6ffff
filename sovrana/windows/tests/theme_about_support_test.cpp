#include "sovrana/windows/about_window.h"
#include "sovrana/windows/remote_support.h"
#include "sovrana/windows/theme_window.h"

#include "sovrana/core/themes.h"

#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <sys/stat.h>

#include <fstream>

namespace sovrana {
namespace {

// Knows only the plain style, as a platform without the program's styles.
class RecordingStyles : public StyleManager {
public:
  std::vector<std::string> asked;
  bool apply(const QString &name, QString &error) override {
    asked.push_back(name.toStdString());
    if (name == "Windows") return true;
    error = "Style '" + name + "' not found.";
    return false;
  }
};

using ThemeTest = testing::WindowTest;

TEST_F(ThemeTest, TheDefaultNameAppliesThePlainStyleAndTypingTriesEveryPartialName) {
  RecordingStyles styles;
  TfTheme w(services(), styles);
  EXPECT_EQ(w.cThemeList->count(), 28);
  EXPECT_EQ(w.cThemeList->itemText(27), "Turquoise Gray");
  w.cThemeList->setCurrentIndex(6); // "Carbon", from the list
  w.cThemeList->setCurrentIndex(0);
  EXPECT_EQ(styles.asked, (std::vector<std::string>{"Carbon", "Windows"}));
  w.cThemeList->lineEdit()->clear();
  styles.asked.clear();
  messages.shown.clear();
  QTest::keyClicks(w.cThemeList->lineEdit(), "Carbon");
  EXPECT_EQ(styles.asked, (std::vector<std::string>{"C", "Ca", "Car", "Carb", "Carbo", "Carbon"}));
  ASSERT_EQ(messages.shown.size(), 6u);
  EXPECT_EQ(lastMessage(), "Style 'Carbon' not found.");
}

TEST_F(ThemeTest, SaveAndExitWithoutAChoiceStoresTheDefaultName) {
  RecordingStyles styles;
  TfTheme w(services(), styles);
  w.show();
  w.bSaveExit->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(read("APPLICATION", "ThemeStyle"), "Sovrana - Default");
  EXPECT_TRUE(styles.asked.empty());
}

// Knows every name of the list.
class AcceptingStyles : public StyleManager {
public:
  std::vector<std::string> asked;
  bool apply(const QString &name, QString &) override {
    asked.push_back(name.toStdString());
    return true;
  }
};

// The arrow keys try each style as they pass it; Escape undoes what was
// tried since the window was shown, puts the list back and closes without
// storing, whether the style in use is the one of the start or one chosen
// earlier in the window.
TEST_F(ThemeTest, TheArrowKeysTryAStyleAndEscapeUndoesItAndCloses) {
  settings().writeString("APPLICATION", "ThemeStyle", "Obsidian"); // applied at start
  AcceptingStyles styles;
  TfTheme w(services(), styles);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.cThemeList->setFocus();
  QTest::keyClick(w.cThemeList, Qt::Key_Down);
  QTest::keyClick(w.cThemeList, Qt::Key_Down);
  EXPECT_EQ(styles.asked, (std::vector<std::string>{"Amakrits", "Amethyst Kamri"}));
  QTest::keyClick(w.cThemeList, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(styles.asked.back(), "Obsidian");
  EXPECT_EQ(w.cThemeList->currentText(), "Sovrana - Default");
  EXPECT_EQ(read("APPLICATION", "ThemeStyle"), "Obsidian");

  // A style chosen and kept for the run: Escape goes back to it.
  w.show();
  w.cThemeList->setCurrentIndex(w.cThemeList->findText("Carbon"));
  w.close();
  w.show();
  styles.asked.clear();
  w.cThemeList->setFocus();
  QTest::keyClick(w.cThemeList, Qt::Key_Down);
  EXPECT_EQ(styles.asked, std::vector<std::string>{"Charcoal Dark Slate"});
  QTest::keyClick(w.cThemeList, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(styles.asked.back(), "Carbon");
  EXPECT_EQ(w.cThemeList->currentText(), "Carbon");
  // Nothing tried: nothing applied again.
  w.show();
  styles.asked.clear();
  QTest::keyClick(w.cThemeList, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(styles.asked.empty());
}

TEST_F(ThemeTest, QtsStyleManagerAppliesEveryLookOfTheListAndRefusesAnyOtherName) {
  // Made as the program makes it, before any look is applied: the look the
  // program starts with is the plain look, "Sovrana - Default".
  QtStyleManager styles;
  const QString start = QApplication::style()->name();
  const QPalette plain = QApplication::palette();
  QString error;
  ASSERT_TRUE(styles.apply("Windows", error));
  EXPECT_EQ(QApplication::style()->name(), start);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), plain.color(QPalette::Window));
  // Every other name of the list is the toolkit's Fusion style with its own
  // window, text and selection colours.
  for (std::string_view name : ThemeNames().subspan(1)) {
    const ThemeLook *look = FindThemeLook(name);
    ASSERT_NE(look, nullptr) << name;
    ASSERT_TRUE(look->palette.has_value()) << name;
    ASSERT_TRUE(styles.apply(QString::fromUtf8(name.data(), qsizetype(name.size())), error))
        << name;
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion") << name;
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgb() & 0xFFFFFF,
              look->palette->window)
        << name;
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF,
              look->palette->highlight)
        << name;
  }
  // Back to the plain look: the style and palette of the start.
  ASSERT_TRUE(styles.apply("Windows", error));
  EXPECT_EQ(QApplication::style()->name(), start);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), plain.color(QPalette::Window));
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), plain.color(QPalette::Highlight));
  // Partial names typed into the list, another letter case, and the
  // program's own name for the plain look are no style.
  for (const QString &name : {QStringLiteral("Carbo"), QStringLiteral("carbon"),
                              QStringLiteral("Sovrana - Default"), QString()}) {
    EXPECT_FALSE(styles.apply(name, error)) << name.toStdString();
    EXPECT_EQ(error, QStringLiteral("Style '%1' not found.").arg(name));
    EXPECT_EQ(QApplication::style()->name(), start);
  }
}

TEST_F(ThemeTest, TheAboutBoxShowsNameAndVersionAndSwitchesItsCaption) {
  TformAbout about;
  EXPECT_EQ(about.windowTitle(), "About Sovrana");
  EXPECT_EQ(about.SoftName->text(), "Sovrana");
  EXPECT_EQ(about.Version->text(), "Version 5.20");
  about.applyLanguage(true);
  EXPECT_EQ(about.windowTitle(), "Program Hakkında");
  EXPECT_EQ(about.Version->text(), "Version 5.20");
  about.show();
  about.BitBtn2->click();
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

class RemoteSupportTest : public testing::WindowTest {
protected:
  std::filesystem::path program() { return dir / "Sovrana"; }
  std::filesystem::path support() { return dir / "Quenbor.exe"; }
  void makeSupport(mode_t mode) {
    std::ofstream(support()) << "#!/bin/sh\n";
    ::chmod(support().c_str(), mode);
  }
  SupportProgramState run() {
    return StartRemoteSupport(services(), nullptr, program(), [this](const QString &path) {
      started.push_back(path.toStdString());
      return starts;
    });
  }
  std::vector<std::string> started;
  bool starts = true; // what the system's start answers
};

TEST_F(RemoteSupportTest,
       OnlyAProgramBesideSovranaThatOthersCannotChangeIsStartedAndAnyFailureIsSaid) {
  struct Case {
    bool exists;
    mode_t fileMode, folderMode;
    bool starts;
    SupportProgramState state;
    const char *said; // the start of the warning; null: nothing said
  };
  const Case cases[] = {
      {false, 0, 0700, true, SupportProgramState::Missing,
       "The remote support program was not found: "},
      {true, 0600, 0700, true, SupportProgramState::NotAProgram,
       "The remote support program is not an executable file: "},
      {true, 0777, 0700, true, SupportProgramState::OpenToOthers,
       "The remote support program was not started: its file or folder can be changed"},
      {true, 0700, 0777, true, SupportProgramState::OpenToOthers,
       "The remote support program was not started: its file or folder can be changed"},
      {true, 0755, 0755, true, SupportProgramState::Ready, nullptr},
      {true, 0755, 0755, false, SupportProgramState::NotStarted,
       "The remote support program could not be started: "},
  };
  for (const Case &c : cases) {
    std::filesystem::remove(support());
    if (c.exists) makeSupport(c.fileMode);
    ::chmod(dir.c_str(), c.folderMode);
    started.clear();
    messages.shown.clear();
    starts = c.starts;
    EXPECT_EQ(run(), c.state) << c.fileMode << " " << c.folderMode;
    const bool allowed =
        c.state == SupportProgramState::Ready || c.state == SupportProgramState::NotStarted;
    EXPECT_EQ(started,
              allowed ? std::vector<std::string>{support().string()} : std::vector<std::string>{});
    // Whatever keeps the program from starting is said, with where it was
    // looked for.
    ASSERT_EQ(messages.shown.size(), c.said ? 1u : 0u) << c.fileMode << " " << c.folderMode;
    if (c.said) {
      EXPECT_EQ(lastMessage().rfind(c.said, 0), 0u) << lastMessage();
      EXPECT_NE(lastMessage().find(support().string()), std::string::npos);
    }
  }
  ::chmod(dir.c_str(), 0700);
  // In Turkish too.
  std::filesystem::remove(support());
  turkish = true;
  run();
  EXPECT_EQ(lastMessage(), "Uzaktan destek programı bulunamadı: " + support().string());
}

TEST(SupportProgram, IsLookedForBesideTheProgramNotInTheWorkingFolder) {
  EXPECT_EQ(SupportProgramPath("/opt/sovrana/bin/Sovrana"),
            std::filesystem::path("/opt/sovrana/bin/Quenbor.exe"));
}

} // namespace
} // namespace sovrana
