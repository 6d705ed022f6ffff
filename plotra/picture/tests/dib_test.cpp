// Packed DIBs: which headers are taken and which are refused as lies, the
// accessors, decoding of every depth, palettes, DIB sections and drawing
// onto a device context.
#include "bitmap_header_builder.h"
#include "platform/gdi/qt/painter_device_context.h"
#include "plotra/picture/dib.h"
#include "plotra/picture/dib_image.h"
#include "plotra/picture/dib_palette.h"
#include "plotra/picture/dib_section.h"
#include "plotra/picture/rle.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <limits>

namespace plotra {
namespace {

namespace gdi = platform::gdi;

using testing::Header;

// Packed bytes exactly as given: a header, `colors` table entries of 4
// bytes and `bitBytes` bytes of pixel data.
std::vector<std::uint8_t> Packed(const BitmapInfoHeader &h, std::size_t colors,
                                 std::size_t bitBytes) {
  // The table and pixel bytes are plain filler, and their amount comes from the arguments alone,
  // never from the header. That lets a case hand over 255 colours where the header calls for 256,
  // or 15 bytes of rows where it needs 16.
  std::vector<std::uint8_t> packed;
  AppendInfoHeader(packed, h);
  packed.resize(packed.size() + colors * 4 + bitBytes, 0x11);
  return packed;
}

// Builds the 12-byte core header: its own size in four bytes, then width, height, planes (1) and
// depth as 16-bit words. `rest` must cover both palette and pixels, and a palette entry here takes
// 3 bytes, not 4.
std::vector<std::uint8_t> CorePacked(std::uint16_t width, std::uint16_t height,
                                     std::uint16_t bitCount, std::size_t rest) {
  std::vector<std::uint8_t> p = {12, 0, 0, 0};
  // Low byte first: 300 is 0x012C and goes in as 0x2C, 0x01.
  for (std::uint16_t v : {width, height, std::uint16_t(1), bitCount}) {
    p.push_back(std::uint8_t(v));
    p.push_back(std::uint8_t(v >> 8));
  }
  p.resize(p.size() + rest, 0);
  return p;
}

TEST(DibLayout, TakesConsistentHeaders) {
  struct Case {
    const char *name;
    std::vector<std::uint8_t> packed;
    std::uint16_t colorCount;
    std::uint32_t bitsOffset;
    std::uint32_t imageSize;
  };
  // Five stated colours shorten the table from 256 entries to 5, so the pixels start at 40 + 5 * 4
  // = 60 instead of 1064.
  BitmapInfoHeader used = Header(3, 2, 8);
  used.clrUsed = 5;
  // The size of run-length data does not follow from width and height, so it has to come from
  // `sizeImage`: 6 bytes here, although 100 x 100 plain rows would take 10000.
  BitmapInfoHeader rle = Header(100, 100, 8, BI_RLE8);
  rle.sizeImage = 6;
  // Offsets are header plus table, and rows are padded to 4 bytes. Nine 1-bit pixels need 2 bytes,
  // padded to 4, so two rows make 8, after 40 + 2 * 4 = 48. The 4-bit core header gives 12 + 16 *
  // 3 = 60. A negative height counts by its absolute value: 2 rows of 12 bytes are 24.
  const Case cases[] = {
      {"1 bit, default colours", Packed(Header(9, 2, 1), 2, 8), 2, 48, 8},
      {"4 bits", Packed(Header(3, 2, 4), 16, 8), 16, 104, 8},
      {"8 bits with 5 colours", Packed(used, 5, 8), 5, 60, 8},
      {"16 bits", Packed(Header(3, 1, 16), 0, 8), 0, 40, 8},
      {"24 bits, top row first", Packed(Header(3, -2, 24), 0, 24), 0, 40, 24},
      {"32 bits", Packed(Header(2, 2, 32), 0, 16), 0, 40, 16},
      {"RLE8 size from the header", Packed(rle, 256, 6), 256, 1064, 6},
      {"empty bitmap", Packed(Header(0, 0, 24), 0, 0), 0, 40, 0},
      {"core header 4 bits", CorePacked(3, 2, 4, 16 * 3 + 8), 16, 60, 8},
      {"core header 24 bits", CorePacked(1, 1, 24, 4), 0, 12, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = CheckDibLayout(c.packed);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->colorCount, c.colorCount);
    EXPECT_EQ(layout->bitsOffset, c.bitsOffset);
    EXPECT_EQ(layout->imageSize, c.imageSize);
  }
}

TEST(DibLayout, RefusesHeadersThatLie) {
  // Starts from a 4 x 4 picture of 8 bits, which with 256 colours and 16 pixel bytes would be
  // consistent, so that a refusal comes from the field changed.
  auto with = [](auto change) {
    BitmapInfoHeader h = Header(4, 4, 8);
    change(h);
    return h;
  };
  BitmapInfoHeader rleTooLong = Header(4, 4, 8, BI_RLE8);
  rleTooLong.sizeImage = 1000;
  // Several cases sit right at a limit: 255 table entries are 4 bytes short, 15 pixel bytes are 1
  // short, and 257 colours are one more than 8 bits can index. The lowest 32-bit height has no
  // positive counterpart, so it cannot simply be negated. A row of 0x7FFFFFFF pixels at 4 bytes
  // each does not fit 32 bits. The 8-bit core header needs 256 * 3 = 768 palette bytes and gets
  // 100 in all.
  const std::pair<const char *, std::vector<std::uint8_t>> cases[] = {
      {"nothing", {}},
      {"header cut short", std::vector<std::uint8_t>{40, 0, 0, 0, 4, 0}},
      {"unknown header size", Packed(with([](auto &h) { h.size = 41; }), 256, 16)},
      {"two planes", Packed(with([](auto &h) { h.planes = 2; }), 256, 16)},
      {"3 bits", Packed(with([](auto &h) { h.bitCount = 3; }), 256, 16)},
      {"0 bits", Packed(with([](auto &h) { h.bitCount = 0; }), 256, 16)},
      {"more colours than 8 bits hold", Packed(with([](auto &h) { h.clrUsed = 257; }), 257, 16)},
      {"3 colours for 1 bit", Packed(with([](auto &h) { h.bitCount = 1, h.clrUsed = 3; }), 3, 16)},
      {"huge colour table for 24 bits",
       Packed(with([](auto &h) { h.bitCount = 24, h.clrUsed = 70000; }), 0, 48)},
      {"colour table beyond the bytes", Packed(Header(4, 4, 8), 255, 0)},
      {"pixel rows beyond the bytes", Packed(Header(4, 4, 8), 256, 15)},
      {"width negative", Packed(with([](auto &h) { h.width = -4; }), 256, 16)},
      {"height at the lowest integer",
       Packed(with([](auto &h) { h.height = std::numeric_limits<std::int32_t>::min(); }), 256, 16)},
      {"more pixels than can be drawn", Packed(Header(1 << 15, 1 << 14, 1), 2, 1 << 16)},
      {"rows overflow 32 bits", Packed(Header(0x7FFFFFFF, 3, 32), 0, 64)},
      {"RLE data beyond the bytes", Packed(rleTooLong, 256, 100)},
      {"RLE8 of 4 bits", Packed(Header(4, 4, 4, BI_RLE8), 16, 16)},
      {"RLE4 top row first", Packed(Header(4, -4, 4, BI_RLE4), 16, 16)},
      {"bit-field compression", Packed(Header(4, 4, 16, 3), 3, 32)},
      {"core header 16 bits", CorePacked(2, 2, 16, 8)},
      {"core palette beyond the bytes", CorePacked(2, 2, 8, 100)},
  };
  for (const auto &[name, packed] : cases)
    EXPECT_FALSE(CheckDibLayout(packed)) << name;
}

// Sizes a small file cannot back are refused from the header alone, and
// the reason names the size.
TEST(DibLayout, RefusesOverLargeSizesWithTheReason) {
  // 16384 x 16384 is exactly 268435456, the most pixels allowed, so this picture passes the pixel
  // limit and has to be refused for its 8 bytes of data.
  BitmapInfoHeader rle = Header(16384, 16384, 8, BI_RLE8);
  rle.sizeImage = 8;
  // 4096 * 1025 pixels at 256 a byte need 16400 bytes; the header states 16399.
  BitmapInfoHeader rleJustOver = Header(4096, 1025, 8, BI_RLE8);
  rleJustOver.sizeImage = 4096 * 1025 / 256 - 1;
  // 2^31 entries of 4 bytes are 2^33 bytes, which wraps to 0 in 32 bits. A table size worked out
  // in 32 bits would therefore look like no table at all.
  BitmapInfoHeader colours = Header(4, 4, 24);
  colours.clrUsed = 0x80000000u;
  const struct {
    const char *name;
    std::vector<std::uint8_t> head; // header and colour table only
    const char *reason;
  } cases[] = {
      {"65535 x 65535 at 24 bits", Packed(Header(65535, 65535, 24), 0, 0),
       "65535 x 65535 pixels are more than the 268435456 a picture may have"},
      {"core header 65535 x 65535", CorePacked(65535, 65535, 24, 0), "65535 x 65535 pixels"},
      {"2^31 colours", Packed(colours, 0, 0), "colour count 2147483648"},
      {"RLE8 of 16384 x 16384 in 8 bytes", Packed(rle, 256, 0),
       "16384 x 16384 pixels are more than 8 bytes of run-length data can hold"},
      {"RLE8 a byte short of 256 pixels a byte", Packed(rleJustOver, 256, 0), "run-length data"},
  };
  // `CheckDibHeader` gets no pixel bytes here, so the refusal has to rest on the header's own
  // numbers. The reason is matched as a part of the message, which leaves the wording around it
  // free to change.
  for (const auto &c : cases) {
    std::string why;
    EXPECT_FALSE(CheckDibHeader(c.head, &why)) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
  }
  // Without its pixel data a header that asks for no more than its bytes
  // can hold is taken, and says how much data to expect.
  const auto big = CheckDibHeader(Packed(Header(8192, 8192, 24), 0, 0));
  ASSERT_TRUE(big);
  // A row of 8192 * 3 = 24576 bytes is already a multiple of 4, so no padding enters the product.
  EXPECT_EQ(big->imageSize, 8192u * 8192 * 3);
  std::string why;
  // The header just accepted is refused by `CheckDibLayout`, which also holds the stated size
  // against the 12 bytes that follow.
  EXPECT_FALSE(CheckDibLayout(Packed(Header(8192, 8192, 24), 0, 12), &why));
  EXPECT_NE(why.find("pixel data of 201326592 bytes"), std::string::npos) << why;
}

// A large run-length picture as an encoder writes it (every row in runs)
// has the bytes to fill it, and so do small ones that skip what they like.
TEST(DibLayout, TakesRunLengthPicturesTheirBytesCanFill) {
  const std::uint32_t width = 4096, height = 1100; // above the free size
  // The encoders take one index a byte, for RLE4 too. A run covers at most 255 pixels, so a row of
  // 4096 needs at least 17 runs of 2 bytes, and 1100 rows at least 37400 bytes. That is well above
  // the 4096 * 1100 / 256 = 17600 the picture must have.
  const std::vector<std::uint8_t> blank(std::size_t(width) * height, 0);
  for (const bool rle4 : {false, true}) {
    SCOPED_TRACE(rle4 ? "RLE4" : "RLE8");
    const std::vector<std::uint8_t> stream =
        rle4 ? EncodeRle4(blank, width, height) : EncodeRle8(blank, width, height);
    BitmapInfoHeader h = Header(width, height, rle4 ? 4 : 8, rle4 ? BI_RLE4 : BI_RLE8);
    h.sizeImage = std::uint32_t(stream.size());
    const DibPtr dib = Dib::Make(h, std::vector<RgbQuad>(rle4 ? 16 : 256), stream);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->Image().size(), QSize(int(width), int(height)));
  }
  // 2048 x 2048 would need 16384 bytes at 256 pixels a byte. The two bytes given are accepted
  // because the rule does not apply to a picture of this size.
  BitmapInfoHeader skipping = Header(2048, 2048, 8, BI_RLE8);
  skipping.sizeImage = 2;
  EXPECT_TRUE(Dib::Make(skipping, std::vector<RgbQuad>(256), std::vector<std::uint8_t>{0, 1}))
      << "an end of bitmap at once, in a picture of the free size";
}

TEST(Dib, AccessorsReadInfoAndCoreHeaders) {
  BitmapInfoHeader h = Header(5, 3, 4);
  // Three colours where 4 bits could index 16. The count and the palette size below must follow
  // the table handed to `Make`, not the depth.
  const std::vector<RgbQuad> colors = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
  // Five 4-bit pixels take 3 bytes, padded to 4, for three rows.
  const std::vector<std::uint8_t> bits(12, 0x12);
  const DibPtr info = Dib::Make(h, colors, bits);
  ASSERT_TRUE(info);
  EXPECT_EQ(DibWidth(*info), 5);
  EXPECT_EQ(DibHeight(*info), 3);
  EXPECT_EQ(DibBitCount(*info), 4);
  EXPECT_EQ(DibColorCount(*info), 3) << "the stated colour count wins";
  EXPECT_EQ(DibPaletteSize(*info), 12);
  // The pixels start after 40 header bytes and 3 * 4 palette bytes, and the view points into the
  // packed block itself.
  EXPECT_EQ(DibBits(*info).data(), info->Packed().data() + 52);
  EXPECT_EQ(info->Color(2), (RgbQuad{7, 8, 9, 0}));

  // A width of 300 does not fit one byte, so a reader that took only the low byte would report 44.
  // Nothing is added as `rest`, because the palette and rows are appended by hand.
  std::vector<std::uint8_t> core = CorePacked(300, 2, 1, 0);
  core.insert(core.end(), {0, 0, 0, 255, 255, 255}); // two RGB triples
  // 300 pixels of 1 bit take 38 bytes, padded to 40 a row.
  core.resize(core.size() + 2 * 40, 0);
  const DibPtr coreDib = Dib::FromPacked(core);
  ASSERT_TRUE(coreDib);
  EXPECT_FALSE(coreDib->HasInfoHeader());
  EXPECT_EQ(DibWidth(*coreDib), 300);
  EXPECT_EQ(DibHeight(*coreDib), 2);
  EXPECT_EQ(DibBitCount(*coreDib), 1);
  EXPECT_EQ(DibColorCount(*coreDib), 2);
  EXPECT_EQ(DibPaletteSize(*coreDib), 6);
  EXPECT_EQ(DibBits(*coreDib).size(), 80u);
}

TEST(Dib, DuplicateIsAnEqualBlockOfItsOwn) {
  const DibPtr dib = Dib::Make(Header(1, 1, 24), {}, std::vector<std::uint8_t>(4, 9));
  const DibPtr copy = DuplicateGlobalBlock(dib.get());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), dib.get());
  EXPECT_EQ(copy->Packed(), dib->Packed());
  EXPECT_FALSE(DuplicateGlobalBlock(nullptr));
}

