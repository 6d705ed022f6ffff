// A host of the drawing control for measuring texts from outside, one case
// per process, as a surveyor meets them: the time and peak memory are read
// by /usr/bin/time -v around `show` (text_host_measure.sh runs every case).
// Linked and allocating as the programs are (mimalloc on large pages, asked
// for before anything is allocated).
//
//   plotra_text_host kinds                 lists the kinds of input
//   plotra_text_host make KIND FILE        writes the input of a case
//   plotra_text_host show FILE [PIXELS]    loads and draws it twice
//   plotra_text_host ink LENGTH JUSTIFY ORIENTATION PIXELS
//
// `show` creates the control, gives it the file through IPlotra (DXFLoad of
// a DXF file; TextAdd of each line of a text file, on a grid) and draws the
// view twice at 1920 x 1080, each a full repaint, with letters PIXELS high
// (a DXF file at the extents its load zooms to when none is given, where
// its letters are a pixel or two high; a text file with letters of two
// pixels); it prints what each step took and the glyphs each paint laid.
//
// `ink` adds one line of LENGTH characters with TextAdd in a 400 x 300 view,
// justified (0 left, 1 centre, 2 right) and turned (tenths of a degree), and
// zooms until its letters stand PIXELS high, with the view over its first
// letters (where the shaper alone puts them); it prints the pixels of ink
// the view shows.
#include "bench/support/dxf_text.h"
#include "bench/support/offscreen_application.h"
#include "bench/support/plotra_host.h"
#include "platform/allocator/program_allocator.h"
#include "platform/com/bstr.h"
#include "platform/gdi/qt/painter_device_context.h"
#include "platform/text/utf8.h"
#include "plotra/control/plotra_control.h"
#include "plotra/document/laid_text.h"
#include "plotra/document/shape_text.h"
#include "plotra/view/cad_view.h"

#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace plotra;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kTextHeight = 2.5;

std::uint64_t GlyphsLaid() {
#ifdef HS_TEXT_HOST_NO_GLYPH_COUNT
  return 0;
#else
  return LaidText::GlyphsLaid();
#endif
}

// ---- inputs ----

std::string Utf8(char32_t c) {
  std::string out;
  platform::text::appendUtf8(out, c);
  return out;
}

struct Random {
  std::uint32_t state;
  std::uint32_t Below(std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  }
};

// `chars` characters of the words of a survey's notes and of other scripts.
std::string Words(std::uint32_t seed, std::size_t chars, bool scripts) {
  static const char *const latin[] = {"Wharf", "fix",  "buoy", "12.5",  "m",     "depth",
                                      "pier",  "flow", "27",   "datum", "office"};
  static const char *const other[] = {"δέλτα", "глубина", "عمق", "深度", "수심", "ความลึก", "გზა"};
  Random r{seed};
  std::string line;
  std::size_t n = 0;
  bool first = true;
  while (n < chars) {
    std::string word = first ? "Wharf"
                       : scripts && r.Below(3) == 0
                           ? other[r.Below(std::uint32_t(std::size(other)))]
                           : latin[r.Below(std::uint32_t(std::size(latin)))];
    first = false;
    word += ' ';
    for (std::size_t i = 0; i < word.size() && n < chars; ++n) {
      const std::size_t begin = i;
      const auto b = static_cast<unsigned char>(word[i]);
      i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      line.append(word, begin, i - begin);
    }
  }
  return line;
}

std::string DxfText(double x, double y, const std::string &text, int justify = 0) {
  return bench_support::DxfText(x, y, kTextHeight, text, 0, justify);
}

using bench_support::DxfInsert;
using bench_support::WriteDxfFile;

// A text file: one text a line, each added with TextAdd.
bool WriteLines(const std::string &path, std::size_t count,
                const std::function<std::string(std::size_t)> &line) {
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < count; ++i)
    out << line(i) << '\n';
  return bool(out);
}

struct Kind {
  const char *name;
  const char *what;
  std::function<bool(const std::string &)> make;
};

