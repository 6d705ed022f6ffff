// Hostile DXF files, generated here: a TEXT whose value is one line of
// 50 MB; thirty nested blocks each inserting the one below it twice
// (2^30 copies of a LINE); and thousands of blocks each refused for the
// copy bound, all reaching one wide block still to be built; 100,000
// texts, of one height or each of its own, or each of a font file of its
// own; tables and entities of millions of entries without a group of their
// own; and what large survey sheets hold: survey points as blocks with
// attributes, polylines long and short, and many blocks. Each is loaded from its file as DXFLoad
// loads it; the time is the wall-clock time of the load (the reader reads the entities on a thread
// of its own), bytes_per_second the file's bytes in it, and the counters give the peak memory the
// load added (peak_MB, the process's high-water mark reset before each load) and what the drawing
// holds afterwards. A load that gives a drawing other than the sound answer is reported as an
// error.
#include "bench/support/offscreen_application.h"
#include "bench/support/viewed_drawing.h"
#include "bench_folder.h"
#include "plotra/document/cad_buf.h"
#include "plotra/dxf/dxf_import.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace plotra;

struct Drawing : bench_support::ViewedDrawing {
  DxfDrawing Target() { return {buf, view}; }
};

std::string WriteFile(const std::string &name, const std::string &text) {
  const std::string path = dxf_bench::Folder() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The file of a kind of a family of files, written by `write` the first
// time that kind is asked for.
template <std::size_t N, typename Write>
const std::string &WrittenOnce(std::string (&written)[N], int kind, Write write) {
  std::string &path = written[std::size_t(kind)];
  if (path.empty()) path = write(kind);
  return path;
}

// `record` `count` times over, after `head` and before `tail`.
std::string Repeated(std::string head, std::string_view record, int count, std::string_view tail) {
  head.reserve(head.size() + record.size() * std::size_t(count) + tail.size());
  for (int i = 0; i < count; ++i)
    head += record;
  head += tail;
  return head;
}

// A line before the long text, so the answer shows that what came before
// it is kept.
const std::string &LongValueFile() {
  static const std::string path = [] {
    std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n10\r\n1\r\n11\r\n2\r\n"
                       "0\r\nTEXT\r\n10\r\n0\r\n40\r\n1\r\n1\r\n";
    text.append(std::size_t(50) << 20, 'x');
    text += "\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return WriteFile("long_value.dxf", text);
  }();
  return path;
}

constexpr int kLevels = 30;

const std::string &NestedBlocksFile() {
  static const std::string path = [] {
    std::string text = "0\r\nSECTION\r\n2\r\nBLOCKS\r\n0\r\nBLOCK\r\n2\r\nB0\r\n"
                       "0\r\nLINE\r\n10\r\n0\r\n20\r\n0\r\n11\r\n1\r\n21\r\n1\r\n0\r\nENDBLK\r\n";
    for (int level = 1; level <= kLevels; ++level) {
      text += "0\r\nBLOCK\r\n2\r\nB" + std::to_string(level) + "\r\n";
      for (int copy = 0; copy < 2; ++copy)
        text += "0\r\nINSERT\r\n2\r\nB" + std::to_string(level - 1) + "\r\n10\r\n" +
                std::to_string(copy) + "\r\n";
      text += "0\r\nENDBLK\r\n";
    }
    text += "0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nINSERT\r\n2\r\nB" +
            std::to_string(kLevels) + "\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return WriteFile("nested_blocks.dxf", text);
  }();
  return path;
}

// LEAF is a line; each of the kWide blocks A<i> inserts it, and WIDE
// inserts every A<i>. Each of the kRefused blocks X<j> inserts WIDE and Z
// (a point, never copied): a copy of X<j> and the templates it needs would
// pass the copy bound together, though neither does alone, so every INSERT
// of an X<j> is refused, and deciding it means counting what the blocks
// below WIDE, still to be built, would copy, well into them. Between the
// refusals, INSERTs of small blocks P<k> are taken (each building a
// template). The file is about 32 MB.
constexpr int kWide = 420000;
constexpr int kRefused = 2000;
constexpr int kTakenEvery = 64;

const std::string &RefusedBlocksFile() {
  static const std::string path = [] {
    std::string text = "0\r\nSECTION\r\n2\r\nBLOCKS\r\n0\r\nBLOCK\r\n2\r\nLEAF\r\n"
                       "0\r\nLINE\r\n11\r\n1\r\n0\r\nENDBLK\r\n"
                       "0\r\nBLOCK\r\n2\r\nZ\r\n0\r\nPOINT\r\n0\r\nENDBLK\r\n";
    for (int i = 0; i < kWide; ++i)
      text += "0\r\nBLOCK\r\n2\r\nA" + std::to_string(i) +
              "\r\n0\r\nINSERT\r\n2\r\nLEAF\r\n0\r\nENDBLK\r\n";
    text += "0\r\nBLOCK\r\n2\r\nWIDE\r\n";
    for (int i = 0; i < kWide; ++i)
      text += "0\r\nINSERT\r\n2\r\nA" + std::to_string(i) + "\r\n";
    text += "0\r\nENDBLK\r\n";
    std::string entities = "0\r\nINSERT\r\n2\r\nLEAF\r\n";
    for (int j = 0; j < kRefused; ++j) {
      const std::string x = std::to_string(j);
      text += "0\r\nBLOCK\r\n2\r\nX" + x +
              "\r\n0\r\nINSERT\r\n2\r\nWIDE\r\n0\r\nINSERT\r\n2\r\nZ\r\n0\r\nENDBLK\r\n";
      entities += "0\r\nINSERT\r\n2\r\nX" + x + "\r\n";
      if (j % kTakenEvery == 0) {
        text += "0\r\nBLOCK\r\n2\r\nP" + x + "\r\n0\r\nPOINT\r\n0\r\nENDBLK\r\n";
        entities += "0\r\nINSERT\r\n2\r\nP" + x + "\r\n";
      }
    }
    text += "0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n" + entities +
            "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return WriteFile("refused_blocks.dxf", text);
  }();
  return path;
}

constexpr int kTexts = 100000;

constexpr int kStyles = 20000;
constexpr int kFaces = 100000;
constexpr int kManyFaces = 500000;

// Texts of one height, as the depth labels of a survey sheet are (Arg 0);
// each of a height of its own, from 0.25 up, so that each asks for a font of
// its own size (Arg 1); of one height but each naming a style of its own
// among 20,000 that all name the default font (Arg 2); or 100,000 texts each
// naming a style of a font file of its own (Arg 3); or texts of words
// ("Buoy 12.5 m", "fix 3"), each of a height of its own (Arg 4); or texts
// after a tab, each of a height of its own (Arg 5); or texts of 25 units
// each a line of its own with a ligature ("fix 1234 5.6", Arg 6); or
// 500,000 texts each naming a style of a font file of its own, far more
// faces than a drawing's font table can hold (Arg 7, 46 MB). Kinds 4 to 6
// name styles as kind 2 does.
bool NamesFaces(int kind) {
  return kind == 3 || kind == 7;
}
int TextCount(int kind) {
  return kind == 3 ? kFaces : kind == 7 ? kManyFaces : kTexts;
}

const std::string &TextsFile(int kind) {
  static const auto write = [](int k) {
    std::string text;
    const int styles = NamesFaces(k) ? TextCount(k) : kStyles;
    if (k >= 2) {
      text += "0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nSTYLE\r\n";
      for (int i = 0; i < styles; ++i)
        text += "0\r\nSTYLE\r\n2\r\nS" + std::to_string(i) + "\r\n3\r\n" +
                (NamesFaces(k) ? "Face " + std::to_string(i) + ".ttf" : std::string("txt")) +
                "\r\n";
      text += "0\r\nENDTAB\r\n0\r\nENDSEC\r\n";
    }
    text += "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    for (int i = 0; i < TextCount(k); ++i) {
      text += "0\r\nTEXT\r\n10\r\n" + std::to_string(i % 1000) + "\r\n20\r\n" +
              std::to_string(i / 1000) + "\r\n40\r\n" +
              (k == 1 || k == 4 || k == 5 ? std::to_string(0.25 + i * 0.25)
                                          : std::string(k == 6 ? "25" : "2.5")) +
              "\r\n1\r\n" + (k == 4 ? (i % 2 == 0 ? "Buoy " : "fix ") : std::string()) +
              (k == 6 ? "fix " + std::to_string(i) + " " : std::string()) + (k == 5 ? "\t" : "") +
              std::to_string(i % 400 / 10) + "." + std::to_string(i % 10) +
              (k == 4 && i % 2 == 0 ? " m" : "") + "\r\n";
      if (k >= 2) text += "7\r\nS" + std::to_string(styles - 1 - i % styles) + "\r\n";
    }
    text += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    const char *names[] = {"depth_labels.dxf", "text_heights.dxf", "text_styles.dxf",
                           "text_faces.dxf",   "word_heights.dxf", "omega_heights.dxf",
                           "fix.dxf",          "many_faces.dxf"};
    return WriteFile(names[k], text);
  };
  static std::string written[8];
  return WrittenOnce(written, kind, write);
}

