/*
 * Places two items side by side in two fixed slots, where a null slot means a free side. Adding
 * fills the first free slot, taking moves a remaining right item to the left, and the size and
 * geometry methods skip empty slots.
 */
#include "terravix/windows/half_split_layout.h"

#include <QWidget>

#include <algorithm>

namespace terravix {

HalfSplitLayout::HalfSplitLayout(QWidget *parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
}

// The layout owns its items but not the widgets in them, which belong to their parent widget.
HalfSplitLayout::~HalfSplitLayout() {
  for (QLayoutItem *item : items_)
    delete item;
}

void HalfSplitLayout::setSides(QWidget *left, QWidget *right) {
  addWidget(left);
  addWidget(right);
}

void HalfSplitLayout::addItem(QLayoutItem *item) {
  for (QLayoutItem *&slot : items_)
    if (!slot) {
      slot = item;
      return;
    }
  // Ownership came with the call, so a surplus item has to be deleted here or it would leak.
  delete item; // two sides only
}

QLayoutItem *HalfSplitLayout::itemAt(int index) const {
  return index >= 0 && index < 2 ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem *HalfSplitLayout::takeAt(int index) {
  if (index < 0 || index >= 2) return nullptr;
  QLayoutItem *item = items_[static_cast<std::size_t>(index)];
  items_[static_cast<std::size_t>(index)] = nullptr;
  // Code that empties a layout calls takeAt(0) until it gets null; a gap in slot 0 would end that
  // loop with the right item still inside.
  if (index == 0) std::swap(items_[0], items_[1]); // keep the sides packed
  return item;
}

int HalfSplitLayout::count() const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const QLayoutItem *item) { return item; }));
}

// Sides 300 and 200 wide need 600, not 500, because each gets half.
QSize HalfSplitLayout::both(QSize (QLayoutItem::*size)() const) const {
  QSize widest(0, 0);
  for (const QLayoutItem *item : items_)
    if (item) widest = widest.expandedTo((item->*size)());
  const QMargins m = contentsMargins();
  return {2 * widest.width() + m.left() + m.right(), widest.height() + m.top() + m.bottom()};
}

QSize HalfSplitLayout::sizeHint() const {
  return both(&QLayoutItem::sizeHint);
}

QSize HalfSplitLayout::minimumSize() const {
  return both(&QLayoutItem::minimumSize);
}

void HalfSplitLayout::setGeometry(const QRect &rect) {
  QLayout::setGeometry(rect);
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int left = leftWidth(area.width());
  if (items_[0]) items_[0]->setGeometry(QRect(area.x(), area.y(), left, area.height()));
  // Taking the rest instead of a second half keeps the odd pixel: a width of 101 splits into 50
  // and 51.
  if (items_[1])
    items_[1]->setGeometry(QRect(area.x() + left, area.y(), area.width() - left, area.height()));
}

} // namespace terravix
