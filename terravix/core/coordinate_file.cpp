#include "terravix/core/coordinate_file.h"

#include "terravix/core/number_text.h"
#include "terravix/core/text_file.h"

#include "platform/text/number_format.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace terravix {
namespace {

constexpr int kMaxNumbers = 7;

// The cells of the point a line gives, before the grid takes them: views of
// the line where a cell is a field as it stands, of `written` where it is
// written anew. The written texts keep their room from line to line.
struct Row {
  std::array<std::string_view, kMaxNumbers> cells{};
  std::array<std::string, kMaxNumbers> written{};
  // The first cell given a number beyond the range of numbers, and that
  // number's field: the line is then no point.
  int beyondRangeColumn = 0;
  std::string_view beyondRangeText;

  void clear() {
    cells = {};
    for (std::string &text : written)
      text.clear();
    beyondRangeColumn = 0;
    beyondRangeText = {};
  }
  void noteBeyondRange(int col, std::string_view text) {
    if (beyondRangeColumn == 0) {
      beyondRangeColumn = col;
      beyondRangeText = text;
    }
  }
};

// A line read as an identifier followed by numbers: the sscanf-style count
// of fields (identifier included) and the values.
struct Fields {
  int count = 0;
  std::string_view id;
  std::array<long double, kMaxNumbers> p{};
  // The fields the numbers were read from, when whole. A number beyond the
  // range of numbers is an infinity, which no cell takes.
  std::array<std::string_view, kMaxNumbers> texts{};
  // Every number was a whole field of the line. A scan also takes a number
  // from the start of a field ("4O", "41,5", "1.5.3"), which the file does
  // not hold.
  bool whole = true;
};

bool isFieldSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::size_t skipFieldSpace(std::string_view line, std::size_t pos) {
  while (pos < line.size() && isFieldSpace(line[pos]))
    ++pos;
  return pos;
}

// Up to `numbers` numbers from `pos` on, as "%Lf %Lf ..." reads them: each
// after optional white space, the longest number at the start of what
// follows (one beyond the range of numbers too, which the layouts then
// refuse by name rather than take the line for one of fewer numbers). A
// number is a whole field when white space or the end of the line follows
// it; as every field before it was whole too, it is then the field itself,
// so one reading both takes the number and checks the field. Returns how
// many were read.
int readNumbers(std::string_view line, std::size_t pos, int numbers, Fields &f) {
  int read = 0;
  while (read < numbers) {
    pos = skipFieldSpace(line, pos);
    std::size_t length = 0;
    const auto value = readNumberAt(line.substr(pos), length);
    if (!value) break;
    const std::size_t end = pos + length;
    f.whole = f.whole && (end == line.size() || isFieldSpace(line[end]));
    f.p[static_cast<std::size_t>(read)] = *value;
    f.texts[static_cast<std::size_t>(read)] = line.substr(pos, length);
    ++read;
    pos = end;
  }
  return read;
}

// What the scans of one line saw.
struct LineScans {
  bool cut = false; // some scan took a number from part of a field
  Fields note(const Fields &f) {
    cut = cut || !f.whole;
    return f;
  }
  std::string_view line;
};

// The line read as "%s%Lf%Lf..." with `numbers` numbers: -1 when it holds
// no word at all, which leaves no identifier field to be whole.
Fields scanWithId(LineScans &scans, int numbers) {
  const std::string_view line = scans.line;
  Fields f;
  const std::size_t start = skipFieldSpace(line, 0);
  if (start == line.size()) {
    f.count = -1;
    f.whole = false;
    return scans.note(f);
  }
  std::size_t end = start;
  while (end < line.size() && !isFieldSpace(line[end]))
    ++end;
  f.id = line.substr(start, end - start);
  f.count = 1 + readNumbers(line, end, numbers, f);
  return scans.note(f);
}

// The line read as numbers only.
Fields scanNumbers(LineScans &scans, int numbers) {
  Fields f;
  f.count = readNumbers(scans.line, 0, numbers, f);
  return scans.note(f);
}

// Number `i` of the line appended in the general format.
void appendNumber(std::string &text, const Fields &f, std::size_t i) {
  if (platform::text::isGeneralText(f.texts[i]))
    text.append(f.texts[i]);
  else
    platform::text::appendGeneral(text, f.p[i]);
}

void setText(Row &row, int col, std::string_view text) {
  row.cells[static_cast<std::size_t>(col)] = text;
}

// A number's own field when that is already its general text, as it mostly
// is; otherwise the general text written.
void setNumber(Row &row, int col, const Fields &f, std::size_t i) {
  const auto c = static_cast<std::size_t>(col);
  if (!std::isfinite(f.p[i])) return row.noteBeyondRange(col, f.texts[i]);
  if (platform::text::isGeneralText(f.texts[i])) {
    row.cells[c] = f.texts[i];
    return;
  }
  platform::text::appendGeneral(row.written[c], f.p[i]);
  row.cells[c] = row.written[c];
}

// Whether numbers `first` to `first` + `count` - 1 are each their general
// text with one blank between them in the line, as an angle mostly stands:
// the line's own text is then the cell's.
bool asOneText(const Fields &f, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i) {
    if (!platform::text::isGeneralText(f.texts[i])) return false;
    if (i == first) continue;
    const std::string_view before = f.texts[i - 1];
    const char *gap = before.data() + before.size();
    if (f.texts[i].data() != gap + 1 || *gap != ' ') return false;
  }
  return true;
}

