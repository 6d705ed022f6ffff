/*
 * Checks a laid-out Qt page by measuring it: the room a widget leaves for its text is compared
 * with the size of that text in the widget's font. shownControls picks the widgets to judge;
 * expectNoOverlapOrClipping then tests each one alone, each pair for overlap, and after them the
 * group boxes and bars. The helpers that look for a fault answer a sentence, empty when they find
 * none, and the caller turns it into a test failure. Sizes are read as they stand, so pending
 * layout work must be done before the call.
 */
#include "testing/widget_layout.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace testsupport {
namespace {

// Group boxes and plain panels are not counted: they exist to hold controls, and would overlap
// everything inside them.
bool isControl(const QWidget *w) {
  return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
         qobject_cast<const QLabel *>(w) || qobject_cast<const QComboBox *>(w) ||
         qobject_cast<const QAbstractScrollArea *>(w) ||
         qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QProgressBar *>(w);
}

QString nameOf(const QWidget *w) {
  QString name = w->objectName();
  // A widget without an object name is told by its text, so that a failure can still be traced to
  // it.
  if (name.isEmpty()) {
    if (auto *label = qobject_cast<const QLabel *>(w)) name = "label '" + label->text() + "'";
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
      name = "button '" + button->text() + "'";
    if (auto *box = qobject_cast<const QGroupBox *>(w)) name = "box '" + box->title() + "'";
  }
  return QString(w->metaObject()->className()) + " " + name;
}

std::string described(const QWidget *w) {
  return nameOf(w).toStdString();
}

// In the page's coordinates, so that widgets with different parents can be compared.
QRect rectIn(const QWidget *w, const QWidget *page) {
  return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

// The room a text needs in the widget's font: its widest line and all its
// lines, mnemonic markers ("&File") not counted when they are shown as
// underlines.
QSize textSize(const QWidget *w, const QString &text, bool mnemonics) {
  return w->fontMetrics().size(mnemonics ? int(Qt::TextShowMnemonic) : 0, text);
}

// What does not fit, as a sentence; empty when the text fits.
std::string unfit(const QSize &needed, const QRect &room) {
  // A caller that judges only the width passes a needed height of 0. A text of 60x15 in a room of
  // 58x20 is reported, for its width.
  if (needed.width() <= room.width() && needed.height() <= room.height()) return {};
  return "needs " + std::to_string(needed.width()) + "x" + std::to_string(needed.height()) +
         " for its text but has " + std::to_string(room.width()) + "x" +
         std::to_string(room.height());
}

// A line edit's text area: the style's contents less the text margins and
// the edit's own margin of 2 pixels on each side.
QRect lineEditTextRoom(const QLineEdit *edit) {
  // QLineEdit keeps its own initStyleOption protected, so the option is rebuilt here; the style
  // works out the contents from its frame width and state.
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth = edit->hasFrame()
                         ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                         : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  room = room.marginsRemoved(edit->textMargins());
  return room.adjusted(2, 0, -2, 0);
}

std::string labelTextFault(const QLabel *label) {
  // Rich text is passed over, as plain font metrics would measure its tags as words. Under
  // AutoText the format is guessed from the text, so the same guess is made here.
  if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
    return {};
  QRect room = label->contentsRect();
  const int margin = label->margin();
  room.adjust(margin, margin, -margin, -margin);
  int indent = label->indent();
  // A negative indent leaves the choice to Qt: half the width of an x in a framed label, else
  // nothing. An x of 7 pixels gives 3.
  if (indent < 0)
    indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance('x') / 2 : 0;
  room.setWidth(room.width() - indent);
  // Without a buddy the label draws an & as it stands, and the & then takes room.
  const bool mnemonics = label->buddy() != nullptr;
  if (label->wordWrap()) {
    // A wrapped text needs its longest word on one line and its lines in
    // the height.
    QSize longest;
    // expandedTo keeps the larger of each dimension: words of 40x15 and 62x15 give 62x15.
    for (const QString &word :
         label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
      longest = longest.expandedTo(textSize(label, word, mnemonics));
    // The whole text is wrapped at the room's width to get the height of all its lines.
    const QRect lines = label->fontMetrics().boundingRect(
        room, int(Qt::TextWordWrap) | (mnemonics ? int(Qt::TextShowMnemonic) : 0), label->text());
    return unfit(QSize(longest.width(), lines.height()), room);
  }
  return unfit(textSize(label, label->text(), mnemonics), room);
}

std::string buttonTextFault(const QAbstractButton *button) {
  if (button->text().isEmpty()) return {};
  QSize needed = textSize(button, button->text(), true);
  // The icon adds its width and a gap of 4: a text of 50 pixels beside a 16 pixel icon needs 70.
  if (!button->icon().isNull()) needed.rwidth() += button->iconSize().width() + 4;
  QStyle *style = button->style();
  // A tool button is measured against its own rectangle less the frame, because the style elements
  // used below belong to push buttons, check boxes and radio buttons.
  if (qobject_cast<const QToolButton *>(button)) {
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return unfit(needed, button->rect().adjusted(frame, frame, -frame, -frame));
  }
  QStyleOptionButton option;
  option.initFrom(button);
  option.rect = button->rect();
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  // The indicator of a check box or radio button takes part of the width, so the style is asked
  // for the contents of that kind of button.
  if (qobject_cast<const QCheckBox *>(button)) contents = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton *>(button)) contents = QStyle::SE_RadioButtonContents;
  return unfit(needed, style->subElementRect(contents, &option, button));
}

std::string comboTextFault(const QComboBox *box) {
  // An editable box shows its text in an inner line edit, so that edit's room counts and not the
  // style's field.
  if (box->isEditable() && box->lineEdit()) {
    const QLineEdit *edit = box->lineEdit();
    return unfit(QSize(edit->fontMetrics().horizontalAdvance(edit->displayText()), 0),
                 lineEditTextRoom(edit));
  }
  if (box->currentText().isEmpty()) return {};
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.rect = box->rect();
  option.editable = false;
  option.frame = box->hasFrame();
  option.subControls = QStyle::SC_All;
  const QRect field =
      box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
  QSize needed(box->fontMetrics().horizontalAdvance(box->currentText()),
               box->fontMetrics().height());
  if (!box->itemIcon(box->currentIndex()).isNull()) needed.rwidth() += box->iconSize().width() + 4;
  // The label is drawn one pixel inside the field on each side.
  return unfit(needed, field.adjusted(1, 0, -1, 0));
}

// Controls without a branch here, such as progress bars and scroll areas, answer an empty string
// and so pass.
std::string textFault(const QWidget *w) {
  if (auto *label = qobject_cast<const QLabel *>(w)) return labelTextFault(label);
  if (auto *button = qobject_cast<const QAbstractButton *>(w)) return buttonTextFault(button);
  if (auto *box = qobject_cast<const QComboBox *>(w)) return comboTextFault(box);
  if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) {
    // The spin box's lineEdit() is protected, so its edit is looked up as a child.
    const QLineEdit *edit = spin->findChild<const QLineEdit *>();
    if (!edit || edit->displayText().isEmpty()) return {};
    return unfit(QSize(edit->fontMetrics().horizontalAdvance(edit->displayText()), 0),
                 lineEditTextRoom(edit));
  }
  if (auto *edit = qobject_cast<const QLineEdit *>(w)) {
    if (edit->displayText().isEmpty()) return {};
    // displayText is what is drawn, for example the mask characters of a password, so its width is
    // the one that counts.
    return unfit(QSize(edit->fontMetrics().horizontalAdvance(edit->displayText()), 0),
                 lineEditTextRoom(edit));
  }
  return {};
}

std::string groupTitleFault(const QGroupBox *box) {
  if (box->title().isEmpty()) return {};
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.rect = box->rect();
  option.text = box->title();
  option.textAlignment = box->alignment();
  option.lineWidth = 1;
  option.midLineWidth = 0;
  // The style places the title by the parts the option names, so a check box is added below only
  // if the group box has one.
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
  if (box->isFlat()) option.features |= QStyleOptionFrame::Flat;
  const QRect label =
      box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
  const QSize needed = textSize(box, box->title(), true);
  // Tested before the size: a title rectangle reaching past the box could be wide enough for the
  // text and still be cut off.
  if (!box->rect().contains(label))
    return "shows its title outside itself (" + std::to_string(label.right()) + " > " +
           std::to_string(box->width()) + ")";
  return unfit(needed, label);
}

// A widget counts as within itself.
bool isWithin(const QWidget *w, const QWidget *ancestor) {
  for (const QWidget *p = w; p; p = p->parentWidget())
    if (p == ancestor) return true;
  return false;
}

// Inside every widget around it, up to the page.
void expectInsideAncestors(QWidget *w, QWidget *page) {
  // Each level is tested, since a control can lie inside the page and still be cut by a panel
  // between them. At x 80 with a width of 30 it covers pixels 80 to 109, past the last pixel, 99,
  // of a panel 100 wide.
  for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
    const QRect inParent(w->mapTo(p, QPoint(0, 0)), w->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), p->size()).contains(inParent))
        << described(w) << " is clipped by " << described(p);
    if (p == page) break;
  }
}

} // namespace