// `QImage::pixel` returns the alpha in the top byte; masking it off lets the tests compare with
// plain 0xRRGGBB values.
QRgb Pixel(const QImage &image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFF;
}

TEST(Dib, DecodesEachDepthBottomRowFirst) {
  // Two rows of three pixels: the bottom row comes first in the data.
  const std::vector<RgbQuad> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // Table entries are blue, green, red, reserved, so index 0 is red, 1 is green and 2 is blue.
  const std::vector<RgbQuad> four = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
  struct Case {
    const char *name;
    BitmapInfoHeader header;
    std::vector<RgbQuad> colors;
    std::vector<std::uint8_t> bits;
  };
  // Rows are padded to 4 bytes. In the 4-bit case 0x12, 0x00 holds the indices 1, 2, 0: green,
  // blue, red. The 16-bit pixels are low byte first with 5 bits a channel: 0x00, 0x7C is 0x7C00,
  // red, and 0xE0, 0x03 is 0x03E0, green.
  const Case cases[] = {
      {"1 bit", Header(3, 2, 1), mono, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}},
      {"4 bits", Header(3, 2, 4), four, {0x12, 0x00, 0, 0, 0x01, 0x20, 0, 0}},
      {"8 bits", Header(3, 2, 8), four, {1, 2, 0, 0, 0, 1, 2, 0}},
      {"16 bits",
       Header(3, 2, 16),
       {},
       {0x00, 0x7C, 0xE0, 0x03, 0x00, 0x00, 0, 0, 0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0, 0}},
      {"24 bits", Header(3, 2, 24), {}, {0,   0, 255, 0,   255, 0,   0, 0, 0,   0, 0, 0,
                                         255, 0, 0,   255, 255, 255, 0, 0, 255, 0, 0, 0}},
  };
  // Indexed by case, then row from the top, then column. The second half of a case's data is
  // therefore its first row here. The order must match `cases`, and a new case needs its entry and
  // a larger first bound.
  const QRgb expected[5][2][3] = {
      {{0x000000, 0xFFFFFF, 0x000000}, {0xFFFFFF, 0x000000, 0xFFFFFF}},
      {{0xFF0000, 0x00FF00, 0x0000FF}, {0x00FF00, 0x0000FF, 0xFF0000}},
      {{0xFF0000, 0x00FF00, 0x0000FF}, {0x00FF00, 0x0000FF, 0xFF0000}},
      {{0x0000FF, 0xFFFFFF, 0xFF0000}, {0xFF0000, 0x00FF00, 0x000000}},
      {{0x0000FF, 0xFFFFFF, 0xFF0000}, {0xFF0000, 0x00FF00, 0x000000}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const DibPtr dib = Dib::Make(cases[i].header, cases[i].colors, cases[i].bits);
    ASSERT_TRUE(dib);
    const QImage &image = dib->Image();
    ASSERT_EQ(image.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(Pixel(image, x, y), expected[i][y][x]) << x << "," << y;
  }
}

TEST(Dib, TopRowFirstAndRunLengthDataDecodeAlike) {
  const std::vector<RgbQuad> colors = {{0, 0, 0, 0}, {0, 0, 255, 0}};
  // Top row red on black, bottom row black on red.
  const DibPtr topDown =
      Dib::Make(Header(2, -2, 8), colors, std::vector<std::uint8_t>{1, 0, 0, 0, 0, 1, 0, 0});
  // The encoder takes indices without row padding. Bottom row 0, 1 and top row 1, 0 make the same
  // picture as the padded top-down bytes above.
  const std::vector<std::uint8_t> indices = {0, 1, 1, 0}; // bottom row first
  BitmapInfoHeader rle = Header(2, 2, 8, BI_RLE8);
  const std::vector<std::uint8_t> stream = EncodeRle8(indices, 2, 2);
  rle.sizeImage = std::uint32_t(stream.size());
  const DibPtr encoded = Dib::Make(rle, colors, stream);
  ASSERT_TRUE(topDown && encoded);
  EXPECT_EQ(Pixel(topDown->Image(), 0, 0), 0xFF0000u);
  EXPECT_EQ(Pixel(topDown->Image(), 1, 1), 0xFF0000u);
  EXPECT_EQ(topDown->Image(), encoded->Image());
}

// Pictures of a megabyte and more are decoded into memory of their own:
// every pixel must still be its index's colour, rows in the right order and
// skipped pixels the colour of index 0; indices beyond the table are black.
TEST(Dib, DecodesLargePicturesOfEveryLayoutAsTheirIndicesSay) {
  const std::uint32_t width = 700, height = 450; // 1.2 MB decoded
  // Index 200 and up lies outside this table. The third channel wraps at 256, so it does not
  // simply rise with the index.
  std::vector<RgbQuad> colors;
  for (int i = 0; i < 200; ++i)
    colors.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7), 0});
  // Gives the expected colour for an index. `count` is passed in because the RLE4 picture gets
  // only the first 16 entries.
  const auto colourOf = [&](std::uint8_t index, std::size_t count) -> QRgb {
    if (index >= count) return 0;
    return qRgb(colors[index].red, colors[index].green, colors[index].blue) & 0xFFFFFF;
  };
  const auto indexAt = [](std::uint32_t x, std::uint32_t y) {
    return std::uint8_t((x / 3 + y * 5) % 230); // some beyond the table
  };

  // Run-length data with runs, literal stretches, rows ended early, a
  // move down and right, and an end before the last rows.
  for (const bool rle4 : {false, true}) {
    SCOPED_TRACE(rle4 ? "RLE4" : "RLE8");
    // Keeps indices to the 4 bits an RLE4 pixel has. Masked ones stay below 16, so black for an
    // index beyond the table is tried by the 8-bit data alone.
    const std::uint8_t mask = rle4 ? 0x0F : 0xFF;
    std::vector<std::uint8_t> stream;
    // Here `y` counts data rows, from the bottom of the picture. The last one written is 429, so
    // at least the top 20 rows get no data.
    for (std::uint32_t y = 0; y + 20 < height; ++y) {
      // An end of row at once leaves the whole row skipped.
      if (y % 7 == 3) {
        stream.insert(stream.end(), {0, 0});
        continue;
      }
      std::uint32_t x = 0;
      // After the move, `y` and `x` must follow the decoder's position. The row left behind stays
      // empty, and the one entered lacks its first 40 pixels.
      if (y % 13 == 5) {
        stream.insert(stream.end(), {0, 2, 40, 1}); // the next row, 40 on
        ++y;
        x = 40;
      }
      // Stretches of ten end exactly at 700, whether they start at 0 or at 40, so no run crosses
      // the end of a row.
      for (; x + 10 <= width; x += 10) {
        const std::uint8_t v = indexAt(x, y) & mask;
        if ((x / 10) % 3 == 0) { // a literal stretch of ten
          // A zero followed by 3 or more starts a literal stretch of that many pixels; 0, 1 and 2
          // are the end of row, end of bitmap and move codes. The data is padded to an even
          // length, which ten bytes of RLE8 already have.
          stream.insert(stream.end(), {0, 10});
          if (rle4) { // ten nibbles in five bytes, padded to six
            for (std::uint8_t k = 0; k < 5; ++k)
              stream.push_back(std::uint8_t((v << 4) | k));
            stream.push_back(0);
          } else {
            for (std::uint8_t k = 0; k < 10; ++k)
              stream.push_back(std::uint8_t(v + k));
          }
        } else {
          // An RLE4 run alternates between the two nibbles of its byte, so `v` goes in both to get
          // ten equal pixels.
          stream.insert(stream.end(), {10, rle4 ? std::uint8_t((v << 4) | v) : v});
        }
      }
      stream.insert(stream.end(), {0, 0});
    }
    stream.insert(stream.end(), {0, 1});
    BitmapInfoHeader h = Header(width, height, rle4 ? 4 : 8, rle4 ? BI_RLE4 : BI_RLE8);
    h.sizeImage = std::uint32_t(stream.size());
    const std::size_t count = rle4 ? 16 : colors.size();
    const DibPtr dib =
        Dib::Make(h, std::vector<RgbQuad>(colors.begin(), colors.begin() + count), stream);
    ASSERT_TRUE(dib);
    const QImage &image = dib->Image();
    ASSERT_EQ(image.size(), QSize(int(width), int(height)));
    EXPECT_EQ(image.bytesPerLine(), qsizetype(width) * 4);
    // The expected indices come from `DecodeRle`, one byte a pixel with the bottom row first, so
    // the loop checks that `Image` agrees with it. Data row 0 is image row 449.
    const std::vector<std::uint8_t> indices = DecodeRle(stream, width, height, rle4);
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        ASSERT_EQ(Pixel(image, int(x), int(height - 1 - y)),
                  colourOf(indices[std::size_t(y) * width + x], count))
            << x << "," << y;
  }

  // Uncompressed rows, bottom row first and top row first.
  const std::uint32_t stride = (width + 3) / 4 * 4;
  // 700 is a multiple of 4, so the stride equals the width and these rows carry no padding.
  std::vector<std::uint8_t> bits(std::size_t(stride) * height, 0);
  for (std::uint32_t row = 0; row < height; ++row)
    for (std::uint32_t x = 0; x < width; ++x)
      bits[std::size_t(row) * stride + x] = indexAt(x, row);
  // The same bytes are used both times; only the sign of the height changes, which turns the
  // picture upside down.
  for (const bool bottomUp : {true, false}) {
    SCOPED_TRACE(bottomUp ? "bottom row first" : "top row first");
    const DibPtr dib = Dib::Make(
        Header(width, bottomUp ? std::int32_t(height) : -std::int32_t(height), 8), colors, bits);
    ASSERT_TRUE(dib);
    const QImage &image = dib->Image();
    ASSERT_EQ(image.size(), QSize(int(width), int(height)));
    for (std::uint32_t row = 0; row < height; ++row)
      for (std::uint32_t x = 0; x < width; ++x)
        ASSERT_EQ(Pixel(image, int(x), int(bottomUp ? height - 1 - row : row)),
                  colourOf(indexAt(x, row), colors.size()))
            << x << "," << row;
  }
}