// Numbers `first` to `first` + `count` - 1 separated by blanks in one cell:
// an angle in the D M or D M S form.
void setAngle(Row &row, int col, const Fields &f, std::size_t first, std::size_t count) {
  const auto c = static_cast<std::size_t>(col);
  for (std::size_t i = first; i < first + count; ++i)
    if (!std::isfinite(f.p[i])) return row.noteBeyondRange(col, f.texts[i]);
  if (asOneText(f, first, count)) {
    const std::string_view last = f.texts[first + count - 1];
    row.cells[c] =
        std::string_view(f.texts[first].data(), static_cast<std::size_t>(last.data() + last.size() -
                                                                         f.texts[first].data()));
    return;
  }
  std::string &text = row.written[c];
  for (std::size_t i = first; i < first + count; ++i) {
    if (i > first) text.push_back(' ');
    appendNumber(text, f, i);
  }
  row.cells[c] = text;
}

bool readXYZLine(LineScans &scans, Row &row) {
  Fields f = scanWithId(scans, 3);
  if (f.count == 4) {
    if (!f.whole) return false;
    setText(row, 0, f.id);
    for (int c = 1; c <= 3; ++c)
      setNumber(row, c, f, static_cast<std::size_t>(c - 1));
    return true;
  }
  if (f.count == 3) {
    // Three numbers without an identifier; a leading word that is no number
    // leaves the line unread rather than filling the row with stale values.
    Fields n = scanNumbers(scans, 3);
    if (n.count != 3 || !n.whole) return false;
    for (int c = 1; c <= 3; ++c)
      setNumber(row, c, n, static_cast<std::size_t>(c - 1));
    return true;
  }
  return false;
}

bool readProjectedLine(LineScans &scans, Row &row) {
  Fields f = scanWithId(scans, 3);
  if (f.count == 4 || f.count == 3) {
    if (!f.whole) return false;
    setText(row, 0, f.id);
    for (int c = 1; c < f.count; ++c)
      setNumber(row, c, f, static_cast<std::size_t>(c - 1));
    return true;
  }
  if (f.count == 2) {
    Fields n = scanNumbers(scans, 2);
    if (n.count != 2 || !n.whole) return false;
    setNumber(row, 1, n, 0);
    setNumber(row, 2, n, 1);
    return true;
  }
  return false;
}

// Columns 1 to 3 from seven (DMS), five (DM) or three (D) numbers.
bool writeAngles(const Fields &f, int numbers, Row &row) {
  switch (numbers) {
  case 7:
    setAngle(row, 1, f, 0, 3);
    setAngle(row, 2, f, 3, 3);
    setNumber(row, 3, f, 6);
    return true;
  case 5:
    setAngle(row, 1, f, 0, 2);
    setAngle(row, 2, f, 2, 2);
    setNumber(row, 3, f, 4);
    return true;
  case 3:
    for (int c = 1; c <= 3; ++c)
      setNumber(row, c, f, static_cast<std::size_t>(c - 1));
    return true;
  default:
    return false;
  }
}

struct GeographicState {
  bool sawSecondNumber = false;
  long double lastSecond = 0;
};

bool readGeographicLine(LineScans &scans, Row &row, GeographicState &state) {
  Fields f = scanWithId(scans, kMaxNumbers);
  if (f.count >= 3) {
    state.sawSecondNumber = true;
    state.lastSecond = f.p[1];
  }
  if (f.count == 8 || f.count == 6 || f.count == 4) {
    if (!f.whole) return false;
    setText(row, 0, f.id);
    return writeAngles(f, f.count - 1, row);
  }
  Fields n = scanNumbers(scans, kMaxNumbers);
  if (n.count >= 2) {
    state.sawSecondNumber = true;
    state.lastSecond = n.p[1];
  }
  if (!n.whole) return false;
  if (n.count == 2) {
    setNumber(row, 1, n, 0);
    setNumber(row, 2, n, 1);
    return true;
  }
  return writeAngles(n, n.count, row);
}

