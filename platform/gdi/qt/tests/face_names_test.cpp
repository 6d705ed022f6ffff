// Face names resolved as the font database resolves them, and the bound on
// looking names up among the system's substitutes.
#include "logical_fonts.h"
#include "platform/gdi/font.h"
#include "platform/gdi/qt/font_engine.h"

#include <QFont>
#include <QRawFont>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::gdi {
namespace {

using namespace testing;

// The family a font of ours draws with, and the one Qt gives the name.
QString FamilyOf(const Font &font) {
  return QRawFont::fromFont(font.Data()->qfont).familyName();
}

QString EngineFamily(const std::string &name) {
  QFont font(QString::fromLatin1(name.c_str()));
  font.setPixelSize(20);
  return QRawFont::fromFont(font).familyName();
}

// Runs in a process of its own: the bound is the process's. Answers the
// number of wrong answers, each told on stderr.
int CheckNamesAroundTheBound() {
  int wrong = 0;
  const auto expect = [&](const std::string &name, const QString &want, const char *why) {
    const Font font = Font::Create(Face(name.c_str(), -20, false, false));
    const QString got = font ? FamilyOf(font) : QString();
    if (got != want) {
      std::fprintf(stderr, "%s: \"%s\" gave %s, not %s\n", why, name.c_str(), qPrintable(got),
                   qPrintable(want));
      ++wrong;
    }
  };
  // Installed names, names the substitutions know and names nothing knows.
  for (const char *name : {"Arial", "Times New Roman", "Courier New", "Liberation Sans",
                           "dejavu serif", "txt", "romans"})
    expect(name, EngineFamily(name), "before the bound");
  // Three hundred more names that are not installed.
  for (int i = 0; i < 300; ++i)
    expect("Face " + std::to_string(i), EngineFamily("Face " + std::to_string(i)),
           "up to the bound");
  const QString fallback = EngineFamily("Face 0");
  // Names looked up before, and installed ones, still resolve as before.
  for (const char *name : {"Arial", "Times New Roman", "romans", "Liberation Mono", "DEJAVU SANS"})
    expect(name, EngineFamily(name), "a name looked up or installed, after the bound");
  // A new name resolves to the default face without being looked up, even
  // one the substitutions know.
  for (const char *name : {"Face 1000", "Helvetica", "Courier"})
    expect(name, fallback, "a new name after the bound");
  // Fonts of such names measure as the default face's fonts do.
  const Font beyond = Font::Create(Face("Face 1001", -37, true, false));
  const Font face = Font::Create(Face(fallback.toLatin1().constData(), -37, true, false));
  if (!beyond || !face ||
      beyond.Data()->Advance("Depth 12.5 m") != face.Data()->Advance("Depth 12.5 m")) {
    std::fprintf(stderr, "a font beyond the bound measures apart from its face\n");
    ++wrong;
  }
  return wrong;
}

TEST(FaceNames, AProcessLooksUpAFewHundredNamesThatAreNotInstalledAndNoMore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Ends without running the destructors of statics (the application's
  // among them), which belong to the process that started the check.
  const auto check = [] {
    const int wrong = CheckNamesAroundTheBound();
    std::fflush(stderr);
    std::_Exit(wrong);
  };
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace platform::gdi