constexpr int kEmptyEntries = 5000000;
constexpr int kDistinctStyles = 2500000;

// A TABLES section of 5,000,000 entries without a group of their own
// (10 bytes each, 50 MB): LAYER entries (Arg 0), STYLE entries (Arg 1) or
// LTYPE entries (Arg 2); or 2,500,000 STYLE entries each of a name of its
// own (Arg 3, 49 MB).
const std::string &TableFile(int kind) {
  static const auto write = [](int k) {
    const char *entries[] = {"LAYER", "STYLE", "LTYPE", "STYLE"};
    const std::string head =
        std::string("0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\n") + entries[k] + "\r\n";
    const std::string_view tail = "0\r\nENDTAB\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    std::string text;
    if (k < 3) {
      text = Repeated(head, std::string("0\r\n") + entries[k] + "\r\n", kEmptyEntries, tail);
    } else {
      text = head;
      char name[32];
      for (int i = 0; i < kDistinctStyles; ++i) {
        std::snprintf(name, sizeof name, "%x", unsigned(i));
        text += std::string("0\r\nSTYLE\r\n2\r\n") + name + "\r\n";
      }
      text += tail;
    }
    const char *names[] = {"empty_layers.dxf", "empty_styles.dxf", "empty_line_types.dxf",
                           "distinct_styles.dxf"};
    return WriteFile(names[k], text);
  };
  static std::string written[4];
  return WrittenOnce(written, kind, write);
}

