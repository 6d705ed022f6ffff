#include "terravix/windows/grid_view.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace terravix {

void GridModel::edit(const std::function<void(StringGrid &)> &change) {
  beginResetModel();
  change(grid_);
  endResetModel();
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
  return QString::fromStdString(grid_.cell(index.column(), index.row() + 1));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return QString::fromStdString(grid_.cell(section, 0));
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

void GridView::fitColumnWidth() {
  const int width = FitColumnWidth(this->width(), grid().colCount());
  if (width <= 0) return;
  horizontalHeader()->setDefaultSectionSize(width);
  for (int c = 0; c < grid().colCount(); ++c)
    horizontalHeader()->resizeSection(c, width);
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
