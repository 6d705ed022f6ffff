#include "platform/qt/recording_dialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform::qt {
namespace {

TEST(Guard, ShowsWhatEscapesAHandlerInAnErrorBox) {
  RecordingMessageBoxes boxes;
  int ran = 0;
  guarded(boxes, nullptr, "App", [&] { ++ran; });
  EXPECT_TRUE(boxes.shown.empty());
  guarded(boxes, nullptr, "App", [] { throw std::runtime_error("'x' is not a valid integer"); });
  guarded(boxes, nullptr, "App", [] { throw 42; });
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].title, "App");
  EXPECT_EQ(boxes.shown[0].text, "'x' is not a valid integer");
  EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
  EXPECT_EQ(boxes.shown[1].text, ""); // a thrown value that is no exception
  EXPECT_EQ(ran, 1);
}

TEST(FileDialogTexts, FiltersAndDefaultExtensions) {
  EXPECT_EQ(nameFilters("Text files [*.txt]|*.txt|All files [*.*]|*.*"),
            (QStringList{"Text files [*.txt] (*.txt)", "All files [*.*] (*.*)"}));
  EXPECT_EQ(nameFilters("TVX Datum [*.datum]|*.datum"),
            QStringList{"TVX Datum [*.datum] (*.datum)"});
  EXPECT_EQ(withDefaultExtension("/tmp/a", "*.txt"), "/tmp/a.txt");
  EXPECT_EQ(withDefaultExtension("/tmp/a", "datum"), "/tmp/a.datum");
  EXPECT_EQ(withDefaultExtension("/tmp/a.csv", "*.txt"), "/tmp/a.csv");
  EXPECT_EQ(withDefaultExtension("/tmp/a", ""), "/tmp/a");
}

} // namespace
} // namespace platform::qt
