/*
 * Puts a text field and two small arrow buttons in one row. Both arrows lead to step(), which
 * reads the field afresh on each click, so the text is the only record of the position and a typed
 * value stays outside the bounds until an arrow is used.
 */
#include "sovrana/windows/up_down_edit.h"

#include "platform/text/number_format.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sovrana {

UpDownEdit::UpDownEdit(const QString &name, int minimum, int maximum, int increment,
                       QWidget *parent)
    : QWidget(parent), edit_(new QLineEdit(this)), up_(new QToolButton(this)),
      down_(new QToolButton(this)), minimum_(minimum), maximum_(maximum), increment_(increment) {
  setObjectName(name + QStringLiteral("_updown"));
  edit_->setObjectName(name);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton *b : {up_, down_}) {
    // Holding an arrow down repeats its clicked signal, and so keeps stepping.
    b->setAutoRepeat(true);
    b->setFixedSize(16, 11);
    // Keeps the keyboard focus in the field while the arrows are clicked.
    b->setFocusPolicy(Qt::NoFocus);
  }
  auto *arrows = new QVBoxLayout;
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  arrows->addWidget(up_);
  arrows->addWidget(down_);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  row->addWidget(edit_, 1);
  row->addLayout(arrows);
  connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDownEdit::step(int direction) {
  const std::optional<std::int64_t> current =
      platform::text::parseInteger(edit_->text().toStdString());
  // Clamped before the step as well as after: with bounds 0 to 10 and increment 4, a typed 25
  // counts as 10 and steps down to 6, while "abc" counts as 0 and steps up to 4.
  std::int64_t position =
      current ? std::clamp<std::int64_t>(*current, minimum_, maximum_) : minimum_;
  // The sum is formed in 64 bits, so a step near the limits of int cannot overflow before it is
  // clamped.
  position =
      std::clamp<std::int64_t>(position + std::int64_t(direction) * increment_, minimum_, maximum_);
  edit_->setText(QString::number(position));
}

} // namespace sovrana