bool readCommonLine(LineScans &scans, Row &row, int numbers) {
  Fields f = scanWithId(scans, numbers);
  if (f.count != numbers + 1 || !f.whole) return false;
  setText(row, 0, f.id);
  for (int c = 1; c <= numbers; ++c)
    setNumber(row, c, f, static_cast<std::size_t>(c - 1));
  return true;
}

// Whether any blank-separated field of the line is a number.
bool holdsANumber(std::string_view line) {
  std::size_t pos = 0;
  while ((pos = line.find_first_not_of(" \t", pos)) != std::string_view::npos) {
    std::size_t end = line.find_first_of(" \t", pos);
    if (end == std::string_view::npos) end = line.size();
    if (wholeNumber(line.substr(pos, end - pos))) return true;
    pos = end;
  }
  return false;
}

std::string counted(int count, const char *one, const char *many) {
  std::string text = std::to_string(count);
  text += ' ';
  text += count == 1 ? one : many;
  return text;
}

// The name of a reader's column `col` (from 1), as the headers of its grids
// name it.
std::string_view columnName(CoordinateReader reader, int col) {
  static constexpr std::array<std::string_view, kMaxNumbers> kXYZ{"X", "Y", "Z"},
      kProjected{"Easting", "Northing", "Elevation"},
      kGeographic{"Latitude", "Longitude", "Height"},
      kCommonPoint{"X(E)old", "Y(N)old", "X(E)new", "Y(N)new"},
      kCommonXYZ{"Xwgs", "Ywgs", "Zwgs", "Xloc", "Yloc", "Zloc"};
  const auto at = static_cast<std::size_t>(col - 1);
  switch (reader) {
  case CoordinateReader::XYZ:
    return kXYZ[at];
  case CoordinateReader::Projected:
    return kProjected[at];
  case CoordinateReader::Geographic:
    return kGeographic[at];
  case CoordinateReader::CommonPoint:
    return kCommonPoint[at];
  case CoordinateReader::CommonXYZ:
    return kCommonXYZ[at];
  }
  return {};
}

// The line layouts a reader takes, as the operator reads them.
const char *layoutsOf(CoordinateReader reader) {
  switch (reader) {
  case CoordinateReader::XYZ:
    return "an identifier and X, Y, Z, or X, Y, Z";
  case CoordinateReader::Projected:
    return "an identifier, easting, northing and elevation, an identifier, easting and northing, "
           "or easting and northing";
  case CoordinateReader::Geographic:
    return "latitude, longitude and height as D, D M or D M S numbers, with or without an "
           "identifier before them";
  case CoordinateReader::CommonPoint:
    return "an identifier, then x and y of the source and X and Y of the target system";
  case CoordinateReader::CommonXYZ:
    return "an identifier, then X, Y, Z of WGS-84 and X, Y, Z of the local datum";
  }
  return "";
}

} // namespace

std::string readSummary(CoordinateReader reader, const ReadOutcome &outcome) {
  std::string text = counted(outcome.points, "point", "points");
  text += " read from ";
  text += counted(outcome.lines, "line", "lines");
  if (outcome.skipped() > 0) {
    text += "; ";
    text += counted(outcome.skipped(), "line", "lines");
    text += " skipped:";
    const char *separator = " ";
    auto reason = [&](int count, std::string_view why) {
      if (count == 0) return;
      text += separator;
      text += std::to_string(count);
      text += why;
      separator = ", ";
    };
    // The lines of one reason, by number: "line 4" or "lines 1, 2 and 3",
    // the first ten, and how many more.
    const auto lines = [](const std::vector<int> &at, int count) {
      std::string named = at.size() == 1 ? "line " : "lines ";
      for (std::size_t i = 0; i < at.size(); ++i) {
        if (i > 0)
          named += i + 1 == at.size() && count == static_cast<int>(at.size()) ? " and " : ", ";
        named += std::to_string(at[i]);
      }
      if (count > static_cast<int>(at.size()))
        named += " and " + std::to_string(count - static_cast<int>(at.size())) + " more";
      return named;
    };
    reason(outcome.withoutNumbers, " without numbers separated by blanks or tabs (" +
                                       lines(outcome.withoutNumbersAt, outcome.withoutNumbers) +
                                       ')');
    reason(outcome.notWhollyNumbers,
           " with a field that is not wholly a number (" +
               lines(outcome.notWhollyNumbersAt, outcome.notWhollyNumbers) + ')');
    if (outcome.beyondRange > 0) {
      std::string why = " with a value ";
      why += kBeyondTheRange;
      why += " (";
      for (std::size_t i = 0; i < outcome.beyondRangeAt.size(); ++i) {
        const ReadOutcome::Refusal &refused = outcome.beyondRangeAt[i];
        if (i > 0) why += "; ";
        why += "line ";
        why += std::to_string(refused.line);
        if (!refused.point.empty()) {
          why += ", point \"";
          why += platform::text::quotedExcerpt(refused.point);
          why += '"';
        }
        why += ": ";
        why += refused.field;
        why += " \"";
        why += platform::text::quotedExcerpt(refused.text);
        why += '"';
      }
      const int more = outcome.beyondRange - static_cast<int>(outcome.beyondRangeAt.size());
      if (more > 0) why += "; and " + std::to_string(more) + " more";
      why += ')';
      reason(outcome.beyondRange, why);
    }
    reason(outcome.outOfLayout, std::string(" without the columns this grid takes (") +
                                    layoutsOf(reader) + "; " +
                                    lines(outcome.outOfLayoutAt, outcome.outOfLayout) + ')');
  }
  text += '.';
  if (outcome.binary) text += " The file holds binary data: it is not a text file of coordinates.";
  return text;
}

