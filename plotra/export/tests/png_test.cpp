// The PNG writer: its pixel conversions, every kind of job as Pillow reads
// it, the view's job as pngcheck and a chunk walk see it, and what it
// refuses.
#include "plotra/export/image_export.h"
#include "plotra/export/png_deflate.h"
#include "plotra/export/png_pixels.h"
#include "plotra/export/png_writer.h"

#include "export_test_support.h"
#include "testing/missing.h"

#include <chrono>
#include <ctime>
#include <random>
#include <zlib.h>

namespace plotra {
namespace {

using namespace plotra::testing;

// ---- pixel conversions ----

TEST(PngPixels, MasksGiveTheirShiftAndScale) {
  // The shift is the position of the lowest set bit, and the scale is 8 minus the number of set
  // bits. 0x7C00 has five bits from bit 10, hence 10 and 3. Ten bits give -2, meaning that the
  // value must be shifted right to fit a byte. An empty mask gives shift 0 and scale 8.
  const struct {
    std::uint32_t mask;
    int shift, scale;
  } cases[] = {
      {0x7C00, 10, 3},      {0x03E0, 5, 3}, {0x001F, 0, 3},
      {0xF800, 11, 3},      {0x07E0, 5, 2}, {0x00FF0000, 16, 0},
      {0x3FF00000, 20, -2}, {0, 0, 8},      {0x80000000, 31, 7},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(MaskShift(c.mask), c.shift) << std::hex << c.mask;
    EXPECT_EQ(MaskScale(c.mask), c.scale) << std::hex << c.mask;
  }
}

TEST(PngPixels, ConversionsGiveRedGreenBlueRowsInStoredOrder) {
  // Two rows of two pixels each; every source and target row is padded.
  const ColorMasks none{};
  const ColorMasks rgb565{0xF800, 0x07E0, 0x001F};
  const ColorMasks rgb101010{0x3FF00000, 0x000FFC00, 0x000003FF};
  // Each pixel is a 16-bit value, low byte first: 0x00, 0x7C is 0x7C00, full red. Five bits are
  // only shifted up, so full intensity becomes 31 << 3 = 0xF8 and not 0xFF, and white comes out as
  // three times 0xF8.
  const std::vector<std::uint8_t> px555 = {0x00, 0x7C, 0xE0, 0x03,  // red, green
                                           0x1F, 0x00, 0xFF, 0x7F}; // blue, white
  // The same four colours in 5-6-5. Green has six bits here, so its full value is 63 << 2 = 0xFC
  // while red and blue stay at 0xF8.
  const std::vector<std::uint8_t> px565 = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF};
  // Two pixels take six bytes, and two zero bytes bring the row to a multiple of four. The
  // conversion swaps the outer bytes of each pixel but keeps the padding and the order of the
  // rows.
  const std::vector<std::uint8_t> px24 = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  // The fourth byte of each pixel, 99, must not reach the output, which is why this input and the
  // 24-bit one share their expected rows.
  const std::vector<std::uint8_t> px32 = {1, 2, 3, 99, 4, 5, 6, 99, 7, 8, 9, 99, 10, 11, 12, 99};
  // Ten-bit channels lose their two low bits: the half red 0x20000000 gives 0x200 after the shift
  // by 20, and 0x200 >> 2 is 0x80.
  const std::vector<std::uint8_t> px1010 = {0xFF, 0x03, 0x00, 0x00,  // blue full
                                            0x00, 0x00, 0xF0, 0x3F,  // red full
                                            0x00, 0x00, 0x00, 0x20,  // red half
                                            0x00, 0xFC, 0x0F, 0x00}; // green full
  const std::vector<std::uint8_t> expected555 = {0xF8, 0, 0,    0,    0xF8, 0,    0, 0,
                                                 0,    0, 0xF8, 0xF8, 0xF8, 0xF8, 0, 0};
  const std::vector<std::uint8_t> expected24 = {3, 2, 1, 6, 5, 4, 0, 0, 9, 8, 7, 12, 11, 10, 0, 0};
  EXPECT_EQ(Convert16To24(px555, 2, 2, kDibRgb, none), expected555);
  EXPECT_EQ(Convert16To24(px565, 2, 2, kDibBitFields, rgb565),
            (std::vector<std::uint8_t>{0xF8, 0, 0, 0, 0xFC, 0, 0, 0, 0, 0, 0xF8, 0xF8, 0xFC, 0xF8,
                                       0, 0}));
  EXPECT_EQ(ConvertBgrToRgb(px24, 2, 2), expected24);
  EXPECT_EQ(Convert32To24(px32, 2, 2, kDibRgb, none), expected24);
  EXPECT_EQ(
      Convert32To24(px1010, 2, 2, kDibBitFields, rgb101010),
      (std::vector<std::uint8_t>{0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0x80, 0, 0, 0, 0xFF, 0, 0, 0}));
  // A refused conversion gives a result that tests false. The two size checks rest on padded
  // strides: three rows of two 32-bit pixels need 24 bytes and px32 holds 16, and a row of three
  // 24-bit pixels takes 12 bytes, so two rows also need 24 where px24 has 16.
  EXPECT_FALSE(Convert16To24(px555, 2, 2, kDibRle8, none)) << "unknown compression";
  EXPECT_FALSE(Convert32To24(px32, 2, 3, kDibRgb, none)) << "a row missing";
  EXPECT_FALSE(ConvertBgrToRgb(px24, 3, 2)) << "rows too short";

