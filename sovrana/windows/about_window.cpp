/*
 * Builds the about box in its constructor: a name and version panel and a maker panel stacked over
 * an OK button that closes the dialog, with the labels and button kept in members that stay
 * reachable afterwards.
 */
#include "sovrana/windows/about_window.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sovrana {

// CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back only the
// title, so the dialog is left through OK or the Escape key.
TformAbout::TformAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("formAbout"));
  setWindowTitle(QStringLiteral("About Sovrana"));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  auto *top = new QFrame(this);
  top->setObjectName(QStringLiteral("Panel1"));
  top->setFrameShape(QFrame::StyledPanel);
  SoftName = new QLabel(QStringLiteral("Sovrana"), top);
  SoftName->setObjectName(QStringLiteral("SoftName"));
  QFont name = SoftName->font();
  name.setBold(true);
  // A size in pixels, unlike one in points, does not follow the screen's resolution setting.
  name.setPixelSize(19);
  SoftName->setFont(name);
  Version = new QLabel(QString::fromLatin1(kSovranaVersion), top);
  Version->setObjectName(QStringLiteral("Version"));
  QFont bold = Version->font();
  bold.setBold(true);
  Version->setFont(bold);
  auto *topLayout = new QVBoxLayout(top);
  topLayout->addWidget(SoftName, 0, Qt::AlignCenter);
  topLayout->addWidget(Version, 0, Qt::AlignCenter);

  auto *maker = new QFrame(this);
  maker->setObjectName(QStringLiteral("Panel2"));
  maker->setFrameShape(QFrame::StyledPanel);
  MakerName = new QLabel(QStringLiteral("Marvesta"), maker);
  MakerName->setObjectName(QStringLiteral("MakerName"));
  WebAddress = new QLabel(QStringLiteral("https://www.marvesta.com"), maker);
  WebAddress->setObjectName(QStringLiteral("WebAddress"));
  auto *makerLayout = new QVBoxLayout(maker);
  makerLayout->addWidget(MakerName, 0, Qt::AlignCenter);
  makerLayout->addWidget(WebAddress, 0, Qt::AlignCenter);

  BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  // As the default button it also answers the Enter key.
  BitBtn2->setDefault(true);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(maker);
  layout->addWidget(BitBtn2, 0, Qt::AlignCenter);
  // Holds the dialog at its layout's preferred size: the user cannot resize it, and it adapts when
  // a label's text changes length.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace sovrana
