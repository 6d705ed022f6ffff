/*
 * Builds three small dialogs in code: one that supplies the decimals counts, one that holds three
 * texts, and one that shows the program's name and version. The constructors create the controls,
 * give them object names by which they can be found, and let the Qt parent chain own them.
 * Commands get the counts through precision(), while the name label passes its clicks to a
 * callback set from outside.
 */
#include "terravix/windows/small_windows.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace terravix {

namespace {
QSpinBox *decimalsBox(const char *name, int value) {
  auto *box = new QSpinBox;
  box->setObjectName(name);
  // The range is set before the value, because setValue clamps to the range in force at that
  // moment.
  box->setRange(kMinDecimals, kMaxDecimals);
  box->setValue(value);
  return box;
}
} // namespace

TFormUnits::TFormUnits(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("FormUnits");
  setWindowTitle("Units");
  auto *group = new QGroupBox("Precision");
  auto *form = new QFormLayout(group);
  // A default-constructed Precision supplies the starting counts, so the defaults are kept in one
  // place.
  const Precision start;
  UDist = decimalsBox("UDist", start.distance);
  UDeg = decimalsBox("UDeg", start.degrees);
  UMin = decimalsBox("UMin", start.minutes);
  USec = decimalsBox("USec", start.seconds);
  form->addRow("Distance:", UDist);
  form->addRow("Degrees:", UDeg);
  form->addRow("Minuts", UMin);
  form->addRow("Second", USec);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(group);
}

Precision TFormUnits::precision() const {
  // Read when a command runs: a change applies to the next command at once.
  return {UDist->value(), UDeg->value(), UMin->value(), USec->value()};
}

Tfc::Tfc(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  setObjectName("fc");
  setWindowTitle("Terravix Clipboard");
  setFont(QFont("Tahoma", 8));
  auto *layout = new QVBoxLayout(this);
  // The list holds the addresses of the member pointers, so that the loop can store each new edit
  // in its own member.
  for (auto [edit, name] : {std::pair{&Edit1, "Edit1"}, {&Edit2, "Edit2"}, {&Edit3, "Edit3"}}) {
    *edit = new QLineEdit;
    (*edit)->setObjectName(name);
    (*edit)->setFixedWidth(253);
    layout->addWidget(*edit);
  }
  BitBtn1 = new QPushButton("Dismiss");
  BitBtn1->setObjectName("BitBtn1");
  layout->addWidget(BitBtn1, 0, Qt::AlignRight);
  // Dismiss hides the dialog without destroying it, so the three texts are still there when it is
  // shown again.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::hide);
  // Has to come after the controls are added, since sizeHint() depends on them. The window is
  // never smaller than 265 by 122, but grows where the font needs more.
  setFixedSize(sizeHint().expandedTo(QSize(265, 122)));
}

TformAbout::TformAbout(QWidget *parent) : QDialog(parent, Qt::Tool) {
  setObjectName("formAbout");
  setWindowTitle("About");
  setFixedSize(342, 389);
  setStyleSheet("TformAbout { background: white; }");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *top = new QWidget;
  top->setAutoFillBackground(true);
  top->setStyleSheet("background: #008080;");
  auto *topLayout = new QVBoxLayout(top);
  SoftName = new QLabel("Terravix");
  SoftName->setObjectName("SoftName");
  SoftName->setAlignment(Qt::AlignCenter);
  SoftName->setStyleSheet("color: white; font: bold 14pt 'Arial';");
  SoftName->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so its mouse events are watched through eventFilter instead.
  SoftName->installEventFilter(this);
  Version = new QLabel("Version 2.8.2");
  Version->setObjectName("Version");
  Version->setAlignment(Qt::AlignCenter);
  Version->setStyleSheet("color: white; font: bold 'Arial'; text-decoration: underline;");
  topLayout->addStretch();
  topLayout->addWidget(SoftName);
  topLayout->addWidget(Version);
  topLayout->addStretch();
  layout->addWidget(top, 3);
  BitBtn1 = new QPushButton("OK");
  BitBtn1->setObjectName("BitBtn1");
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(BitBtn1, 0, Qt::AlignCenter);
  WebAddress = new QLabel(kMakerWebAddress);
  WebAddress->setObjectName("WebAddress");
  WebAddress->setAlignment(Qt::AlignCenter);
  layout->addWidget(WebAddress, 1);
}

// Acts on the release of a mouse button over the name label, and does nothing extra while openUrl
// is unset. The event is passed on in either case, so the label still gets its normal handling.
bool TformAbout::eventFilter(QObject *watched, QEvent *event) {
  if (watched == SoftName && event->type() == QEvent::MouseButtonRelease && openUrl)
    openUrl(kMakerWebAddress); // urlTerravixClick
  return QDialog::eventFilter(watched, event);
}

} // namespace terravix
