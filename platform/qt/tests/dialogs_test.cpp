#include "platform/qt/recording_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

// A box raised for the main window while the operator works in a panel
// that stays on top of it (a command of the panel reported by the main
// window) opens over the panel, in the layer of the windows on top, modal
// for the whole program and transient for the program as a whole, not for
// one window: the window manager keeps such a window above every window of
// the program, also when the operator clicks another panel or the program
// shows another window (tools/check_window_places.sh shows it under a real
// window manager).
TEST(QtMessageBoxes, ABoxOpensOverTheWindowInUseAndStaysAboveEveryWindowOfTheProgram) {
  QWidget main;
  QWidget panel(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  main.show();
  panel.show();
  panel.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

  QWidget *owner = nullptr;
  bool onTop = false, programModal = false, transientForOneWindow = true;
  QTimer::singleShot(0, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    owner = box->parentWidget();
    onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    programModal = box->windowModality() == Qt::ApplicationModal;
    transientForOneWindow = box->windowHandle()->transientParent() != nullptr;
    box->button(QMessageBox::Ok)->click();
  });
  QtMessageBoxes boxes;
  EXPECT_EQ(boxes.show(&main, "App", "Cannot connect to port COM3.", MessageIcon::Error,
                       MessageButtons::Ok),
            MessageResult::Ok);
  EXPECT_EQ(owner, &panel);
  EXPECT_TRUE(onTop);
  EXPECT_TRUE(programModal);
  EXPECT_FALSE(transientForOneWindow);
}

// The About box, a property sheet or a file dialog run from the main window
// while the operator works in a panel that stays on top: each opens over the
// panel, in the layer of the windows on top, modal for the whole program and
// transient for no one window of it, as a box; a dialog that lives on
// between its runs gets its own owner, flags and modality back afterwards.
TEST(QtModalWindows, EveryModalWindowOpensOverTheWindowInUseAndStaysAboveEveryWindowOfTheProgram) {
  QWidget main;
  QWidget panel(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  main.show();
  panel.show();

  struct Seen {
    QWidget *owner = nullptr;
    bool onTop = false;
    bool programModal = false;
    bool transientForOneWindow = true;
  };
  // Notes the modal window that runs, then closes it.
  const auto answer = [](Seen &seen) {
    QTimer::singleShot(0, [&seen] {
      QWidget *dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      seen.owner = dialog->parentWidget();
      seen.onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      seen.programModal = dialog->windowModality() == Qt::ApplicationModal;
      seen.transientForOneWindow = dialog->windowHandle()->transientParent() != nullptr;
      static_cast<QDialog *>(dialog)->reject();
    });
  };
  const auto workInPanel = [&] {
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
  };

  QtModalRunner runner;
  struct KeptDialog {
    const char *name;
    QWidget *parent;
  } kept[] = {{"a dialog of its own (the About box)", nullptr},
              {"a dialog of the main window (a property sheet)", &main}};
  for (const KeptDialog &k : kept) {
    SCOPED_TRACE(k.name);
    QDialog about(k.parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    for (int run = 0; run < 2; ++run) {
      workInPanel();
      Seen seen;
      answer(seen);
      EXPECT_EQ(runner.exec(about), QDialog::Rejected);
      EXPECT_EQ(seen.owner, &panel);
      EXPECT_TRUE(seen.onTop);
      EXPECT_TRUE(seen.programModal);
      EXPECT_FALSE(seen.transientForOneWindow);
      EXPECT_EQ(about.parentWidget(), k.parent);
      EXPECT_EQ(about.windowFlags(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
      EXPECT_EQ(about.windowModality(), Qt::NonModal);
    }
  }

  QtFileDialogs files;
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "File > Open..." : "File > Save As...");
    workInPanel();
    Seen seen;
    answer(seen);
    const FileDialogOptions options{"Open", "Sovrana project [*.sov]|*.sov", "sov", {}, {}, false};
    EXPECT_EQ(open ? files.openFile(&main, options) : files.saveFile(&main, options), std::nullopt);
    EXPECT_EQ(seen.owner, &panel);
    EXPECT_TRUE(seen.onTop);
    EXPECT_TRUE(seen.programModal);
    EXPECT_FALSE(seen.transientForOneWindow);
  }
}

} // namespace
} // namespace platform::qt
