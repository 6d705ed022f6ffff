// Building the main window: menus, pages, panels, boxes and the tray icon.
#include "terravix/windows/geo_form.h"

#include "terravix/windows/half_split_layout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace terravix {

namespace {

using Sides = std::array<TGeoForm::PageSides, 4>;

// Describes one point box as data. The edits are pointers to members of TGeoForm, so one constant
// table serves to create the widgets, to find them again by index and to fill PageSides, and it
// needs no window to exist when it is set up.
struct PointBoxSpec {
  const char *name;
  const char *caption;
  const char *hint;
  // A null entry ends the list: buildConversionPage stops making rows there. The easting and
  // northing box uses this for its missing third value, so code that takes edits from this array
  // must test the third before using it.
  std::array<QLineEdit * TGeoForm::*, 3> edits;
  std::array<const char *, 3> editNames;
  std::array<const char *, 3> labels;
  std::array<const char *, 3> units;
  // Object names of the copy and paste buttons. connectCommands searches for the buttons by these
  // names, so a name has to be unique in the window: findChild returns the first match it meets.
  const char *copy;
  const char *paste;
  const char *toggle; // null: no angle toggle
};

// One coordinate grid and the three file buttons above it. The grid is not made together with its
// box: gridFileBox makes the buttons and a named layout, and createConversionGrids later puts the
// grid into that layout.
struct GridSpec {
  GridView *TGeoForm::*grid;
  const char *name;
  const char *caption;
  // creationHeaderOf hands this text out, while headerAfterMove is stored in the GridView itself
  // when it is created. The two can differ for one grid: utmEN has three coordinate captions here
  // and two there.
  const char *header;
  const char *headerAfterMove;
  // Besides what readerOf reports, this decides behaviour: createConversionGrids connects the
  // angle-toggling double click just for grids marked Geographic.
  CoordinateReader reader;
  const char *open;
  const char *save;
  const char *renumber;
};

// One half of a two-sided page. pointBox and grid are indexes into kPointBoxes and kGrids, so
// inserting an entry in the middle of either table shifts what the later sides refer to.
struct SideSpec {
  QWidget *TGeoForm::*panel;
  const char *panelName;
  QLineEdit *TGeoForm::*datum;
  const char *datumName;
  int pointBox;
  int grid;
  // Both commands work away from their own side: connectCommands binds the left half's buttons to
  // LeftToRight and the right half's to RightToLeft.
  const char *pointCommand;
  const char *gridCommand;
};

// A whole two-sided page. Its position in kPages has a meaning of its own: it is the tab index of
// the page and also the numeric value of its ConversionPage.
struct PageSpec {
  QWidget *TGeoForm::*sheet;
  const char *sheetName;
  const char *caption;
  SideSpec left, right;
};

// In pixels. It is set on the twelve conversion grids; commonPointsGrid gives the grids of the
// estimation pages no such floor.
constexpr int kGridMinimumHeight = 110;
constexpr const char *kEllipsoidal = "Ellipsoidal Coordinates";
constexpr const char *kEllipsoidalHint = "Ellipsoidal Coordinates Transformation";
constexpr const char *kEcef = "ECEF Coordinates";
constexpr const char *kEcefHint = "ECEF Coordinates Transformation";
constexpr std::array<const char *, 3> kGeoLabels{"Latitude:", "Longitude:", "Height:"};
constexpr std::array<const char *, 3> kGeoUnits{"d/dm/dms", "d/dm/dms", "m"};
constexpr std::array<const char *, 3> kXyzLabels{"X:", "Y:", "Z:"};
constexpr std::array<const char *, 3> kMetres{"m", "m", "m"};

// Even entries are left halves and odd entries right halves, so page p has boxes 2p and 2p + 1.
// For page 2 that gives box 4 with latitude, longitude and height, and box 5 with easting,
// northing and a null third edit. copyPoint, pastePoint and pointBoxEdits take the same numbers.
const PointBoxSpec kPointBoxes[8] = {
    {"GroupBox10",
     kEllipsoidal,
     kEllipsoidalHint,
     {&TGeoForm::North, &TGeoForm::East, &TGeoForm::Height},
     {"North", "East", "Height"},
     kGeoLabels,
     kGeoUnits,
     "SpeedButton38",
     "SpeedButton37",
     "BitBtn1"},
    {"GroupBox12",
     kEcef,
     kEcefHint,
     {&TGeoForm::ECEFX, &TGeoForm::ECEFY, &TGeoForm::ECEFZ},
     {"ECEFX", "ECEFY", "ECEFZ"},
     kXyzLabels,
     kMetres,
     "SpeedButton40",
     "SpeedButton39",
     nullptr},
    {"GroupBox23",
     kEllipsoidal,
     kEllipsoidalHint,
     {&TGeoForm::North1, &TGeoForm::East1, &TGeoForm::Height1},
     {"North1", "East1", "Height1"},
     kGeoLabels,
     kGeoUnits,
     "SpeedButton42",
     "SpeedButton41",
     "BitBtn5"},
    {"GroupBox14",
     kEllipsoidal,
     kEllipsoidalHint,
     {&TGeoForm::North2, &TGeoForm::East2, &TGeoForm::Height2},
     {"North2", "East2", "Height2"},
     kGeoLabels,
     kGeoUnits,
     "SpeedButton44",
     "SpeedButton43",
     "BitBtn8"},
    {"GroupBox18",
     kEllipsoidal,
     kEllipsoidalHint,
     {&TGeoForm::North3, &TGeoForm::East3, &TGeoForm::Height3},
     {"North3", "East3", "Height3"},
     kGeoLabels,
     kGeoUnits,
     "SpeedButton24",
     "SpeedButton25",
     "BitBtn9"},
    {"GroupBox20",
     "Transverse Mercator Coordinates",
     "UTM Coordinates Transformation",
     {&TGeoForm::Easting, &TGeoForm::Northing, nullptr},
     {"Easting", "Northing", nullptr},
     {"Easting:", "Northing:", nullptr},
     kMetres,
     "SpeedButton36",
     "SpeedButton35",
     nullptr},
    {"GroupBox33",
     kEcef,
     kEcefHint,
     {&TGeoForm::ecefx2, &TGeoForm::ecefy2, &TGeoForm::ecefz2},
     {"ecefx2", "ecefy2", "ecefz2"},
     kXyzLabels,
     kMetres,
     "SpeedButton46",
     "SpeedButton45",
     nullptr},
    {"GroupBox32",
     kEcef,
     kEcefHint,
     {&TGeoForm::ecefx3, &TGeoForm::ecefy3, &TGeoForm::ecefz3},
     {"ecefx3", "ecefy3", "ecefz3"},
     kXyzLabels,
     kMetres,
     "SpeedButton48",
     "SpeedButton47",
     nullptr},
};

constexpr const char *kGeoHeader = "No Latitude  Longitude Height";
constexpr const char *kXyzHeader = "No X Y Z";
using R = CoordinateReader;

// Entries 0 to 7 follow the same left-right order as the point boxes. Entries 8 and 9 are the
// source and target lists of the affine page, 10 and 11 those of the similarity page. The page
// tables refer to them by position.
const GridSpec kGrids[12] = {
    {&TGeoForm::ecefDMSgrd, "ecefDMSgrd", "Geographic coordinates", "ID Latitude  Longitude Height",
     "No N/S(+/-) E/W(+/-) H", R::Geographic, "SpeedButton27", "Save1", "SpeedButton67"},
    {&TGeoForm::ecefECEFgrd, "ecefECEFgrd", "ECEF Coordinates", kXyzHeader, kXyzHeader, R::XYZ,
     "SpeedButton26", "Save2", "SpeedButton68"},
    {&TGeoForm::datumTrGrid1, "datumTrGrid1", "Geographic coordinates", kGeoHeader,
     "No N/S(+/-)  E/W(+/-) H", R::Geographic, "SpeedButton28", "Save3", "SpeedButton69"},
    {&TGeoForm::datumTrGrid2, "datumTrGrid2", "Geographic coordinates", kGeoHeader,
     "NO N/S(+/-) E/W(+/-) H", R::Geographic, "SpeedButton29", "Save4", "SpeedButton70"},
    {&TGeoForm::utmDMS, "utmDMS", "Geographic coordinates", kGeoHeader, "No N/S(+/-) E/W(+/-) H",
     R::Geographic, "SpeedButton30", "Save5", "SpeedButton71"},
    {&TGeoForm::utmEN, "utmEN", "Projected Coordinates", "No Easting Northing Elevation",
     "No Easting Northing", R::Projected, "SpeedButton31", "Save6", "SpeedButton72"},
    {&TGeoForm::grdEcef2, "grdEcef2", "ECEF Coordinates", kXyzHeader, kXyzHeader, R::XYZ,
     "SpeedButton33", "Save7", "SpeedButton74"},
    {&TGeoForm::grdEcef3, "grdEcef3", "ECEF Coordinates", kXyzHeader, kXyzHeader, R::XYZ,
     "SpeedButton32", "Save8", "SpeedButton73"},
    {&TGeoForm::affInput, "affInput", "SOURCE Coordinates", "No Eeasting Northing Elevation",
     "No X(E) Y(N)", R::Projected, "SpeedButton34", "Save9", "SpeedButton75"},
    {&TGeoForm::affOutput, "affOutput", "TARGET Coordinates", "No Easting Northing Elevation",
     "No X(E) Y(N)", R::Projected, "SpeedButton49", "Save10", "SpeedButton77"},
    {&TGeoForm::SimilSourGrd, "SimilSourGrd", "SOURCE Coordinates", "No Easting Northing Elevation",
     "No X(E) Y(N)", R::Projected, "SpeedButton50", "Save11", "SpeedButton76"},
    {&TGeoForm::SimilTargGrd, "SimilTargGrd", "TARGET Coordinates", "No Easting Northing Elevation",
     "No X(E) Y(N)", R::Projected, "SpeedButton51", "Save12", "SpeedButton78"},
};

// The side numbers run on from page to page, so page 1 has sides 2 and 3 in both tables. Point and
// grid have separate commands: SpeedButton5 converts page 1's point from left to right,
// SpeedButton7 its grid.
const PageSpec kPages[4] = {
    {&TGeoForm::ECEF,
     "ECEF",
     "ECEF Trans",
     {&TGeoForm::EcefPanel1, "EcefPanel1", &TGeoForm::Datum1, "Datum1", 0, 0, "SpeedButton1",
      "SpeedButton3"},
     {&TGeoForm::EcefPanel2, "EcefPanel2", &TGeoForm::Datum2, "Datum2", 1, 1, "SpeedButton2",
      "SpeedButton4"}},
    {&TGeoForm::TabDatumTr,
     "TabDatumTr",
     "Datum Trans",
     {&TGeoForm::DatumPanel1, "DatumPanel1", &TGeoForm::Datum3, "Datum3", 2, 2, "SpeedButton5",
      "SpeedButton7"},
     {&TGeoForm::DatumPanel2, "DatumPanel2", &TGeoForm::Datum4, "Datum4", 3, 3, "SpeedButton6",
      "SpeedButton8"}},
    {&TGeoForm::TabUTM,
     "TabUTM",
     "TM/UTM/GK Trans",
     {&TGeoForm::TMPanel1, "TMPanel1", &TGeoForm::Datum5, "Datum5", 4, 4, "SpeedButton9",
      "SpeedButton11"},
     {&TGeoForm::TMPanel2, "TMPanel2", &TGeoForm::Datum6, "Datum6", 5, 5, "SpeedButton10",
      "SpeedButton12"}},
    {&TGeoForm::TabXYZ,
     "TabXYZ",
     "3-D Coordinates Trans",
     {&TGeoForm::XYZPanel1, "XYZPanel1", &TGeoForm::Datum7, "Datum7", 6, 6, "SpeedButton13",
      "SpeedButton15"},
     {&TGeoForm::XYZPanel2, "XYZPanel2", &TGeoForm::Datum8, "Datum8", 7, 7, "SpeedButton14",
      "SpeedButton16"}},
};

// Makes the button without a parent and without a click handler. The layout it is added to gives
// it a parent, and the connecting steps find it later by its object name, so the name passed here
// is what wires it. The hint serves both as tool tip and as status-bar text.
QToolButton *glyphButton(const char *name, QStyle::StandardPixmap icon, const QString &hint,
                         QSize size = {23, 22}) {
  auto *b = new QToolButton;
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setFixedSize(size);
  b->setIcon(b->style()->standardIcon(icon));
  b->setToolTip(hint);
  b->setStatusTip(hint);
  return b;
}

// The same bare button with a caption in place of the icon. The angle toggles use it as it is;
// commandButton gives it a frame.
QToolButton *textButton(const char *name, const QString &text, const QString &hint,
                        QSize size = {23, 22}) {
  auto *b = new QToolButton;
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setFixedSize(size);
  b->setText(text);
  b->setToolTip(hint);
  b->setStatusTip(hint);
  return b;
}

QLabel *namedLabel(const char *name, const QString &text = {}) {
  auto *l = new QLabel(text);
  l->setObjectName(name);
  return l;
}

// A label that shows a computed value in a white box, as high as an edit of
// the window: the boxes of a panel keep one height whatever else shares
// their rows.
QLabel *valueBox(const QWidget &window, const char *name, int minimumWidth) {
  QLabel *value = namedLabel(name);
  value->setStyleSheet("background: white;");
  value->setMinimumWidth(minimumWidth);
  // This edit is never shown. Given the window's font, its size hint is the height a real edit
  // would have. The height is read once and then fixed, so a later change of the window's font
  // does not alter the label's height.
  QLineEdit edit;
  edit.setFont(window.font());
  value->setFixedHeight(edit.sizeHint().height());
  return value;
}

QLineEdit *namedEdit(const char *name, const QString &text = {}) {
  auto *e = new QLineEdit(text);
  e->setObjectName(name);
  return e;
}

QGroupBox *namedBox(const char *name, const QString &caption) {
  auto *b = new QGroupBox(caption);
  // With null the box stays unnamed and cannot be found by name, which suits boxes that are
  // reached through their contents.
  if (name) b->setObjectName(name);
  return b;
}

// The box of a grid of a conversion or list panel: its open, save and
// renumber buttons over the place of the grid, which is created with the
// others (RegenerateCells1Click) into the layout named after it.
QGroupBox *gridFileBox(TGeoForm &form, const GridSpec &g) {
  auto *box = namedBox(nullptr, g.caption);
  box->setToolTip("Transformation via file (right click to access menu)");
  box->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu pointer is read from the form at the moment of the click, not captured here, so the
  // menu need not exist yet when the box is built. The point arrives in the box's own coordinates
  // and has to be mapped, as popup expects screen coordinates.
  QObject::connect(
      box, &QWidget::customContextMenuRequested, &form,
      [&form, box](const QPoint &at) { form.MenuAllCellTransform->popup(box->mapToGlobal(at)); });
  auto *layout = new QVBoxLayout(box);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(glyphButton(g.open, QStyle::SP_DialogOpenButton, "Open"));
  buttons->addWidget(glyphButton(g.save, QStyle::SP_DialogSaveButton, "Save"));
  buttons->addWidget(glyphButton(g.renumber, QStyle::SP_BrowserReload, "Renumber"));
  buttons->addStretch();
  layout->addLayout(buttons);
  // createConversionGrids finds this layout by the grid's name with "Layout" added, for example
  // utmENLayout, and appends the grid below the buttons. Both places must form the name alike:
  // without a match findChild returns null and there is no layout to add the grid to.
  layout->setObjectName(QString(g.name) + "Layout");
  return box;
}

// ---- Estimation pages ----------------------------------------------------

// A page of the page control, kept in `slot`.
QWidget *addSheet(TGeoForm &form, QWidget *TGeoForm::*slot, const char *name, const char *caption) {
  auto *sheet = new QWidget;
  sheet->setObjectName(name);
  form.*slot = sheet;
  // addTab appends, so the order of the building calls fixes the tab indexes. The Tools menu and
  // the ConversionPage values rely on those numbers.
  form.TabDatum->addTab(sheet, caption);
  return sheet;
}

// A grid of common points: four rows to begin with.
GridView *commonPointsGrid(const char *name, int columns) {
  auto *g = new GridView;
  g->setObjectName(name);
  // The counts belong to the StringGrid behind the view, which edit passes to the function. The
  // plane pages ask for five columns, the datum estimation page for seven.
  g->edit([columns](StringGrid &s) {
    s.setColCount(columns);
    s.setRowCount(4);
  });
  g->verticalHeader()->setDefaultSectionSize(20);
  g->horizontalHeader()->setDefaultSectionSize(50);
  return g;
}

// One estimated parameter: its caption label and its value label.
struct ParameterLabel {
  QLabel *TGeoForm::*caption;
  const char *captionName;
  QLabel *TGeoForm::*value;
  const char *valueName;
};

// The caption and value labels of the estimated parameters, one row each.
void addParameterLabels(TGeoForm &form, QGridLayout *layout,
                        std::initializer_list<ParameterLabel> labels) {
  int row = 0;
  for (const ParameterLabel &l : labels) {
    // The caption label starts without text; just its name and its place are settled here.
    form.*l.caption = namedLabel(l.captionName);
    QLabel *value = valueBox(form, l.valueName, 120);
    form.*l.value = value;
    layout->addWidget(form.*l.caption, row, 0);
    // The row advances in this second call, after the caption has used it, so caption and value
    // share a row. The affine page fills rows 0 to 5, the similarity page rows 0 to 3.
    layout->addWidget(value, row++, 1);
  }
}

// One of the two point lists below a plane estimation.
struct ListSpec {
  QWidget *TGeoForm::*panel;
  const char *panelName;
  int grid; // index into kGrids
  const char *apply;
};

// A list's grid box beside the button that applies the parameters, the
// button on the side of the other list.
QWidget *listPanel(TGeoForm &form, const ListSpec &spec, bool left) {
  auto *panel = new QWidget;
  panel->setObjectName(spec.panelName);
  form.*spec.panel = panel;
  auto *row = new QHBoxLayout(panel);
  QGroupBox *box = gridFileBox(form, kGrids[spec.grid]);
  // The arrow points toward the other list. The grid box gets the stretch in both arrangements
  // below, so extra width goes to the coordinates while the button keeps its fixed size.
  auto *applyButton = glyphButton(spec.apply, left ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft,
                                  "Apply the parameters");
  if (left) {
    row->addWidget(box, 1);
    row->addWidget(applyButton);
  } else {
    row->addWidget(applyButton);
    row->addWidget(box, 1);
  }
  return panel;
}

// A plane estimation page: the common points and the estimated parameters
// above, the two point lists below.
struct PlanePageSpec {
  // buildPlanePage builds both plane estimation pages from such a description, so they share one
  // layout and differ in their widgets, names, parameter rows and lists. A change to the layout
  // there reaches both pages.
  QWidget *TGeoForm::*sheet;
  const char *sheetName, *caption;
  QWidget *TGeoForm::*top;
  const char *topName;
  GridView *TGeoForm::*grid;
  const char *gridName, *boxName, *parametersName, *open, *solve;
  QCheckBox *TGeoForm::*report;
  const char *reportName;
  QLineEdit *TGeoForm::*fileName;
  const char *fileNameName;
  // An initializer_list refers to its elements and does not own them. The array lives as long as
  // the constant because the constant is brace-initialized directly as an aggregate. With a
  // constructor that took the list and stored it, the array would be gone after initialization and
  // the member would dangle.
  std::initializer_list<ParameterLabel> parameters;
  ListSpec left, right;
};

// Six parameter rows, and lists 8 and 9 of kGrids: the SOURCE grid on the left, the TARGET grid on
// the right.
const PlanePageSpec kAffinePage{&TGeoForm::Tab2DAffineParTr,
                                "Tab2DAffineParTr",
                                "2-D Affine Trans",
                                &TGeoForm::Panel7,
                                "Panel7",
                                &TGeoForm::AffineGr,
                                "AffineGr",
                                "GBaffine",
                                "affTransPar",
                                "SpeedButton54",
                                "SpeedButton17",
                                &TGeoForm::ChkBoxAfn,
                                "ChkBoxAfn",
                                &TGeoForm::AffFileName,
                                "AffFileName",
                                {{&TGeoForm::La0, "La0", &TGeoForm::A0, "A0"},
                                 {&TGeoForm::La1, "La1", &TGeoForm::A1, "A1"},
                                 {&TGeoForm::La2, "La2", &TGeoForm::A2, "A2"},
                                 {&TGeoForm::Lb0, "Lb0", &TGeoForm::B0, "B0"},
                                 {&TGeoForm::Lb1, "Lb1", &TGeoForm::B1, "B1"},
                                 {&TGeoForm::Lb2, "Lb2", &TGeoForm::B2, "B2"}},
                                {&TGeoForm::AffinPanel1, "AffinPanel1", 8, "SpeedButton18"},
                                {&TGeoForm::AffinPanel2, "AffinPanel2", 9, "SpeedButton19"}};

// Four parameter rows, and lists 10 and 11 of kGrids. A list index must name a grid that no other
// page uses, since a grid has one member to be kept in and one layout name to be found by.
const PlanePageSpec kSimilarityPage{
    &TGeoForm::TabSimilarity,
    "TabSimilarity",
    "2-D Similarity Trans",
    &TGeoForm::Panel14,
    "Panel14",
    &TGeoForm::SimilarityGrd,
    "SimilarityGrd",
    "GBSimil",
    "SimilTransParam",
    "SpeedButton53",
    "SpeedButton20",
    &TGeoForm::ChkBoxSml,
    "ChkBoxSml",
    &TGeoForm::SimilFileName,
    "SimilFileName",
    {{&TGeoForm::Laa0, "Laa0", &TGeoForm::aa0, "aa0"},
     {&TGeoForm::Laa1, "Laa1", &TGeoForm::aa1, "aa1"},
     {&TGeoForm::Lbb0, "Lbb0", &TGeoForm::bb0, "bb0"},
     {&TGeoForm::Lbb1, "Lbb1", &TGeoForm::bb1, "bb1"}},
    {&TGeoForm::SimilarityPanel1, "SimilarityPanel1", 10, "SpeedButton21"},
    {&TGeoForm::SimilarityPanel2, "SimilarityPanel2", 11, "SpeedButton22"}};

// The common points' box: open and estimate buttons, the report choice, the
// grid and the name of the file read.
QGroupBox *commonPointsBox(TGeoForm &form, const PlanePageSpec &spec) {
  auto *box = namedBox(spec.boxName, "Coordinates of Common Points in SOURCE and TARGET system");
  auto *boxLayout = new QVBoxLayout(box);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(glyphButton(spec.open, QStyle::SP_DialogOpenButton, "Open"));
  buttons->addWidget(glyphButton(spec.solve, QStyle::SP_MediaPlay, "Estimate"));
  auto *report = new QCheckBox("Report");
  report->setObjectName(spec.reportName);
  // Ticked but disabled, so the user sees the choice and cannot clear it until the box is enabled.
  report->setChecked(true);
  report->setEnabled(false);
  // The member access binds tighter than the pointer-to-member operator, so this reads as
  // form.*(spec.report): the pointer comes from the description and is then applied to the form.
  // The same pattern recurs throughout the building code.
  form.*spec.report = report;
  buttons->addWidget(report);
  buttons->addStretch();
  boxLayout->addLayout(buttons);
  // Created together with its box, unlike the conversion grids, which a later step adds to boxes
  // already standing.
  form.*spec.grid = commonPointsGrid(spec.gridName, 5);
  boxLayout->addWidget(form.*spec.grid);
  return box;
}

// The upper row gives the common points two shares of the width and the parameters one. The
// vertical splitter lets the user trade height between that row and the two lists below it.
void buildPlanePage(TGeoForm &form, const PlanePageSpec &spec) {
  QWidget *sheet = addSheet(form, spec.sheet, spec.sheetName, spec.caption);
  auto *splitter = new QSplitter(Qt::Vertical);
  (new QVBoxLayout(sheet))->addWidget(splitter);
  auto *top = new QWidget;
  top->setObjectName(spec.topName);
  form.*spec.top = top;
  auto *topRow = new QHBoxLayout(top);
  QGroupBox *points = commonPointsBox(form, spec);
  topRow->addWidget(points, 2);
  auto *parameters = namedBox(spec.parametersName, "Transformation parameters");
  auto *parameterLayout = new QGridLayout(parameters);
  topRow->addWidget(parameters, 1);
  auto *fileName = namedEdit(spec.fileNameName);
  fileName->setReadOnly(true);
  form.*spec.fileName = fileName;
  // Appends to the layout that commonPointsBox has already given the box, so the file name ends up
  // below the grid. The points box therefore has to be built first.
  points->layout()->addWidget(fileName);
  splitter->addWidget(top);
  auto *bottom = new QWidget;
  auto *lists = new HalfSplitLayout(bottom);
  splitter->addWidget(bottom);
  addParameterLabels(form, parameterLayout, spec.parameters);
  // The language leaves open which of the two panels is built first. That does no harm, as each
  // call creates its own widgets and stores them in its own members; keep it so if listPanel is
  // extended.
  lists->setSides(listPanel(form, spec.left, true), listPanel(form, spec.right, false));
}

// The seven-parameter page's upper part: open and estimate buttons over the
// grid of control points.
QWidget *helmertPointsPanel(TGeoForm &form) {
  form.Panel19 = new QWidget;
  form.Panel19->setObjectName("Panel19");
  auto *upper = new QVBoxLayout(form.Panel19);
  // The sheet's own layout already leaves a margin. Without zeros here the panel's contents would
  // be indented a second time.
  upper->setContentsMargins(0, 0, 0, 0);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(glyphButton("SpeedButton52", QStyle::SP_DialogOpenButton, "Open"));
  buttons->addWidget(glyphButton("SpeedButton23", QStyle::SP_MediaPlay, "Estimate"));
  buttons->addStretch();
  upper->addLayout(buttons);
  // In a group box title a single ampersand marks a shortcut key, so it is doubled here to show
  // one.
  auto *box = namedBox(nullptr, "WGS-84 && LOCAL Earth Centered Eearth Fixed (ECEF) coordinates");
  box->setToolTip("Transformation via file (right click to access menu)");
  form.helmStrGrd = commonPointsGrid("helmStrGrd", 7);
  form.helmStrGrd->setToolTip("Right click to open the control  point file");
  (new QVBoxLayout(box))->addWidget(form.helmStrGrd);
  upper->addWidget(box);
  return form.Panel19;
}

QGroupBox *wgs84DefinitionBox(TGeoForm &form) {
  auto *wgs = namedBox(nullptr, "WGS-84 definition");
  wgs->setToolTip("Refer to WGS-84 Implementation Manual");
  auto *layout = new QGridLayout(wgs);
  // The semi-major axis in metres and the inverse flattening, held as label text. Together they
  // define the ellipsoid: the semi-minor axis is 6378137 * (1 - 1 / 298.257223563), about
  // 6356752.314 m.
  form.SemiM = namedLabel("SemiM", "6378137");
  form.IFlat = namedLabel("IFlat", "298.257223563");
  layout->addWidget(new QLabel("Semi Mj. Ax:"), 0, 0);
  layout->addWidget(form.SemiM, 0, 1);
  layout->addWidget(new QLabel("m"), 0, 2);
  layout->addWidget(new QLabel("Inv Flt. (1/f):"), 1, 0);
  layout->addWidget(form.IFlat, 1, 1);
  // Row 2 is empty and takes the spare height, which keeps the two definition rows together at the
  // top.
  layout->setRowStretch(2, 1);
  return wgs;
}

// The estimated seven parameters, Set As New Datum and the report choice.
QGroupBox *estimatedParametersBox(TGeoForm &form) {
  auto *estimated = namedBox(nullptr, "Estimated parameters");
  estimated->setToolTip("Calculated Transformation Parameters");
  auto *layout = new QGridLayout(estimated);
  layout->setVerticalSpacing(2);
  // Rotations in the first pair of columns, shifts in the second, the scale
  // difference beside the datum button.
  struct ValueLabel {
    QLabel *TGeoForm::*slot;
    const char *name, *caption;
    // This is the caption's column; the value box takes the next one, so the pairs start at
    // columns 0, 2 and 4. The scale difference's value thus lands in row 0, column 5, directly
    // above the datum button in row 1, column 5.
    int row, column;
  };
  const ValueLabel values[] = {
      {&TGeoForm::rx, "rx", "X Rotation", 0, 0},       {&TGeoForm::ry, "ry", "Y Rotation", 1, 0},
      {&TGeoForm::rz, "rz", "Z Rotation", 2, 0},       {&TGeoForm::dx, "dx", "X Shifting", 0, 2},
      {&TGeoForm::dy, "dy", "Y Shifting", 1, 2},       {&TGeoForm::dz, "dz", "Z Shifting", 2, 2},
      {&TGeoForm::scale, "scale", "Scale Diff.", 0, 4}};
  for (const ValueLabel &v : values) {
    QLabel *value = valueBox(form, v.name, 110);
    form.*v.slot = value;
    layout->addWidget(new QLabel(v.caption), v.row, v.column);
    layout->addWidget(value, v.row, v.column + 1);
  }
  form.BitBtnHelmert = new QPushButton;
  form.BitBtnHelmert->setObjectName("BitBtnHelmert");
  form.BitBtnHelmert->setIcon(form.style()->standardIcon(QStyle::SP_DialogApplyButton));
  form.BitBtnHelmert->setToolTip("Set As New Datum");
  // Starts disabled, so a click has no effect until the button is enabled.
  form.BitBtnHelmert->setEnabled(false);
  layout->addWidget(form.BitBtnHelmert, 1, 5, Qt::AlignLeft);
  form.ChkBoxHlm = new QCheckBox("Report calculation details");
  form.ChkBoxHlm->setObjectName("ChkBoxHlm");
  form.ChkBoxHlm->setChecked(true);
  form.ChkBoxHlm->setEnabled(false);
  // One row high and two columns wide: the check box runs under both the scale caption and its
  // value box, so its long text need not fit into the caption column alone.
  layout->addWidget(form.ChkBoxHlm, 2, 4, 1, 2);
  return estimated;
}

// "Datum Param Estimation".
void buildHelmertPage(TGeoForm &form) {
  QWidget *sheet =
      addSheet(form, &TGeoForm::Tab3DRevHelmTr, "Tab3DRevHelmTr", "Datum Param Estimation");
  auto *layout = new QVBoxLayout(sheet);
  layout->addWidget(helmertPointsPanel(form), 1);
  auto *lowerPanel = new QWidget;
  // The lower boxes have a fixed height and the points panel above has the stretch, so a taller
  // window adds room for the control points alone. A further row in either lower box would have to
  // fit within these 114 pixels.
  lowerPanel->setFixedHeight(114);
  auto *lower = new QHBoxLayout(lowerPanel);
  lower->setContentsMargins(0, 0, 0, 0);
  lower->addWidget(wgs84DefinitionBox(form));
  lower->addWidget(estimatedParametersBox(form), 1);
  layout->addWidget(lowerPanel);
}

// Captioned buttons keep their frame: without a glyph a raised-on-hover
// button cannot be told from a label.
QToolButton *commandButton(const char *name, const QString &text, QSize size) {
  // The caption is passed again as the hint, so tool tip and status bar repeat the button's text.
  QToolButton *b = textButton(name, text, text, size);
  b->setAutoRaise(false);
  return b;
}

QComboBox *editableCombo(const char *name, const QStringList &items, const QString &text) {
  auto *c = new QComboBox;
  c->setObjectName(name);
  c->setEditable(true);
  c->addItems(items);
  // This has to come after addItems. Adding items to an empty combo box selects the first one and
  // puts its text into the edit, so in the reverse order GoodFixKind would start with ",E,0," and
  // not ",E,4,". As the box is editable, the text need not be one of the items.
  c->setCurrentText(text);
  c->setMinimumWidth(80);
  return c;
}

QPlainTextEdit *logMemo(const char *name, const QString &hint) {
  auto *m = new QPlainTextEdit;
  m->setObjectName(name);
  m->setToolTip(hint);
  // Set once, before any log is shown: a long log's runs of lines are given
  // their line counts again after a resize, not after a change of wrapping.
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  return m;
}

QLineEdit *shortEdit(const char *name, const QString &text, int width) {
  auto *e = namedEdit(name, text);
  e->setFixedWidth(width);
  return e;
}

// A captioned box around one widget.
QGroupBox *boxAround(const QString &caption, QWidget *content) {
  // Adding the content to the box's layout makes the box its parent and owner. Callers keep a
  // pointer to the content, not to the box.
  auto *box = namedBox(nullptr, caption);
  (new QVBoxLayout(box))->addWidget(content);
  return box;
}

// The fix-quality fields of GGA sentences that the clean and keep commands
// offer: none, then each quality 1 to 9 (keep: 0 to 9).
struct FixKinds {
  QStringList clean{",,,,,"};
  QStringList keep;
};
FixKinds fixKinds() {
  FixKinds kinds;
  // In a GGA sentence the fix quality follows the hemisphere letter of the longitude, hence the E
  // before the digit. For i = 0 just the keep list grows, by ",E,0,"; for i = 4 both lists get
  // ",E,4,". With the entry clean begins with, each list ends up with ten items. Other text, such
  // as one with W, can be typed, as the boxes are editable.
  for (int i = 0; i <= 9; ++i) {
    if (i > 0) kinds.clean << QString(",E,%1,").arg(i);
    kinds.keep << QString(",E,%1,").arg(i);
  }
  return kinds;
}

// The zero-depth fields the clean command offers.
QStringList zeroDepths() {
  QStringList depths{"T,0,"};
  // Gives "T,1,0," up to "T,9,0,". With the entry before the loop and the one after it, the box
  // offers eleven items.
  for (int i = 1; i <= 9; ++i)
    depths << QString("T,%1,0,").arg(i);
  depths << "";
  return depths;
}

// The Echovant page's GGA side: search string and interval, fix-quality
// filters, the log and its count.
QVBoxLayout *ggaColumn(TGeoForm &form) {
  const FixKinds kinds = fixKinds();
  auto *gps = new QVBoxLayout;
  auto *gpsRow = new QHBoxLayout;
  gpsRow->addWidget(commandButton("SpeedButton55", "NMEA GGA", {90, 22}));
  gpsRow->addWidget(new QLabel("Search String"));
  form.GGAFormat = shortEdit("GGAFormat", "$GPGGA", 80);
  gpsRow->addWidget(form.GGAFormat);
  gpsRow->addWidget(new QLabel("Interval (ms)"));
  form.GPSIntervalEdit = shortEdit("GPSIntervalEdit", "1000", 60);
  gpsRow->addWidget(form.GPSIntervalEdit);
  gpsRow->addStretch();
  gps->addLayout(gpsRow);
  auto *fixRow = new QHBoxLayout;
  fixRow->addWidget(commandButton("SpeedButton58", "Clean Fix :", {90, 22}));
  form.FixKind = editableCombo("FixKind", kinds.clean, ",,,,,");
  fixRow->addWidget(form.FixKind);
  fixRow->addWidget(commandButton("SpeedButton59", "Keep Fix :", {90, 22}));
  // The starting text is one of the loop's entries, whereas the clean box starts on the extra
  // entry that holds no quality digit.
  form.GoodFixKind = editableCombo("GoodFixKind", kinds.keep, ",E,4,");
  fixRow->addWidget(form.GoodFixKind);
  fixRow->addStretch();
  gps->addLayout(fixRow);
  form.GPSMemo = logMemo("GPSMemo", "Only NMEA GGA Data (file to contain GGA message only)");
  // The log has stretch 1 and the rows above and below it have none, so spare height goes to the
  // log.
  gps->addWidget(boxAround("Date and Time Stamped NMEA GGA Log", form.GPSMemo), 1);
  form.GPSCount = namedLabel("GPSCount", "GPS Data Count: ");
  gps->addWidget(form.GPSCount);
  return gps;
}

// The depth corrections of the sensor strings.
QGroupBox *depthCorrectionsBox(TGeoForm &form) {
  auto *corrections = namedBox(nullptr, "Applies to SMT, DBT and DPT Strings");
  auto *row = new QHBoxLayout(corrections);
  // The loop needs entries of one common type. Template deduction turns the string literals into
  // const char pointers whatever their lengths, and the three members are edits, so the tuples
  // match. An entry for a member of another widget type would not compile here.
  for (auto [slot, name, label, text] :
       {std::tuple{&TGeoForm::Draft, "Draft", "Transducer draft", "0.00"},
        std::tuple{&TGeoForm::Tide, "Tide", "Tide Ht.", "0.00"},
        std::tuple{&TGeoForm::SV, "SV", "SV (m/s)", "1500.00"}}) {
    row->addWidget(new QLabel(label));
    form.*slot = shortEdit(name, text, 70);
    row->addWidget(form.*slot);
  }
  form.cSVP = new QCheckBox("Use SVP");
  form.cSVP->setObjectName("cSVP");
  row->addWidget(form.cSVP);
  row->addStretch();
  return corrections;
}

// The Echovant page's sensor side: search string, zero-depth filter, depth
// corrections, the log, its count and the conversion command.
QVBoxLayout *sensorColumn(TGeoForm &form) {
  auto *sensor = new QVBoxLayout;
  auto *sensorRow = new QHBoxLayout;
  sensorRow->addWidget(commandButton("SpeedButton56", "NMEA SENSOR", {100, 22}));
  sensorRow->addWidget(new QLabel("Search String"));
  // The blanks around the digits are part of the item text. Trimming them would change the string
  // that the box yields as the search text.
  form.SensorFormatString = editableCombo(
      "SensorFormatString", {" 1 ", " 2 ", " 3 ", "DBT", "DPT", "DBK", "DBS", "HDT", "SMT"}, " 3 ");
  sensorRow->addWidget(form.SensorFormatString);
  sensorRow->addWidget(commandButton("SpeedButton60", "Clean '0' depth", {100, 22}));
  form.ZeroDepth = editableCombo("ZeroDepth", zeroDepths(), "T,0,");
  sensorRow->addWidget(form.ZeroDepth);
  sensorRow->addStretch();
  sensor->addLayout(sensorRow);
  sensor->addWidget(depthCorrectionsBox(form));
  form.SonarMemo = logMemo("SonarMemo", "Sensor Data (any)");
  sensor->addWidget(boxAround("Date and Time Stamped Sensor Data", form.SonarMemo), 1);
  auto *foot = new QHBoxLayout;
  form.SonarCount = namedLabel("SonarCount", "Sensor Data Count: ");
  foot->addWidget(form.SonarCount);
  foot->addStretch();
  // This button is kept in a member as well as named, so code can reach it directly. The page's
  // other command buttons are reached by object name.
  form.bConvertUTM = commandButton("bConvertUTM", "Convert to (U)TM", {120, 22});
  foot->addWidget(form.bConvertUTM);
  sensor->addLayout(foot);
  return sensor;
}

// "Echovant": survey-log post-processing.
void buildEchovantPage(TGeoForm &form) {
  QWidget *sheet = addSheet(form, &TGeoForm::SMTab, "SMTab", "Echovant");
  auto *layout = new QGridLayout(sheet);
  layout->addLayout(ggaColumn(form), 0, 0);
  layout->addLayout(sensorColumn(form), 0, 1);
}

// "Depth": depth strings of a HydroBox sounder.
void buildDepthPage(TGeoForm &form) {
  // The last tab, index 8, after Echovant at 7. Its search string, tide, log and count are
  // separate widgets, so what is entered here leaves the Echovant page's edits alone.
  QWidget *sheet = addSheet(form, &TGeoForm::HydroBox, "HydroBox", "Depth");
  auto *layout = new QVBoxLayout(sheet);
  auto *row = new QHBoxLayout;
  row->addWidget(commandButton("SpeedButton61", "Message", {90, 22}));
  row->addWidget(new QLabel("Search String"));
  form.ODCFormat = shortEdit("ODCFormat", "M,A", 80);
  row->addWidget(form.ODCFormat);
  row->addWidget(new QLabel("Tide Ht."));
  form.ODCTide = shortEdit("ODCTide", "0.00", 70);
  row->addWidget(form.ODCTide);
  row->addStretch();
  layout->addLayout(row);
  form.ODCMemo = logMemo("ODCMemo", "Valid ODC strings");
  layout->addWidget(boxAround("Date and Time Stamped NMEA GGA Log", form.ODCMemo), 1);
  auto *foot = new QHBoxLayout;
  form.ODCCount = namedLabel("ODCCount", "Valid Data Count: ");
  foot->addWidget(form.ODCCount);
  foot->addStretch();
  foot->addWidget(commandButton("SpeedButtonHB", "Convert To (U)TM", {120, 22}));
  layout->addLayout(foot);
}

} // namespace