constexpr int kEmptyEntities = 4500000;
constexpr const char *kEmptyEntityKinds[] = {"POINT", "LINE", "SOLID", "TEXT", "ARC"};

// 4,500,000 entities without a group of their own, of one kind: POINTs
// (Arg 0, 10 bytes each, 45 MB), LINEs (1), SOLIDs (2), TEXTs (3) or ARCs
// (4), each a shape of that kind at the origin.
const std::string &EmptyEntitiesFile(int kind) {
  static const auto write = [](int k) {
    const std::string text = Repeated("0\r\nSECTION\r\n2\r\nENTITIES\r\n",
                                      std::string("0\r\n") + kEmptyEntityKinds[k] + "\r\n",
                                      kEmptyEntities, "0\r\nENDSEC\r\n0\r\nEOF\r\n");
    return WriteFile(std::string("empty_") + kEmptyEntityKinds[k] + ".dxf", text);
  };
  static std::string written[std::size(kEmptyEntityKinds)];
  return WrittenOnce(written, kind, write);
}

constexpr int kSurveyPoints = 100000;
constexpr int kPolylineVertices = 1000000;
constexpr int kPolylines = 200000;
constexpr int kBlocks = 200000;

// What a survey sheet holds: a point block (a point and a circle) inserted
// for each of 100,000 survey points on layer POINTS, each with its number,
// depth and code as attributes of one height (36 MB).
const std::string &SurveyPointsFile() {
  static const std::string path = [] {
    std::string text = "0\r\nSECTION\r\n2\r\nBLOCKS\r\n0\r\nBLOCK\r\n2\r\nPT\r\n70\r\n2\r\n"
                       "0\r\nPOINT\r\n10\r\n0\r\n20\r\n0\r\n"
                       "0\r\nCIRCLE\r\n10\r\n0\r\n20\r\n0\r\n40\r\n0.2\r\n";
    const char *tags[] = {"PN", "Z", "CODE"};
    for (const char *tag : tags)
      text += std::string("0\r\nATTDEF\r\n10\r\n0.3\r\n20\r\n0\r\n40\r\n0.5\r\n1\r\n\r\n2\r\n") +
              tag + "\r\n70\r\n0\r\n";
    text += "0\r\nENDBLK\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    const char *codes[] = {"SP", "TOP", "TOE", "BM"};
    char line[160];
    for (int i = 0; i < kSurveyPoints; ++i) {
      const double x = 500000 + i * 0.37, y = 6000000 + (i * 7919 % 100000) * 0.1;
      std::snprintf(
          line, sizeof line,
          "0\r\nINSERT\r\n8\r\nPOINTS\r\n66\r\n1\r\n2\r\nPT\r\n10\r\n%.3f\r\n20\r\n%.3f\r\n", x, y);
      text += line;
      const std::string values[] = {std::to_string(1000 + i),
                                    std::to_string(-(i % 500) * 7 / 100.0).substr(0, 6),
                                    codes[i % 4]};
      for (int a = 0; a < 3; ++a) {
        std::snprintf(
            line, sizeof line,
            "0\r\nATTRIB\r\n8\r\nPOINTS\r\n10\r\n%.3f\r\n20\r\n%.3f\r\n40\r\n0.5\r\n1\r\n", x + 0.3,
            y + 0.6 * (1 - a));
        text += line + values[a] + "\r\n2\r\n" + tags[a] + "\r\n70\r\n0\r\n";
      }
      text += "0\r\nSEQEND\r\n";
    }
    text += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return WriteFile("survey_points.dxf", text);
  }();
  return path;
}

