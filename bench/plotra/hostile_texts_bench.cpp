// Texts made to cost much in few bytes, given to the control as a host
// gives them (IPlotra only: DXFLoad of a file written here, or TextAdd) and
// drawn twice at 1920 x 1080 as a host's first paints draw them:
//
// - BlockTexts: a 71 KB DXF file whose block holds one text of 60,000
//   bytes, inserted 16,384 times through two levels of blocks; drawn at
//   the extents the load zooms to (Arg 0), and with the view zoomed so that
//   its texts stand 12 pixels high (Arg 1).
// - ControlTexts: DXF files of short texts of control characters, 10,000
//   (0.7 MB) or 100,000 (Arg).
// - CombiningMarks: 150 texts of one letter and 30,000 combining marks
//   over one point (9 MB of text), at the extents: about 1000 pixels high.
// - WideTexts: 160 texts of 60,000 "W" (a 9.6 MB DXF file) over one point,
//   about 1000 pixels high, all but their first letters off the view; all
//   alike (Arg 0) or each with a number of its own somewhere along it
//   (Arg 1); or 32,000 texts of 250 "W", each with a number of its own
//   (Arg 2, 9.9 MB).
// - MixedScripts: 150 texts of 20,000 characters of words of a dozen
//   scripts (9 MB as UTF-8), some of which no installed face holds, 20
//   pixels high, each line running far off the view.
// - TurnedTexts: 100,000 labels over one point, turned at 3,600 angles (a
//   6 MB DXF file), at the extents, where they stand some 190 pixels high
//   (Arg 0), or 20 pixels high (Arg 1).
//
// Each case is one load and two paints: to read the time and peak memory of
// one input from outside, run one case per process under /usr/bin/time -v
// (--benchmark_filter). The counters give the load's and the paints' share,
// the glyphs a paint laid and the process's peak resident memory. A case
// beyond what any file under 10 MB may cost, 5 s and 1 GB, reports an error.
#include "bench/support/dxf_text.h"
#include "bench/support/offscreen_application.h"
#include "bench/support/plotra_host.h"
#include "platform/com/bstr.h"
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/control/plotra_control.h"
#include "plotra/document/laid_text.h"
#include "plotra/view/cad_view.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace plotra;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Control : bench_support::PlotraHost {
  Control() : PlotraHost(kWidth, kHeight, u"Texts") {}
  SHORT Font(const std::u16string &spec) {
    SHORT handle = 0;
    plotra->FontOpen(platform::com::Bstr(spec).Get(), 1, &handle);
    return handle;
  }
  void Add(const std::u16string &text, double x, double y, SHORT font) {
    LONG number = 0;
    plotra->TextAdd(layer, platform::com::Bstr(text).Get(), x, y, font, &number);
  }
  bool LoadDxf(const std::string &path) {
    VARIANT_BOOL loaded = 0;
    const std::u16string name(path.begin(), path.end());
    plotra->DXFLoad(platform::com::Bstr(name).Get(), &loaded);
    return loaded != 0;
  }
};

std::string TempPath(const std::string &name) {
  return (std::filesystem::temp_directory_path() /
          ("hs_texts_" + std::to_string(getpid()) + "_" + name))
      .string();
}

// The DXF file of `entities` after the BLOCKS section `blocks`, on disk.
std::string WriteDxf(const std::string &name, const std::string &blocks,
                     const std::string &entities) {
  const std::string path = TempPath(name);
  bench_support::WriteDxfFile(path, blocks, entities);
  return path;
}

using bench_support::DxfInsert;
using bench_support::DxfText;

// A line of `bytes` bytes of the words of a sounding's notes.
std::string NotesLine(std::size_t bytes) {
  static const char *const words[] = {"fix", "file",  "flow",   "buoy",  "12.5",
                                      "m",   "depth", "office", "affix", "27"};
  std::uint32_t seed = 7;
  std::string line;
  while (line.size() < bytes) {
    seed = seed * 1103515245u + 12345u;
    line += words[(seed >> 16) % std::size(words)];
    line += ' ';
  }
  line.resize(bytes);
  return line;
}

// Loads or adds the case's texts (`make`), then paints the view twice.
template <typename Make> void LoadAndDrawTwice(benchmark::State &state, Make make) {
  bench_support::OffscreenApplication();
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  double loadMs = 0, drawMs = 0, glyphs = 0;
  for (auto _ : state) {
    auto c = std::make_unique<Control>();
    const auto start = Clock::now();
    if (!make(*c)) {
      state.SkipWithError("the input was refused");
      break;
    }
    const auto loaded = Clock::now();
    CCadView &view = c->control->View();
    const std::uint64_t glyphsBefore = LaidText::GlyphsLaid();
    for (int paint = 0; paint < 2; ++paint) {
      view.RequestRedraw();
      platform::gdi::PainterDeviceContext dc(target);
      view.OnDraw(DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, kWidth, kHeight}});
    }
    benchmark::DoNotOptimize(target.constBits());
    const auto drawn = Clock::now();
    glyphs += double(LaidText::GlyphsLaid() - glyphsBefore) / 2;
    loadMs += std::chrono::duration<double, std::milli>(loaded - start).count();
    drawMs += std::chrono::duration<double, std::milli>(drawn - loaded).count();
  }
  state.counters["load_ms"] = loadMs / double(state.iterations());
  state.counters["draw_ms"] = drawMs / double(state.iterations());
  state.counters["glyphs_per_paint"] = glyphs / double(state.iterations());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peakMb = double(usage.ru_maxrss) / 1024.0;
  state.counters["peak_rss_MB"] = peakMb;
  if ((loadMs + drawMs) / double(state.iterations()) > 5000 || peakMb > 1024)
    state.SkipWithError("beyond 5 s or 1 GB");
}

