// The commands of the "Echovant" and "Depth" pages over their controls:
// loading and filtering the day's logs, the processing run and the depth
// strings, and the spaced copy of the projected grid.
#pragma once

#include "terravix/core/string_grid.h"
#include "terravix/postprocess/survey_lists.h"
#include "terravix/processing_windows/estimation_pages.h"

#include "platform/qt/dialogs.h"

#include <QString>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace terravix {

class TfSV;

// The controls of the two pages. The "Echovant" commands need every
// "Echovant" control (fSV only with "Use SVP"); the "Depth" commands need the
// "Depth" controls and TempMemo.
struct SurveyPage {
  QWidget *owner = nullptr;
  platform::qt::MessageBoxes &messages;
  platform::qt::FileDialogs &files;
  std::function<void(const QString &)> setStatusPanel2{};
  // The first status panel: the outcome of the last run in a few words.
  std::function<void(const QString &)> setStatusPanel0{};

  // "Echovant"
  QPlainTextEdit *GPSMemo = nullptr, *SonarMemo = nullptr, *TempMemo = nullptr;
  QLineEdit *GGAFormat = nullptr, *GPSIntervalEdit = nullptr, *Draft = nullptr, *Tide = nullptr,
            *SV = nullptr;
  QComboBox *FixKind = nullptr, *GoodFixKind = nullptr, *SensorFormatString = nullptr,
            *ZeroDepth = nullptr;
  QCheckBox *cSVP = nullptr;
  QLabel *GPSCount = nullptr, *SonarCount = nullptr;
  QAbstractButton *bConvertUTM = nullptr;
  QProgressBar *progbar = nullptr;
  TfSV *fSV = nullptr;
  // "Depth"
  QPlainTextEdit *ODCMemo = nullptr;
  QLineEdit *ODCFormat = nullptr, *ODCTide = nullptr;
  QLabel *ODCCount = nullptr;
  // The geographic grid of the projection page, and bringing that page
  // forward.
  GridAccess utmDMS{};
  std::function<void()> showProjectionPage{};
  // The date and time of the run as the process formats write them.
  std::function<QString()> now{};

  // The full name last chosen in the GPS-log dialog.
  QString gpsLogPath{};
};

// The lines of a memo (as its plain text reads them), and a memo set from
// lines: one block each, or for a log of more lines than a document makes
// blocks for quickly, one block per run of lines parted by line separators.
std::vector<std::string> memoLines(const QPlainTextEdit &memo);
void setMemoLines(QPlainTextEdit &memo, std::span<const std::string> lines);
// The memo set, as setMemoLines would set it, to the lines of a file's text
// (as postprocess::splitFileLines parts them) that contain `search` (with
// Drop, those that do not), read from the text where it lies: no list of the
// lines is made, so a file of millions of short lines costs little beyond its
// text and the memo's. Answers how many lines the memo shows. Given
// `overlong`, the lines longer than postprocess::kLongestTextLine are left
// out and counted there.
std::size_t setMemoFileText(QPlainTextEdit &memo, std::string_view text, std::string_view search,
                            postprocess::Filter filter, std::size_t *overlong = nullptr);

// SpeedButton55Click ("NMEA GGA"), SpeedButton56Click ("NMEA SENSOR"),
// SpeedButton61Click ("Message").
void loadGnssLog(SurveyPage &page);
void loadSounderLog(SurveyPage &page);
void loadDepthStrings(SurveyPage &page);
// SpeedButton58Click ("Clean Fix :"), SpeedButton59Click ("Keep Fix :"),
// SpeedButton60Click ("Clean '0' depth").
void cleanFix(SurveyPage &page);
void keepFix(SurveyPage &page);
void cleanZeroDepth(SurveyPage &page);
// bConvertUTMClick: true when the processed file was written. Without a
// GNSS log to name the file after, or without soundings, it says so and
// writes nothing; the soundings it leaves out are counted beside the records
// written.
bool processSurveyDay(SurveyPage &page);
// SpeedButtonHBClick. Without a line that gives a position and a depth it
// says so and changes nothing.
void convertDepthStrings(SurveyPage &page);
// cSVPClick.
void useVelocityTableClick(SurveyPage &page);

// Writes the spaced copy of a saved projected grid; false after an error box.
bool saveWithSpacing(const StringGrid &projected, const QString &savedPath, long double spacing,
                     platform::qt::MessageBoxes &messages, QWidget *owner);

} // namespace terravix
