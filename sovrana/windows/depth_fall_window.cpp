/*
 * Plots depths against a running count on the window's own drawing control. The constructor builds
 * the controls, connects the buttons through guard and lastly opens the three layers.
 * btAddDepthClick checks its inputs, plots one sounding or starts the plot over, and ends in
 * DrawClick, which takes the view's top and bottom from the Min and Max fields. Those fields are
 * therefore part of the state: a depth outside the running bounds is written to them first, and
 * DrawClick then carries it to the view.
 */
#include "sovrana/windows/depth_fall_window.h"

#include "sovrana/core/field_error.h"
#include "sovrana/plotra_client/plotra_map.h"

#include "platform/text/number_format.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <variant>

namespace sovrana {

namespace {

constexpr PlotraColour kFallPen = 0x008000;   // green
constexpr PlotraColour kSplinePen = 0xFF0000; // blue
constexpr double kGridSpacing = 10;

// A combo box whose text an up-down steps by whole numbers within bounds;
// the text itself stays free.
QComboBox *StepCombo(const char *name, int minimum, int maximum, int increment, QWidget *parent,
                     QHBoxLayout &row) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(true);
  // Text typed into the field is not added to the list when Enter is pressed.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems({"10", "20", "50", "100", "200", "500", "1000", ""});
  combo->setEditText(QStringLiteral("20"));
  auto *arrows = new QVBoxLayout;
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  for (const int direction : {+1, -1}) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name) +
                          (direction > 0 ? QStringLiteral("_up") : QStringLiteral("_down")));
    button->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
    button->setAutoRepeat(true);
    button->setFixedSize(16, 11);
    // Keeps the keyboard focus where it is while the arrows are clicked.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(
        button, &QToolButton::clicked, combo, [combo, direction, minimum, maximum, increment] {
          const auto current = platform::text::parseInteger(combo->currentText().toStdString());
          // Text that is no whole number counts as the minimum, and a number out of bounds is
          // pulled in before the step. For eWidth (5 to 100 by 10), up turns unreadable text into
          // 15, and down turns 500 into 90.
          std::int64_t position =
              current ? std::clamp<std::int64_t>(*current, minimum, maximum) : minimum;
          position = std::clamp<std::int64_t>(position + direction * increment, minimum, maximum);
          combo->setEditText(QString::number(position));
        });
    arrows->addWidget(button);
  }
  row.addWidget(combo);
  row.addLayout(arrows);
  return combo;
}

} // namespace