  const std::uint8_t rows[12] = {};
  // PNG wants the top row first. In a bottom-up DIB that is the last one in memory, so with a
  // stride of 4 and three rows the list starts at offset 8; a top-down DIB keeps the stored order.
  EXPECT_EQ(BuildPngRowPointers(rows, 4, 3, false),
            (std::vector<const std::uint8_t *>{rows + 8, rows + 4, rows}));
  EXPECT_EQ(BuildPngRowPointers(rows, 4, 3, true),
            (std::vector<const std::uint8_t *>{rows, rows + 4, rows + 8}));
}

// ---- image data compressed in bands ----

TEST(PngDeflate, BandsJoinIntoOneStreamThatInflatesToTheFilteredRows) {
  // Rows that repeat one another now and then, so that a band finds its
  // matches in the band before it.
  const std::size_t rowBytes = 997, count = 61;
  // Every fifth row is noise with values 0 to 3, and the four after it are copies of that row
  // rotated by y: row 7 is row 5 shifted by 7. The rows must be filled in ascending order, because
  // a copy reads a row made earlier. The fixed seed gives the same data on every run.
  std::vector<std::vector<std::uint8_t>> pixels(count, std::vector<std::uint8_t>(rowBytes));
  std::mt19937 noise(3);
  for (std::size_t y = 0; y < count; ++y)
    for (std::size_t i = 0; i < rowBytes; ++i)
      pixels[y][i] = y % 5 == 0 ? std::uint8_t(noise() % 4) : pixels[y - y % 5][(i + y) % rowBytes];
  // These pointers refer into the buffers of pixels, which therefore must not be resized while
  // rows is in use.
  std::vector<const std::uint8_t *> rows;
  for (const auto &r : pixels)
    rows.push_back(r.data());

  for (const PngRowFilter filter : {PngRowFilter::kNone, PngRowFilter::kUp}) {
    // What the stream must inflate to: each row preceded by its filter byte. The up filter stores
    // the difference from the row above modulo 256, so 1 below 3 becomes 254. The first row has
    // nothing above it and keeps its values.
    std::vector<std::uint8_t> expected;
    for (std::size_t y = 0; y < count; ++y) {
      expected.push_back(std::uint8_t(filter));
      for (std::size_t i = 0; i < rowBytes; ++i)
        expected.push_back(filter == PngRowFilter::kUp && y > 0
                               ? std::uint8_t(pixels[y][i] - pixels[y - 1][i])
                               : pixels[y][i]);
    }
    for (const int level : {0, 1, 6}) {
      std::vector<std::uint8_t> reference(compressBound(uLong(expected.size())));
      // compress2 reads this as the capacity of the buffer and overwrites it with the length of
      // the stream, so later size comparisons use this variable and not reference.size().
      uLongf referenceSize = uLongf(reference.size());
      ASSERT_EQ(compress2(reference.data(), &referenceSize, expected.data(), uLong(expected.size()),
                          level),
                Z_OK);
      // More bands than rows: one row each.
      for (const auto strategy : {PngDeflateStrategy::kFullSearch, PngDeflateStrategy::kRunLength})
        for (const unsigned bands : {1u, 2u, 3u, 7u, level == 6 ? 200u : 1u}) {
          const bool fullSearch = strategy == PngDeflateStrategy::kFullSearch;
          SCOPED_TRACE("filter " + std::to_string(int(filter)) + ", level " +
                       std::to_string(level) + ", bands " + std::to_string(bands) +
                       (fullSearch ? "" : ", runs"));
          const auto stream =
              DeflatePngRows(PngRows{rows, rowBytes, filter}, level, bands, strategy);
          ASSERT_TRUE(stream);
          // The second header byte depends on the level, so the reference must be made at the same
          // level. Run-length streams are held to the same two bytes, although the reference uses
          // the default strategy.
          EXPECT_EQ(stream->at(0), reference[0]) << "the header zlib writes";
          EXPECT_EQ(stream->at(1), reference[1]);
          // The spare byte exposes a stream that holds too much: one byte extra shows up in size
          // and fails the comparison, and anything longer makes uncompress return an error.
          std::vector<std::uint8_t> inflated(expected.size() + 1);
          uLongf size = uLongf(inflated.size());
          ASSERT_EQ(uncompress(inflated.data(), &size, stream->data(), uLong(stream->size())), Z_OK)
              << "one stream, checksum included";
          inflated.resize(size);
          EXPECT_EQ(inflated == expected, true);
          // The limit allows 5 percent plus 64 bytes for each band, so 448 bytes at seven bands.
          // The case of 200 bands is left out, as its one-row bands carry far more overhead, and
          // so are the low levels and the run-length strategy.
          if (fullSearch && level >= 6 && bands > 1 && bands <= 7) {
            EXPECT_LT(double(stream->size()), 1.05 * double(referenceSize) + 64.0 * bands)
                << "bands primed with what came before them compress about as well";
          }
        }
    }
  }
}

// ---- jobs ----

// A DIB in its two parts, as a job takes it.
struct DibParts {
  // The 40-byte header, followed directly by the masks, if there are any, and then the colour
  // table.
  std::vector<std::uint8_t> info;
  // The pixel rows alone, each padded to the DIB stride.
  std::vector<std::uint8_t> bits;
};

// Shifting writes the low byte first whatever the byte order of the machine: 40 becomes 40, 0, 0,
// 0.
void PutU32(std::vector<std::uint8_t> &b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(std::uint8_t(v >> (8 * i)));
}

// A DIB of `bits` bits whose stored value at (x, y) (y from the top) is
// value(x, y), written little-endian in `bits / 8` bytes (or packed from
// the high bits below 8 bits).
DibParts MakeDib(std::int32_t width, std::int32_t height, std::uint16_t bits,
                 const std::function<std::uint32_t(int, int)> &value, std::uint32_t compression = 0,
                 std::vector<std::uint32_t> masks = {}, std::vector<Rgb8> table = {},
                 bool topDown = false, std::uint32_t clrUsed = 0) {
  DibParts d;
  PutU32(d.info, 40);
  PutU32(d.info, std::uint32_t(width));
  // A negative height is how a DIB says that its top row is stored first. The rows below are
  // placed to match this sign, so the two have to change together.
  PutU32(d.info, std::uint32_t(topDown ? -height : height));
  // The plane count 1 and the bit count, both 16-bit fields. The high byte of the bit count is
  // written as 0, which holds for the depths used here, up to 32.
  d.info.insert(d.info.end(), {1, 0, std::uint8_t(bits), 0});
  PutU32(d.info, compression);
  // Image size and the two resolutions stay zero.
  for (int i = 0; i < 3; ++i)
    PutU32(d.info, 0);
  PutU32(d.info, clrUsed);
  PutU32(d.info, 0);
  // No check ties the masks or the table to the depth or to clrUsed. This lets the refusal tests
  // build headers that contradict their contents, such as 5 colours used with 4 in the table.
  for (std::uint32_t m : masks)
    PutU32(d.info, m);
  // Colour table entries are stored blue first with a fourth byte of zero.
  for (const Rgb8 &c : table)
    d.info.insert(d.info.end(), {c.b, c.g, c.r, 0});
  const std::size_t stride = DibStride(std::uint32_t(width), bits);
  // The zero fill clears the padding, and the packed depths depend on it, because they OR their
  // pixels into the row.
  d.bits.assign(stride * std::size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    // For a bottom-up DIB of height 7, the picture's top row y = 0 goes to stored row 6.
    std::uint8_t *row = d.bits.data() + stride * std::size_t(topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = value(x, y);
      // The leftmost pixel takes the highest bits of a byte. With 2 bits and x = 5 the byte is 5 *
      // 2 / 8 = 1 and the shift is 8 - 2 * (1 + 1) = 4, the second pair from the top. A value
      // wider than the depth would spill into its neighbours.
      if (bits < 8)
        row[x * bits / 8] |= std::uint8_t(v << (8 - bits * (1 + x % (8 / bits))));
      else
        for (int i = 0; i < bits / 8; ++i)
          row[std::size_t(x) * (bits / 8) + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    }
  }
  return d;
}

struct JobCase {
  const char *name;
  DibParts dib;
  int colorType;
  std::string mode; // Pillow's mode for the file
  // The colour in 8 bits a channel that the decoded file must show at (x, y), with y counted from
  // the top. It includes what the conversion loses, for example the low bits of a 5-bit channel.
  std::function<Rgb8(int, int)> expected;
  int interlace = 0;
};

Rgb8 Grey(std::uint8_t v) {
  return Rgb8{v, v, v};
}

// All files are written first and then decoded by Pillow in a single call. The results are matched
// to their cases by index, so cases and paths must stay in the same order.
TEST(PngWriter, EveryKindOfJobGivesThePixelsItHolds) {
  if (!testsupport::pythonHasModule("PIL")) HS_SKIP_MISSING("python3-pil is missing");
  // 13 is no multiple of 8, so packed rows end inside a byte, and a 24-bit row of 39 bytes needs
  // padding to 40. Mistakes in stride or packing therefore show up in the pixels.
  const int w = 13, h = 7;
  // Each channel has its own pattern, so swapped channels or flipped rows change the picture. Red
  // and green stay within a byte over the 13 by 7 pixels; blue reaches 12 * 6 * 5 = 360 and wraps
  // to 104, which does no harm because the expected colours use the same function.
  const auto r8 = [](int x, int y) { return std::uint8_t(x * 19 + y * 3); };
  const auto g8 = [](int x, int y) { return std::uint8_t(255 - x * 7 - y * 11); };
  const auto b8 = [](int x, int y) { return std::uint8_t(x * y * 5); };
  const std::vector<Rgb8> palette = DistinctColours(16);
  std::vector<JobCase> cases;
  cases.push_back({"grey 1 bit", MakeDib(w, h, 1, [](int x, int y) { return (x + y) % 2; }),
                   kPngGrey, "1", [](int x, int y) { return Grey((x + y) % 2 ? 255 : 0); }});
  // Shallow grey values are spread over the full range when read: 3 * 85 = 255 here, and 15 * 17 =
  // 255 for 4 bits.
  cases.push_back({"grey 2 bits", MakeDib(w, h, 2, [](int x, int y) { return (x + y) % 4; }),
                   kPngGrey, "L",
                   [](int x, int y) { return Grey(std::uint8_t((x + y) % 4 * 85)); }});
  cases.push_back({"grey 4 bits", MakeDib(w, h, 4, [](int x, int y) { return (x * y) % 16; }),
                   kPngGrey, "L",
                   [](int x, int y) { return Grey(std::uint8_t((x * y) % 16 * 17)); }});
  cases.push_back({"grey 8 bits", MakeDib(w, h, 8, r8), kPngGrey, "L",
                   [&](int x, int y) { return Grey(r8(x, y)); }});
  // Values below 256: read high byte first they would be 256 times larger
  // and show white.
  cases.push_back({"grey 16 bits, low byte first in the DIB",
                   MakeDib(w, h, 16, [&](int x, int y) { return std::uint32_t(r8(x, y)); }),
                   kPngGrey, "I", [&](int x, int y) { return Grey(r8(x, y)); }});
  cases.push_back({"RGB from 5-5-5",
                   MakeDib(w, h, 16,
                           [&](int x, int y) {
                             // Each channel drops its three low bits to fit, so the expected
                             // colour is masked with 0xF8: a red of 19 is stored as 2 and comes
                             // back as 16.
                             return std::uint32_t(r8(x, y) >> 3) << 10 |
                                    std::uint32_t(g8(x, y) >> 3) << 5 |
                                    std::uint32_t(b8(x, y) >> 3);
                           }),
                   kPngRgb, "RGB", [&](int x, int y) {
                     return Rgb8{std::uint8_t(r8(x, y) & 0xF8), std::uint8_t(g8(x, y) & 0xF8),
                                 std::uint8_t(b8(x, y) & 0xF8)};
                   }});
  cases.push_back({"RGB from 5-6-5 bit fields",
                   MakeDib(w, h, 16,
                           [&](int x, int y) {
                             // Green keeps six bits here, hence the mask 0xFC in its expected
                             // value.
                             return std::uint32_t(r8(x, y) >> 3) << 11 |
                                    std::uint32_t(g8(x, y) >> 2) << 5 |
                                    std::uint32_t(b8(x, y) >> 3);
                           },
                           kDibBitFields, {0xF800, 0x07E0, 0x001F}),
                   kPngRgb, "RGB", [&](int x, int y) {
                     return Rgb8{std::uint8_t(r8(x, y) & 0xF8), std::uint8_t(g8(x, y) & 0xFC),
                                 std::uint8_t(b8(x, y) & 0xF8)};
                   }});
  const auto bgr = [&](int x, int y) {
    // Blue sits in the low byte, which MakeDib writes first, giving the blue, green, red order of
    // a DIB. At 32 bits the top byte stays zero.
    return std::uint32_t(b8(x, y)) | std::uint32_t(g8(x, y)) << 8 | std::uint32_t(r8(x, y)) << 16;
  };
  const auto exact = [&](int x, int y) { return Rgb8{r8(x, y), g8(x, y), b8(x, y)}; };
  cases.push_back({"RGB from 24 bits", MakeDib(w, h, 24, bgr), kPngRgb, "RGB", exact});
  cases.push_back({"RGB from 24 bits, top row first", MakeDib(w, h, 24, bgr, 0, {}, {}, true),
                   kPngRgb, "RGB", exact});
  cases.push_back(
      {"RGB from 24 bits, interlaced", MakeDib(w, h, 24, bgr), kPngRgb, "RGB", exact, 1});
  cases.push_back({"RGB from 32 bits", MakeDib(w, h, 32, bgr), kPngRgb, "RGB", exact});
  // The colour is moved up by one byte and the masks follow it. Code that ignored the masks and
  // read the usual positions would take the empty low byte for blue and get other colours.
  cases.push_back({"RGB from 32-bit fields",
                   MakeDib(w, h, 32, [&](int x, int y) { return bgr(x, y) << 8; }, kDibBitFields,
                           {0xFF000000, 0x00FF0000, 0x0000FF00}),
                   kPngRgb, "RGB", exact});
  // The result stays below 16, so it fits 4 bits and points inside the 16-colour palette.
  const auto idx = [](int x, int y) { return std::uint32_t((x + 3 * y) % 16); };
  // A count of 0 in the header means the full table for the depth, which is 16 entries for 4 bits.
  cases.push_back({"palette of 4 bits", MakeDib(w, h, 4, idx, 0, {}, palette), kPngPalette, "P",
                   [&](int x, int y) { return palette[idx(x, y)]; }});
  // Here the count must be given: 0 would stand for 256 entries at 8 bits, and the table holds
  // only 16.
  cases.push_back({"palette of 8 bits with 16 colours used",
                   MakeDib(w, h, 8, idx, 0, {}, palette, false, 16), kPngPalette, "P",
                   [&](int x, int y) { return palette[idx(x, y)]; }});
  cases.push_back(
      {"palette of 1 bit",
       MakeDib(w, h, 1, [](int x, int) { return x % 2; }, 0, {}, {palette[3], palette[9]}),
       kPngPalette, "P", [&](int x, int) { return x % 2 ? palette[9] : palette[3]; }});

  ScratchFolder dir("png");
  std::vector<std::string> paths;
  for (const JobCase &c : cases) {
    SCOPED_TRACE(c.name);
    PngJob job;
    job.info = c.dib.info;
    job.bits = c.dib.bits;
    job.colorType = c.colorType;
    job.interlace = c.interlace;
    // Texts are written whole, however long.
    job.texts = {PngText{-1, "Comment", std::string(600, 'x') + c.name}};
    // Counts the calls of the row callback; the lambda refers to this local, so it must outlive
    // the write.
    std::uint32_t rowsSeen = 0;
    job.rowStatus = [&](std::uint32_t, int) { ++rowsSeen; };
    paths.push_back(dir / ("job" + std::to_string(paths.size()) + ".png"));
    // A failed write ends the test here, since the decoding step further down needs every file.
    ASSERT_TRUE(WritePngFile(paths.back(), job));
    // Interlaced, each pass tells of the rows it holds: 1, 1, 1, 2, 2, 4
    // and 3 of the 7 rows.
    EXPECT_EQ(rowsSeen, c.interlace ? 14u : std::uint32_t(h)) << "rows, pass by pass";
  }
  const std::optional<std::vector<Decoded>> decoded = DecodeWithPillow(paths);
  ASSERT_TRUE(decoded);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const JobCase &c = cases[i];
    const Decoded &d = (*decoded)[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(d.width, w);
    EXPECT_EQ(d.height, h);
    EXPECT_EQ(d.mode, c.mode);
    // The count is checked first because at would throw for a missing comment; this way its
    // absence is an ordinary failed comparison.
    EXPECT_EQ(d.texts.count("Comment") ? d.texts.at("Comment") : "",
              std::string(600, 'x') + c.name);
    // Top row first, three bytes a pixel, without padding, whatever order and depth the DIB had.
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Rgb8 e = c.expected(x, y);
        expected.insert(expected.end(), {e.r, e.g, e.b});
      }
    EXPECT_EQ(d.rgb == expected, true) << "other pixels";
  }
}

// Each case should fail for the reason in its name. For example, a 2 by 2 picture of 8 bits has a
// stride of 4 and needs 8 bytes, so cutting the bits to 4 leaves one row; and 17 colours are one
// more than 4-bit indices can reach.
TEST(PngWriter, RefusesWhatItCannotWrite) {
  const auto zero = [](int, int) { return 0u; };
  struct Case {
    const char *name;
    DibParts dib;
    int colorType;
    // Applied once the job is filled in from the DIB, for faults that MakeDib cannot build itself.
    // Empty when the DIB or the colour type is already the fault.
    std::function<void(PngJob &)> change;
  };
  std::vector<Case> cases = {
      {"a core header", MakeDib(2, 2, 24, zero), kPngRgb,
       [](PngJob &j) {
         // The 12-byte header form with 16-bit fields: size 12, width 2, height 2, one plane, 24
         // bits. It is static so that the bytes are still there when the job is written, after
         // this lambda has returned.
         static const std::uint8_t core[12] = {12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 24, 0};
         j.info = core;
       }},
      {"RLE8", MakeDib(2, 2, 8, zero, kDibRle8), kPngPalette, {}},
      {"RLE4", MakeDib(2, 2, 4, zero, kDibRle4), kPngPalette, {}},
      {"257 transparent entries", MakeDib(2, 2, 24, zero), kPngRgb,
       [](PngJob &j) { j.transparencyCount = 257; }},
      {"grey with alpha", MakeDib(2, 2, 8, zero), 4, {}},
      {"grey of 24 bits", MakeDib(2, 2, 24, zero), kPngGrey, {}},
      {"RGB of 8 bits", MakeDib(2, 2, 8, zero), kPngRgb, {}},
      {"RGB of 16 bits with an unknown compression", MakeDib(2, 2, 16, zero, 5), kPngRgb, {}},
      {"palette of 24 bits", MakeDib(2, 2, 24, zero), kPngPalette, {}},
      {"more colours than 4 bits hold",
       MakeDib(2, 2, 4, zero, 0, {}, DistinctColours(17), false, 17),
       kPngPalette,
       {}},
      {"a colour table cut short",
       MakeDib(2, 2, 8, zero, 0, {}, DistinctColours(4), false, 5),
       kPngPalette,
       {}},
      {"rows missing", MakeDib(2, 2, 8, zero, 0, {}, DistinctColours(2)), kPngPalette,
       [](PngJob &j) { j.bits = j.bits.first(4); }},
      {"no width", MakeDib(0, 2, 24, zero), kPngRgb, {}},
      {"bit fields without their masks", MakeDib(2, 2, 32, zero, kDibBitFields), kPngRgb,
       [](PngJob &j) { j.info = j.info.first(40); }},
  };
  for (Case &c : cases) {
    PngJob job;
    job.info = c.dib.info;
    job.bits = c.dib.bits;
    job.colorType = c.colorType;
    // Calling an empty std::function throws, so cases without a change must skip this.
    if (c.change) c.change(job);
    MemorySink sink;
    EXPECT_FALSE(WritePngFromDib(job, sink)) << c.name;
  }
}

TEST(PngWriter, LargePictureCompressedInBandsReadsBackExactly) {
  // The picture holds 2,880,000 bytes of pixels as RGB. With a single band the test still runs and
  // checks the pixels, but it says nothing about joining bands, hence the message.
  if (PngBandsFor(1600 * 3 * 600) < 2)
    std::cout << "one core: the picture is written in one band\n";
  ScratchFolder dir("png");
  const int w = 1600, h = 600;
  // Values are 0xRRGGBB. Green tiles and blue diagonals give long runs and repeats, while the last
  // line varies the lowest byte between 0xFF, 0xFE and 0xFD, so that the white ground is not one
  // uniform run. The order of the tests decides which colour wins where patterns cross.
  const auto value = [](int x, int y) -> std::uint32_t {
    if ((x / 40 + y / 30) % 7 == 0) return 0x00FF00;
    if (x % 53 == y % 53) return 0x0000FF;
    return 0xFFFFFF - std::uint32_t((x * y) % 3);
  };
  // Rows of three bytes bottom row first (a rendered DIB), of four bytes
  // top row first (the view's bitmap as it is), matched by runs (up to
  // level 6) and by the full search.
  const struct {
    std::uint16_t bits;
    bool topDown;
    int level;
  } cases[] = {{24, false, 6}, {32, true, 6}, {32, true, 9}, {32, false, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, level " + std::to_string(c.level));
    const DibParts dib = MakeDib(w, h, c.bits, value, 0, {}, {}, c.topDown);
    // Every case overwrites the same file, so it has to be checked and decoded before the next one
    // is written.
    const std::string path = dir / "large.png";
    ASSERT_TRUE(WritePngFile(path, MakeViewPngJob(dib.info, dib.bits, c.level)));
    // Without pngcheck only this check is dropped and noted; the comparison of pixels goes on.
    if (testsupport::isExecutable("/usr/bin/pngcheck")) {
      const auto out = testsupport::runTool("/usr/bin/pngcheck", {path});
      ASSERT_TRUE(out) << "pngcheck finds fault with the file";
    } else {
      HS_NOTE_MISSING("pngcheck is missing: the file's chunks are not checked by it");
    }
    if (!testsupport::pythonHasModule("PIL")) HS_SKIP_MISSING("python3-pil is missing");
    const std::optional<Decoded> d = DecodeWithPillow(path);
    ASSERT_TRUE(d);
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t v = value(x, y);
        expected.insert(expected.end(),
                        {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
      }
    EXPECT_EQ(d->rgb == expected, true);
  }
}

// ---- the view's job ----

struct Chunk {
  std::string type;
  // The payload alone, without length, type and checksum.
  std::vector<std::uint8_t> data;
};

// Walks the chunks by their lengths and does not verify checksums. A file too short for a
// signature and one chunk gives an empty list.
std::vector<Chunk> Chunks(const std::vector<std::uint8_t> &file) {
  std::vector<Chunk> chunks;
  // The first chunk follows the 8-byte signature.
  std::size_t at = 8;
  // 12 bytes is the smallest chunk: four each for length, type and checksum. The condition also
  // keeps the reads of length and type inside the file.
  while (at + 12 <= file.size()) {
    // The length is stored high byte first and counts only the payload: 0, 0, 0, 13 for the header
    // chunk, which puts the next chunk at 8 + 12 + 13 = 33.
    const std::size_t n = std::size_t(file[at]) << 24 | std::size_t(file[at + 1]) << 16 |
                          std::size_t(file[at + 2]) << 8 | file[at + 3];
    Chunk c;
    c.type.assign(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 8));
    // The end is limited to the file size, so a length that runs past the end gives shortened data
    // instead of a read beyond the buffer.
    c.data.assign(file.begin() + std::ptrdiff_t(at + 8),
                  file.begin() + std::ptrdiff_t(std::min(at + 8 + n, file.size())));
    chunks.push_back(std::move(c));
    at += 12 + n;
  }
  return chunks;
}

DibParts RenderedView(int w, int h) {
  // White ground with a red frame and a blue diagonal, as a rendered view.
  return MakeDib(w, h, 24, [&](int x, int y) -> std::uint32_t {
    // The frame is tested before the diagonal, so the corner (0, 0), which lies on both, is red.
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return 0xFF0000;
    if (x == y) return 0x0000FF;
    return 0xFFFFFF;
  });
}

TEST(PngExport, ViewImageIsEightBitRgbWithAuthorTimeAndNothingElse) {
  ScratchFolder dir("png");
  const DibParts view = RenderedView(120, 80);
  const std::string path = dir / "view.png";
  // The time is taken on both sides of the write, so the stamp in the file can be checked against
  // a range without knowing the exact moment.
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(WritePngFile(path, MakeViewPngJob(view.info, view.bits, 0)));
  const std::time_t after = std::time(nullptr);
  const std::vector<std::uint8_t> file = ReadBytes(path);

  std::vector<std::string> types;
  std::map<std::string, std::string> texts;
  for (const Chunk &c : Chunks(file)) {
    // A run of IDAT chunks counts as one entry, because their number depends on how the image data
    // is split. Other types are listed each time they occur, so the two tEXt chunks stay visible.
    if (types.empty() || types.back() != c.type || c.type != "IDAT") types.push_back(c.type);
    if (c.type == "IHDR") {
      ASSERT_EQ(c.data.size(), 13u);
      // Width and height are 4-byte numbers, high byte first. Both are below 256 here, so looking
      // at the last byte of each is enough.
      EXPECT_EQ(c.data[3], 120);
      EXPECT_EQ(c.data[7], 80);
      EXPECT_EQ(c.data[8], 8) << "bit depth";
      EXPECT_EQ(c.data[9], 2) << "RGB";
      EXPECT_EQ(c.data[12], 0) << "not interlaced";
    } else if (c.type == "tEXt") {
      // A text chunk is the keyword, one zero byte, then the text.
      const auto nul = std::find(c.data.begin(), c.data.end(), 0);
      texts[std::string(c.data.begin(), nul)] = std::string(nul + 1, c.data.end());
    } else if (c.type == "tIME") {
      ASSERT_EQ(c.data.size(), 7u);
      std::tm t{};
      // The year takes two bytes, high byte first: 7 and 232 are 7 * 256 + 232 = 2024. struct tm
      // counts years from 1900 and months from 0, while the chunk counts months from 1.
      t.tm_year = (c.data[0] << 8 | c.data[1]) - 1900;
      t.tm_mon = c.data[2] - 1;
      t.tm_mday = c.data[3];
      t.tm_hour = c.data[4];
      t.tm_min = c.data[5];
      t.tm_sec = c.data[6];
      // timegm reads the fields as UTC; mktime would apply the local time zone and shift the
      // result by its offset.
      const std::time_t stamped = timegm(&t);
      EXPECT_GE(stamped, before - 1) << "the time of writing, in UTC";
      EXPECT_LE(stamped, after + 1);
    }
  }
  // The library chooses the order of the chunks between the header and the
  // image data.
  ASSERT_EQ(types.size(), 6u);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(std::vector<std::string>(types.end() - 2, types.end()),
            (std::vector<std::string>{"IDAT", "IEND"}));
  // The assertion on the size has to come first, as these iterator offsets need at least three
  // entries. Sorting removes the dependence on chunk order, and tEXt sorts before tIME because E
  // comes before I.
  std::vector<std::string> between(types.begin() + 1, types.end() - 2);
  std::sort(between.begin(), between.end());
  EXPECT_EQ(between, (std::vector<std::string>{"tEXt", "tEXt", "tIME"})) << "no gAMA, PLTE or tRNS";
  EXPECT_EQ(texts["Author"], "Plotra CAD Control");
  EXPECT_EQ(texts["Copyright"], kPngCopyright);

  if (testsupport::isExecutable("/usr/bin/pngcheck")) {
    const auto out = testsupport::runTool("/usr/bin/pngcheck", {"-v", path});
    ASSERT_TRUE(out) << "pngcheck finds fault with the file";
    EXPECT_NE(out->find("No errors detected"), std::string::npos) << *out;
  } else {
    HS_NOTE_MISSING("pngcheck is missing: the file's chunks are not checked by it");
  }
  if (testsupport::pythonHasModule("PIL")) {
    const std::optional<Decoded> d = DecodeWithPillow(path);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->mode, "RGB");
    EXPECT_EQ(d->texts.at("Author"), "Plotra CAD Control");
    const auto at = [&](int x, int y) {
      // The decoded pixels have no row padding, so a row is exactly 3 * 120 bytes.
      const std::size_t i = 3 * (std::size_t(y) * 120 + std::size_t(x));
      return std::vector<std::uint8_t>(d->rgb.begin() + std::ptrdiff_t(i),
                                       d->rgb.begin() + std::ptrdiff_t(i + 3));
    };
    // Opposite corners show the frame, and (30, 30) with its neighbour (31, 30) shows that the
    // diagonal is one pixel wide and has not been shifted or mirrored.
    EXPECT_EQ(at(0, 0), (std::vector<std::uint8_t>{255, 0, 0}));
    EXPECT_EQ(at(30, 30), (std::vector<std::uint8_t>{0, 0, 255}));
    EXPECT_EQ(at(31, 30), (std::vector<std::uint8_t>{255, 255, 255}));
    EXPECT_EQ(at(119, 79), (std::vector<std::uint8_t>{255, 0, 0}));
  } else {
    HS_NOTE_MISSING("python3-pil is missing: Pillow's reading is not checked");
  }
}

TEST(PngExport, CompressionSettingReachesTheLibrary) {
  // The zlib stream's header names the level class it was made with:
  // 0 fastest (level 1), 1 fast (2 to 5), 2 default (6), 3 best (7 to 9).
  const DibParts view = RenderedView(64, 64);
  // Settings from 1 to 9 pass through as they are; 0, 10 and -3 lie outside that range and fall
  // back to level 6.
  const struct {
    int setting, level, levelClass;
  } cases[] = {{0, 6, 2}, {10, 6, 2}, {-3, 6, 2}, {1, 1, 0}, {9, 9, 3}, {4, 4, 1}};
  for (const auto &c : cases) {
    EXPECT_EQ(PngCompressionLevel(c.setting), c.level) << c.setting;
    const auto png = EncodePng(MakeViewPngJob(view.info, view.bits, c.setting));
    ASSERT_TRUE(png);
    for (const Chunk &chunk : Chunks(*png))
      if (chunk.type == "IDAT") {
        // The class is in the top two bits of the second stream byte: level 6 gives 0x9C, and 0x9C
        // >> 6 is 2. Only the first IDAT chunk starts with the stream header, so the loop stops
        // after it.
        EXPECT_EQ(chunk.data.at(1) >> 6, c.levelClass) << c.setting;
        break;
      }
  }
}

} // namespace
} // namespace plotra
