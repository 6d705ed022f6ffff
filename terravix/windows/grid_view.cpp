#include "terravix/windows/grid_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace terravix {
namespace {

QString textOf(std::string_view cell) {
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

} // namespace

void GridModel::edit(const std::function<void(StringGrid &)> &change) {
  // The reset ends however the change ends, so that a change that throws
  // leaves the views working on the grid as it is.
  struct ResetScope {
    GridModel *model;
    ~ResetScope() { model->endResetModel(); }
  };
  beginResetModel();
  ResetScope scope{this};
  change(grid_);
}

void GridModel::setGrid(StringGrid grid) {
  edit([&](StringGrid &g) { g = std::move(grid); });
}

int GridModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : std::max(grid_.rowCount() - 1, 0);
}

int GridModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : grid_.colCount();
}

QVariant GridModel::data(const QModelIndex &index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const std::string_view cell = grid_.cell(index.column(), index.row() + 1);
  if (cell.size() <= kShownCellBytes) return textOf(cell);
  // A cell of a damaged file can hold megabytes, which the view would lay
  // out whole at every repaint; no cell shows more than its start. The grid
  // keeps the whole text for the commands and the saved file.
  std::size_t end = kShownCellBytes;
  while (end > 0 && (static_cast<unsigned char>(cell[end]) & 0xC0) == 0x80)
    --end; // not inside a UTF-8 sequence
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(end)) + QChar(0x2026);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return textOf(grid_.cell(section, 0));
  return section + 1;
}

GridView::GridView(QWidget *parent) : QTableView(parent) {
  setModel(&model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  verticalHeader()->setDefaultSectionSize(17);
  verticalHeader()->setMinimumSectionSize(10);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setHighlightSections(false);
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &GridView::onSectionMoved);
  // New texts (a conversion at another precision, a file) get room at once.
  connect(&model_, &QAbstractItemModel::modelReset, this, &GridView::fitColumnWidth);
}

void GridView::moveColumn(int from, int to) {
  model_.edit([&](StringGrid &g) {
    g.moveColumn(from, to);
    if (!headerAfterMove.isEmpty()) SetGridHeader(g, headerAfterMove.toStdString());
  });
  emit columnMoved();
}

void GridView::onSectionMoved(int, int oldVisual, int newVisual) {
  if (undoingMove_) return;
  // The view only reorders what it shows; put the section back and move the
  // data instead, so the moved column takes the meaning of its new place.
  undoingMove_ = true;
  horizontalHeader()->moveSection(newVisual, oldVisual);
  undoingMove_ = false;
  moveColumn(oldVisual, newVisual);
}

int GridView::contentWidth(int column) const {
  const StringGrid &g = grid();
  const QFontMetrics cells = fontMetrics();
  // The text margin on either side of a cell, its grid line and a pixel
  // for rounding.
  const int cellMargin =
      2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
  const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 4;
  int widest =
      horizontalHeader()->fontMetrics().horizontalAdvance(textOf(g.cell(column, 0))) + headerMargin;
  // The numbers of a column share their form, so a sample of a long grid
  // gives the width of them all without measuring every row.
  const int rows = g.rowCount() - 1;
  const int step = std::max(1, rows / kMeasuredRows);
  for (int row = 1; row <= rows; row += step) {
    const std::string_view text = g.cell(column, row);
    if (!text.empty())
      widest = std::max(widest, cells.horizontalAdvance(textOf(text)) + cellMargin);
  }
  return widest;
}

void GridView::fitColumnWidth() {
  // The columns share the room they show in: the grid's width less its
  // vertical scroll bar while that shows (the ten pixels kept aside are for
  // the frame, not for the bar). A scroll bar that comes or goes resizes the
  // viewport, which fits the columns again.
  int room = this->width();
  if (verticalScrollBar()->isVisibleTo(this))
    room -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  const int width = FitColumnWidth(room, grid().colCount());
  if (width <= 0) return;
  horizontalHeader()->setDefaultSectionSize(width);
  // The even share of the width, or more where a column's texts need it;
  // the grid then scrolls sideways rather than cut a number off.
  for (int c = 0; c < grid().colCount(); ++c)
    horizontalHeader()->resizeSection(c, std::max(width, contentWidth(c)));
}

void GridView::resizeEvent(QResizeEvent *event) {
  QTableView::resizeEvent(event);
  fitColumnWidth();
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event) {
  QTableView::mouseDoubleClickEvent(event);
  emit gridDoubleClicked();
}

} // namespace terravix
