/*
 * Puts the texts of one language column into the live widgets of a window. ApplyLanguageColumn
 * walks the whole table, keeps the rows of the named window, finds each target by object name and
 * lets the row's property choose the setter. Each setter answers whether the target could take the
 * text, and the names of those that could not are collected for the caller. Nothing is kept
 * between calls, so a control whose row is unset in the new column keeps the text it had.
 */
#include "sovrana/windows/language_captions.h"

#include "sovrana/core/language_table.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QWidget>

#include <utility>

namespace sovrana {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qtext(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The tab widget that shows `page`, with its index.
bool setTabText(QWidget &window, QWidget *page, const QString &text) {
  for (QTabWidget *tabs : window.findChildren<QTabWidget *>()) {
    const int index = tabs->indexOf(page);
    if (index >= 0) {
      tabs->setTabText(index, text);
      return true;
    }
  }
  // A widget that is no tab page ends here, and its row is then reported as missing.
  return false;
}

// The order of the casts matters: buttons, labels, group boxes and menus are QWidgets too, so the
// plain QWidget case, taken as a tab page, must come last.
bool setCaption(QWidget &window, QObject *target, const QString &text) {
  if (auto *button = qobject_cast<QAbstractButton *>(target)) {
    button->setText(text);
    return true;
  }
  if (auto *label = qobject_cast<QLabel *>(target)) {
    // A label without a buddy shows its ampersands as they are.
    label->setText(label->buddy() ? text : QString(text).replace("&&", "&"));
    return true;
  }
  if (auto *box = qobject_cast<QGroupBox *>(target)) {
    box->setTitle(text);
    return true;
  }
  if (auto *action = qobject_cast<QAction *>(target)) {
    // A separator's caption "-" is what makes it a separator: it stays a
    // bare line (a text on it is drawn as an item of its own).
    if (!(action->isSeparator() && text == QLatin1String("-"))) action->setText(text);
    return true;
  }
  if (auto *menu = qobject_cast<QMenu *>(target)) {
    menu->setTitle(text);
    return true;
  }
  if (auto *page = qobject_cast<QWidget *>(target)) return setTabText(window, page, text);
  return false;
}

// Qt links a label to its edit, not the edit to its label, so the labels are searched for the one
// pointing here.
bool setLabelCaption(QWidget &window, QObject *edit, const QString &text) {
  for (QLabel *label : window.findChildren<QLabel *>())
    if (label->buddy() == edit) {
      label->setText(text);
      return true;
    }
  return false;
}

} // namespace

FileDialogTexts::FileDialogTexts(const QString &name, platform::qt::FileDialogOptions options,
                                 QObject *parent)
    : QObject(parent), options(std::move(options)) {
  setObjectName(name);
}

QString PlainCaption(std::string_view caption) {
  return qtext(caption).replace("&&", "&");
}

QStringList ApplyLanguageColumn(QWidget &window, std::string_view windowName, bool turkish) {
  QStringList missing;
  for (const LanguageRow &row : LanguageTable()) {
    if (row.window != windowName) continue;
    const std::optional<std::string_view> text = LanguageText(row, turkish);
    if (!text) continue;
    const QString caption = qtext(*text);
    const QString name = qtext(row.control);
    // findChild looks only at descendants, so the window's own caption has to be handled before
    // the lookup.
    if (row.control == windowName && row.property == TextProperty::Caption) {
      window.setWindowTitle(PlainCaption(*text));
      continue;
    }
    QObject *target = window.findChild<QObject *>(name);
    bool done = false;
    if (target) {
      switch (row.property) {
      case TextProperty::Caption:
        done = setCaption(window, target, caption);
        break;
      case TextProperty::LabelCaption:
        done = setLabelCaption(window, target, caption);
        break;
      case TextProperty::Text:
        if (auto *memo = qobject_cast<QPlainTextEdit *>(target)) {
          memo->setPlainText(caption);
          done = true;
        }
        break;
      // Only the stored options change here.
      case TextProperty::Title:
      case TextProperty::Filter:
        if (auto *dialog = qobject_cast<FileDialogTexts *>(target)) {
          (row.property == TextProperty::Title ? dialog->options.title : dialog->options.filter) =
              caption;
          done = true;
        }
        break;
      }
    }
    // Reached for an absent target and for one of an unsuitable type alike; a control with two
    // failing rows is listed twice.
    if (!done) missing << name;
  }
  return missing;
}

} // namespace sovrana
