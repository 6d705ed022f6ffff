// The main window: a tool-bar menu over nine pages, the conversion commands
// of the four two-sided pages, the settings file's show and close steps, the
// tray icon and the blinking projection-box title.
#pragma once

#include "terravix/core/conversions.h"
#include "terravix/core/coordinate_file.h"
#include "terravix/core/settings.h"
#include "terravix/processing_windows/estimation_pages.h"
#include "terravix/processing_windows/survey_pages.h"
#include "terravix/windows/grid_view.h"
#include "terravix/windows/window_services.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QMenuBar;

namespace terravix {

class Tfd;
class TFormUnits;
class Tfc;
class TformAbout;
class TfSV;

class TGeoForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TGeoForm(WindowServices services, QWidget *parent = nullptr);
  ~TGeoForm() override;

  // The other windows, created after this one.
  void attach(Tfd *fd, TFormUnits *units, Tfc *fc, TformAbout *about, TfSV *sv);

  // Menus.
  // The main menu as a row of captions above the pages.
  QMenuBar *ToolBar1;
  QAction *PurgeTransformationCells1, *Exit2;
  QAction *EarthCenteredEarthFixedCoordinateTransformation1, *DatumTransformation2,
      *UTMTransformation1, *XYZTransformation1, *N2DAffneTransformation1, *HelmertTransformation2D1,
      *InverseCoordinateFrameCalculation1, *GeoreferencigImage1, *Clipboard1;
  QAction *DatumTransformation1, *OpenSourceDatum1, *OpenTargetDatum1, *Presicion1, *CloseToTray1;
  QAction *Contents1, *About1;
  QMenu *menuTray;
  QAction *Show1, *Help1, *Exit1;
  QMenu *MenuAllCellTransform;
  QAction *PurgeAllConversionTables1, *RegenerateCells1;

  // Pages and panels.
  QTabWidget *TabDatum;
  QWidget *ECEF, *TabDatumTr, *TabUTM, *TabXYZ, *Tab2DAffineParTr, *TabSimilarity, *Tab3DRevHelmTr,
      *SMTab, *HydroBox;
  QWidget *EcefPanel1, *EcefPanel2, *DatumPanel1, *DatumPanel2, *TMPanel1, *TMPanel2, *XYZPanel1,
      *XYZPanel2, *Panel7, *AffinPanel1, *AffinPanel2, *Panel14, *SimilarityPanel1,
      *SimilarityPanel2, *Panel19;

  QStatusBar *Status;
  std::array<QLabel *, 3> StatusPanels;
  QProgressBar *progbar;
  QPlainTextEdit *TempMemo;
  QSystemTrayIcon *TrayIcon1;
  QTimer *TimerUTM;

  // Datum-name boxes of the sides.
  QLineEdit *Datum1, *Datum2, *Datum3, *Datum4, *Datum5, *Datum6, *Datum7, *Datum8;
  // Point edits.
  QLineEdit *North, *East, *Height, *ECEFX, *ECEFY, *ECEFZ;
  QLineEdit *North1, *East1, *Height1, *North2, *East2, *Height2;
  QLineEdit *North3, *East3, *Height3, *Easting, *Northing;
  QLineEdit *ecefx2, *ecefy2, *ecefz2, *ecefx3, *ecefy3, *ecefz3;
  // Conversion grids and estimation grids.
  GridView *ecefDMSgrd, *ecefECEFgrd, *datumTrGrid1, *datumTrGrid2, *utmDMS, *utmEN, *grdEcef2,
      *grdEcef3, *affInput, *affOutput, *SimilSourGrd, *SimilTargGrd;
  GridView *AffineGr, *SimilarityGrd, *helmStrGrd;
  // Projection box.
  QGroupBox *GrPar;
  QLineEdit *CM, *RL, *SF, *FE, *FN;
  QCheckBox *cSpacing;
  QLineEdit *eSpacing;
  // Estimation pages' parameters and post-processing texts.
  QLineEdit *AffFileName, *SimilFileName;
  QLabel *La0, *La1, *La2, *Lb0, *Lb1, *Lb2, *A0, *A1, *A2, *B0, *B1, *B2;
  QLabel *Laa0, *Laa1, *Lbb0, *Lbb1, *aa0, *aa1, *bb0, *bb1;
  QCheckBox *ChkBoxAfn, *ChkBoxSml;
  // The seven-parameter page: the WGS-84 definition, the estimated values,
  // the report box and Set As New Datum.
  QLabel *SemiM, *IFlat, *scale, *rx, *ry, *rz, *dx, *dy, *dz;
  QCheckBox *ChkBoxHlm;
  QPushButton *BitBtnHelmert;
  // Survey-log pages: "Echovant" and "Depth".
  QPlainTextEdit *GPSMemo, *SonarMemo, *ODCMemo;
  QComboBox *SensorFormatString, *ZeroDepth, *FixKind, *GoodFixKind;
  QLineEdit *GGAFormat, *GPSIntervalEdit, *Draft, *Tide, *SV, *ODCFormat, *ODCTide;
  QCheckBox *cSVP;
  QLabel *GPSCount, *SonarCount, *ODCCount;
  QToolButton *bConvertUTM;
  // The sound-velocity table window, created with the others.
  TfSV *fSV = nullptr;

