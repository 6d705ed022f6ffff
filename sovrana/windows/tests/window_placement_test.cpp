// A window's placement as the settings file keeps it: the top-left corner of
// its frame, and the size of its client area where that is restored, back
// at the same place start after start. The offscreen display puts a frame
// of its own around each window, so a save and a restore that take
// different corners (the client area's and the frame's) drift by that frame
// at every start.
#include "window_fixture.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sovrana {
namespace {

constexpr const char *kSection = "fPlaced";

// Restores its placement whenever it is shown, as Sovrana's windows do.
class PlacedWindow : public QWidget {
public:
  PlacedWindow(WindowEnvironment environment, Qt::WindowFlags flags, bool sizedByLayout,
               bool restoreSize)
      : QWidget(nullptr, flags), environment_(std::move(environment)), restoreSize_(restoreSize) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Vessel C/W")));
    if (sizedByLayout) layout->setSizeConstraint(QLayout::SetFixedSize);
  }

protected:
  void showEvent(QShowEvent *event) override {
    QWidget::showEvent(event);
    if (!event->spontaneous()) LoadPlacement(*this, environment_, kSection, restoreSize_);
  }

private:
  WindowEnvironment environment_;
  bool restoreSize_;
};

class WindowPlacement : public testing::WindowTest {};

TEST_F(WindowPlacement, AStoredPlaceComesBackToTheSameFrameCornerAtEveryStart) {
  struct Case {
    const char *name;
    Qt::WindowFlags flags;
    bool sizedByLayout, restoreSize;
  };
  const Case cases[] = {
      {"a plain window", Qt::Window, false, false},
      {"an always-on-top tool window sized by its layout",
       Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint, true,
       false},
      {"a window whose size is restored too", Qt::Window, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "Sovrana.INI");
    ASSERT_TRUE(settings().writeString(kSection, "Left", "200"));
    ASSERT_TRUE(settings().writeString(kSection, "Top", "150"));
    ASSERT_TRUE(settings().writeString(kSection, "Width", "320"));
    ASSERT_TRUE(settings().writeString(kSection, "Height", "180"));
    QPoint corner(200, 150);
    for (int start = 1; start <= 3; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      PlacedWindow window(services(), c.flags, c.sizedByLayout, c.restoreSize);
      window.show();
      QApplication::processEvents();
      EXPECT_EQ(window.frameGeometry().topLeft(), corner);
      EXPECT_NE(window.frameGeometry(), window.geometry()) << "no frame to tell the corners apart";
      if (c.restoreSize) {
        EXPECT_EQ(window.size(), QSize(320, 180));
      }
      if (start == 1) {
        // The operator drags it elsewhere.
        corner = QPoint(260, 170);
        window.move(corner);
        QApplication::processEvents();
      }
      ASSERT_TRUE(SavePlacement(window, settings().path(), kSection));
      EXPECT_EQ(read(kSection, "Left"), std::to_string(corner.x()));
      EXPECT_EQ(read(kSection, "Top"), std::to_string(corner.y()));
      EXPECT_EQ(read(kSection, "Width"), std::to_string(window.width()));
      EXPECT_EQ(read(kSection, "Height"), std::to_string(window.height()));
    }
  }
}

} // namespace
} // namespace sovrana
