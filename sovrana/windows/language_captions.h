// Applies one column of the language table to a window: every row of the
// window names a control by its object name (or the window itself), and the
// text goes to the caption that control shows.
#pragma once

#include "platform/qt/dialogs.h"

#include <QObject>
#include <QStringList>

#include <string_view>

class QWidget;

namespace sovrana {

// A window's file dialog as the language table reaches it: an object named
// after the dialog, a child of its window, holding the options (title and
// filter among them) that the window opens the dialog with.
class FileDialogTexts : public QObject {
  Q_OBJECT
public:
  FileDialogTexts(const QString &name, platform::qt::FileDialogOptions options, QObject *parent);

  platform::qt::FileDialogOptions options;
};

// Writes the chosen column's texts of `windowName`'s rows into `window` and
// its children: a window's caption, a button's, label's, check box's or
// action's text, a group box's title, a tab's text (the tab page carries the
// row's name), a menu's title, the caption of the label whose buddy is the
// named edit, a memo's whole text, and a file dialog's title or filter. Rows the column leaves
// unset are skipped. Answers the names of the rows' targets that the window does not have.
QStringList ApplyLanguageColumn(QWidget &window, std::string_view windowName, bool turkish);

// A caption as the window title shows it: a doubled ampersand is one.
QString PlainCaption(std::string_view caption);

} // namespace sovrana
