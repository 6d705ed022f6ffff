// The Print members through the automation interface: the printer
// settings with their rules, and the print job, page set-up and printer
// resolutions on printers that write PDF files (read back by poppler) and
// dialogs answered by the test.
#include "control_test_support.h"

#include "plotra/control/control_printing.h"

#include "platform/com/bstr.h"
#include "platform/com/dispatch_client.h"
#include "plotra/view/view_ops_create.h"
#include "plotra/view/view_ops_selection.h"
#include "testing/child_process.h"
#include "testing/missing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace plotra {
namespace {

namespace fs = std::filesystem;
using platform::com::Bstr;

// Printers writing a one-page PDF file at `dpi` on paper of 3 x 4 inches;
// the known names are "Plotter" and the default printer.
struct PdfPrinters : PrinterSource {
  std::string file;
  int dpi = 100;
  // Names in the order they were asked for, so a test can see what the control made of a null
  // name.
  std::vector<std::string> asked;
  // Each call makes a new printer that belongs to the caller, so a change of dpi or file takes
  // effect at the next Open. An unknown name gives null.
  std::unique_ptr<QPrinter> Open(std::string_view name) override {
    asked.emplace_back(name);
    if (!name.empty() && name != "Plotter") return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file));
    printer->setResolution(dpi);
    printer->setPageSize(QPageSize(QSizeF(3, 4), QPageSize::Inch));
    return printer;
  }
};

// Dialogs answered by the test; `change` acts as the user first.
struct ScriptedDialogs : PrintDialogs {
  bool answer = true;
  // Runs before the answer is given, whatever the answer is, so a cancelled dialog can still leave
  // a changed printer behind.
  std::function<void(QPrinter &)> change;
  int printDialogs = 0, pageSetups = 0;
  bool RunPrintDialog(QPrinter &printer) override {
    ++printDialogs;
    if (change) change(printer);
    return answer;
  }
  bool RunPageSetupDialog(QPrinter &printer) override {
    ++pageSetups;
    if (change) change(printer);
    return answer;
  }
};