  // The spaced copy of the projected grid ("Save with spacing").
  std::function<void(const StringGrid &, const QString &path, long double spacing)> writeSpacedCopy;

  int HelpContext = 0;
  int blinkTicks() const { return blinkTicks_; }
  bool grParOpen() const { return grParOpen_; }

  // Handlers under their given names.
  void FormShow();
  bool FormCloseQuery(); // true: the window may close
  // Splits the two-sided pages, the hidden ones included, after the page
  // `resized` took the page control's new size.
  void TabDatumResize(QWidget *resized = nullptr);
  void TabDatumChange(int index);
  void TimerUTMTimer();
  void CloseToTray1Click();
  void Show1Click();
  void Exit1Click();
  void Contents1Click();
  void Help1Click();
  void About1Click();
  void Clipboard1Click();
  void Presicion1Click();
  void DatumTransformation1Click();
  void OpenSourceDatum1Click();
  void OpenTargetDatum1Click();
  void PurgeAllConversionTables1Click();
  void RegenerateCells1Click();
  void GrParDblClick();
  void DatumClick(QLineEdit *datumName);
  void ResetDatumNames();
  void ColourDatumNames();

  // The conversion commands: SpeedButton1Click .. SpeedButton16Click.
  void convertPoint(ConversionPage page, Direction direction);
  void convertGrid(ConversionPage page, Direction direction);
  // The angle toggles of the point boxes and geographic grids.
  void toggleAngles(QLineEdit *latitude, QLineEdit *longitude);
  void toggleGridAngles(GridView *grid);

  // The open, save, renumber, copy and paste buttons by grid or box.
  void openGrid(GridView *grid);
  void saveGrid(GridView *grid);
  void renumberGrid(GridView *grid);
  // Point boxes by index: 0 and 1 on page 0, 2 and 3 on page 1, ...
  void copyPoint(int box);
  void pastePoint(int box);
  std::array<QLineEdit *, 3> pointBoxEdits(int box) const;

  std::array<QLineEdit *, 8> datumNameEdits() const;
  std::array<GridView *, 12> conversionGrids() const;

  // The commands of the estimation and survey-log pages.
  PlanePage &affinePage() { return affinePage_; }
  PlanePage &similarityPage() { return similarityPage_; }
  HelmertPage &helmertPage() { return helmertPage_; }
  SurveyPage &surveyPage() { return *survey_; }
  EstimationServices &estimationServices() { return *estimation_; }
  void BitBtnHelmertClick();
  // The file-name edits of the estimation pages show their whole text
  // selected after each change.
  void AffFileNameChange(QLineEdit *edit);

  // Runs a handler with the application's error box for what escapes it.
  void guard(const std::function<void()> &handler);

signals:
  // The window really closed: the program ends.
  void closed();

public:
  // The two sides of a conversion page, as the commands see them.
  struct PageSides {
    QLineEdit *TGeoForm::*leftDatum;
    QLineEdit *TGeoForm::*rightDatum;
    std::array<QLineEdit * TGeoForm::*, 3> leftPoint;
    std::array<QLineEdit * TGeoForm::*, 3> rightPoint;
    GridView *TGeoForm::*leftGrid;
    GridView *TGeoForm::*rightGrid;
  };
  const PageSides &sides(ConversionPage page) const;

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void buildMenus();
  void buildPages();
  void buildConversionPage(int page);
  void buildEstimationPages();
  void buildTray();
  void createConversionGrids();
  void connectCommands();
  void bindPageCommands();
  CoordinateReader readerOf(const GridView *grid) const;
  QString creationHeaderOf(const GridView *grid) const;
  ConversionSetup conversionSetup(ConversionPage page) const;
  platform::qt::TrayIcon &tray();
  bool ask(const QString &text);
  void setGrParTitleColour(const char *colour);
  void setGrParContentsVisible(bool visible);
  // The least size that shows every control of every page, the projection
  // box open.
  void fitMinimumSize();
  void warn(const QString &text);
  // Shown by a point command that cannot run: the target edits are
  // emptied, so no earlier answer stands there as this point's.
  void refusePoint(const std::array<QLineEdit *, 3> &targets, const QString &why);
  void stopBlinking();
  GeoSettings settingsFromControls() const;
  void controlsFromSettings(const GeoSettings &settings);
  TMParameters tmFromControls() const;

  WindowServices services_;
  std::unique_ptr<platform::qt::TrayIcon> ownTray_;
  Tfd *fd_ = nullptr;
  TFormUnits *units_ = nullptr;
  Tfc *fc_ = nullptr;
  TformAbout *about_ = nullptr;
  std::unique_ptr<EstimationServices> estimation_;
  PlanePage affinePage_{}, similarityPage_{};
  HelmertPage helmertPage_{};
  std::unique_ptr<SurveyPage> survey_;
  int blinkTicks_ = 0;
  bool grParOpen_ = false;
  const char *grParTitleColour_ = "black";
  bool exiting_ = false;
};

} // namespace terravix