const std::vector<Kind> &Kinds() {
  static const std::vector<Kind> kinds = {
      {"block-short", "a block of one 255-character text inserted 100,000 times",
       [](const std::string &path) {
         const std::string blocks =
             "0\r\nBLOCK\r\n2\r\nL\r\n" + DxfText(0, 0, Words(3, 255, false)) + "0\r\nENDBLK\r\n";
         std::string entities;
         // 10 columns of 10,000 rows over 3,500 x 1,700 units: letters of
         // one or two pixels at the extents.
         for (int i = 0; i < 100000; ++i)
           entities += DxfInsert("L", i % 10 * 350.0, i / 10 * 0.17);
         return WriteDxfFile(path, blocks, entities);
       }},
      {"block-short-centred", "the same, the text centred and of other words",
       [](const std::string &path) {
         const std::string blocks =
             "0\r\nBLOCK\r\n2\r\nC\r\n" + DxfText(0, 0, Words(5, 255, true), 1) + "0\r\nENDBLK\r\n";
         std::string entities;
         for (int i = 0; i < 100000; ++i)
           entities += DxfInsert("C", i % 8 * 400.0, i / 8 * 0.12);
         return WriteDxfFile(path, blocks, entities);
       }},
      {"many-short", "30,000 different 255-character texts",
       [](const std::string &path) {
         std::string entities;
         for (std::uint32_t i = 0; i < 30000; ++i)
           entities +=
               DxfText(i % 10 * 350.0, i / 10 * 0.6, Words(100 + i, 255, i % 8 == 0), int(i % 3));
         return WriteDxfFile(path, "", entities);
       }},
      {"nested-long", "one centred text of 400 characters of many scripts nested 16,384 times",
       [](const std::string &path) {
         std::string blocks = "0\r\nBLOCK\r\n2\r\nT\r\n" + DxfText(0, 0, Words(9, 400, true), 1) +
                              "0\r\nENDBLK\r\n0\r\nBLOCK\r\n2\r\nM\r\n";
         for (int i = 0; i < 32; ++i)
           blocks += DxfInsert("T", 0, 0.1 * i);
         blocks += "0\r\nENDBLK\r\n0\r\nBLOCK\r\n2\r\nN\r\n";
         for (int i = 0; i < 32; ++i)
           blocks += DxfInsert("M", 0, 3.3 * i);
         blocks += "0\r\nENDBLK\r\n";
         // 1,700 units high, the text boxed 3,000 wide: letters of one or two
         // pixels at the extents.
         std::string entities;
         for (int j = 0; j < 16; ++j)
           entities += DxfInsert("N", 0, 106 * j);
         return WriteDxfFile(path, blocks, entities);
       }},
      {"no-width", "90 texts of 32,000 characters mostly of no width",
       [](const std::string &path) {
         return WriteLines(path, 90, [](std::size_t i) {
           static const char32_t none[] = {0x200B, 0x200C, 0x2060, 0xFEFF, 0xE0041, 0xE007F};
           Random r{std::uint32_t(i + 1)};
           std::string line = "a";
           line += Utf8(0x301);
           line += Utf8(0x302);
           for (int k = 0; k < 32000; ++k)
             line += k % 500 == 0 ? std::string("x") : Utf8(none[r.Below(6)]);
           for (int k = 0; k < 200; ++k)
             line += Utf8(0x34F);
           return line;
         });
       }},
      {"joiners", "100 texts of 32,000 characters, letters and pictographs and joiners",
       [](const std::string &path) {
         return WriteLines(path, 100, [](std::size_t i) {
           Random r{std::uint32_t(i + 7)};
           std::string line;
           for (int k = 0; k < 16000; ++k) {
             line += r.Below(4) == 0 ? Utf8(0x1F468 + r.Below(4)) : Utf8(U'a' + r.Below(26));
             line += Utf8(0x200D);
           }
           return line;
         });
       }},
      {"private-use", "2,000 texts of 255 characters of private use and unassigned",
       [](const std::string &path) {
         return WriteLines(path, 2000, [](std::size_t i) {
           Random r{std::uint32_t(i + 11)};
           std::string line;
           for (int k = 0; k < 255; ++k)
             line += r.Below(5) == 0 ? Utf8(0x0870 + r.Below(16)) // unassigned in older tables
                                     : Utf8(0xE000 + r.Below(0x1900));
           return line;
         });
       }},
  };
  return kinds;
}

// ---- showing ----

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Host : bench_support::PlotraHost {
  Host(int width, int height) : PlotraHost(width, height, u"Texts") {}
  SHORT Font(const std::u16string &spec) {
    SHORT handle = 0;
    plotra->FontOpen(platform::com::Bstr(spec).Get(), 1, &handle);
    return handle;
  }
  LONG Add(const std::string &utf8, double x, double y, SHORT font) {
    LONG number = 0;
    plotra->TextAdd(layer, platform::com::Bstr::FromUtf8(utf8).Get(), x, y, font, &number);
    return number;
  }
  // Paints the whole view; answers the glyphs the paint laid.
  std::uint64_t Paint(QImage &target) {
    const std::uint64_t before = GlyphsLaid();
    CCadView &view = control->View();
    view.RequestRedraw();
    platform::gdi::PainterDeviceContext dc(target);
    view.OnDraw(
        DrawInfo{DrawInfo::kContentAspect, &dc, DeviceRect{0, 0, target.width(), target.height()}});
    return GlyphsLaid() - before;
  }
};

