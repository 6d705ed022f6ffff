/*
 * Fills a combo box with a custom entry followed by the standard colours, and keeps the current
 * colour in last_. Program changes come in through setColour and operator choices through
 * onActivated, which calls setColour for a custom colour and then emits colourChosen.
 */
#include "sovrana/windows/colour_box.h"

#include "platform/qt/dialogs.h"

#include <QColorDialog>
#include <QPixmap>

namespace sovrana {

namespace {

struct NamedColour {
  const char *name;
  Colour colour;
};

constexpr NamedColour kStandard[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

// Takes the bytes from the lowest up as red, green and blue: 0x800000 gives (0, 0, 128), which is
// navy.
QColor ToQColor(Colour c) {
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

Colour FromQColor(const QColor &c) {
  return Rgb(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
}

QIcon Swatch(Colour c) {
  QPixmap pixmap(16, 12);
  pixmap.fill(ToQColor(c));
  return QIcon(pixmap);
}

// The constructor must add this entry first, since onActivated recognises it by position.
constexpr int kCustomEntry = 0;

} // namespace

ColourBox::ColourBox(const QString &name, QWidget *parent) : QComboBox(parent) {
  setObjectName(name);
  addItem(tr("Custom..."));
  for (const NamedColour &c : kStandard)
    addItem(Swatch(c.colour), QString::fromLatin1(c.name), QVariant::fromValue(uint(c.colour)));
  chooseColour = [this](Colour current) -> std::optional<Colour> {
    // Modal for the whole program, as every box and dialog of it; Qt's own
    // dialog, since the desktop's is a window of another toolkit.
    QColorDialog dialog(ToQColor(current), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    platform::qt::QtModalRunner modal;
    if (modal.exec(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
      return std::nullopt;
    return FromQColor(dialog.selectedColor());
  };
  // Qt emits activated only for a user's choice, not for setCurrentIndex, which is what keeps
  // setColour silent.
  connect(this, &QComboBox::activated, this, &ColourBox::onActivated);
  setColour(0);
}

Colour ColourBox::colour() const {
  return last_;
}

// The search starts at 1 because the custom entry carries no data; that would read as 0 and be
// taken for black.
int ColourBox::indexOf(Colour colour) const {
  for (int i = 1; i < count(); ++i)
    if (itemData(i).toUInt() == colour) return i;
  return -1;
}

void ColourBox::setColour(Colour colour) {
  // Without the mask, a number with bits above the three colour bytes would never match a standard
  // entry.
  colour &= 0xFFFFFF;
  int index = indexOf(colour);
  if (index < 0) {
    addItem(Swatch(colour), ToQColor(colour).name().toUpper(), QVariant::fromValue(uint(colour)));
    index = count() - 1;
  }
  last_ = colour;
  setCurrentIndex(index);
}

void ColourBox::onActivated(int index) {
  if (index == kCustomEntry) {
    const std::optional<Colour> chosen = chooseColour ? chooseColour(last_) : std::nullopt;
    if (!chosen) {
      // The box already shows the custom entry at this point. The previous colour has an entry, as
      // setColour adds one when needed, so the box can return to it.
      setCurrentIndex(indexOf(last_));
      return;
    }
    setColour(*chosen);
  } else {
    last_ = itemData(index).toUInt();
  }
  emit colourChosen(last_);
}

} // namespace sovrana