TEST(DibPalette, FromTheColourTable) {
  EXPECT_FALSE(CreateDibPalette(*Dib::Make(Header(1, 1, 24), {}, std::vector<std::uint8_t>(4))))
      << "no colour table, no palette";
  const std::vector<RgbQuad> colors = {{10, 20, 30, 0}, {40, 50, 60, 0}};
  const PalettePtr palette =
      CreateDibPalette(*Dib::Make(Header(1, 1, 1), colors, std::vector<std::uint8_t>(4)));
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->version, 0x300);
  // Palette entries are red first while the colour table is blue first, so 10, 20, 30 comes out as
  // 30, 20, 10.
  EXPECT_EQ(palette->entries, (std::vector<PaletteEntry>{{30, 20, 10, 0}, {60, 50, 40, 0}}));
}

TEST(DibPalette, ThreeThreeTwo) {
  const LogPalette p = Create332Palette();
  ASSERT_EQ(p.entries.size(), 256u);
  EXPECT_EQ(p.entries[0], (PaletteEntry{0, 0, 0, 0}));
  // The highest steps are 7 * 32 = 224 for red and green and 3 * 64 = 192 for blue, so the last
  // entry is not full white.
  EXPECT_EQ(p.entries[255], (PaletteEntry{224, 224, 192, 0}));
  // Red is in the low three bits (101 = 5), green in the next three (011 = 3) and blue in the top
  // two (10 = 2).
  EXPECT_EQ(p.entries[0b10'011'101], (PaletteEntry{5 * 32, 3 * 32, 2 * 64, 0}));
}