// A sounding line as one POLYLINE of 1,000,000 vertices (29 MB).
const std::string &LongPolylineFile() {
  static const std::string path = [] {
    std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOLYLINE\r\n66\r\n1\r\n";
    for (int i = 0; i < kPolylineVertices; ++i)
      text += "0\r\nVERTEX\r\n10\r\n" + std::to_string(i) + "\r\n20\r\n" + std::to_string(i % 100) +
              "\r\n";
    text += "0\r\nSEQEND\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return WriteFile("long_polyline.dxf", text);
  }();
  return path;
}

// Sounding lines as 200,000 POLYLINEs of two vertices each (17 MB).
const std::string &ManyPolylinesFile() {
  static const std::string path = [] {
    std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    for (int i = 0; i < kPolylines; ++i) {
      const std::string x = std::to_string(i);
      text += "0\r\nPOLYLINE\r\n66\r\n1\r\n0\r\nVERTEX\r\n10\r\n" + x +
              "\r\n20\r\n0\r\n0\r\nVERTEX\r\n10\r\n" + x + "\r\n20\r\n1\r\n0\r\nSEQEND\r\n";
    }
    text += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return WriteFile("many_polylines.dxf", text);
  }();
  return path;
}

// 200,000 blocks of one line each, each inserted once (21 MB).
const std::string &ManyBlocksFile() {
  static const std::string path = [] {
    std::string text = "0\r\nSECTION\r\n2\r\nBLOCKS\r\n", entities;
    for (int i = 0; i < kBlocks; ++i) {
      const std::string n = std::to_string(i);
      text += "0\r\nBLOCK\r\n2\r\nB" + n +
              "\r\n0\r\nLINE\r\n10\r\n0\r\n20\r\n0\r\n11\r\n1\r\n21\r\n1\r\n0\r\nENDBLK\r\n";
      entities += "0\r\nINSERT\r\n2\r\nB" + n + "\r\n10\r\n" + n + "\r\n20\r\n0\r\n";
    }
    text += "0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n" + entities +
            "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return WriteFile("many_blocks.dxf", text);
  }();
  return path;
}