bool EndsWith(const std::string &s, const char *end) {
  const std::size_t n = std::strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

int Show(const std::string &path, double pixels) {
  bench_support::OffscreenApplication();
  Host host(kWidth, kHeight);
  auto start = std::chrono::steady_clock::now();
  bool taken = true;
  if (EndsWith(path, ".dxf")) {
    VARIANT_BOOL loaded = VARIANT_FALSE;
    host.plotra->DXFLoad(platform::com::Bstr::FromUtf8(path).Get(), &loaded);
    taken = loaded == VARIANT_TRUE;
    std::printf("DXFLoad %s: %.3f s\n", taken ? "took the file" : "refused the file", Since(start));
  } else {
    const SHORT font = host.Font(u"Arial,2.5,N");
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      host.Add(line, n % 10 * 400.0, n / 10 * 1.0, font);
      ++n;
    }
    std::printf("TextAdd of %d texts: %.3f s\n", n, Since(start));
    // Their extents reach as far as their lines are bounded: letters of
    // two pixels where none is asked for.
    if (pixels <= 0) pixels = 2;
  }
  if (pixels > 0) {
    // Letters `pixels` high, the view from the drawing's first texts on.
    const double unit = pixels / kTextHeight;
    host.plotra->WorldSet(-10, 4 + kHeight / unit / 2, -10 + kWidth / unit, 4 - kHeight / unit / 2);
  }
  std::fflush(stdout);
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  for (int paint = 1; paint <= 2; ++paint) {
    start = std::chrono::steady_clock::now();
    const std::uint64_t glyphs = host.Paint(target);
    std::printf("draw %d: %.3f s, %llu glyphs laid\n", paint, Since(start),
                static_cast<unsigned long long>(glyphs));
    std::fflush(stdout);
  }
  return taken ? 0 : 1;
}

int InkOf(const QImage &image, QRgb background) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      n += image.pixel(x, y) != background ? 1 : 0;
  return n;
}

int Ink(int length, int justify, int orientation, double pixels) {
  bench_support::OffscreenApplication();
  constexpr int kViewWidth = 400, kViewHeight = 300;
  Host host(kViewWidth, kViewHeight);
  const SHORT font = host.Font(u"Arial,10,N");
  const LONG number = host.Add(Words(1, std::size_t(length), false), 0, 0, font);
  host.plotra->put_ShapeFontJustify(number, SHORT(justify));
  host.plotra->put_ShapeFontOrientation(number, SHORT(orientation));
  // Letters `pixels` high: 10 world units are `pixels` pixels.
  const double unit = pixels / 10;
  CCadView &view = host.control->View();
  host.plotra->WorldSet(-kViewWidth / unit / 2, kViewHeight / unit / 2, kViewWidth / unit / 2,
                        -kViewHeight / unit / 2);
  auto *text = dynamic_cast<CTextShape *>(view.drawing.FindShape(number));
  if (text == nullptr) return 2;
  // Where the shaper alone puts the line's start, in world units from the
  // anchor: back along the line by its justification, at the scale and in
  // the font the view took (the letters' height rounded to whole pixels).
  const double scale = view.transform.scaleX;
  platform::gdi::DeviceContext &dc = view.MeasureContext();
  const platform::gdi::Font old = dc.SelectFont(text->RealizeFont(view).font);
  const double advance = dc.GetTextExtent(std::string(text->text)).cx / scale;
  const double em = dc.GetTextMetrics().height / scale;
  dc.SelectFont(old);
  const double back = justify == 1 ? advance / 2 : justify == 2 ? advance : 0;
  // The view's middle over the first letter, 0.4 em along and 0.6 em down,
  // by a pan, which keeps the scale.
  const double along = 0.4 * em - back, down = 0.6 * em;
  const double angle = orientation / 10.0 * std::numbers::pi / 180;
  const double cx = along * std::cos(angle) + down * std::sin(angle);
  const double cy = along * std::sin(angle) - down * std::cos(angle);
  const CadPoint middle =
      view.transform.DeviceToWorld(DevicePoint{kViewWidth / 2, kViewHeight / 2});
  host.plotra->WorldPan(cx - middle.x, cy - middle.y);
  QImage target(kViewWidth, kViewHeight, QImage::Format_RGB32);
  const std::uint64_t glyphs = host.Paint(target);
  std::printf(
      "%d\t%llu\n",
      InkOf(target, target.pixel(0, 0) == qRgb(0, 0, 0) ? qRgb(0, 0, 0) : QColor(Qt::white).rgb()),
      static_cast<unsigned long long>(glyphs));
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: plotra_text_host kinds | make KIND FILE | show FILE [PIXELS] | ink "
                       "LENGTH JUSTIFY ORIENTATION PIXELS\nkinds:\n");
  for (const Kind &k : Kinds())
    std::fprintf(stderr, "  %-22s %s\n", k.name, k.what);
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  platform::allocator::UseLargePages();
  if (argc == 2 && std::strcmp(argv[1], "kinds") == 0) {
    for (const Kind &k : Kinds())
      std::printf("%s\n", k.name);
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "make") == 0) {
    for (const Kind &k : Kinds())
      if (k.name == std::string(argv[2])) return k.make(argv[3]) ? 0 : 1;
    return Usage();
  }
  if (argc >= 3 && std::strcmp(argv[1], "show") == 0)
    return Show(argv[2], argc >= 4 ? std::atof(argv[3]) : 0);
  if (argc == 6 && std::strcmp(argv[1], "ink") == 0)
    return Ink(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atof(argv[5]));
  return Usage();
}