TfFall::TfFall(WindowEnvironment environment, QWidget *parent)
    : QWidget(parent, Qt::Window), env_(std::move(environment)), panel_(new QWidget(this)),
      map_(std::make_unique<PlotraMap>(panel_)), pFall(panel_), fecho(*map_) {
  setObjectName(QStringLiteral("fFall"));
  setWindowTitle(QStringLiteral("Waterfall"));
  resize(523, 285);

  pFall->setObjectName(QStringLiteral("pFall"));
  auto *panel = new QVBoxLayout(pFall);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(fecho.widget());

  auto *row = new QHBoxLayout;
  eWidth = StepCombo("eWidth", 5, 100, 10, this, *row);
  Label1 = new QLabel(QStringLiteral("Min:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  row->addWidget(Label1);
  eMin = StepCombo("eMin", 0, 100, 1, this, *row);
  Label2 = new QLabel(QStringLiteral("Max:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  row->addWidget(Label2);
  eMax = StepCombo("eMax", 0, 100, 1, this, *row);
  Draw = new QPushButton(QStringLiteral("Draw"), this);
  Draw->setObjectName(QStringLiteral("Draw"));
  Clean = new QPushButton(QStringLiteral("btClean"), this);
  Clean->setObjectName(QStringLiteral("Clean"));
  btAddDepth = new QPushButton(QStringLiteral("Add Depth"), this);
  btAddDepth->setObjectName(QStringLiteral("btAddDepth"));
  for (QPushButton *button : {Draw, Clean, btAddDepth})
    row->addWidget(button);
  row->addStretch(1);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(pFall, 1);
  layout->addLayout(row);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);

  connect(Draw, &QPushButton::clicked, this, [this] { guard(&TfFall::DrawClick); });
  connect(Clean, &QPushButton::clicked, this, [this] { guard(&TfFall::CleanClick); });
  connect(btAddDepth, &QPushButton::clicked, this, [this] { guard(&TfFall::btAddDepthClick); });

  // Runs last, when the control exists and the window is fully built.
  FormCreate();
}

TfFall::~TfFall() = default;

// The buttons reach their handlers through here; a direct call to a click method gets no such
// guard.
void TfFall::guard(void (TfFall::*handler)()) {
  Guarded(env_, this, [this, handler] { (this->*handler)(); });
}

// Callers only need to return on an empty result, since the message has been shown by then. The
// control and label names are passed along to identify the field.
std::optional<double> TfFall::number(const QString &text, const char *control, const char *label) {
  const FieldResult<double> value = NumberField(text.toStdString(), control, label);
  if (const auto *error = std::get_if<FieldError>(&value)) {
    ShowFieldError(env_, *this, *error);
    return std::nullopt;
  }
  return std::get<double>(value);
}

// CleanClick uses the numbers stored here, while DrawClick and btAddDepthClick look the layers up
// again by name.
void TfFall::FormCreate() {
  gridLayer_ = fecho.LayerOpen(QString::fromLatin1(kDepthGridLayer));
  fallLayer_ = fecho.LayerOpen(QString::fromLatin1(kDepthFallLayer));
  splineLayer_ = fecho.LayerOpen(QString::fromLatin1(kDepthSplineLayer));
}

// Removes shapes only. The count and the last point are left alone, so a caller that starts the
// plot over has to reset them itself.
void TfFall::CleanClick() {
  for (const short layer : {gridLayer_, fallLayer_, splineLayer_})
    fecho.CadClearShapes(layer);
  // repaint draws at once instead of waiting for the event loop.
  fecho.widget()->repaint();
}

void TfFall::DrawClick() {
  // Both fields are read before the control is touched, so a bad one leaves the drawing and the
  // view as they were.
  const std::optional<double> minimum = number(eMin->currentText(), "eMin", "Min");
  if (!minimum) return;
  const std::optional<double> maximum = number(eMax->currentText(), "eMax", "Max");
  if (!maximum) return;

  const short grid = fecho.LayerFindByName(QString::fromLatin1(kDepthGridLayer));
  // Taken before the view is changed below, so the grid follows the edges in force on entry. A top
  // of 45 gives lines at 10, 20, 30 and 40; a top of 10 or less gives none.
  const double top = fecho.GetWorldTop();
  const double right = fecho.GetWorldRight();
  double y = kGridSpacing;
  for (int line = 0; line < kMaxDepthGridLines && y < top; ++line, y += kGridSpacing)
    fecho.DrawLine(0, y, right, y, grid);

  // The smaller depth goes to the top edge and the larger to the bottom, so that depth increases
  // down the plot: Min 0 and Max 50 set the top to 0 and the bottom to 50.
  fecho.SetWorldTop(*minimum);
  fecho.SetWorldBottom(*maximum);
  runningMax_ = *maximum;
  runningMin_ = *minimum;
}

void TfFall::btAddDepthClick() {
  // Both numbers are checked before anything changes.
  const std::optional<double> width = number(eWidth->currentText(), "eWidth", "Width");
  if (!width) return;
  // The label is set by the program after construction and may still be null; an empty text then
  // goes through the same number check.
  const QString shown = lDepthHi ? lDepthHi->text() : QString();
  const std::optional<double> depth = number(shown, "lDepthHi", "True Depth HF");
  if (!depth) return;
  const float d = static_cast<float>(*depth);

  const short fall = fecho.LayerFindByName(QString::fromLatin1(kDepthFallLayer));
  fecho.SetLayerPenFg(fall, kFallPen);
  fecho.SetLayerPenWidth(fall, 0);
  const short spline = fecho.LayerFindByName(QString::fromLatin1(kDepthSplineLayer));
  fecho.SetLayerPenFg(spline, kSplinePen);
  fecho.SetLayerPenWidth(spline, 0);
  fecho.SetWorldRight(*width);

  // The right edge has just been set to the width, so it limits the count. A width of 20 plots
  // counts 0 to 19, and the click after that takes the other branch, which empties the plot and
  // draws no sounding.
  if (count_ < fecho.GetWorldRight()) {
    const double k = count_;
    fecho.DrawPoint(k, d, fall);
    fecho.DrawLine(k, 0, k, d, fall);
    fecho.DrawLine(previousCount_, previousDepth_, k, d, spline);
    previousCount_ = k;
    previousDepth_ = d;
    // The running maximum is 0 until the first Draw, so a first depth of 34.5 replaces it and puts
    // 34.50 in the Max field, from which DrawClick sets the bottom edge.
    if (d > runningMax_) {
      runningMax_ = d;
      eMax->setEditText(QString::fromStdString(platform::text::formatFixed(d, 2)));
    }
    // The field goes to 0 and not to the new depth: with Min at 5, a depth of 3 makes DrawClick
    // move the top edge to 0 and the running minimum with it.
    if (d < runningMin_) {
      runningMin_ = d;
      eMin->setEditText(QStringLiteral("0"));
    }
    ++count_;
  } else {
    CleanClick();
    // CleanClick leaves these counters alone, so they are reset here and the next sounding is
    // plotted at count 0.
    count_ = 0;
    previousCount_ = 0;
  }
  // Runs after either branch, since only this call brings changed Min and Max fields into the view
  // and the running bounds.
  DrawClick();
}

} // namespace sovrana