std::vector<QWidget *> shownControls(QWidget *page) {
  std::vector<QWidget *> controls;
  for (QWidget *w : page->findChildren<QWidget *>()) {
    // isVisibleTo asks whether the widget would show if the page did, so the page itself need not
    // be on the screen.
    if (!w->isVisibleTo(page) || !isControl(w) || w->isWindow()) continue;
    bool part = false;
    // A widget inside another control, such as the edit of a spin box, is judged with that
    // control; one inside a separate window does not lie on this page.
    for (QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget())
      part = part || isControl(p) || p->isWindow();
    if (!part) controls.push_back(w);
  }
  return controls;
}

void expectNoOverlapOrClipping(QWidget *page, const std::string &where) {
  SCOPED_TRACE(where);
  const auto controls = shownControls(page);
  // Without this a page with no controls would pass by checking nothing.
  ASSERT_FALSE(controls.empty());
  for (QWidget *w : controls) {
    const std::string name = described(w);
    expectInsideAncestors(w, page);
    const std::string text = textFault(w);
    EXPECT_TRUE(text.empty()) << name << " " << text;
    // A control of a designed fixed size (the glyph buttons) has that size.
    if (w->minimumSize() == w->maximumSize()) continue;
    // A line edit must have the full height of its size hint, other controls only their minimum
    // hint. Its width is not held to a hint, because textFault has already compared the text it
    // shows with its room.
    const QSize least = qobject_cast<QLineEdit *>(w) ? w->sizeHint() : w->minimumSizeHint();
    EXPECT_GE(w->height(), least.height()) << name << " is squashed";
    if (!qobject_cast<QLineEdit *>(w)) {
      EXPECT_GE(w->width(), least.width()) << name << " is too narrow";
    }
  }
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      // Controls that only touch pass: one covering pixels 0 to 9 and one starting at 10 share
      // none.
      EXPECT_FALSE(rectIn(controls[i], page).intersects(rectIn(controls[j], page)))
          << described(controls[i]) << " overlaps " << described(controls[j]);
    }

  std::vector<QGroupBox *> boxes;
  for (QGroupBox *box : page->findChildren<QGroupBox *>())
    if (box->isVisibleTo(page) && !box->isWindow()) boxes.push_back(box);
  for (QGroupBox *box : boxes) {
    const std::string name = described(box);
    expectInsideAncestors(box, page);
    const std::string title = groupTitleFault(box);
    EXPECT_TRUE(title.empty()) << name << " " << title;
    // A box of a designed fixed height (one that folds to its title) keeps it.
    EXPECT_GE(box->width(), box->minimumSizeHint().width()) << name << " is too narrow";
    if (box->minimumHeight() != box->maximumHeight()) {
      EXPECT_GE(box->height(), box->minimumSizeHint().height()) << name << " is squashed";
    }
    for (QWidget *w : controls) {
      // A control inside the box lies on it by design, as does a box inside a scroll area; only
      // unrelated ones are compared.
      if (isWithin(w, box) || isWithin(box, w)) continue;
      EXPECT_FALSE(rectIn(box, page).intersects(rectIn(w, page)))
          << name << " overlaps " << described(w);
    }
    for (QGroupBox *other : boxes) {
      // The address comparison skips the box itself and lets each pair through once. Nested boxes
      // may cover each other.
      if (other >= box || isWithin(other, box) || isWithin(box, other)) continue;
      EXPECT_FALSE(rectIn(box, page).intersects(rectIn(other, page)))
          << name << " overlaps " << described(other);
    }
  }

  // A bar too short for its items hides the last ones behind its extension
  // button: they are out of sight.
  for (QToolBar *bar : page->findChildren<QToolBar *>()) {
    if (!bar->isVisibleTo(page)) continue;
    // The button is found by the object name Qt gives it. It may exist while hidden, so its
    // visibility is tested and not its presence.
    for (QToolButton *extension : bar->findChildren<QToolButton *>(
             QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly))
      EXPECT_FALSE(extension->isVisibleTo(page))
          << described(bar) << " hides buttons behind its extension";
  }
  for (QMenuBar *bar : page->findChildren<QMenuBar *>()) {
    if (!bar->isVisibleTo(page)) continue;
    for (QToolButton *extension :
         bar->findChildren<QToolButton *>(QStringLiteral("qt_menubar_ext_button")))
      EXPECT_FALSE(extension->isVisibleTo(page))
          << described(bar) << " hides menus behind its extension";
  }
}

void expectFitsIn(const QWidget &window, QSize area, const std::string &where) {
  SCOPED_TRACE(where);
  // The frame is included, since it takes screen space as well.
  const QSize framed = window.frameGeometry().size();
  EXPECT_LE(framed.width(), area.width()) << described(&window) << " is too wide";
  EXPECT_LE(framed.height(), area.height()) << described(&window) << " is too high";
  // Takes the larger of the set minimum and the layout's hint in each dimension: 300x200 and
  // 250x240 give 300x240. This tells whether the window could be made to fit, whatever its size is
  // now.
  const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
  EXPECT_LE(least.width(), area.width()) << described(&window) << " cannot be made narrow enough";
  EXPECT_LE(least.height(), area.height()) << described(&window) << " cannot be made low enough";
}

QString saveGrab(QWidget &window, const QString &folder, const QString &name) {
  // mkpath also succeeds for a folder that is already there. An empty answer means that either the
  // folder or the picture could not be written.
  if (!QDir().mkpath(folder)) return {};
  const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
  return window.grab().save(path, "PNG") ? path : QString();
}

} // namespace testsupport