// The block T holds the text; M inserts T 128 times; the drawing inserts M
// 128 times.
void BM_BlockTexts(benchmark::State &state) {
  std::string blocks = "0\r\nBLOCK\r\n2\r\nT\r\n" + DxfText(0, 0, 2.5, NotesLine(60000)) +
                       "0\r\nENDBLK\r\n0\r\nBLOCK\r\n2\r\nM\r\n";
  for (int i = 0; i < 128; ++i)
    blocks += DxfInsert("T", 0, 4 * i);
  blocks += "0\r\nENDBLK\r\n";
  std::string entities;
  for (int j = 0; j < 128; ++j)
    entities += DxfInsert("M", 0, 600 * j);
  const std::string path = WriteDxf("block_texts.dxf", blocks, entities);
  const bool zoomed = state.range(0) == 1;
  LoadAndDrawTwice(state, [&](Control &c) {
    if (!c.LoadDxf(path)) return false;
    // 12 pixels a text's height of 2.5, from the first text's left end.
    if (zoomed) c.plotra->WorldSet(-10, 200, -10 + kWidth / 4.8, 200 - kHeight / 4.8);
    return true;
  });
  std::filesystem::remove(path);
}
BENCHMARK(BM_BlockTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Texts of 25 control characters each, every one its own, on a grid.
void BM_ControlTexts(benchmark::State &state) {
  const auto count = int(state.range(0));
  std::string entities;
  for (int i = 0; i < count; ++i) {
    std::string text;
    for (int k = 0; k < 25; ++k) {
      const int ch = 1 + (i + k * 7) % 31;
      text += char(ch == '\n' || ch == '\r' ? 0x7F : ch);
    }
    entities += DxfText(i % 100 * 20, i / 100 * 5, 2.5, text);
  }
  const std::string path = WriteDxf("control_texts.dxf", "", entities);
  LoadAndDrawTwice(state, [&](Control &c) { return c.LoadDxf(path); });
  std::filesystem::remove(path);
}
BENCHMARK(BM_ControlTexts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CombiningMarks(benchmark::State &state) {
  LoadAndDrawTwice(state, [](Control &c) {
    const SHORT font = c.Font(u"Arial,10,N");
    for (int i = 0; i < 150; ++i) {
      // One mark over and over: the shaper's cost grows with the square of
      // a run of one mark.
      std::u16string text(1, char16_t(u'a' + i % 26));
      text.append(30000, char16_t(0x0301));
      c.Add(text, 0, 0, font);
    }
    c.plotra->WorldExtents();
    return true;
  });
}
BENCHMARK(BM_CombiningMarks)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WideTexts(benchmark::State &state) {
  const int kind = int(state.range(0));
  const int texts = kind == 2 ? 32000 : 160;
  std::string entities;
  for (int i = 0; i < texts; ++i) {
    std::string text(kind == 2 ? 250 : 60000, 'W');
    if (kind == 1) text.replace(std::size_t(i) * 300, 3, std::to_string(100 + i));
    if (kind == 2) text.replace(0, 6, std::to_string(100000 + i));
    entities += DxfText(0, 0, 800, text);
  }
  const std::string path = WriteDxf("wide_texts.dxf", "", entities);
  LoadAndDrawTwice(state, [&](Control &c) {
    if (!c.LoadDxf(path)) return false;
    c.plotra->WorldSet(-10, 1000, -10 + kWidth, 1000 - kHeight);
    return true;
  });
  std::filesystem::remove(path);
}
BENCHMARK(BM_WideTexts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MixedScripts(benchmark::State &state) {
  static const char16_t *const words[] = {
      u"fix",   u"δέλτα", u"глубина",    u"عمق",  u"עומק",      u"深度", u"수심", u"ความลึก",
      u"गहराई", u"ხიდი",  u"խորություն", u"12.5", u"şamandıra", u"ঘাট",  u"ಆಳ",   u"🛟"};
  LoadAndDrawTwice(state, [](Control &c) {
    c.plotra->WorldSet(0, kHeight, kWidth, 0);
    const SHORT font = c.Font(u"Arial,16,N");
    std::uint32_t seed = 11;
    for (int i = 0; i < 150; ++i) {
      std::u16string text;
      while (text.size() < 20000) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % std::size(words)];
        text += u' ';
      }
      c.Add(text, 10, kHeight - 10 - 20 * i, font);
    }
    return true;
  });
}
BENCHMARK(BM_MixedScripts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TurnedTexts(benchmark::State &state) {
  std::string entities;
  for (int i = 0; i < 100000; ++i)
    entities += DxfText(0, 0, 2.5, "12.5 m", (i % 3600) / 10.0);
  const std::string path = WriteDxf("turned_texts.dxf", "", entities);
  const bool small = state.range(0) == 1;
  LoadAndDrawTwice(state, [&](Control &c) {
    if (!c.LoadDxf(path)) return false;
    // 8 pixels a unit: the labels stand 20 pixels high.
    if (small) c.plotra->WorldSet(-120, 67.5, 120, -67.5);
    return true;
  });
  std::filesystem::remove(path);
}
BENCHMARK(BM_TurnedTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