TEST(DibSection, TrueColourSectionInDibForm) {
  // A depth of 8 and a width of 0 both yield no section.
  EXPECT_FALSE(CreateDibOfDepth(4, 4, 8));
  EXPECT_FALSE(CreateDibOfDepth(0, 4, 24));
  auto section = CreateDibOfDepth(3, 2, 24);
  ASSERT_TRUE(section);
  section->Surface().fill(Qt::white);
  section->Surface().setPixel(0, 0, qRgb(10, 20, 30)); // top left

  const std::vector<std::uint8_t> info = CopyDibSectionInfo(*section);
  // The info carries a table of 256 colours even though the section is 24-bit and its pixels do
  // not use it.
  ASSERT_EQ(info.size(), 40u + 256 * 4);
  // Header and table followed by the pixel bytes must form a packed DIB that `FromPacked` accepts,
  // which ties the sizes the two functions report to each other.
  const DibPtr header = Dib::FromPacked([&] {
    std::vector<std::uint8_t> packed = info;
    const std::vector<std::uint8_t> bits = GetDibSectionBits(*section);
    packed.insert(packed.end(), bits.begin(), bits.end());
    return packed;
  }());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->InfoHeader().clrUsed, 256u);
  EXPECT_EQ(header->InfoHeader().sizeImage, 24u);
  // The last 3-3-2 colour again, here in blue, green, red order.
  EXPECT_EQ(header->Color(255), (RgbQuad{192, 224, 224, 0}));
  const std::vector<std::uint8_t> bits = GetDibSectionBits(*section);
  ASSERT_EQ(bits.size(), 24u) << "rows of 9 bytes padded to 12";
  EXPECT_EQ(bits[12], 30) << "the top row comes last, blue first";
  EXPECT_EQ(bits[13], 20);
  EXPECT_EQ(bits[14], 10);
  EXPECT_EQ(bits[0], 255);
}

