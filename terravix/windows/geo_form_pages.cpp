// The estimation and survey-log pages of the main window: their controls
// bound to the page commands, and the buttons connected to them.
#include "terravix/windows/geo_form.h"

#include "terravix/processing_windows/sound_velocity_window.h"
#include "terravix/windows/datum_window.h"
#include "terravix/windows/small_windows.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

namespace terravix {

namespace {

// Page commands reach a grid through this pair: the first function reads it, the second changes it
// by way of GridView::edit, whose model reset repaints the view and fits the columns again. Both
// closures hold the bare pointer, so the view has to outlive the pages that keep them.
GridAccess accessOf(GridView *view) {
  return {[view]() -> const StringGrid & { return view->grid(); },
          [view](const std::function<void(StringGrid &)> &change) { view->edit(change); }};
}

// Counted from 0 in TabDatum, so it must change along with the order of the tabs.
constexpr int kProjectionPage = 2;

} // namespace

// Copies the control pointers and looks the buttons up by object name, so the controls have to
// exist already. Run it once: a second call would connect the buttons again, and one click would
// then run its command twice.
void TGeoForm::bindPageCommands() {
  estimation_ = std::make_unique<EstimationServices>(
      EstimationServices{this,
                         services_.messages,
                         services_.files,
                         services_.modal,
                         {ChkBoxSml, ChkBoxAfn, ChkBoxHlm},
                         [this](const QString &text) { StatusPanels[2]->setText(text); }});
  estimation_->setStatusPanel0 = [this](const QString &text) { StatusPanels[0]->setText(text); };

  // Filled by position: control points, source list, target list, then the parameter labels, which
  // are told apart by their place alone. Two labels swapped here would still compile and show each
  // other's values.
  affinePage_ = PlanePage{
      PlaneKind::Affine,        accessOf(AffineGr), accessOf(affInput), accessOf(affOutput),
      {A0, A1, A2, B0, B1, B2}, ChkBoxAfn,          AffFileName,        progbar};
  // Here the two shifts come first: for X = 100 + 2x, Y = 50 + 2y the four labels read 100, 50, 0
  // and 2.
  similarityPage_ = PlanePage{PlaneKind::Similarity,  accessOf(SimilarityGrd),
                              accessOf(SimilSourGrd), accessOf(SimilTargGrd),
                              {aa0, aa1, bb0, bb1},   ChkBoxSml,
                              SimilFileName,          progbar};
  helmertPage_.controlPoints = accessOf(helmStrGrd);
  helmertPage_.scale = scale;
  helmertPage_.rx = rx;
  helmertPage_.ry = ry;
  helmertPage_.rz = rz;
  helmertPage_.dx = dx;
  helmertPage_.dy = dy;
  helmertPage_.dz = dz;
  helmertPage_.SemiM = SemiM;
  helmertPage_.IFlat = IFlat;
  helmertPage_.BitBtnHelmert = BitBtnHelmert;
  helmertPage_.ChkBoxHlm = ChkBoxHlm;

  survey_ = std::make_unique<SurveyPage>(
      SurveyPage{this, services_.messages, services_.files,
                 [this](const QString &text) { StatusPanels[2]->setText(text); }});
  SurveyPage &s = *survey_;
  s.setStatusPanel0 = [this](const QString &text) { StatusPanels[0]->setText(text); };
  s.GPSMemo = GPSMemo;
  s.SonarMemo = SonarMemo;
  s.TempMemo = TempMemo;
  s.GGAFormat = GGAFormat;
  s.GPSIntervalEdit = GPSIntervalEdit;
  s.Draft = Draft;
  s.Tide = Tide;
  s.SV = SV;
  s.FixKind = FixKind;
  s.GoodFixKind = GoodFixKind;
  s.SensorFormatString = SensorFormatString;
  s.ZeroDepth = ZeroDepth;
  s.cSVP = cSVP;
  s.GPSCount = GPSCount;
  s.SonarCount = SonarCount;
  s.bConvertUTM = bConvertUTM;
  s.progbar = progbar;
  s.ODCMemo = ODCMemo;
  s.ODCFormat = ODCFormat;
  s.ODCTide = ODCTide;
  s.ODCCount = ODCCount;
  s.utmDMS = accessOf(utmDMS);
  s.showProjectionPage = [this] { TabDatum->setCurrentIndex(kProjectionPage); };
  // The run's date and time as the process writes them: short date, blank,
  // long time.
  s.now = [] { return QDateTime::currentDateTime().toString("yyyy-MM-dd hhmmsszzz"); };

  writeSpacedCopy = [this](const StringGrid &grid, const QString &path, long double spacing) {
    saveWithSpacing(grid, path, spacing, services_.messages, this);
  };

  // The handler is captured by value because it has to live as long as the connection, after this
  // function has returned. The name must match the button's object name exactly: findChild gives
  // null otherwise, and nothing gets connected.
  auto bind = [this](const char *button, std::function<void()> handler) {
    connect(findChild<QAbstractButton *>(button), &QAbstractButton::clicked, this,
            [this, handler] { guard(handler); });
  };
  using estimation::ApplyDirection;
  // Only the distance decimals count here, since both lists hold plane coordinates.
  auto apply = [this](PlanePage &page, ApplyDirection direction) {
    applyPlanePage(page, direction, units_->precision().distance, services_.messages);
  };
  bind("SpeedButton54", [this] { openControlPointFile(affinePage_, *estimation_); });
  bind("SpeedButton17", [this] { estimatePlanePage(affinePage_, *estimation_); });
  // The local `apply` is copied into the handler; a reference to it would dangle by the time of
  // the click. The pages are members, reached through `this`.
  bind("SpeedButton18", [=, this] { apply(affinePage_, ApplyDirection::Forward); });
  bind("SpeedButton19", [=, this] { apply(affinePage_, ApplyDirection::Backward); });
  bind("SpeedButton53", [this] { openControlPointFile(similarityPage_, *estimation_); });
  bind("SpeedButton20", [this] { estimatePlanePage(similarityPage_, *estimation_); });
  bind("SpeedButton21", [=, this] { apply(similarityPage_, ApplyDirection::Forward); });
  bind("SpeedButton22", [=, this] { apply(similarityPage_, ApplyDirection::Backward); });
  bind("SpeedButton52", [this] { openHelmertFile(helmertPage_, *estimation_); });
  bind("SpeedButton23", [this] {
    const Precision p = units_->precision();
    estimateHelmertPage(helmertPage_, *estimation_, {p.distance, p.degrees, p.seconds});
  });
  bind("BitBtnHelmert", [this] { BitBtnHelmertClick(); });

  bind("SpeedButton55", [this] { loadGnssLog(*survey_); });
  bind("SpeedButton56", [this] { loadSounderLog(*survey_); });
  bind("SpeedButton58", [this] { cleanFix(*survey_); });
  bind("SpeedButton59", [this] { keepFix(*survey_); });
  bind("SpeedButton60", [this] { cleanZeroDepth(*survey_); });
  bind("bConvertUTM", [this] { processSurveyDay(*survey_); });
  bind("cSVP", [this] { useVelocityTableClick(*survey_); });
  bind("SpeedButton61", [this] { loadDepthStrings(*survey_); });
  bind("SpeedButtonHB", [this] { convertDepthStrings(*survey_); });

  // textChanged fires for setText as well as for typing, so a name put in by an open command is
  // handled too.
  for (QLineEdit *edit : {AffFileName, SimilFileName})
    connect(edit, &QLineEdit::textChanged, this,
            [this, edit] { guard([this, edit] { AffFileNameChange(edit); }); });
}

void TGeoForm::BitBtnHelmertClick() {
  // Both rows fill DatumEdits by position and must keep the same order: name, the two ellipsoid
  // values, then the m, r and d fields.
  auto editsOf = [](Tfd &fd, bool a) {
    return a ? DatumEdits{fd.TargetDatumName, fd.WGSa,  fd.WGSf_1, fd.WGSm,  fd.WGSrx,
                          fd.WGSry,           fd.WGSrz, fd.WGSdx,  fd.WGSdy, fd.WGSdz}
             : DatumEdits{fd.SourceDatumName, fd.LOCa,  fd.LOCf_1, fd.LOCm,  fd.LOCrx,
                          fd.LOCry,           fd.LOCrz, fd.LOCdx,  fd.LOCdy, fd.LOCdz};
  };
  // Target edits go first, source edits second. The datum window must be attached before this
  // runs, as fd_ is dereferenced here.
  setAsNewDatum(helmertPage_, *estimation_, editsOf(*fd_, true), editsOf(*fd_, false));
}

void TGeoForm::AffFileNameChange(QLineEdit *edit) {
  // Selecting leaves the text as it is, so textChanged is not raised again.
  edit->selectAll();
}

} // namespace terravix
