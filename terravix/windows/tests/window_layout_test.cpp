// The windows' layout at the screen sizes a surveyor works at: every control
// of every page shown whole, none on top of another, at 1366 x 768 and at the
// main window's minimum size; the datum window's edits at their full height;
// the grid columns wide enough for their numbers. With TERRAVIX_GRAB_DIR set,
// the windows are also saved as pictures there for a look by eye.
#include "terravix_fixture.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace terravix {
namespace {

using Layout = testing::TerravixWindowsTest;

bool isControl(const QWidget *w) {
  return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
         qobject_cast<const QLabel *>(w) || qobject_cast<const QComboBox *>(w) ||
         qobject_cast<const QAbstractScrollArea *>(w) ||
         qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QProgressBar *>(w);
}

// The shown controls of a window or page, without the parts of a composite
// control (a grid's scroll bars, a combo box's edit).
std::vector<QWidget *> controlsOf(QWidget *page) {
  std::vector<QWidget *> controls;
  for (QWidget *w : page->findChildren<QWidget *>()) {
    if (!w->isVisibleTo(page) || !isControl(w) || w->isWindow()) continue;
    bool part = false;
    for (QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget())
      part = part || isControl(p) || p->isWindow();
    if (!part) controls.push_back(w);
  }
  return controls;
}

QString nameOf(const QWidget *w) {
  QString name = w->objectName();
  if (name.isEmpty()) {
    if (auto *label = qobject_cast<const QLabel *>(w)) name = "label '" + label->text() + "'";
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
      name = "button '" + button->text() + "'";
  }
  return QString(w->metaObject()->className()) + " " + name;
}

QRect rectIn(const QWidget *w, const QWidget *page) {
  return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

// Every control lies whole inside its page and inside every box around it,
// is at least as large as it needs to show itself (an edit as high as it is
// designed), and covers no other control.
void expectNoOverlapOrClipping(QWidget *page, const std::string &where) {
  SCOPED_TRACE(where);
  const auto controls = controlsOf(page);
  ASSERT_FALSE(controls.empty());
  for (QWidget *w : controls) {
    const std::string name = nameOf(w).toStdString();
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
      const QRect inParent(w->mapTo(p, QPoint(0, 0)), w->size());
      EXPECT_TRUE(QRect(QPoint(0, 0), p->size()).contains(inParent))
          << name << " is clipped by " << nameOf(p).toStdString();
      if (p == page) break;
    }
    // A control of a designed fixed size (the glyph buttons) has that size.
    if (w->minimumSize() == w->maximumSize()) continue;
    const QSize least = qobject_cast<QLineEdit *>(w) ? w->sizeHint() : w->minimumSizeHint();
    EXPECT_GE(w->height(), least.height()) << name << " is squashed";
    if (!qobject_cast<QLineEdit *>(w)) {
      EXPECT_GE(w->width(), least.width()) << name << " is too narrow";
    }
  }
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      EXPECT_FALSE(rectIn(controls[i], page).intersects(rectIn(controls[j], page)))
          << nameOf(controls[i]).toStdString() << " overlaps " << nameOf(controls[j]).toStdString();
    }
}

void grab(QWidget *window, const QString &name) {
  const QByteArray dir = qgetenv("TERRAVIX_GRAB_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  window->grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

void settle() {
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
}

TEST_F(Layout, EveryPageShowsItsControlsWholeAtTheWorkingSizeAndAtTheMinimum) {
  const QSize minimum = form->minimumSize();
  // Room for the window's frame and the desktop's panel on a 1366 x 768
  // screen.
  EXPECT_LE(minimum.width(), 1366);
  EXPECT_LE(minimum.height(), 700);
  EXPECT_GT(minimum.width(), 0);
  for (QSize size : {QSize(1366, 768), minimum}) {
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
    const QString text = QString::fromStdString(grid->grid().cell(column, 1));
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