// Translates a page into the members its commands work on. The TM page, index 2, yields Datum5 and
// Datum6, the edits North3, East3 and Height3 against Easting, Northing and null, and the grids
// utmDMS and utmEN. Users of rightPoint must allow for that null.
const TGeoForm::PageSides &TGeoForm::sides(ConversionPage page) const {
  // Built once, at the first call, and then shared. It holds member pointers and no widgets, so it
  // is valid for any TGeoForm and even before the pages exist; the widgets are looked up when a
  // pointer is applied to a form.
  static const Sides table = [] {
    Sides s{};
    for (std::size_t i = 0; i < 4; ++i) {
      const PageSpec &p = kPages[i];
      s[i] = {p.left.datum,
              p.right.datum,
              kPointBoxes[p.left.pointBox].edits,
              kPointBoxes[p.right.pointBox].edits,
              kGrids[p.left.grid].grid,
              kGrids[p.right.grid].grid};
    }
    return s;
  }();
  // The value is used as an index without a check, so it must lie between 0 and 3.
  return table[static_cast<std::size_t>(page)];
}

void TGeoForm::buildMenus() {
  ToolBar1 = new QMenuBar;
  ToolBar1->setObjectName("ToolBar1");
  // Keeps the bar inside the window on platforms such as macOS, which would otherwise move the
  // menus to the system's own menu bar.
  ToolBar1->setNativeMenuBar(false);
  setMenuBar(ToolBar1);

  // Adds an entry, stores it in the member passed as slot and connects the handler through guard,
  // so an exception ends in the application's error box and does not escape into Qt's event loop.
  // With a null handler the entry is made and the caller connects it.
  auto action = [this](QMenu *menu, QAction *&slot, const char *name, const QString &caption,
                       void (TGeoForm::*handler)()) {
    slot = menu->addAction(caption);
    slot->setObjectName(name);
    if (handler)
      connect(slot, &QAction::triggered, this,
              [this, handler] { guard([=, this] { (this->*handler)(); }); });
  };
  auto menuButton = [this](const char *caption) { return ToolBar1->addMenu(caption); };

  QMenu *file = menuButton("File");
  // Runs the same handler as the purge entry of the grids' context menu below, so both entries act
  // alike. They are nevertheless two actions: hiding or disabling one leaves the other as it is.
  action(file, PurgeTransformationCells1, "PurgeTransformationCells1", "Purge Transformation Cells",
         &TGeoForm::PurgeAllConversionTables1Click);
  file->addSeparator();
  action(file, Exit2, "Exit2", "Exit", &TGeoForm::Exit1Click);

  QMenu *tools = menuButton("Tools");
  struct PageItem {
    QAction *TGeoForm::*slot;
    const char *name;
    const char *caption;
    int page;
  };
  // The last value of an entry is a tab index. This table therefore has to change together with
  // the order in which buildPages and buildEstimationPages add their pages.
  const PageItem pageItems[] = {
      {&TGeoForm::EarthCenteredEarthFixedCoordinateTransformation1,
       "EarthCenteredEarthFixedCoordinateTransformation1", "Earth Centered Earth Fixed", 0},
      {&TGeoForm::DatumTransformation2, "DatumTransformation2", "Ellipsoidal Datum", 1},
      {&TGeoForm::UTMTransformation1, "UTMTransformation1", "Transverse Mercator", 2},
      {&TGeoForm::XYZTransformation1, "XYZTransformation1", "3-D Coordinates Frame ", 3},
      {&TGeoForm::N2DAffneTransformation1, "N2DAffneTransformation1", "2-D Affine", 4},
      {&TGeoForm::HelmertTransformation2D1, "HelmertTransformation2D1", "2-D Similarity ", 5},
      {&TGeoForm::InverseCoordinateFrameCalculation1, "InverseCoordinateFrameCalculation1",
       "3-D Transformation Parameters Estimation", 6},
      {&TGeoForm::GeoreferencigImage1, "GeoreferencigImage1", "Image Map Referencing ", 7},
  };
  for (const PageItem &item : pageItems) {
    // Splits the list into three groups: entries 0 to 3 for the two-sided pages, 4 to 6 for the
    // parameter estimations, and 7 by itself.
    if (item.page == 4 || item.page == 7) tools->addSeparator();
    action(tools, this->*item.slot, item.name, item.caption, nullptr);
    // The page index is copied into the connection because item ends with its loop pass. TabDatum
    // is read when the entry is chosen, so the menus may be built before the pages.
    connect(this->*item.slot, &QAction::triggered, this,
            [this, page = item.page] { TabDatum->setCurrentIndex(page); });
  }
  tools->addSeparator();
  action(tools, Clipboard1, "Clipboard1", "Clipboard...", &TGeoForm::Clipboard1Click);

  QMenu *settings = menuButton("Settings");
  action(settings, DatumTransformation1, "DatumTransformation1", "Datum...",
         &TGeoForm::DatumTransformation1Click);
  settings->addSeparator();
  action(settings, OpenSourceDatum1, "OpenSourceDatum1", "Open Source Datum...",
         &TGeoForm::OpenSourceDatum1Click);
  action(settings, OpenTargetDatum1, "OpenTargetDatum1", "Open Target Datum...",
         &TGeoForm::OpenTargetDatum1Click);
  settings->addSeparator();
  action(settings, Presicion1, "Presicion1", "Output Presicion...", &TGeoForm::Presicion1Click);
  settings->addSeparator();
  action(settings, CloseToTray1, "CloseToTray1", "Close To Tray", &TGeoForm::CloseToTray1Click);
  // A checkable action changes its state before it sends triggered, so CloseToTray1Click already
  // sees the new choice.
  CloseToTray1->setCheckable(true);

  QMenu *help = menuButton("Help");
  action(help, Contents1, "Contents1", "Terravix Help", &TGeoForm::Contents1Click);
  help->addSeparator();
  action(help, About1, "About1", "About Terravix...", &TGeoForm::About1Click);

  // The grid boxes and the conversion grids pop up this one menu, so a change to its entries shows
  // in all those places at once. The form is its parent and deletes it.
  MenuAllCellTransform = new QMenu(this);
  MenuAllCellTransform->setObjectName("MenuAllCellTransform");
  action(MenuAllCellTransform, PurgeAllConversionTables1, "PurgeAllConversionTables1",
         "Purge All Conversion Tables", &TGeoForm::PurgeAllConversionTables1Click);
  action(MenuAllCellTransform, RegenerateCells1, "RegenerateCells1", "Regenerate Cells",
         &TGeoForm::RegenerateCells1Click);
  // The entry exists but starts hidden, which leaves purging as the one command the menu offers at
  // first.
  RegenerateCells1->setVisible(false);
}

