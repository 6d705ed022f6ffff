// A string grid on screen: a table view over a StringGrid whose row 0 is
// shown as the header. Dragging a column moves its data (header cell
// included), after which the owner writes the grid's fixed header again.
#pragma once

#include "terravix/core/string_grid.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>

namespace terravix {

class GridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // A cell shows at most its first this many bytes, then an ellipsis.
  static constexpr std::size_t kShownCellBytes = 1024;

  explicit GridModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

  const StringGrid &grid() const { return grid_; }
  // Changes the grid and shows the result.
  void edit(const std::function<void(StringGrid &)> &change);
  void setGrid(StringGrid grid);

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  StringGrid grid_{4, 10};
};

class GridView : public QTableView {
  Q_OBJECT
public:
  explicit GridView(QWidget *parent = nullptr);

  GridModel &model() { return model_; }
  const StringGrid &grid() const { return model_.grid(); }
  void edit(const std::function<void(StringGrid &)> &change) { model_.edit(change); }
  // The view's own cell editing stays reachable beside the grid edit.
  using QTableView::edit;

  // The header text written after a column move (empty: none).
  QString headerAfterMove;

  // Moves a column as the user's drag does: the data moves, then the header
  // after a move is written.
  void moveColumn(int from, int to);

  // Default column width := (width - 10) / column count, the width less the
  // vertical scroll bar while it shows; a column whose texts need more gets
  // what they need.
  void fitColumnWidth();

signals:
  void gridDoubleClicked();
  void columnMoved();

protected:
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  static constexpr int kMeasuredRows = 2000;
  // The width that shows the column's header and texts whole.
  int contentWidth(int column) const;
  void onSectionMoved(int logical, int oldVisual, int newVisual);
  GridModel model_;
  bool undoingMove_ = false;
};

} // namespace terravix
