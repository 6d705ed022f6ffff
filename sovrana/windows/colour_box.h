// A colour box: the platform's sixteen standard colours and a custom-colour
// entry that asks the colour dialog. Colours are the platform's numbers
// (red in the lowest byte). A colour set by the program is shown without
// any notice; only the operator's choice emits colourChosen.
#pragma once

#include "sovrana/core/colours.h"

#include <QComboBox>

#include <functional>
#include <optional>

namespace sovrana {

class ColourBox : public QComboBox {
  Q_OBJECT
public:
  explicit ColourBox(const QString &name, QWidget *parent = nullptr);

  Colour colour() const;
  // Selects the colour, adding it as a custom entry when it is none of the
  // standard ones.
  void setColour(Colour colour);

  // The colour dialog behind the custom entry: the current colour in, the
  // chosen one out, nothing when cancelled. Tests replace it.
  std::function<std::optional<Colour>(Colour current)> chooseColour;

signals:
  void colourChosen(sovrana::Colour colour);

private:
  void onActivated(int index);
  int indexOf(Colour colour) const;
  Colour last_ = 0;
};

} // namespace sovrana