constexpr int kTabbedTexts = 100;

// 100 texts, each of 20,000 runs "fi" between tabs (60 KB, near the
// longest line a DXF file may hold), each at a height of its own (Arg 0) or
// all at one (Arg 1), so that the run is shaped once and then measured in
// every text (6 MB).
const std::string &TabbedTextsFile(int kind) {
  static const auto write = [](int k) {
    std::string runs;
    for (int i = 0; i < 20000; ++i)
      runs += "fi\t";
    std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    for (int i = 0; i < kTabbedTexts; ++i)
      text += "0\r\nTEXT\r\n10\r\n" + std::to_string(i) + "\r\n20\r\n0\r\n40\r\n" +
              (k == 0 ? std::to_string(0.25 + i * 0.25) : std::string("12")) + "\r\n1\r\n" + runs +
              std::to_string(i) + "\r\n";
    text += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return WriteFile(k == 0 ? "tabbed_texts.dxf" : "tabbed_texts_one_height.dxf", text);
  };
  static std::string written[2];
  return WrittenOnce(written, kind, write);
}

constexpr int kLongTexts = 100;

// 100 texts, each a line of 60,000 bytes of words of a sounding's notes, a
// ligature in most ("fix", "office", "flow"), each line of its own, at one
// height (6 MB).
const std::string &LongTextsFile() {
  static const std::string path = [] {
    const char *words[] = {"fix", "file",  "flow",   "buoy",  "12.5",
                           "m",   "depth", "office", "affix", "27"};
    std::uint32_t seed = 7;
    std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    for (int i = 0; i < kLongTexts; ++i) {
      std::string line;
      while (line.size() < 60000) {
        seed = seed * 1103515245u + 12345u;
        line += words[(seed >> 16) % std::size(words)];
        line += ' ';
      }
      line.resize(60000);
      text += "0\r\nTEXT\r\n10\r\n" + std::to_string(i) + "\r\n20\r\n0\r\n40\r\n2.5\r\n1\r\n" +
              line + "\r\n";
    }
    text += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return WriteFile("long_texts.dxf", text);
  }();
  return path;
}

// A figure of the process's memory in kB ("VmHWM", the resident
// high-water mark, or "VmRSS"), and the reset of the high-water mark.
long StatusKb(const char *field) {
  std::FILE *f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  const std::string prefix = std::string(field) + ":";
  long kb = -1;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::string_view(line).starts_with(prefix)) kb = std::atol(line + prefix.size());
  std::fclose(f);
  return kb;
}