class PrintMembers : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("plotra-control-print-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    printers_.file = (dir_ / "page.pdf").string();
    // The control gets pointers to members of the fixture, which stay in place for the whole test
    // body.
    made_.control->Printing().UseDevices(&printers_, &dialogs_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  testing::ControlUnderTest made_ = testing::MakeControl();
  PdfPrinters printers_;
  ScriptedDialogs dialogs_;
  fs::path dir_;
};

TEST_F(PrintMembers, SettingsAreStoredAsGivenExceptLineWidthAndRatio) {
  IPlotra *p = made_.plotra.Get();
  using Get = HRESULT (IPlotra::*)(SHORT *);
  using Put = HRESULT (IPlotra::*)(SHORT);
  // Margins, orientation and frame come back exactly as given, even when negative or out of any
  // useful range. Only a negative line width is changed, from -3 to 0.
  const struct {
    const char *name;
    Get get;
    Put put;
    SHORT initial, given, stored;
  } cases[] = {
      {"PrintLeft", &IPlotra::get_PrintLeft, &IPlotra::put_PrintLeft, 25, -40, -40},
      {"PrintTop", &IPlotra::get_PrintTop, &IPlotra::put_PrintTop, 25, 1000, 1000},
      {"PrintRight", &IPlotra::get_PrintRight, &IPlotra::put_PrintRight, 25, 0, 0},
      {"PrintBottom", &IPlotra::get_PrintBottom, &IPlotra::put_PrintBottom, 25, 32767, 32767},
      {"PrintOrientation", &IPlotra::get_PrintOrientation, &IPlotra::put_PrintOrientation, 0, 7, 7},
      {"PrintFrame", &IPlotra::get_PrintFrame, &IPlotra::put_PrintFrame, 0, -2, -2},
      {"PrintLineWidth", &IPlotra::get_PrintLineWidth, &IPlotra::put_PrintLineWidth, 0, -3, 0},
      {"PrintLineWidth", &IPlotra::get_PrintLineWidth, &IPlotra::put_PrintLineWidth, 0, 2, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // 99 is not an initial value of any row, so a getter that writes nothing is noticed.
    SHORT value = 99;
    // The line width lives with the view's pen scaling, not with the printer settings. Setting it
    // here gives both PrintLineWidth rows the same start.
    made_.control->View().penScaling.printLineWidth = 0;
    ASSERT_EQ((p->*c.get)(&value), S_OK);
    EXPECT_EQ(value, c.initial);
    ASSERT_EQ((p->*c.put)(c.given), S_OK);
    ASSERT_EQ((p->*c.get)(&value), S_OK);
    EXPECT_EQ(value, c.stored);
  }
  EXPECT_EQ(made_.control->View().printer.marginLeft, -40);

  VARIANT_BOOL same = 1;
  ASSERT_EQ(p->get_PrintRatioSameAsView(&same), S_OK);
  EXPECT_EQ(same, VARIANT_FALSE);
  // Any value other than zero counts as true: 5 reads back as VARIANT_TRUE, which is -1, and is
  // stored as 1.
  ASSERT_EQ(p->put_PrintRatioSameAsView(5), S_OK);
  ASSERT_EQ(p->get_PrintRatioSameAsView(&same), S_OK);
  EXPECT_EQ(same, VARIANT_TRUE);
  EXPECT_EQ(made_.control->View().printer.keepAspect, 1);

  BSTR name = nullptr;
  ASSERT_EQ(p->get_PrintDocumentName(&name), S_OK);
  // Adopt takes over the returned string, so name can be used for the next call without a leak.
  EXPECT_EQ(Bstr::Adopt(name), std::u16string_view(u"Plotra_CAD_Drawing"));
  // A long Turkish name is kept whole; a null text is an empty one.
  std::u16string longName;
  while (longName.size() < 400)
    longName += u"Çizim ğüşıöİ ";
  ASSERT_EQ(p->put_PrintDocumentName(Bstr(longName).Get()), S_OK);
  ASSERT_EQ(p->get_PrintDocumentName(&name), S_OK);
  EXPECT_EQ(Bstr::Adopt(name), std::u16string_view(longName));
  // In COM a null BSTR stands for the empty string.
  ASSERT_EQ(p->put_PrintDocumentName(nullptr), S_OK);
  ASSERT_EQ(p->get_PrintDocumentName(&name), S_OK);
  EXPECT_EQ(Bstr::Adopt(name), std::u16string_view());
}

TEST_F(PrintMembers, ScriptHostsReachTheSettingsByName) {
  IDispatch *d = made_.plotra.Get();
  DISPID left = 0, width = 0;
  ASSERT_EQ(platform::com::GetDispatchId(d, u"printleft", &left), S_OK);
  // Hosts that bind early keep the number instead of the name, so the number is part of the
  // interface and must not change.
  EXPECT_EQ(left, 101);
  ASSERT_EQ(platform::com::PutProperty(d, left, short(-5)), S_OK);
  short value = 0;
  ASSERT_EQ(platform::com::GetPropertyAs(d, left, &value), S_OK);
  EXPECT_EQ(value, -5);
  ASSERT_EQ(platform::com::GetDispatchId(d, u"PrinterWidthDPI", &width), S_OK);
  platform::com::Variant dpi;
  // Set before the call, because the printer is opened during the query and takes its resolution
  // then.
  printers_.dpi = 150;
  ASSERT_EQ(platform::com::InvokeMethod(d, width, {u"Plotter"}, &dpi), S_OK);
  ASSERT_EQ(dpi.Get(&value), S_OK);
  EXPECT_EQ(value, 150);
}

TEST_F(PrintMembers, ResolutionsOfNamedDefaultAndUnknownPrinters) {
  IPlotra *p = made_.plotra.Get();
  printers_.dpi = 300;
  // 7 is neither of the two values a query stores, so it cannot survive unnoticed.
  made_.control->View().printer.orientation = 7;
  const struct {
    const char16_t *name;
    SHORT dpi;
  } cases[] = {{u"Plotter", 300}, {u"", 300}, {u"No such printer", -1}};
  // Both directions give the same number because the test printer has a single resolution for
  // width and height.
  for (const auto &c : cases) {
    SHORT x = 0, y = 0;
    ASSERT_EQ(p->PrinterWidthDPI(Bstr(c.name).Get(), &x), S_OK);
    ASSERT_EQ(p->PrinterHeightDPI(Bstr(c.name).Get(), &y), S_OK);
    EXPECT_EQ(x, c.dpi);
    EXPECT_EQ(y, c.dpi);
  }
  SHORT x = 0;
  ASSERT_EQ(p->PrinterWidthDPI(nullptr, &x), S_OK);
  EXPECT_EQ(x, 300) << "a null name asks the default printer";
  // The null name reached the printer source as an empty one, its sign for the default printer.
  EXPECT_EQ(printers_.asked.back(), "");
  // A query stores the orientation it set up, as 1 portrait or 0 landscape.
  SHORT orientation = 0;
  ASSERT_EQ(p->get_PrintOrientation(&orientation), S_OK);
  EXPECT_EQ(orientation, 0);
}

TEST_F(PrintMembers, PrintViewPrintsTheDrawingOnceAndEmptiesTheSelection) {
  if (!testsupport::isExecutable("/usr/bin/pdfinfo")) HS_SKIP_MISSING("poppler-utils is missing");
  CCadView &view = made_.control->View();
  view.transform.SetDeviceRect(200, 100);
  view.transform.SetWorldWindow(0, 100, 200, 0, 0);
  const std::int32_t line = DrawLine(view, 10, 10, 190, 90, 1);
  ASSERT_GT(line, 0);
  IPlotra *p = made_.plotra.Get();
  ASSERT_EQ(p->put_PrintDocumentName(Bstr(u"Hat 12 İskele").Get()), S_OK);
  // Flag 1 prints on the named printer without a dialog. Flag 2 shows the dialog, ignores the name
  // and prints only if confirmed. The values 0 and 3 do nothing, even with a printer that exists.
  const struct {
    SHORT flags;
    const char16_t *printer;
    bool answer;
    bool printed;
    int dialogs;
  } cases[] = {
      {3, u"Plotter", true, false, 0},
      {0, u"", true, false, 0},
      {1, u"No such printer", true, false, 0},
      {1, u"Plotter", true, true, 0},
      {1, u"", true, true, 0},
      {2, u"ignored", false, false, 1},
      {2, u"ignored", true, true, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " " + platform::com::Utf16ToUtf8(c.printer));
    // Without this a file left by an earlier row would pass for the output of this one.
    fs::remove(printers_.file);
    dialogs_.printDialogs = 0;
    dialogs_.answer = c.answer;
    // Selected anew for each row, since a print empties the selection.
    ASSERT_TRUE(ShapeSelect(view, line, false));
    EXPECT_EQ(p->PrintView(c.flags, Bstr(c.printer).Get()), S_OK);
    EXPECT_EQ(fs::exists(printers_.file), c.printed);
    EXPECT_EQ(dialogs_.printDialogs, c.dialogs);
    // Flags that print nothing leave everything alone.
    EXPECT_EQ(view.drawing.Selection().empty(), c.flags == 1 || c.flags == 2);
    if (c.printed) {
      // The document name ends up in the metadata of the PDF file; the encoding is given so that
      // the Turkish letters compare as UTF-8.
      const auto info = testsupport::runTool("/usr/bin/pdfinfo", {"-enc", "UTF-8", printers_.file});
      ASSERT_TRUE(info);
      EXPECT_NE(info->find("Hat 12 İskele"), std::string::npos) << *info;
    }
  }
}

TEST_F(PrintMembers, PageSetupTakesTheConfirmedMarginsAndOrientation) {
  IPlotra *p = made_.plotra.Get();
  dialogs_.change = [](QPrinter &printer) {
    printer.setPageOrientation(QPageLayout::Portrait);
    // The margins are given in the order left, top, right, bottom.
    printer.setPageMargins(QMarginsF(0.5, 0.25, 0.333, 1.0), QPageLayout::Inch);
  };
  // The dialog changes the printer and is then cancelled, so the new margins must not reach the
  // settings.
  dialogs_.answer = false;
  ASSERT_EQ(p->PrintSetup(), S_OK);
  SHORT left = 0, top = 0, right = 0, bottom = 0, orientation = 0;
  ASSERT_EQ(p->get_PrintLeft(&left), S_OK);
  EXPECT_EQ(left, 25) << "a cancelled dialog changes nothing";
  dialogs_.answer = true;
  ASSERT_EQ(p->PrintSetup(), S_OK);
  // Both calls showed the dialog, the cancelled one too.
  EXPECT_EQ(dialogs_.pageSetups, 2);
  ASSERT_EQ(p->get_PrintLeft(&left), S_OK);
  ASSERT_EQ(p->get_PrintTop(&top), S_OK);
  ASSERT_EQ(p->get_PrintRight(&right), S_OK);
  ASSERT_EQ(p->get_PrintBottom(&bottom), S_OK);
  ASSERT_EQ(p->get_PrintOrientation(&orientation), S_OK);
  // Inches become hundredths: 0.5 gives 50, 0.25 gives 25, 1.0 gives 100, and 0.333 gives 33.3,
  // which is cut to 33.
  EXPECT_EQ(left, 50);
  EXPECT_EQ(top, 25);
  EXPECT_EQ(right, 33) << "hundredths of an inch, rounded down";
  EXPECT_EQ(bottom, 100);
  EXPECT_EQ(orientation, 1);
}

} // namespace
} // namespace plotra
