// A text field with an up-down control bound to it: the field keeps free
// text (the up-down only steps a whole number within its bounds and writes
// it back), and every change of the text, typed or set by the program,
// emits the field's textChanged.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace sovrana {

class UpDownEdit : public QWidget {
  Q_OBJECT
public:
  // The field is named `name`; the whole is named `name` + "_updown".
  UpDownEdit(const QString &name, int minimum, int maximum, int increment,
             QWidget *parent = nullptr);

  QLineEdit *edit() const { return edit_; }
  QToolButton *upButton() const { return up_; }
  QToolButton *downButton() const { return down_; }

  // One step up (+1) or down (-1) from the number the field holds (the
  // lower bound when it holds none), kept within the bounds.
  void step(int direction);

private:
  QLineEdit *edit_;
  QToolButton *up_, *down_;
  int minimum_, maximum_, increment_;
};

} // namespace sovrana
