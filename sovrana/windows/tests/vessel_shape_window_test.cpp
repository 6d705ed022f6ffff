/*
 * Works a TFShape through its fields and buttons against the fixture's own settings file, and
 * checks the texts shown, the keys stored and the messages raised. The window loads the file while
 * it is constructed, so a stored value must be written before the window is made.
 */
#include "sovrana/windows/vessel_shape_window.h"

#include "sovrana/core/vessel_shape_settings.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sovrana {
namespace {

using VesselShapeTest = testing::WindowTest;

// The interval comes before the first radius here, the reverse of the form's rows; expected lists
// must follow this order.
std::vector<std::string> Shown(const TFShape &w) {
  return {w.edAmount->text().toStdString(), w.edInterval->text().toStdString(),
          w.edRadious->text().toStdString(), w.edBArrow->text().toStdString(),
          w.edLArrow->text().toStdString()};
}

TEST_F(VesselShapeTest, AFirstStartShowsTheKeysDefaultsWithNoSidewardLength) {
  TFShape w(services());
  // With no key stored the sideward length shows 0, while the Default button fills in 10; the
  // other four texts agree in both cases.
  EXPECT_EQ(Shown(w), (std::vector<std::string>{"2", "10", "10", "100", "0"}));
}

TEST_F(VesselShapeTest, StoredTextsAreReadAsNumbersAndShownInTheirShortestForm) {
  struct Case {
    const char *key, *stored, *shown;
    QLineEdit *TFShape::*field;
  };
  const Case cases[] = {
      {kFirstRadiusKey, "12.5", "12.5", &TFShape::edRadious},
      {kFirstRadiusKey, "7,5", "10", &TFShape::edRadious}, // the comma is no decimal point
      {kFirstRadiusKey, "12.50", "12.5", &TFShape::edRadious},
      {kCirclesKey, "0x0A", "10", &TFShape::edAmount},
      {kCirclesKey, "three", "2", &TFShape::edAmount},
      {kArrowSideKey, "-4.25", "-4.25", &TFShape::edLArrow},
  };
  for (const Case &c : cases) {
    // Replaces what an earlier case left under the same key, and must come before the window that
    // reads it.
    settings().writeString(kVesselShapeSection, c.key, c.stored);
    TFShape w(services());
    EXPECT_EQ((w.*c.field)->text().toStdString(), c.shown) << c.stored;
  }
}

TEST_F(VesselShapeTest, DefaultThenSaveAndHideStoresTheDefaultsAndHides) {
  TFShape w(services());
  w.show();
  w.bDefault->click();
  w.BitBtn1->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(read(kVesselShapeSection, kCirclesKey), "2");
  EXPECT_EQ(read(kVesselShapeSection, kCircleIntervalKey), "10");
  EXPECT_EQ(read(kVesselShapeSection, kFirstRadiusKey), "10");
  EXPECT_EQ(read(kVesselShapeSection, kArrowLengthKey), "100");
  EXPECT_EQ(read(kVesselShapeSection, kArrowSideKey), "10");
  // The reads above have shown each key to be stored, so a smaller offset means that the key was
  // written earlier in the file.
  const std::string file = fileText(dir / "Sovrana.INI");
  EXPECT_LT(file.find(kCirclesKey), file.find(kCircleIntervalKey));
  EXPECT_LT(file.find(kFirstRadiusKey), file.find(kArrowLengthKey));
  EXPECT_LT(file.find(kArrowLengthKey), file.find(kArrowSideKey));
}

TEST_F(VesselShapeTest, AFieldThatIsNoNumberIsNamedAndNothingIsStored) {
  TFShape w(services());
  w.show();
  // These are two letters O, not zeros, so the text only looks like 100.
  w.edBArrow->setText("1OO");
  w.BitBtn1->click();
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(lastMessage().find("Arrow's longitudal length"), std::string::npos);
  EXPECT_NE(lastMessage().find("'1OO'"), std::string::npos);
  EXPECT_EQ(read(kVesselShapeSection, kArrowLengthKey), "<missing>");
  // The circle count was valid, yet it is not stored either: one bad field holds back the whole
  // set.
  EXPECT_EQ(read(kVesselShapeSection, kCirclesKey), "<missing>");
  w.edBArrow->setText("100");
  // With the arrow mended, the count is the only bad field; 2.5 is a number but no whole one.
  w.edAmount->setText("2.5");
  w.BitBtn1->click();
  EXPECT_NE(lastMessage().find("Total number of circles"), std::string::npos);
}

TEST_F(VesselShapeTest, TheLanguageColumnsSetTheLabelsButLeaveDefault) {
  TFShape w(services());
  w.applyLanguage(true);
  EXPECT_EQ(w.windowTitle(), "Araç Geometrisi");
  EXPECT_EQ(w.findChild<QLabel *>("edRadious_label")->text(), "Birinci çemberin yarıçapı");
  EXPECT_EQ(w.BitBtn1->text(), "Sakla ve Çık");
  EXPECT_EQ(w.bDefault->text(), "Default");
}

} // namespace
} // namespace sovrana
