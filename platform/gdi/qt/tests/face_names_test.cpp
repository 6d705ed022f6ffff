// Face names resolved as the font database resolves them, and the budget a
// reader sets on looking names up among the system's substitutes.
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

QString EngineFamily(const std::string &name, bool bold = false, bool italic = false) {
  QFont font(QString::fromLatin1(name.c_str()));
  font.setPixelSize(20);
  font.setBold(bold);
  font.setItalic(italic);
  return QRawFont::fromFont(font).familyName();
}

// Runs in a process of its own: names that took the default face keep it
// for the process. Answers the number of wrong answers, each told on stderr.
int CheckNamesAroundTheBudget() {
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
  // Without a budget: installed names, names the substitutions know and
  // names nothing knows, as the engine resolves them.
  for (const char *name : {"Arial", "Liberation Sans", "dejavu serif", "txt", "romans"})
    expect(name, EngineFamily(name), "without a budget");
  const QString fallback = EngineFamily("Face 0");
  {
    const FaceLookUpBudget budget(10);
    // Ten names looked up, then none.
    for (int i = 0; i < 10; ++i)
      expect("Face " + std::to_string(i), EngineFamily("Face " + std::to_string(i)),
             "within the budget");
    // Names looked up before, in any style, and installed ones resolve as
    // before.
    for (const char *name : {"Arial", "romans", "Liberation Mono", "DEJAVU SANS"})
      expect(name, EngineFamily(name), "a name looked up or installed, the budget spent");
    const Font boldItalic = Font::Create(Face("Arial", -20, true, true));
    if (FamilyOf(boldItalic) != EngineFamily("Arial", true, true)) {
      std::fprintf(stderr, "\"Arial\" bold italic, the budget spent, gave %s\n",
                   qPrintable(FamilyOf(boldItalic)));
      ++wrong;
    }
    // A new name resolves to the default face, even one the substitutions
    // know.
    for (const char *name : {"Face 1000", "Helvetica", "Courier"})
      expect(name, fallback, "a new name, the budget spent");
    // Names kept by the thousand (a file may name a face for each text):
    // every one keeps what it resolved to. Italic, a style not asked for
    // before, so that the name itself is looked for among those kept.
    for (int i = 0; i < 3000; ++i)
      expect("Many " + std::to_string(i), fallback, "one of many new names, the budget spent");
    for (const char *name : {"Arial", "romans", "Face 3"}) {
      const Font italic = Font::Create(Face(name, -20, false, true));
      if (!italic || FamilyOf(italic) != EngineFamily(name, false, true)) {
        std::fprintf(stderr, "\"%s\" italic, after many new names, gave %s\n", name,
                     italic ? qPrintable(FamilyOf(italic)) : "no font");
        ++wrong;
      }
    }
    for (const char *name : {"Helvetica", "Many 0", "Many 2999"}) {
      const Font italic = Font::Create(Face(name, -20, false, true));
      if (!italic || FamilyOf(italic) != EngineFamily("Face 0", false, true)) {
        std::fprintf(stderr, "\"%s\" italic, after many new names, gave %s\n", name,
                     italic ? qPrintable(FamilyOf(italic)) : "no font");
        ++wrong;
      }
    }
    // Fonts of such names measure as the default face's fonts do.
    const Font beyond = Font::Create(Face("Face 1001", -37, true, false));
    const Font face = Font::Create(Face(fallback.toLatin1().constData(), -37, true, false));
    if (!beyond || !face ||
        beyond.Data()->Advance("Depth 12.5 m") != face.Data()->Advance("Depth 12.5 m")) {
      std::fprintf(stderr, "a font beyond the budget measures apart from its face\n");
      ++wrong;
    }
    // Two such names at one size are one sized font: what one measured,
    // the other knows.
    if (const Font other = Font::Create(Face("Face 1002", -37, true, false));
        !other || !beyond || other.Data()->sized != beyond.Data()->sized) {
      std::fprintf(stderr, "two names beyond the budget are apart at one size\n");
      ++wrong;
    }
  }
  // After the budget: the names that took the default face keep it (their
  // texts were measured in it); others are looked up as ever.
  expect("Helvetica", fallback, "a name that took the default face, after the budget");
  // In every style: bold, it is not looked up either.
  if (const Font bold = Font::Create(Face("Helvetica", -20, true, false));
      FamilyOf(bold) != EngineFamily("Face 0", true, false)) {
    std::fprintf(stderr, "\"Helvetica\" bold, after the budget, gave %s\n",
                 qPrintable(FamilyOf(bold)));
    ++wrong;
  }
  for (const char *name : {"Times New Roman", "Courier New", "Face 2000"})
    expect(name, EngineFamily(name), "a new name after the budget");
  return wrong;
}

TEST(FaceNames, AReadersBudgetBoundsTheNamesLookedUpAndNoOtherName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Ends without running the destructors of statics (the application's
  // among them), which belong to the process that started the check.
  const auto check = [] {
    const int wrong = CheckNamesAroundTheBudget();
    std::fflush(stderr);
    std::_Exit(wrong);
  };
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace platform::gdi
