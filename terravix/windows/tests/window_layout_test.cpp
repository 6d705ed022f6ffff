// The windows' layout at the screen sizes a surveyor works at: every control
// of every page shown whole, none on top of another, and every grid's columns
// in its view, at the size the main window opens at, at 1366 x 768 and at its
// minimum size; the datum window's edits at their full height;
// the grid columns wide enough for their numbers. With TERRAVIX_GRAB_DIR set,
// the windows are also saved as pictures there for a look by eye.
#include "terravix_fixture.h"

#include "testing/widget_layout.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace terravix {
namespace {

using Layout = testing::TerravixWindowsTest;

using testsupport::expectNoOverlapOrClipping;

void grab(QWidget *window, const QString &name) {
  const QByteArray dir = qgetenv("TERRAVIX_GRAB_DIR");
  if (dir.isEmpty()) return;
  EXPECT_FALSE(testsupport::saveGrab(*window, QString::fromLocal8Bit(dir), name).isEmpty())
      << name.toStdString();
}

void settle() {
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
}

// Every column of each shown grid in its view: a grid whose columns do not
// fit starts with a horizontal scroll bar and a cut last column.
void expectGridColumnsInView(QWidget *page, const std::string &where) {
  for (GridView *grid : page->findChildren<GridView *>()) {
    if (!grid->isVisible()) continue;
    const std::string name = where + " " + grid->objectName().toStdString();
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << name << " scrolls sideways";
    const int last = grid->model().columnCount() - 1;
    EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last),
              grid->viewport()->width())
        << name << " cuts its last column";
  }
}

// The boxes that show computed values (labels on a white ground) of one
// panel share one height: a box lower than its neighbours looks squeezed.
void expectValueBoxesOfOneHeight(QWidget *page, const std::string &where) {
  std::map<QWidget *, std::vector<QLabel *>> panels;
  for (QLabel *label : page->findChildren<QLabel *>())
    if (label->isVisible() && label->styleSheet().contains("background"))
      panels[label->parentWidget()].push_back(label);
  for (const auto &[panel, boxes] : panels)
    for (QLabel *box : boxes)
      EXPECT_EQ(box->height(), boxes.front()->height())
          << where << " " << box->objectName().toStdString() << " beside "
          << boxes.front()->objectName().toStdString();
}

TEST_F(Layout, EveryPageShowsItsControlsWholeAtTheWorkingSizeAndAtTheMinimum) {
  // The size the window opens at, made from its designed client area.
  const QSize opened = form->size();
  const QSize minimum = form->minimumSize();
  // Room for the window's frame and the desktop's panel on a 1366 x 768
  // screen.
  EXPECT_LE(minimum.width(), 1366);
  EXPECT_LE(minimum.height(), 700);
  EXPECT_GT(minimum.width(), 0);
  for (QSize size : {opened, QSize(1366, 768), minimum}) {
    form->resize(size);
    settle();
    ASSERT_EQ(form->size(), size);
    const QString sizeName = QString("%1x%2").arg(size.width()).arg(size.height());
    for (bool projectionOpen : {false, true}) {
      if (projectionOpen != form->grParOpen()) form->GrParDblClick();
      for (int page = 0; page < form->TabDatum->count(); ++page) {
        if (projectionOpen && page != 2) continue;
        form->TabDatum->setCurrentIndex(page);
        settle();
        QWidget *sheet = form->TabDatum->widget(page);
        const QString name =
            QString("main_%1_page%2%3").arg(sizeName).arg(page).arg(projectionOpen ? "_open" : "");
        grab(form, name);
        expectNoOverlapOrClipping(sheet, name.toStdString());
        expectGridColumnsInView(sheet, name.toStdString());
        expectValueBoxesOfOneHeight(sheet, name.toStdString());
      }
    }
  }
}

TEST_F(Layout, EveryTabCanBeReachedAndTheSidesSplitEvenlyOnEveryResize) {
  form->resize(form->minimumSize());
  settle();
  QTabBar *tabs = form->TabDatum->tabBar();
  // Tabs beyond the bar's width are reached by its scroll buttons.
  EXPECT_TRUE(form->TabDatum->usesScrollButtons());
  const int last = form->TabDatum->count() - 1;
  form->TabDatum->setCurrentIndex(last);
  settle();
  EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(last))) << "the last tab is out of sight";

  // Resized while a page without sides is shown: every split page's left
  // side takes half of the new width at once, odd widths rounding down.
  form->TabDatum->setCurrentIndex(7);
  settle();
  for (int width : {1201, 1366, form->minimumWidth() + 1}) {
    form->resize(width, 700);
    settle();
    const int half = form->TabDatum->currentWidget()->width() / 2;
    for (QWidget *panel : {form->EcefPanel1, form->DatumPanel1, form->TMPanel1, form->XYZPanel1})
      EXPECT_EQ(panel->width(), half) << panel->objectName().toStdString() << " at " << width;
    for (QWidget *panel : {form->EcefPanel2, form->TMPanel2})
      EXPECT_EQ(panel->width(), form->TabDatum->currentWidget()->width() - half);
  }
}

TEST_F(Layout, DatumWindowShowsItsEditsAtTheirDesignedHeight) {
  w->fd->show();
  settle();
  grab(w->fd, "datum_window");
  for (QLineEdit *edit : w->fd->findChildren<QLineEdit *>())
    EXPECT_GE(edit->height(), 21) << edit->objectName().toStdString();
  expectNoOverlapOrClipping(w->fd, "datum window");
  w->fd->resize(w->fd->minimumSize());
  settle();
  expectNoOverlapOrClipping(w->fd, "datum window at its minimum");
}

TEST_F(Layout, GridColumnsFitTheirNumbersAtThePrecisionInUse) {
  defineDatums();
  form->Datum7->setText("WGS84");
  form->Datum8->setText("ED50");
  form->resize(form->minimumSize());
  form->TabDatum->setCurrentIndex(3);
  w->FormUnits->UDist->setValue(10);
  setGrid(form->grdEcef2, {{"P1", "-3785057.8603", "-2251770.3287", "-4597950.3733"}});
  click("SpeedButton15");
  settle();
  GridView *grid = form->grdEcef3;
  const QFontMetrics metrics(grid->font());
  for (int column = 0; column < 4; ++column) {
    const QString text = QString::fromStdString(std::string(grid->grid().cell(column, 1)));
    // The cell draws its text inside a margin on each side and its grid
    // line.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 1;
    EXPECT_GE(grid->columnWidth(column), metrics.horizontalAdvance(text) + margin)
        << "column " << column << " cuts off " << text.toStdString();
  }
  grab(form, "grid_10_decimals");
}

} // namespace
} // namespace terravix