// Gives each test a small picture and a black 6 x 6 canvas to draw it on. `Rows` turns the canvas
// into text, so a failure prints as a picture.
class DrawDibTest : public ::testing::Test {
protected:
  // A 2 x 2 picture: red, green on top; blue, white below.
  DibPtr picture_ = Dib::Make(
      Header(2, 2, 24), {},
      std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0});
  QImage canvas_ = [] {
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
  }();

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < canvas_.height(); ++y) {
      std::string row;
      for (int x = 0; x < canvas_.width(); ++x) {
        switch (Pixel(canvas_, x, y)) {
        case 0xFF0000:
          row += 'R';
          break;
        case 0x00FF00:
          row += 'G';
          break;
        case 0x0000FF:
          row += 'B';
          break;
        case 0xFFFFFF:
          row += 'W';
          break;
        case 0x000000:
          row += '.';
          break;
        // Any blended colour shows as a question mark, so smoothing during a stretch would fail
        // the comparison.
        default:
          row += '?';
        }
      }
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(DrawDibTest, CopiesStretchesMirrorsAndClips) {
  using Picture = std::vector<std::string>;
  struct Case {
    const char *name;
    gdi::Rect destination;
    gdi::Rect source;
    std::optional<gdi::Rect> clip;
    Picture expected;
  };
  // Boxes are left, top, right, bottom, with the last two exclusive; source boxes count from the
  // picture's top row, so {1, 1, 2, 2} is the white pixel. A left edge greater than the right
  // mirrors. Stretched to 6 x 6 a picture pixel covers 3 x 3, so the clip from 2 to 4 shows one
  // canvas pixel of each colour.
  const Case cases[] = {
      {"same size copy",
       {1, 1, 3, 3},
       {0, 0, 2, 2},
       {},
       {"......", ".RG...", ".BW...", "......", "......", "......"}},
      {"part of the picture",
       {0, 0, 1, 1},
       {1, 1, 2, 2},
       {},
       {"W.....", "......", "......", "......", "......", "......"}},
      {"stretched three times",
       {0, 0, 6, 6},
       {0, 0, 2, 2},
       {},
       {"RRRGGG", "RRRGGG", "RRRGGG", "BBBWWW", "BBBWWW", "BBBWWW"}},
      {"mirrored by a reversed box",
       {4, 0, 0, 2},
       {0, 0, 2, 2},
       {},
       {"GGRR..", "WWBB..", "......", "......", "......", "......"}},
      {"clipped",
       {0, 0, 6, 6},
       {0, 0, 2, 2},
       gdi::Rect{2, 2, 4, 4},
       {"......", "......", "..RG..", "..BW..", "......", "......"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The canvas is shared by the cases, so it is blacked out before each one.
    canvas_.fill(Qt::black);
    {
      // The context lives in a scope of its own, so that it is gone before `Rows` reads the
      // canvas.
      gdi::PainterDeviceContext dc(canvas_);
      dc.SetClipRect(c.clip);
      EXPECT_TRUE(DrawDib(dc, c.destination, *picture_, c.source));
    }
    EXPECT_EQ(Rows(), c.expected);
  }
}

} // namespace
} // namespace plotra