// This prepares the icon without showing it: a QSystemTrayIcon stays invisible until it is told to
// show, and no step here does that.
void TGeoForm::buildTray() {
  menuTray = new QMenu(this);
  menuTray->setObjectName("menuTray");
  Show1 = menuTray->addAction("Show Terravix");
  Show1->setObjectName("Show1");
  menuTray->addSeparator();
  Help1 = menuTray->addAction("Show Help");
  Help1->setObjectName("Help1");
  Help1->setCheckable(true);
  menuTray->addSeparator();
  Exit1 = menuTray->addAction("Exit");
  Exit1->setObjectName("Exit1");
  connect(Show1, &QAction::triggered, this, [this] { guard([this] { Show1Click(); }); });
  connect(Help1, &QAction::triggered, this, [this] { guard([this] { Help1Click(); }); });
  connect(Exit1, &QAction::triggered, this, [this] { guard([this] { Exit1Click(); }); });
  TrayIcon1 = new QSystemTrayIcon(this);
  TrayIcon1->setObjectName("TrayIcon1");
  TrayIcon1->setToolTip("Terravix");
  TrayIcon1->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  // The tray icon does not take ownership of the menu. The form, given as the menu's parent above,
  // deletes it.
  TrayIcon1->setContextMenu(menuTray);
}

