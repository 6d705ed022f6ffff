/*
 * Changes the look of the running program and lets the operator try looks from an editable list. A
 * changed text goes through StyleForTheme to the style manager, which either switches widget style
 * and palette together or refuses with a message. The window remembers the theme in use and takes
 * a snapshot of it when shown, which Escape uses to go back. Only the save button writes the
 * choice to the settings file.
 */
#include "sovrana/windows/theme_window.h"

#include "sovrana/core/themes.h"

#include "platform/profile/profile_file.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace sovrana {

// Several roles share a colour: button also serves as the alternate row background, and windowText
// as the button caption. setColor without a group sets active, inactive and disabled alike, so
// disabled text is not greyed by this palette.
QPalette ThemeQPalette(const ThemePalette &colours) {
  // fromRgb ignores the alpha byte and gives an opaque colour, so a plain 0x336699 becomes red
  // 0x33, green 0x66, blue 0x99.
  const auto colour = [](std::uint32_t rgb) { return QColor::fromRgb(QRgb(rgb)); };
  QPalette palette;
  palette.setColor(QPalette::Window, colour(colours.window));
  palette.setColor(QPalette::WindowText, colour(colours.windowText));
  palette.setColor(QPalette::Base, colour(colours.base));
  palette.setColor(QPalette::AlternateBase, colour(colours.button));
  palette.setColor(QPalette::Text, colour(colours.text));
  palette.setColor(QPalette::Button, colour(colours.button));
  palette.setColor(QPalette::ButtonText, colour(colours.windowText));
  palette.setColor(QPalette::ToolTipBase, colour(colours.base));
  palette.setColor(QPalette::ToolTipText, colour(colours.text));
  palette.setColor(QPalette::Highlight, colour(colours.highlight));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  return palette;
}

// The style is kept by name and not by pointer, because setStyle deletes the application's
// previous style; apply() makes a new one from the name.
QtStyleManager::QtStyleManager()
    : plainStyle_(QApplication::style()->name()), plainPalette_(QApplication::palette()) {}

bool QtStyleManager::apply(const QString &styleName, QString &error) {
  // Only the names of the list stand for a look; a partial name typed into
  // the list is no style, as on the platform the list comes from.
  const std::string name = styleName.toStdString();
  const ThemeLook *look = FindThemeLook(name);
  QStyle *style = nullptr;
  // A look without a palette is the plain one and gets the style name saved at construction. The
  // factory returns null for a style it does not have, so that case ends in the same refusal as an
  // unknown name.
  if (look) style = QStyleFactory::create(look->palette ? Q(look->widgetStyle) : plainStyle_);
  // Nothing in the application has been changed up to here, so a refusal leaves the current look
  // whole.
  if (!style) {
    error = QStringLiteral("Style '%1' not found.").arg(styleName);
    return false;
  }
  QApplication::setStyle(style); // the application takes ownership
  // Must follow setStyle, which can reset the application palette to the new style's own colours.
  QApplication::setPalette(look->palette ? ThemeQPalette(*look->palette) : plainPalette_);
  return true;
}

// The style manager is held by reference and must outlive the window.
TfTheme::TfTheme(WindowEnvironment services, StyleManager &styles, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)), styles_(styles) {
  setObjectName(QStringLiteral("fTheme"));
  setWindowTitle(QStringLiteral("Theme Selection"));
  gThemeFrame = new QGroupBox(QStringLiteral("Select Theme"), this);
  gThemeFrame->setObjectName(QStringLiteral("gThemeFrame"));
  cThemeList = new QComboBox(gThemeFrame);
  cThemeList->setObjectName(QStringLiteral("cThemeList"));
  cThemeList->setEditable(true);
  // Return in the field would otherwise add the typed text to the list as a new entry.
  cThemeList->setInsertPolicy(QComboBox::NoInsert);
  for (std::string_view name : ThemeNames())
    cThemeList->addItem(Q(name));
  // Done before the signal is connected, so that opening the window does not apply the default
  // theme over the one in use.
  cThemeList->setCurrentText(Q(kDefaultThemeName));
  bSaveExit = new QPushButton(QStringLiteral("Save && Exit"), gThemeFrame);
  bSaveExit->setObjectName(QStringLiteral("bSaveExit"));
  auto *frame = new QHBoxLayout(gThemeFrame);
  frame->addWidget(cThemeList, 1);
  frame->addWidget(bSaveExit);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(gThemeFrame);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // A choice from the list and every keystroke in its field try the text.
  connect(cThemeList, &QComboBox::editTextChanged, this,
          [this] { Guarded(services_, this, [this] { cThemeListChange(); }); });
  connect(bSaveExit, &QPushButton::clicked, this,
          [this] { Guarded(services_, this, [this] { bSaveExitClick(); }); });
}

// inUse_ moves only after a successful apply and holds the theme's name, not the style's, so going
// back has to pass through StyleForTheme again.
void TfTheme::cThemeListChange() {
  const std::string name = cThemeList->currentText().toStdString();
  QString error;
  if (styles_.apply(Q(StyleForTheme(name)), error))
    inUse_ = Q(name);
  else
    services_.messages.show(this, kApplicationTitle, error, platform::qt::MessageIcon::Error,
                            platform::qt::MessageButtons::Ok);
}

void TfTheme::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for instance when a minimised window is
  // restored; taking a new snapshot then would lose the state Escape must return to.
  if (event->spontaneous()) return;
  // Read from the file only while no theme is known; on later shows inUse_ already names the last
  // one applied here.
  if (inUse_.isEmpty()) {
    // The style the program entry applied at start.
    const platform::profile::ProfileFile settings(services_.settingsPath);
    inUse_ =
        Q(settings.readString(kApplicationSection, kThemeStyleKey, std::string(kDefaultThemeName)));
  }
  shownText_ = cThemeList->currentText();
  inUseWhenShown_ = inUse_;
}

void TfTheme::keyPressEvent(QKeyEvent *event) {
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
    return QWidget::keyPressEvent(event);
  event->accept();
  Guarded(services_, this, [this] {
    // If the window opened with A and the arrow keys passed B to C, both were applied and inUse_
    // is C, so A is applied again. When nothing changed the style is left alone.
    if (inUse_ != inUseWhenShown_) {
      QString error;
      if (styles_.apply(Q(StyleForTheme(inUseWhenShown_.toStdString())), error))
        inUse_ = inUseWhenShown_;
    }
    // Put back without trying it again.
    const QSignalBlocker quiet(cThemeList);
    cThemeList->setCurrentText(shownText_);
  });
  close();
}

void TfTheme::bSaveExitClick() {
  platform::profile::ProfileFile settings(services_.settingsPath);
  // Stores the theme name under the key that showEvent reads, not the style name derived from it.
  settings.writeString(kApplicationSection, kThemeStyleKey,
                       cThemeList->currentText().toStdString());
  close();
}

} // namespace sovrana
