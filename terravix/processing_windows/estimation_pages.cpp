/*
 * Control points go from a text file into a grid, an estimator turns the grid's rows into
 * parameters and a report, and those parameters then transform a point list or define a datum. The
 * plane pages keep their parameters as label text and hand that text back when a list is
 * transformed; the Helmert page also keeps datum texts for the Set As New Datum window. Grids
 * carry their header in row 0, so points number one less than rows. An estimate must succeed
 * before either use of its parameters.
 */
#include "terravix/processing_windows/estimation_pages.h"

#include "terravix/core/coordinate_file.h"
#include "terravix/core/errors.h"
#include "terravix/estimation/messages.h"
#include "terravix/estimation/plane_estimation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <array>

namespace terravix {
namespace {

using platform::qt::MessageButtons;
using platform::qt::MessageIcon;

void warn(platform::qt::MessageBoxes &messages, QWidget *owner, const std::string &text) {
  messages.show(owner, kMessageCaption, QString::fromStdString(text), MessageIcon::Warning,
                MessageButtons::Ok);
}

std::optional<QString> chooseTextFile(EstimationServices &services) {
  platform::qt::FileDialogOptions options;
  options.title = kOpenAsciiTitle;
  options.filter = kTextFileFilter;
  options.defaultExtension = "txt";
  return services.files.openFile(services.owner, options);
}

// Reads a control-point file into the grid; nothing (after the error box)
// when the file cannot be read. The first status panel tells how many lines
// gave points.
std::optional<ReadOutcome> readInto(GridAccess &grid, CoordinateReader reader, const QString &path,
                                    EstimationServices &services) {
  // Declared outside the lambda because the edit callback returns nothing; the result comes back
  // through the captured reference.
  ReadOutcome outcome;
  try {
    grid.edit([&](StringGrid &g) { outcome = readCoordinateFile(reader, path.toStdString(), g); });
  } catch (const TerravixError &error) {
    // Only a TerravixError becomes a message box; other exceptions pass on to the caller.
    services.messages.show(services.owner, kMessageCaption, error.what(), MessageIcon::Error,
                           MessageButtons::Ok);
    return std::nullopt;
  }
  // With 12 points and one skipped line the text is "12 points read, 1 line skipped"; zero takes
  // the plural.
  if (services.setStatusPanel0)
    services.setStatusPanel0(QString("%1 point%2 read, %3 line%4 skipped")
                                 .arg(outcome.points)
                                 .arg(outcome.points == 1 ? "" : "s")
                                 .arg(outcome.skipped())
                                 .arg(outcome.skipped() == 1 ? "" : "s"));
  return outcome;
}

// Lines lost from a file that still gave enough points: the page's own
// warnings cover a file that gave too few.
void warnOfLostLines(const ReadOutcome &outcome, CoordinateReader reader, const QString &path,
                     EstimationServices &services) {
  if (outcome.lostLines())
    warn(services.messages, services.owner,
         "Not every line of " + path.toStdString() + " was read: " + readSummary(reader, outcome));
}

void clearList(GridAccess &list) {
  list.edit([](StringGrid &g) { ClearGrid(g); });
}

// The list named here must stay in step with the choice of `from` in applyPlanePage.
std::string nothingToTransformMessage(bool forward) {
  return std::string("There is nothing to transform: the ") + (forward ? "SOURCE" : "TARGET") +
         " list holds no point. Open a file into it first.";
}

// Counts points without the header row, so it compares with rowCount() - 1.
int minimumPoints(PlaneKind kind) {
  return kind == PlaneKind::Affine ? estimation::kAffineMinimumPoints
                                   : estimation::kSimilarityMinimumPoints;
}

} // namespace

// Row indexes carry over unchanged: a grid of 4 rows and 5 columns gives 4 rows of 5 texts, the
// header at index 0 and three points after it.
estimation::TextRows gridRows(const StringGrid &grid) {
  estimation::TextRows rows(static_cast<std::size_t>(grid.rowCount()));
  for (int r = 0; r < grid.rowCount(); ++r)
    for (int c = 0; c < grid.colCount(); ++c)
      rows[static_cast<std::size_t>(r)].emplace_back(grid.cell(c, r));
  return rows;
}

void openControlPointFile(PlanePage &page, EstimationServices &services) {
  const auto path = chooseTextFile(services);
  // A cancelled dialog leaves the page as it was; the steps below replace its contents.
  if (!path) return;
  if (services.setStatusPanel2) services.setStatusPanel2(*path);
  // The page is emptied before the read, so a file that fails to load does not leave the previous
  // file's points on screen under the new name.
  page.controlPoints.edit([](StringGrid &g) {
    ClearGrid(g);
    g.setColCount(5);
    SetGridHeader(g, "No X(E)old Y(N)old  X(E)new Y(N)new");
  });
  // applyPlanePage takes its parameters from these labels; left filled, they would let the
  // previous file's estimate be applied.
  for (auto *label : page.parameterLabels)
    label->clear();
  if (page.fileName) page.fileName->setText(*path);
  clearList(page.targetList);
  clearList(page.sourceList);
  const auto outcome = readInto(page.controlPoints, CoordinateReader::CommonPoint, *path, services);
  if (!outcome) return;
  const int rows = page.controlPoints.read().rowCount();
  if (auto message = estimation::controlPointCountMessage(rows, minimumPoints(page.kind)))
    services.messages.show(services.owner, kMessageCaption, QString::fromStdString(*message),
                           MessageIcon::Information, MessageButtons::Ok);
  // One row is the header: with a minimum of 3, a grid of 4 rows passes and one of 3 does not.
  if (rows - 1 >= minimumPoints(page.kind))
    warnOfLostLines(*outcome, CoordinateReader::CommonPoint, *path, services);
}

bool estimatePlanePage(PlanePage &page, EstimationServices &services) {
  const auto rows = gridRows(page.controlPoints.read());
  const auto estimate = page.kind == PlaneKind::Affine ? estimation::estimateAffine(rows)
                                                       : estimation::estimateSimilarity(rows);
  // Nothing is cleared or set before the estimate has succeeded.
  if (!estimate.solved) {
    warn(services.messages, services.owner, estimate.warning);
    return false;
  }
  // Both lists may hold points transformed with the earlier parameters, which would no longer
  // agree with the labels set below.
  clearList(page.sourceList);
  clearList(page.targetList);
  // The shorter list ends the loop: with 6 labels and 4 texts, the last two labels would keep
  // their old text.
  for (std::size_t i = 0; i < page.parameterLabels.size() && i < estimate.parameterTexts.size();
       ++i)
    page.parameterLabels[i]->setText(QString::fromStdString(estimate.parameterTexts[i]));
  // The report window is built each time but shown only when the page's report box is checked. It
  // runs modally, so this function then returns after it closes.
  presentReport(services.currentReport, services.owner, services.messages, services.files,
                services.modal, services.reportBoxes, page.reportBox, estimate.report);
  return true;
}

void applyPlanePage(PlanePage &page, estimation::ApplyDirection direction, int distanceDecimals,
                    platform::qt::MessageBoxes &messages) {
  const bool forward = direction == estimation::ApplyDirection::Forward;
  // The inverse direction reads the target list and overwrites the source list.
  GridAccess &from = forward ? page.sourceList : page.targetList;
  GridAccess &to = forward ? page.targetList : page.sourceList;
  std::vector<std::string> labels;
  // The transform works from the parameters as displayed, not from numbers kept since the
  // estimate.
  for (auto *label : page.parameterLabels)
    labels.push_back(label->text().toStdString());
  // The trial run and the real run share this call, so both use the same kind, direction, labels
  // and decimals.
  const auto apply = [&](const estimation::TextRows &rows,
                         const estimation::ApplyProgress &progress) {
    return page.kind == PlaneKind::Affine
               ? estimation::applyAffine(direction, labels, rows, distanceDecimals, progress)
               : estimation::applySimilarity(direction, labels, rows, distanceDecimals, progress);
  };
  // Without usable parameters, or without points to transform, nothing
  // changes: neither list, nor the progress bar.
  const auto check = apply(estimation::TextRows{}, {});
  // The empty run above tests the labels alone, so the list has to be tested for points
  // separately.
  const bool nothingToTransform = !holdsPoints(from.read(), 1, 2);
  if (!check.parametersUsable || nothingToTransform) {
    // Unusable parameters are reported first, even when the list is empty too.
    warn(messages, page.progress,
         check.parametersUsable ? nothingToTransformMessage(forward) : check.warning);
    return;
  }
  const auto rows = gridRows(from.read());
  if (page.progress) {
    // The header row counts here: 10 points give a range of 0 to 11.
    page.progress->setRange(0, static_cast<int>(rows.size()));
    page.progress->show();
  }
  const auto result = apply(rows, [&page](int row) {
    if (page.progress) page.progress->setValue(row);
  });
  // Stopped at its first row, the apply transformed nothing: the list it
  // would fill keeps its points.
  if (!result.ok && result.rowsWritten == 0) {
    if (page.progress) page.progress->hide();
    warn(messages, page.progress, result.warning);
    return;
  }
  // The target is cleared only once there are rows to put in it; `rows` and `result` are separate
  // copies of the data.
  clearList(to);
  to.edit([&](StringGrid &g) {
    g.setRowCount(static_cast<int>(result.rows.size()));
    // Row 0 is left to the header. If the fourth point stops the transform, rowsWritten is 3 and
    // rows 1 to 3 are filled.
    for (int r = 1; r <= result.rowsWritten; ++r) {
      const auto &row = result.rows[static_cast<std::size_t>(r)];
      // The views point into strings owned by `result`, which outlives the call.
      const std::array<std::string_view, 4> cells{row[0], row[1], row[2], row[3]};
      g.setCells(r, 0, cells);
    }
  });
  if (page.progress) page.progress->hide();
  // A partial result stays in the list, and the warning follows once it is visible.
  if (!result.ok) warn(messages, page.progress, result.warning);
}

void openHelmertFile(HelmertPage &page, EstimationServices &services) {
  const auto path = chooseTextFile(services);
  if (!path) return;
  page.controlPoints.edit([](StringGrid &g) {
    ClearGrid(g);
    g.setColCount(7);
    SetGridHeader(g, "No Xwgs Ywgs Zwgs Xloc Yloc Zloc");
  });
  const auto outcome = readInto(page.controlPoints, CoordinateReader::CommonXYZ, *path, services);
  if (!outcome) return;
  // The added 1 stands for the header row. The status panel names the file only when it holds
  // enough points.
  if (page.controlPoints.read().rowCount() >= estimation::kHelmertMinimumPoints + 1) {
    if (services.setStatusPanel2) services.setStatusPanel2("File: " + *path);
    warnOfLostLines(*outcome, CoordinateReader::CommonXYZ, *path, services);
  } else {
    services.messages.show(services.owner, kMessageCaption, estimation::kIncorrectCoordinateFile,
                           MessageIcon::Information, MessageButtons::Ok);
  }
}

bool estimateHelmertPage(HelmertPage &page, EstimationServices &services,
                         estimation::ReportDecimals decimals) {
  // The WGS-84 captions; their designed texts when a page has none.
  const std::string semiMajorAxis = page.SemiM ? page.SemiM->text().toStdString() : "6378137";
  const std::string inverseFlattening =
      page.IFlat ? page.IFlat->text().toStdString() : "298.257223563";
  const auto estimate = estimation::estimateHelmert(gridRows(page.controlPoints.read()),
                                                    semiMajorAxis, inverseFlattening, decimals);
  if (!estimate.solved) {
    // Too few points changes nothing; a solve that went wrong takes the
    // datum button away.
    if (estimate.warning != estimation::noSolutionMessage(estimation::kHelmertMinimumPoints)) {
      if (page.BitBtnHelmert) page.BitBtnHelmert->setEnabled(false);
      // setAsNewDatum tests these texts itself, so they are dropped together with the button.
      page.datumTexts.reset();
    }
    warn(services.messages, services.owner, estimate.warning);
    return false;
  }
  const auto &l = estimate.labels;
  const std::pair<QLabel *, const std::string *> labels[] = {
      {page.scale, &l.scale}, {page.rx, &l.rx}, {page.ry, &l.ry}, {page.rz, &l.rz},
      {page.dx, &l.dx},       {page.dy, &l.dy}, {page.dz, &l.dz}};
  for (const auto &[label, text] : labels)
    if (label) label->setText(QString::fromStdString(*text));
  // Built from datumParameters rather than from the label texts, since the datum window needs its
  // own form of the model.
  page.datumTexts = estimation::datumDefinitionTexts(estimate.datumParameters);
  presentReport(services.currentReport, services.owner, services.messages, services.files,
                services.modal, services.reportBoxes, page.ChkBoxHlm, estimate.report);
  // Enabled last, when datumTexts is filled and any report window has closed.
  if (page.BitBtnHelmert) page.BitBtnHelmert->setEnabled(true);
  return true;
}

void setAsNewDatum(HelmertPage &page, EstimationServices &services, DatumEdits datumA,
                   DatumEdits datumB) {
  if (!page.datumTexts) return; // the button is enabled only after a solve
  // The window takes its own copy of the texts but writes through the caller's edit pointers,
  // which must stay valid until exec returns.
  TFormEnterData window(services.messages, datumA, datumB, *page.datumTexts, services.owner);
  services.modal.exec(window);
}

} // namespace terravix
