// The run-line window `fRunline1`: a base line from two grid points, and
// either cross lines square to it ("PERPENDICULAR LINES") or lines parallel
// to it ("PARALLEL LINES"), drawn on the map's run-line layer, which each
// generation and "Clear" empty first. Every field is checked before the map
// is touched; a field that cannot be used is named and gets the focus.
#pragma once

#include "sovrana/core/plane.h"
#include "sovrana/windows/window_basics.h"

#include <QWidget>

#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sovrana {

// The map's layer of run lines (the name is part of the project files).
inline constexpr const char *kRunlineLayerName = "Marvesta_Runlines";

// What the window needs of the map: the drawing control's members of the
// same names (layer numbers from 0, -1 for none). The main window binds the
// map's automation interface to it.
class RunlineMap {
public:
  virtual ~RunlineMap() = default;
  virtual int LayerFindByName(const std::string &name) = 0;
  virtual int LayerOpen(const std::string &name) = 0;
  virtual void CadClearShapes(int layer) = 0;
  virtual int DrawLine(double x1, double y1, double x2, double y2, int layer) = 0;
};

class TfRunline1 : public QWidget {
  Q_OBJECT
public:
  explicit TfRunline1(WindowEnvironment services, QWidget *parent = nullptr);

  void setMap(RunlineMap *map) { map_ = map; }

  QGroupBox *frParameters, *gFromPoint1, *gToPoint1, *gOffsets1;
  QGroupBox *frParameters2, *gFromPoint2, *gToPoint2, *gOffsets2;
  QLineEdit *eE1, *eN1, *eE2, *eN2, *eSpace, *eDist;
  QLineEdit *eE11, *eN11, *eE22, *eN22, *eCount, *eDistance;
  QLabel *Label1, *Label2;
  QPushButton *bGenerate1, *bGenerate2, *bClear, *bCancel;

  // A point picked on the map: the start fields of both groups, or the end
  // fields of both groups, which also enables both "Generate" buttons; the
  // coordinates are shown with two decimals.
  void pickStart(double easting, double northing);
  void pickEnd(double easting, double northing);

  void bGenerate1Click();
  void bGenerate2Click();
  void bClearClick();
  void bCancelClick() { close(); }

  void applyLanguage(bool turkish) { ApplyLanguageColumn(*this, "fRunline1", turkish); }

protected:
  void showEvent(QShowEvent *event) override;

private:
  void FormCreate();
  // Finds the run-line layer (opening it when missing) and empties it; -1
  // when the map has none to give.
  int prepareLayer();
  void draw(const std::vector<PlaneLine> &lines);
  void store(std::initializer_list<QLineEdit *> fields);

  WindowEnvironment services_;
  RunlineMap *map_ = nullptr;
};

} // namespace sovrana
