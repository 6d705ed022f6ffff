// The layout of a two-sided page: the left side takes half the width
// (rounded down), the right side the rest, both the full height. Its
// minimum is twice the wider side's minimum, so neither side is ever
// squeezed below what it needs to show its controls.
#pragma once

#include <QLayout>

#include <array>

namespace terravix {

class HalfSplitLayout : public QLayout {
  Q_OBJECT
public:
  explicit HalfSplitLayout(QWidget *parent = nullptr);
  ~HalfSplitLayout() override;

  // The left side, then the right side.
  void setSides(QWidget *left, QWidget *right);

  void addItem(QLayoutItem *item) override;
  QLayoutItem *itemAt(int index) const override;
  QLayoutItem *takeAt(int index) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect &rect) override;

  // The left side's width in a row `width` pixels wide.
  static int leftWidth(int width) { return width / 2; }

private:
  QSize both(QSize (QLayoutItem::*size)() const) const;
  std::array<QLayoutItem *, 2> items_{};
};

} // namespace terravix