void ResetHighWater() {
  if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w"); f != nullptr) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// The program has drawn its windows, texts among them, before the user
// opens a file: the font database is read and the default face known. A
// small drawing of one text loaded once stands for that, so that each case
// times what its file asks for.
void StartAsTheProgramStarts() {
  static const bool started = [] {
    const std::string path = WriteFile(
        "one_text.dxf", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nTEXT\r\n10\r\n0\r\n"
                        "20\r\n0\r\n40\r\n2.5\r\n1\r\nfix 1.5\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
    Drawing d;
    return LoadDxfFile(path, d.Target(), {}, nullptr);
  }();
  if (!started) std::abort();
}

// Loads `path` once per iteration; `isSound` judges the drawing and report.
template <typename Sound>
void LoadHostile(benchmark::State &state, const std::string &path, Sound isSound,
                 double pixelsPerUnit = 0) {
  bench_support::OffscreenApplication();
  StartAsTheProgramStarts();
  double peakMb = 0;
  DxfImportReport report;
  std::size_t layerShapes = 0;
  bool sound = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    if (pixelsPerUnit > 0)
      d->view.transform.SetWorldWindow(0, 1080 / pixelsPerUnit, 1920 / pixelsPerUnit, 0, 0);
    ResetHighWater();
    const long before = StatusKb("VmRSS");
    state.ResumeTiming();
    const bool loaded = LoadDxfFile(path, d->Target(), {}, &report);
    state.PauseTiming();
    peakMb = std::max(peakMb, double(StatusKb("VmHWM") - before) / 1024);
    layerShapes = 0;
    for (std::int32_t i = 1; i < d->buf.LayerCount(); ++i)
      layerShapes += std::size_t(d->buf.GetLayer(i)->Count());
    sound = sound && loaded && isSound(report, layerShapes);
    d.reset();
    state.ResumeTiming();
  }
  if (!sound) state.SkipWithError("the drawing is not the answer");
  // The rate asked of a reader of hostile files: bytes of the file a second.
  state.SetBytesProcessed(std::int64_t(state.iterations()) *
                          std::int64_t(std::filesystem::file_size(path)));
  state.counters["peak_MB"] = peakMb;
  state.counters["file_MB"] = double(std::filesystem::file_size(path)) / (1 << 20);
  state.counters["shapes"] = double(report.shapes);
  state.counters["refused_inserts"] = double(report.refusedInserts);
  state.counters["overlong_line"] = double(report.overlongLine);
}

// The line before the text is kept; the text's line ends the data.
void BM_HostileLongValue(benchmark::State &state) {
  LoadHostile(state, LongValueFile(), [](const DxfImportReport &r, std::size_t shapes) {
    return r.overlongLine == 18 && r.shapes == 1 && shapes == 1;
  });
}
BENCHMARK(BM_HostileLongValue)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The INSERT that would make 2^30 copies is refused before anything is
// copied: the drawing holds nothing.
void BM_HostileNestedBlocks(benchmark::State &state) {
  LoadHostile(state, NestedBlocksFile(), [](const DxfImportReport &r, std::size_t shapes) {
    return r.refusedInserts >= 1 && shapes == 0;
  });
}
BENCHMARK(BM_HostileNestedBlocks)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Every INSERT of an X<j> is refused; LEAF and every P<k> are copied, a
// group and its one shape each.
void BM_HostileRefusedBlocks(benchmark::State &state) {
  LoadHostile(state, RefusedBlocksFile(), [](const DxfImportReport &r, std::size_t shapes) {
    const std::size_t taken = 1 + (kRefused + kTakenEvery - 1) / kTakenEvery;
    return r.refusedInserts == std::size_t(kRefused) && shapes == taken && r.shapes == 2 * taken;
  });
}
BENCHMARK(BM_HostileRefusedBlocks)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The tables of TableFile: no shape; every layer beyond the drawing's
// 32,767 is counted.
void BM_HostileTables(benchmark::State &state) {
  const int kind = int(state.range(0));
  LoadHostile(state, TableFile(kind), [kind](const DxfImportReport &r, std::size_t shapes) {
    const bool layers =
        kind != 0 || (r.layers == 32766 && r.layersNotMade == kEmptyEntries - 32766u);
    return layers && shapes == 0;
  });
}
BENCHMARK(BM_HostileTables)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Every entity is kept (Arg: the kind of EmptyEntitiesFile).
void BM_HostileEmptyEntities(benchmark::State &state) {
  LoadHostile(state, EmptyEntitiesFile(int(state.range(0))),
              [](const DxfImportReport &r, std::size_t shapes) {
                return shapes == kEmptyEntities && r.shapes == kEmptyEntities;
              });
}
BENCHMARK(BM_HostileEmptyEntities)
    ->DenseRange(0, int(std::size(kEmptyEntityKinds)) - 1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Every text is kept (the kinds of TextsFile).
void BM_Texts(benchmark::State &state) {
  const int kind = int(state.range(0));
  LoadHostile(state, TextsFile(kind), [kind](const DxfImportReport &r, std::size_t shapes) {
    const auto texts = std::size_t(TextCount(kind));
    return r.shapes == texts && shapes == texts;
  });
}
BENCHMARK(BM_Texts)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(7)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The texts of each height of their own read into a view of one pixel per
// unit: every text asks for a pixel height of its own, up to the largest a
// font can have; and the lines of kind 6, each measured at 25 pixels (Arg:
// the kind of TextsFile).
void BM_TextsAtOnePixelPerUnit(benchmark::State &state) {
  const int kind = int(state.range(0));
  LoadHostile(
      state, TextsFile(kind),
      [kind](const DxfImportReport &r, std::size_t shapes) {
        const auto texts = std::size_t(TextCount(kind));
        return r.shapes == texts && shapes == texts;
      },
      1);
}
BENCHMARK(BM_TextsAtOnePixelPerUnit)
    ->Arg(1)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Every survey point is a group on layer POINTS of its point, circle and
// three texts.
void BM_SurveyPoints(benchmark::State &state) {
  LoadHostile(state, SurveyPointsFile(), [](const DxfImportReport &r, std::size_t shapes) {
    return shapes == std::size_t(kSurveyPoints) && r.shapes == 6 * std::size_t(kSurveyPoints);
  });
}
BENCHMARK(BM_SurveyPoints)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One shape of every vertex.
void BM_LongPolyline(benchmark::State &state) {
  LoadHostile(state, LongPolylineFile(), [](const DxfImportReport &r, std::size_t shapes) {
    return shapes == 1 && r.shapes == 1;
  });
}
BENCHMARK(BM_LongPolyline)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One shape of each polyline.
void BM_ManyPolylines(benchmark::State &state) {
  LoadHostile(state, ManyPolylinesFile(), [](const DxfImportReport &r, std::size_t shapes) {
    return shapes == std::size_t(kPolylines) && r.shapes == std::size_t(kPolylines);
  });
}
BENCHMARK(BM_ManyPolylines)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Each insert is a group of its line.
void BM_ManyBlocks(benchmark::State &state) {
  LoadHostile(state, ManyBlocksFile(), [](const DxfImportReport &r, std::size_t shapes) {
    return shapes == std::size_t(kBlocks) && r.shapes >= 2 * std::size_t(kBlocks);
  });
}
BENCHMARK(BM_ManyBlocks)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Every text is kept; read into a view of one pixel per unit, where each
// text is measured at a pixel size of its own, or all at one (the Arg of
// TabbedTextsFile).
void BM_TabbedTexts(benchmark::State &state) {
  LoadHostile(
      state, TabbedTextsFile(int(state.range(0))),
      [](const DxfImportReport &r, std::size_t shapes) {
        return shapes == std::size_t(kTabbedTexts) && r.shapes == std::size_t(kTabbedTexts);
      },
      1);
}
BENCHMARK(BM_TabbedTexts)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Every text is kept; read into a view of one pixel per unit.
void BM_LongTexts(benchmark::State &state) {
  LoadHostile(
      state, LongTextsFile(),
      [](const DxfImportReport &r, std::size_t shapes) {
        return shapes == std::size_t(kLongTexts) && r.shapes == std::size_t(kLongTexts);
      },
      1);
}
BENCHMARK(BM_LongTexts)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