void TGeoForm::buildPages() {
  TabDatum = new QTabWidget;
  TabDatum->setObjectName("TabDatum");
  TabDatum->setDocumentMode(true);
  // Tabs that do not fit the window's width are reached by scrolling the
  // bar.
  TabDatum->setUsesScrollButtons(true);
  setCentralWidget(TabDatum);
  for (int page = 0; page < 4; ++page)
    buildConversionPage(page);
  // Has to follow the loop. These five pages then take the indexes 4 to 8: affine, similarity,
  // datum estimation, Echovant and Depth.
  buildEstimationPages();
  // This signal comes from clicks on the tab bar. A page change made by setCurrentIndex, as from
  // the Tools menu, does not send it. A click on the bar beside the tabs reports index -1, so
  // TabDatumChange has to accept that value.
  connect(TabDatum, &QTabWidget::tabBarClicked, this,
          [this](int index) { guard([this, index] { TabDatumChange(index); }); });
  // Whichever page is shown reports the page control's new size.
  for (int i = 0; i < TabDatum->count(); ++i)
    TabDatum->widget(i)->installEventFilter(this);
}

void TGeoForm::buildConversionPage(int pageIndex) {
  const PageSpec &page = kPages[pageIndex];
  auto *sheet = new QWidget;
  sheet->setObjectName(page.sheetName);
  this->*page.sheet = sheet;
  TabDatum->addTab(sheet, page.caption);
  auto *row = new HalfSplitLayout(sheet);

  // Left comes first, so the panels reach the split layout in that order. One body builds both
  // halves; what differs between them comes from the description or from the flag left.
  for (const SideSpec *side : {&page.left, &page.right}) {
    const bool left = side == &page.left;
    auto *panel = new QWidget;
    panel->setObjectName(side->panelName);
    this->*side->panel = panel;
    row->addWidget(panel);
    auto *grid = new QGridLayout(panel);
    // The halves mirror each other: the left one has its contents in column 0 and its buttons in
    // column 1, the right one the reverse. The conversion buttons of both sides thus meet in the
    // middle of the page, and the contents column takes the spare width.
    const int content = left ? 0 : 1;
    const int buttons = left ? 1 : 0;
    grid->setColumnStretch(content, 1);

    auto *datumBox = namedBox(nullptr, "Datum Name");
    datumBox->setToolTip("Toggle datum name");
    auto *datumEdit = namedEdit(
        side->datumName, QString::fromUtf8(kClickToSelectDatum.data(), kClickToSelectDatum.size()));
    // The name cannot be typed in. The form watches the edit's events through the filter installed
    // below, and the hand cursor shows that the field takes a click.
    datumEdit->setReadOnly(true);
    datumEdit->setCursor(Qt::PointingHandCursor);
    datumEdit->installEventFilter(this);
    this->*side->datum = datumEdit;
    (new QHBoxLayout(datumBox))->addWidget(datumEdit);
    grid->addWidget(datumBox, 0, content);

    const PointBoxSpec &box = kPointBoxes[side->pointBox];
    auto *pointBox = namedBox(box.name, box.caption);
    pointBox->setToolTip(box.hint);
    auto *form = new QGridLayout(pointBox);
    // Makes a row for each edit up to the first null. Box 5 stops after easting and northing, so
    // its third label is not read; that matters, because the label is null as well.
    for (int i = 0; i < 3 && box.edits[i]; ++i) {
      auto *e = namedEdit(box.editNames[i]);
      this->*box.edits[i] = e;
      form->addWidget(new QLabel(box.labels[i]), i, 0);
      form->addWidget(e, i, 1);
      form->addWidget(new QLabel(box.units[i]), i, 2);
    }
    auto *boxButtons = new QVBoxLayout;
    if (box.toggle) {
      auto *toggle = textButton(box.toggle, "D°", "Toggle between DMS DM D", {25, 25});
      boxButtons->addWidget(toggle);
    }
    boxButtons->addWidget(glyphButton(box.copy, QStyle::SP_FileDialogNewFolder, "Copy"));
    boxButtons->addWidget(glyphButton(box.paste, QStyle::SP_DialogOpenButton, "Paste"));
    boxButtons->addStretch();
    // The small buttons get a column of their own that spans three rows, whether the box has two
    // edits or three. The stretch at the end of their layout pushes them to the top.
    form->addLayout(boxButtons, 0, 3, 3, 1);
    grid->addWidget(pointBox, 1, content);

    const QStyle::StandardPixmap arrow = left ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft;
    // Row 1 is the row of the point box, which puts the arrow level with the point it converts.
    // The grid's arrow shares the grid's row in the same way.
    grid->addWidget(glyphButton(side->pointCommand, arrow, "Convert the point"), 1, buttons,
                    Qt::AlignCenter);

    // The grid normally sits in row 2. On the right half of the TM page the projection box takes
    // row 2 and the spacing line row 3, so the grid moves to row 4. The counter carries this to
    // the shared code after the condition.
    int gridRow = 2;
    if (pageIndex == 2 && !left) {
      GrPar = namedBox("GrPar", "(U)TM Parameters, Double Click to Show/Hide");
      // The height of the closed box. It has to agree with grParOpen_, which starts as false.
      GrPar->setFixedHeight(18);
      // QGroupBox offers no signal for a double click, so the form picks it out of the box's
      // events.
      GrPar->installEventFilter(this);
      auto *tmForm = new QGridLayout(GrPar);
      // One row every 24 pixels, as the open box's height is designed for.
      tmForm->setContentsMargins(9, 2, 9, 2);
      tmForm->setVerticalSpacing(2);
      struct TmEdit {
        QLineEdit *TGeoForm::*edit;
        const char *name, *label, *unit, *text;
      } tmEdits[] = {{&TGeoForm::CM, "CM", "Central Meridian:", "d/dm/dms", "51"},
                     {&TGeoForm::RL, "RL", "Reference Latidute:", "d/dm/dms", "0"},
                     {&TGeoForm::SF, "SF", "Scale Factor:", "", "1"},
                     {&TGeoForm::FE, "FE", "False Easting:", "m", "9500000"},
                     {&TGeoForm::FN, "FN", "False Northing:", "m", "0"}};
      int r = 0;
      // The starting values go in as text, angles and lengths alike. The row advances in the last
      // of the three calls, so the five edits with their labels and units take rows 0 to 4.
      for (const TmEdit &t : tmEdits) {
        auto *e = namedEdit(t.name, t.text);
        e->setFixedWidth(73);
        this->*t.edit = e;
        tmForm->addWidget(new QLabel(t.label), r, 0);
        tmForm->addWidget(e, r, 1);
        tmForm->addWidget(new QLabel(t.unit), r++, 2);
      }
      setGrParTitleColour("black");
      // Closed, the box shows its title only, as the short box clips its
      // contents away.
      setGrParContentsVisible(false);
      grid->addWidget(GrPar, gridRow++, content);
      auto *spacing = new QHBoxLayout;
      cSpacing = new QCheckBox("Save with spacing");
      cSpacing->setObjectName("cSpacing");
      // The spacing is in metres. It starts at 0, with the check box beside it unticked.
      eSpacing = namedEdit("eSpacing", "0");
      eSpacing->setFixedWidth(60);
      spacing->addWidget(cSpacing);
      spacing->addWidget(eSpacing);
      spacing->addWidget(new QLabel("m"));
      spacing->addStretch();
      grid->addLayout(spacing, gridRow++, content);
    }
    // Height3 is the third edit of this page's left box, and the box on the right has no third
    // value to pair with it. The grey is a matter of looks: the edit stays enabled. The line has
    // to come after the loop that creates the edit.
    if (pageIndex == 2 && left) Height3->setStyleSheet("QLineEdit { background: #c0c0c0; }");

    grid->addWidget(gridFileBox(*this, kGrids[side->grid]), gridRow, content);
    // gridRow now holds the file box's row, wherever it ended up, and the stretch lets that row
    // alone take the spare height of the panel.
    grid->setRowStretch(gridRow, 1);
    grid->addWidget(glyphButton(side->gridCommand, arrow, "Convert the grid"), gridRow, buttons,
                    Qt::AlignCenter);
  }
}

