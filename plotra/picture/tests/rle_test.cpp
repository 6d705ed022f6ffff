// The run-length codecs: our encoders' output decodes back to the indices
// (Pillow checks the same streams in the export tests), and the decoder
// stays inside its buffers whatever a stream says.
#include "plotra/picture/rle.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace plotra {
namespace {

// One byte per pixel, whichever codec is tested, with the rows one after another: pixel x of row y
// is at y * width + x. DecodeRle returns the same form, so the two can be compared whole.
struct Picture {
  std::string name;
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint8_t> indices;
};

// Pictures chosen so that runs, literals and rows of several lengths come up, with no index above
// maxIndex. A limit of 15 keeps each pixel within the one nibble RLE4 has for it; RLE8 can use the
// full byte.
std::vector<Picture> Pictures(std::uint8_t maxIndex) {
  auto ramp = [maxIndex](std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
      v[i] = std::uint8_t(i % (maxIndex + 1u));
    return v;
  };
  std::vector<Picture> pictures;
  pictures.push_back({"one pixel", 1, 1, {3}});
  pictures.push_back({"uniform", 7, 3, std::vector<std::uint8_t>(21, 5)});
  pictures.push_back({"all different", 9, 2, ramp(18)});
  pictures.push_back({"pairs and singles", 8, 1, {1, 1, 2, 3, 3, 4, 5, 5}});
  pictures.push_back({"literal then run", 10, 1, {1, 2, 3, 4, 7, 7, 7, 7, 7, 7}});
  // Rows of five: as a literal, five bytes in RLE8, or three bytes in RLE4 with half of the last
  // unused, need a pad byte to end on a 16-bit boundary.
  pictures.push_back({"odd literal", 5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
  // A command's count is one byte, so a row of 600 equal pixels takes at least three runs, such as
  // 255 + 255 + 90.
  pictures.push_back({"run longer than 255", 600, 2, std::vector<std::uint8_t>(1200, 9)});
  pictures.push_back({"literal longer than 255", 700, 1, ramp(700)});
  // With no rows at all the stream must still carry its end mark, and decoding must give an empty
  // vector.
  pictures.push_back({"empty", 0, 0, {}});
  // Folds the hand-written values into range as well; with a limit of 7, for instance, 10 would
  // become 2.
  for (Picture &p : pictures)
    for (std::uint8_t &v : p.indices)
      v = std::uint8_t(v % (maxIndex + 1u));
  return pictures;
}

TEST(Rle, EncodedPicturesDecodeToTheirIndices) {
  for (const bool rle4 : {false, true}) {
    for (const Picture &p : Pictures(rle4 ? 15 : 255)) {
      SCOPED_TRACE(p.name + (rle4 ? " RLE4" : " RLE8"));
      const std::vector<std::uint8_t> stream = rle4 ? EncodeRle4(p.indices, p.width, p.height)
                                                    : EncodeRle8(p.indices, p.width, p.height);
      // Stops here on a shorter stream, since size() - 2 below is unsigned and would wrap round to
      // a huge index.
      ASSERT_GE(stream.size(), 2u);
      EXPECT_EQ(stream[stream.size() - 2], 0);
      EXPECT_EQ(stream.back(), 1) << "ends with the end-of-bitmap mark";
      EXPECT_EQ(stream.size() % 2, 0u) << "commands stay on 16-bit boundaries";
      EXPECT_EQ(DecodeRle(stream, p.width, p.height, rle4), p.indices);
    }
  }
}

// 200 fits in one count byte, so the whole row is a single command. In RLE4 the value byte holds
// two pixels, hence 0x44 for index 4. The exact comparison also requires the last row to go
// straight to the end mark, with no end of line before it.
TEST(Rle, RunsCompressUniformRows) {
  const std::vector<std::uint8_t> row(200, 4);
  EXPECT_EQ(EncodeRle8(row, 200, 1), (std::vector<std::uint8_t>{200, 4, 0, 1}));
  EXPECT_EQ(EncodeRle4(row, 200, 1), (std::vector<std::uint8_t>{200, 0x44, 0, 1}));
}

// Streams of every escape, for a bitmap of 4 x 2.
struct EscapeCase {
  const char *name;
  bool rle4;
  std::vector<std::uint8_t> stream;
  std::vector<std::uint8_t> expected; // 4 x 2, bottom row first
};

// Pixels that no command reaches are expected to be 0. In "delta skips pixels" the bytes 0, 2, 2,
// 1 move two columns right and one row up, so the run 1, 3 lands on row 1, column 2, which is
// index 1 * 4 + 2 = 6. In the cases that pass the edge, a literal's surplus bytes must still be
// read over, or the next command would start in the middle of them.
std::vector<EscapeCase> EscapeCases() {
  return {
      {"run cut at the right edge", false, {9, 7, 0, 1}, {7, 7, 7, 7, 0, 0, 0, 0}},
      {"end of line moves up", false, {1, 5, 0, 0, 2, 6, 0, 1}, {5, 0, 0, 0, 6, 6, 0, 0}},
      {"delta skips pixels", false, {0, 2, 2, 1, 1, 3}, {0, 0, 0, 0, 0, 0, 3, 0}},
      {"delta beyond the bitmap", false, {0, 2, 200, 200, 4, 1}, std::vector<std::uint8_t>(8, 0)},
      {"literal longer than the data", false, {0, 5, 1, 2}, {1, 2, 0, 0, 0, 0, 0, 0}},
      {"RLE4 literal longer than the data", true, {0, 5, 0x12}, {1, 2, 0, 0, 0, 0, 0, 0}},
      {"cut command", false, {3}, std::vector<std::uint8_t>(8, 0)},
      {"RLE4 run alternates nibbles", true, {5, 0x12, 0, 1}, {1, 2, 1, 2, 0, 0, 0, 0}},
      {"RLE4 literal", true, {0, 3, 0x34, 0x50, 0, 1}, {3, 4, 5, 0, 0, 0, 0, 0}},
      {"missing end marks", false, {2, 1}, {1, 1, 0, 0, 0, 0, 0, 0}},
      // Commands running on past the right edge are dropped there, and an
      // end of line still starts the next row at its left edge.
      {"runs far past the edge, then the next row",
       false,
       {2, 3, 255, 1, 255, 2, 0, 0, 1, 6, 0, 1},
       {3, 3, 1, 1, 6, 0, 0, 0}},
      {"literal past the edge, then the next row",
       false,
       {0, 6, 1, 2, 3, 4, 5, 6, 1, 9, 0, 0, 1, 8, 0, 1},
       {1, 2, 3, 4, 8, 0, 0, 0}},
      {"RLE4 run past the edge keeps its nibble order",
       true,
       {1, 0x70, 7, 0x12, 0, 1},
       {7, 1, 2, 1, 0, 0, 0, 0}},
  };
}

// Whole vectors are compared, so the result must also keep its 8 pixels, however far a stream
// reaches or however early it stops.
TEST(Rle, DecoderFollowsEscapesAndStaysInBounds) {
  for (const EscapeCase &c : EscapeCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeRle(c.stream, 4, 2, c.rle4), c.expected);
  }
}

// The stretches of a stream give every pixel the decoder writes, asked for
// in the order of a view, mirrored, with columns again and again, or in no
// order at all.
TEST(Rle, StretchesGiveThePixelsTheDecoderWrites) {
  struct Stream {
    std::string name;
    bool rle4;
    std::vector<std::uint8_t> data;
    std::uint32_t width, height;
  };
  std::vector<Stream> streams;
  // The escape cases bring in skipped pixels, cut commands and missing end marks; the encoded
  // pictures below add long rows and other sizes.
  for (const EscapeCase &c : EscapeCases())
    streams.push_back({c.name, c.rle4, c.stream, 4, 2});
  for (const bool rle4 : {false, true})
    for (const Picture &p : Pictures(rle4 ? 15 : 255))
      streams.push_back({p.name + (rle4 ? " RLE4" : " RLE8"), rle4,
                         rle4 ? EncodeRle4(p.indices, p.width, p.height)
                              : EncodeRle8(p.indices, p.width, p.height),
                         p.width, p.height});
  for (const Stream &s : streams) {
    SCOPED_TRACE(s.name);
    // The decoder's output is the reference here; the tests above check it against known pixels.
    const std::vector<std::uint8_t> pixels = DecodeRle(s.data, s.width, s.height, s.rle4);
    // One object answers for every row and column order, so an answer that depended on earlier
    // calls would show up as a mismatch.
    const RleStretches stretches(s.data, s.width, s.height, s.rle4);
    std::vector<std::uint32_t> inOrder(s.width);
    std::iota(inOrder.begin(), inOrder.end(), 0u);
    std::vector<std::uint32_t> mirrored(inOrder.rbegin(), inOrder.rend());
    std::vector<std::uint32_t> repeated, scattered;
    for (const std::uint32_t x : inOrder) {
      repeated.insert(repeated.end(), {x, x, x});
      // Width 10 gives 3, 0, 7, 4, 1 and so on, jumping both ways; width 7 gives column 3 each
      // time. With width 0 the loop has no rounds, so nothing is divided by zero.
      scattered.push_back((x * 7 + 3) % s.width);
    }
    for (const std::vector<std::uint32_t> *columns : {&inOrder, &mirrored, &repeated, &scattered})
      for (std::uint32_t row = 0; row < s.height; ++row) {
        // The filler 99 exposes a column that Row leaves unwritten, wherever the expected pixel is
        // something else.
        std::vector<std::uint8_t> got(columns->size(), 99);
        stretches.Row(row, *columns, got.data());
        for (std::size_t k = 0; k < columns->size(); ++k)
          ASSERT_EQ(got[k], pixels[std::size_t(row) * s.width + (*columns)[k]])
              << "row " << row << ", column " << (*columns)[k];
      }
  }
}

} // namespace
} // namespace plotra
