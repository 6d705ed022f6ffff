// Layout checks of a window for the tests: every shown control whole and
// readable, none on top of another, the window within a screen, and its
// picture saved for a look by eye.
//
// What "shown whole" means here is measured two ways that do not lean on
// each other: the widget's own size hints against its size, and the font's
// width of the text it shows against the room the style leaves for that text.
// Main thread only; the window must have been laid out (shown, or its
// layout activated).
#pragma once

#include <QSize>
#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace testsupport {

// The shown controls of `page` (buttons, labels, edits, combo and spin boxes,
// progress bars, scroll areas), without the parts of a composite control (a
// grid's scroll bars, a combo box's edit) and without other windows.
std::vector<QWidget *> shownControls(QWidget *page);

// Every shown control of `page` lies whole inside the page and inside every
// widget around it, is at least as large as its minimum size hint (an edit as
// high as its size hint; a control of a designed fixed size is left at that
// size), shows its whole text (label, button, check box and radio button
// captions, the current text of a combo box, the text of an edit or a spin
// box), and
// covers no other control. Every shown group box shows its whole title and
// covers no control or box outside it, and no tool bar or menu bar has
// moved items into its overflow. Failures are reported with `where` and the
// control's class and object name.
void expectNoOverlapOrClipping(QWidget *page, const std::string &where);

// The window, with its frame, fits in `area` (a screen less what the
// desktop keeps), and its minimum size does too.
void expectFitsIn(const QWidget &window, QSize area, const std::string &where);

// Saves the window's picture as "<folder>/<name>.png" (the folder made when
// missing); answers the file's path, empty when it could not be written.
QString saveGrab(QWidget &window, const QString &folder, const QString &name);

} // namespace testsupport