void TGeoForm::buildEstimationPages() {
  buildPlanePage(*this, kAffinePage);
  buildPlanePage(*this, kSimilarityPage);
  buildHelmertPage(*this);
  buildEchovantPage(*this);
  buildDepthPage(*this);
}

void TGeoForm::createConversionGrids() {
  // Needs the pages to be built, since the layouts and buttons looked up below come from
  // gridFileBox. A pass creates one grid, stores it in its member, places it and connects its
  // menu, double click and buttons.
  for (const GridSpec &spec : kGrids) {
    auto *grid = new GridView;
    grid->setObjectName(spec.name);
    grid->headerAfterMove = spec.headerAfterMove;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this point in the coordinates of its viewport and not of the whole
    // widget, so the viewport has to do the mapping. Mapping through the grid would place the menu
    // off by the size of its headers.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
      MenuAllCellTransform->popup(grid->viewport()->mapToGlobal(at));
    });
    this->*spec.grid = grid;
    // The header and a few points stay in sight however small the window.
    grid->setMinimumHeight(kGridMinimumHeight);
    auto *layout = findChild<QVBoxLayout *>(QString(spec.name) + "Layout");
    layout->addWidget(grid);
    // Holds for four of the twelve grids: ecefDMSgrd, datumTrGrid1, datumTrGrid2 and utmDMS. The
    // others hold lengths, for which there is no angle format to toggle.
    if (spec.reader == CoordinateReader::Geographic)
      connect(grid, &GridView::gridDoubleClicked, this,
              [this, grid] { guard([this, grid] { toggleGridAngles(grid); }); });
    // The handler is copied into the connection, so the grid pointer it carries remains available
    // after this loop pass ends.
    auto bind = [this](const char *button, std::function<void()> handler) {
      connect(findChild<QToolButton *>(button), &QToolButton::clicked, this,
              [this, handler] { guard(handler); });
    };
    bind(spec.open, [this, grid] { openGrid(grid); });
    bind(spec.save, [this, grid] { saveGrid(grid); });
    bind(spec.renumber, [this, grid] { renumberGrid(grid); });
  }
}

