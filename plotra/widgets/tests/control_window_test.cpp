// The control as a host embeds it: its window inside an ordinary
// QMainWindow paints the background colour, follows resizes and takes
// clicks that reach the host's event sink; and the About box.
#include "plotra/control/plotra_control.h"
#include "plotra/widgets/plotra_control_ui.h"

#include "platform/com/connection_point.h"
#include "platform/com/event_sink.h"
#include "platform/com/qt_control_host.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace plotra {
namespace {

using platform::com::ComPtr;
using platform::com::MakeCom;

// Reads the About box while it runs and closes it with its OK button.
class InspectingRunner final : public platform::qt::ModalRunner {
public:
  // Copied out of the dialog while it runs, so the test can check them after AboutBox has
  // returned.
  QString caption;
  QString title;
  bool okIsDefault = false;
  int exec(QDialog &dialog) override {
    caption = dialog.windowTitle();
    if (auto *label = dialog.findChild<QLabel *>("title")) title = label->text();
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    // Without an OK button nothing is shown and okIsDefault stays false, so the test fails on its
    // expectation instead of on a null pointer.
    if (ok == nullptr) return -1;
    okIsDefault = ok->isDefault();
    // show() starts no nested event loop, so the click is delivered synchronously and result() can
    // be read straight after it.
    dialog.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    return dialog.result();
  }
};

QRgb PixelAt(QWidget &widget, QPoint at) {
  // Painting is forced first. The mask then drops the alpha byte, so results compare directly with
  // 0xRRGGBB values.
  widget.repaint();
  return widget.grab().toImage().pixel(at) & 0xFFFFFF;
}

TEST(ControlWindow, TheControlInAMainWindowPaintsResizesAndTakesAClick) {
  InspectingRunner runner;
  PlotraControlUi ui(runner);
  QMainWindow main;
  auto *host = new platform::com::ControlHost(&main);
  main.setCentralWidget(host);
  main.resize(320, 240);

  ComPtr<CPlotra> control = MakeCom<CPlotra>(&ui);
  std::vector<DISPID> heard;
  // The sink writes to `heard` by reference. It is advised before the control is attached, so
  // events from attaching and showing are recorded too.
  auto sink = MakeCom<platform::com::DispatchEventSink>(
      DIID_CADEvents, [&heard](DISPID id, std::span<const VARIANT>) {
        heard.push_back(id);
        return S_OK;
      });
  DWORD cookie = 0;
  ASSERT_EQ(
      platform::com::AdviseConnection(control->GetUnknown(), DIID_CADEvents, sink.Get(), &cookie),
      S_OK);
  ASSERT_EQ(host->AttachControl(control->GetUnknown()), S_OK);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

  QWidget *window = control->ControlWidget();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), host);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->size(), host->size());
  EXPECT_EQ(control->View().window != nullptr, true);
  EXPECT_EQ(PixelAt(*window, QPoint(5, 5)), 0xFFFFFFu) << "white background";

  // OLE colours keep red in the low byte and QRgb keeps it in the third, so 0x0000FF set here
  // reads back as 0xFF0000.
  ASSERT_EQ(control->put_BackColor(0x0000FF), S_OK); // red, as an OLE colour
  EXPECT_EQ(PixelAt(*window, QPoint(5, 5)), 0xFF0000u);

  // A resize asks for a full redraw at once; the next paint takes the size.
  control->View().redrawPending = 0;
  // Resizing the control's window directly leaves it 10 pixels narrower than the host. The main
  // window's resize below makes the host fit it again.
  window->resize(window->width() - 10, window->height());
  EXPECT_EQ(control->View().redrawPending, 1);
  main.resize(420, 300);
  QApplication::processEvents();
  EXPECT_EQ(window->size(), host->size());
  const QRgb corner = PixelAt(*window, QPoint(window->width() - 3, window->height() - 3));
  EXPECT_EQ(corner, 0xFF0000u) << "the new area is painted";
  // Read after PixelAt, whose paint brings the transform to the new size. The right and bottom
  // edges are exclusive, so their differences equal the width and height.
  const DeviceRect device = control->View().transform.deviceRect;
  EXPECT_EQ(device.right - device.left, window->width());
  EXPECT_EQ(device.bottom - device.top, window->height());

  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(100, 100));
  // `heard` was never cleared, so this also proves that attaching, recolouring and resizing fired
  // nothing but moves.
  const std::vector<DISPID> expected{1, 3, 195}; // down, up, click
  std::vector<DISPID> buttons;
  for (DISPID id : heard)
    if (id != 2) buttons.push_back(id); // moves aside
  EXPECT_EQ(buttons, expected);

  // `control` still holds a reference, so the object outlives its window and can be asked whether
  // it let go of it.
  host->DestroyControl();
  EXPECT_EQ(control->ControlWidget(), nullptr);
  EXPECT_EQ(control->View().window, nullptr);
}

TEST(ControlWindow, TheAboutBoxNamesTheControlAndClosesWithItsDefaultOkButton) {
  InspectingRunner runner;
  PlotraControlUi ui(runner);
  ComPtr<CPlotra> control = MakeCom<CPlotra>(&ui);
  // The control was never attached to a host: the About box needs no control window.
  EXPECT_EQ(control->AboutBox(), S_OK);
  EXPECT_EQ(runner.title, QString("Plotra CAD Control, Version 4.0"));
  EXPECT_TRUE(runner.caption.contains("Plotra"));
  EXPECT_TRUE(runner.okIsDefault);
}

} // namespace
} // namespace plotra
