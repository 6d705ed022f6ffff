// The commands of the three estimation pages over the page's controls: open
// a control-point file, estimate with its report, apply the parameters to a
// coordinate list, hand an estimate to Set As New Datum. The main window
// binds its controls and connects its buttons to these.
#pragma once

#include "terravix/core/string_grid.h"
#include "terravix/estimation/helmert_estimation.h"
#include "terravix/estimation/plane_apply.h"
#include "terravix/processing_windows/form_enter_data.h"
#include "terravix/processing_windows/form_output.h"

#include "platform/qt/dialogs.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace terravix {

// A grid on screen as the commands see it: its cells, and a way to change
// them so that the view follows.
struct GridAccess {
  std::function<const StringGrid &()> read;
  std::function<void(const std::function<void(StringGrid &)> &)> edit;
};

// Every row of the grid, every column.
estimation::TextRows gridRows(const StringGrid &grid);

// What the pages share: the dialogs, the report window's owner and the three
// "Report" boxes (ChkBoxSml, ChkBoxAfn, ChkBoxHlm), and the status bar's
// third panel.
struct EstimationServices {
  QWidget *owner = nullptr;
  platform::qt::MessageBoxes &messages;
  platform::qt::FileDialogs &files;
  platform::qt::ModalRunner &modal;
  std::vector<QCheckBox *> reportBoxes{};
  std::function<void(const QString &)> setStatusPanel2{};
  // The first status panel: how many lines of a file gave points.
  std::function<void(const QString &)> setStatusPanel0{};
  // The current report window while one lives (FormOutput).
  TFormOutput *currentReport = nullptr;
};

enum class PlaneKind { Affine, Similarity };

struct PlanePage {
  PlaneKind kind;
  GridAccess controlPoints;              // AffineGr / SimilarityGrd
  GridAccess sourceList;                 // affInput / SimilSourGrd
  GridAccess targetList;                 // affOutput / SimilTargGrd
  std::vector<QLabel *> parameterLabels; // A0..B2 / aa0, aa1, bb0, bb1
  QCheckBox *reportBox = nullptr;        // ChkBoxAfn / ChkBoxSml
  QLineEdit *fileName = nullptr;         // AffFileName / SimilFileName
  QProgressBar *progress = nullptr;      // progbar
};

// SpeedButton54Click / SpeedButton53Click.
void openControlPointFile(PlanePage &page, EstimationServices &services);
// SpeedButton17Click / SpeedButton20Click. True when the estimate succeeded.
bool estimatePlanePage(PlanePage &page, EstimationServices &services);
// SpeedButton18Click, SpeedButton19Click / SpeedButton21Click, SpeedButton22Click.
// A list to transform without points, or parameter labels that give no
// parameters (before any estimate), change nothing and say why; a cell
// that is not a number ends the command with the rows before it written.
void applyPlanePage(PlanePage &page, estimation::ApplyDirection direction, int distanceDecimals,
                    platform::qt::MessageBoxes &messages);

struct HelmertPage {
  GridAccess controlPoints{}; // helmStrGrd
  QLabel *scale = nullptr, *rx = nullptr, *ry = nullptr, *rz = nullptr, *dx = nullptr,
         *dy = nullptr, *dz = nullptr;
  QLabel *SemiM = nullptr, *IFlat = nullptr;
  QAbstractButton *BitBtnHelmert = nullptr;
  QCheckBox *ChkBoxHlm = nullptr;
  // The datum-window texts of the last successful estimate, for Set As New
  // Datum.
  std::optional<estimation::HelmertLabels> datumTexts{};
};

// SpeedButton52Click.
void openHelmertFile(HelmertPage &page, EstimationServices &services);
// SpeedButton23Click.
bool estimateHelmertPage(HelmertPage &page, EstimationServices &services,
                         estimation::ReportDecimals decimals);
// BitBtnHelmertClick: the datum window's two datums receive the last
// estimate's model through the Set As New Datum window.
void setAsNewDatum(HelmertPage &page, EstimationServices &services, DatumEdits datumA,
                   DatumEdits datumB);

// The caption of the message boxes of the pages.
inline constexpr const char *kMessageCaption = "Terravix";
inline constexpr const char *kOpenAsciiTitle = "OPEN ASCII FILE";
inline constexpr const char *kTextFileFilter = "Text files [*.txt]|*.txt|All files [*.*]|*.*";

} // namespace terravix