CoordinateReader TGeoForm::readerOf(const GridView *grid) const {
  // Compares pointers against the form's current members, so it recognizes the grids that are in
  // place now. Twelve entries make a plain search cheap enough.
  for (const GridSpec &spec : kGrids)
    if (this->*spec.grid == grid) return spec.reader;
  // The answer for a grid outside the table, such as AffineGr or helmStrGrd.
  return CoordinateReader::Projected;
}

QString TGeoForm::creationHeaderOf(const GridView *grid) const {
  for (const GridSpec &spec : kGrids)
    if (this->*spec.grid == grid) return spec.header;
  // A grid outside the table gets a null string, so the caller receives no header for it rather
  // than a wrong one.
  return {};
}

// Gives the edits of a box as widgets, ready for the copy, paste and toggle commands. The box
// number must be 0 to 7, as it is not checked; for box 5 the third pointer is null.
std::array<QLineEdit *, 3> TGeoForm::pointBoxEdits(int box) const {
  const PointBoxSpec &spec = kPointBoxes[box];
  std::array<QLineEdit *, 3> edits{};
  // The member pointer is tested before it is applied, since applying a null one to the form is
  // undefined behaviour.
  for (std::size_t i = 0; i < 3; ++i)
    edits[i] = spec.edits[i] ? this->*spec.edits[i] : nullptr;
  return edits;
}

