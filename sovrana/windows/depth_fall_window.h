// The depth-fall window `fFall`: a plot of the high-frequency depth against
// the sounding count on a drawing control of its own, `fecho`. The program
// creates it at start, which opens the plot's three layers; no command of the
// program shows it, so the plot commands below run only when a caller (or a
// test) clicks them.
//
// The plot: "Add Depth" puts the depth the real-time panel shows at the next
// count (one point and one vertical line from 0 on the fall layer, a line
// from the previous sounding on the joining layer) until the count reaches
// the plot's width, then starts again from an empty plot; "Draw" adds the
// grid lines every 10 units below the view's top edge and sets the view's
// top and bottom from "Min:" and "Max:"; "btClean" empties the three layers.
//
// Errors: a field that holds no number is named in a warning box and the
// command changes nothing; a failing call of the control is shown by the
// application's error box (every handler is guarded).
#pragma once

#include "sovrana/windows/window_basics.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace sovrana {

class PlotraMap;

// The layers of `fecho`, in the order the create step opens them.
inline constexpr const char *kDepthGridLayer = "GV_DGRID_LAYER";
inline constexpr const char *kDepthFallLayer = "GV_DEPTH_FALL_LAYER";
inline constexpr const char *kDepthSplineLayer = "GV_DEPTH_SPLINE_LAYER";

// Grid lines drawn by one "Draw" at most: every 10 m down to 12 000 m, deeper
// than any sea, so that a view's top edge far out cannot hang the window.
inline constexpr int kMaxDepthGridLines = 1200;

class TfFall : public QWidget {
  Q_OBJECT
  // Made first, so that the references below bind to them; the client of
  // the control goes before the panel that holds the control's widget.
  WindowEnvironment env_;
  QWidget *panel_;
  std::unique_ptr<PlotraMap> map_;

public:
  // Creates the drawing control (a PlotraError when it is not registered)
  // and runs the create step.
  explicit TfFall(WindowEnvironment environment, QWidget *parent = nullptr);
  ~TfFall() override;

  QWidget *pFall; // holds the drawing control
  PlotraMap &fecho;
  QComboBox *eWidth, *eMin, *eMax;
  QLabel *Label1, *Label2; // "Min:", "Max:"
  QPushButton *Draw, *Clean, *btAddDepth;
  QTimer *Timer1; // 1000 ms, never started: it has no handler

  // The real-time panel's high-frequency depth label, which "Add Depth"
  // reads; set by the program.
  const QLabel *lDepthHi = nullptr;

  // The numbers the create step got for the three layers.
  short gridLayer() const { return gridLayer_; }
  short fallLayer() const { return fallLayer_; }
  short splineLayer() const { return splineLayer_; }
  // The count of soundings plotted since the plot last started over.
  int soundingCount() const { return count_; }

  void FormCreate();
  void DrawClick();
  void CleanClick();
  void btAddDepthClick();

private:
  // A field's number, or nothing after its error has been shown.
  std::optional<double> number(const QString &text, const char *control, const char *label);
  void guard(void (TfFall::*handler)());

  short gridLayer_ = 0, fallLayer_ = 0, splineLayer_ = 0;
  int count_ = 0;                                // k
  double previousCount_ = 0, previousDepth_ = 0; // the last point plotted
  double runningMax_ = 0, runningMin_ = 0;       // depths, set by "Draw"
};

} // namespace sovrana
