// The echogram window `fCanvas`: a scrolling strip of the latest corrected
// depths, one column per sounding, the water in grey from the top down to
// the depth, the bottom in red, and a black line across the middle of the
// depth range. Its spin edits (arrows only) set the depth range, the column
// width and count, and the interval of the echogram timer, which paints a
// new column whenever a new depth has arrived.
#pragma once

#include "sovrana/core/colours.h"
#include "sovrana/core/echogram.h"
#include "sovrana/windows/window_basics.h"

#include <QImage>
#include <QSpinBox>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace sovrana {

// A spin edit changed only with its arrows: its text cannot be typed.
class ArrowSpinEdit : public QSpinBox {
  Q_OBJECT
public:
  ArrowSpinEdit(const QString &name, int minimum, int maximum, int step, int value,
                QWidget *parent);

  // Sized for the value shown with its arrows. A spin box's own hint holds
  // the widest value of its range, which for an unbounded edit is eleven
  // digits: far more than the strip's narrow columns have room for.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

class TfCanvas : public QWidget {
  Q_OBJECT
public:
  explicit TfCanvas(WindowEnvironment services, QWidget *parent = nullptr);

  ArrowSpinEdit *sDataWidth, *sNumberOfData, *sInterval, *sUpDepth, *sDownDepth;
  QWidget *pTopLeft;
  QLabel *lGridDepth;
  QMenu *PopupMenu1;
  QAction *Dismiss1, *mRestoreDefault;
  // The echogram timer (`tEchogram`): runs while its interval is above 0.
  QTimer *tEchogram;

  // Bound by the program: the newest corrected depth when one has arrived
  // since the last call (`NewDepthFlag` and `TrueDepthHigh`; the call clears
  // the flag), and the map's background colour of the navigation settings.
  std::function<std::optional<double>()> takeNewDepth;
  std::function<Colour()> backgroundColour;

  // One tick of the echogram timer: a new depth is drawn while the window
  // is visible; a depth that arrives while it is hidden is dropped.
  void tEchogramTimer();
  // Adds the depth to the history and paints the strip anew.
  void DrawEchogramStrip(double depth, long long topDepth, long long bottomDepth, long long columns,
                         long long columnWidth);
  // The client area as painted: the background and the strip.
  QImage stripImage() const;
  const EchogramHistory &history() const { return history_; }

  void mDefault1Click();

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void FormShow();
  void FormCloseQuery();
  void sUpDepthChange();
  void sDownDepthChange();
  void applyWidth();
  void showMiddleDepth();
  void placeChildren();
  void setTimerInterval(int milliseconds);
  void setBackground(Colour colour);

  WindowEnvironment services_;
  EchogramHistory history_;
  EchogramColumns columns_;
  QColor background_;
};

} // namespace sovrana