int readerColumns(CoordinateReader reader) {
  switch (reader) {
  case CoordinateReader::CommonPoint:
    return 5;
  case CoordinateReader::CommonXYZ:
    return 7;
  default:
    return 4;
  }
}

ReadOutcome readCoordinateText(CoordinateReader reader, std::string_view content,
                               StringGrid &grid) {
  grid.setColCount(readerColumns(reader));
  // The header stays; every earlier point goes, so no stale cell is taken
  // for part of a new point.
  ReadOutcome outcome;
  GeographicState geographic;
  // The grid grows with the points read, whatever else the file holds; its
  // text, rarely longer than the lines it comes from, is not moved on the
  // way.
  grid.setRowCount(1);
  grid.reserveText(content.size());
  Row row;
  outcome.binary = content.find('\0') != std::string_view::npos;
  forEachLine(content, [&](std::string_view line) {
    ++outcome.lines;
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      ++outcome.blankLines;
      return;
    }
    const bool first = outcome.lines - outcome.blankLines == 1;
    row.clear();
    bool accepted = false;
    LineScans scans{.line = line};
    switch (reader) {
    case CoordinateReader::XYZ:
      accepted = readXYZLine(scans, row);
      break;
    case CoordinateReader::Projected:
      accepted = readProjectedLine(scans, row);
      break;
    case CoordinateReader::Geographic:
      accepted = readGeographicLine(scans, row, geographic);
      break;
    case CoordinateReader::CommonPoint:
      accepted = readCommonLine(scans, row, 4);
      break;
    case CoordinateReader::CommonXYZ:
      accepted = readCommonLine(scans, row, 6);
      break;
    }
    const auto note = [&](int &count, std::vector<int> &at) {
      if (count++ < static_cast<int>(ReadOutcome::kNamedLines)) at.push_back(outcome.lines);
    };
    if (accepted && row.beyondRangeColumn > 0) {
      if (outcome.beyondRange++ < static_cast<int>(ReadOutcome::kNamedLines))
        outcome.beyondRangeAt.push_back({outcome.lines, std::string(row.cells[0]),
                                         std::string(columnName(reader, row.beyondRangeColumn)),
                                         std::string(row.beyondRangeText)});
    } else if (accepted) {
      grid.appendRow(row.cells);
      ++outcome.points;
    } else if (scans.cut) {
      note(outcome.notWhollyNumbers, outcome.notWhollyNumbersAt);
    } else if (holdsANumber(line)) {
      note(outcome.outOfLayout, outcome.outOfLayoutAt);
    } else {
      note(outcome.withoutNumbers, outcome.withoutNumbersAt);
      outcome.titleLine = outcome.titleLine || first;
    }
  });
  // No point leaves one empty row below the header.
  if (outcome.points == 0) grid.setRowCount(2);
  grid.releaseUnusedText();
  outcome.notGeographic = geographic.sawSecondNumber && geographic.lastSecond > 60;
  return outcome;
}

ReadOutcome readCoordinateFile(CoordinateReader reader, const std::filesystem::path &path,
                               StringGrid &grid) {
  std::string content = readTextFile(path);
  return readCoordinateText(reader, content, grid);
}

std::string gridFileText(const StringGrid &grid) {
  std::string text;
  for (int row = 0; row < grid.rowCount(); ++row) {
    for (int col = 0; col < grid.colCount(); ++col)
      text.append(grid.cell(col, row)).push_back('\t');
    text.append("\r\n");
  }
  return text;
}

void WriteGridFile(const StringGrid &grid, const std::filesystem::path &path) {
  writeTextFile(path, gridFileText(grid));
}

} // namespace terravix