// Wires the buttons of the two-sided pages and has to run after buildPages, which creates them.
// The grids' own file buttons are not among them; createConversionGrids binds those together with
// the grids.
void TGeoForm::connectCommands() {
  // If no button has the given name, findChild returns null, and Qt then prints a warning and
  // makes no connection. A misspelt name in the tables therefore shows up as a button that does
  // nothing.
  auto bind = [this](const char *button, std::function<void()> handler) {
    connect(findChild<QToolButton *>(button), &QToolButton::clicked, this,
            [this, handler] { guard(handler); });
  };
  for (int page = 0; page < 4; ++page) {
    // The loop index becomes the ConversionPage value by a cast, so the order of kPages has to
    // match the order of that enumeration.
    const auto p = static_cast<ConversionPage>(page);
    const PageSpec &spec = kPages[page];
    bind(spec.left.pointCommand, [this, p] { convertPoint(p, Direction::LeftToRight); });
    bind(spec.left.gridCommand, [this, p] { convertGrid(p, Direction::LeftToRight); });
    bind(spec.right.pointCommand, [this, p] { convertPoint(p, Direction::RightToLeft); });
    bind(spec.right.gridCommand, [this, p] { convertGrid(p, Direction::RightToLeft); });
  }
  for (int box = 0; box < 8; ++box) {
    const PointBoxSpec &spec = kPointBoxes[box];
    bind(spec.copy, [this, box] { copyPoint(box); });
    bind(spec.paste, [this, box] { pastePoint(box); });
    if (spec.toggle)
      bind(spec.toggle, [this, box] {
        // Looks the edits up at the click and passes the first two, latitude and longitude; the
        // height has no angle format. Boxes 0, 2, 3 and 4 have such a button.
        auto edits = pointBoxEdits(box);
        toggleAngles(edits[0], edits[1]);
      });
  }
}

} // namespace terravix
