// The GIF encoder: the bytes of a worked example, the code stream as a
// decoder reads it (table resets included), the pictures Pillow and giflib
// decode from it, and its failures.
#include "plotra/export/compress_gif.h"
#include "plotra/export/image_export.h"
#include "plotra/picture/dib_image.h"

#include "export_test_support.h"
#include "testing/file_size_limit.h"
#include "testing/missing.h"

#include <QImage>
#include <QPainter>

#include <random>

namespace plotra {
namespace {

using namespace plotra::testing;

// ---- a reader of the code stream, written from the format ----

struct CodeStream {
  int minimumCodeSize = 0;
  std::vector<std::uint8_t> pixels;    // decoded indices, top row first
  std::vector<std::size_t> runLengths; // data codes between clear codes
  std::vector<int> sizesAfterClear;    // width of the first code after each clear
  bool endSeen = false;
  // Stays empty when the stream is read to its end code and the trailer follows. The other fields
  // hold whatever was read before an error.
  std::string error;
};

// Reads the image data of the file's one image (after the header, colour
// table, extensions and image descriptor) and decodes it.
CodeStream ReadCodeStream(const std::vector<std::uint8_t> &file) {
  CodeStream s;
  // The signature takes 6 bytes and the screen descriptor 7. Byte 10 is the descriptor's flag
  // byte: 0xD7 announces a table of 2 << 7 = 256 entries, which moves `at` on by 768 to 781.
  std::size_t at = 13;
  if (file.size() < 13) {
    s.error = "short";
    return s;
  }
  if (file[10] & 0x80) at += 3 * (std::size_t(2) << (file[10] & 7));
  while (at < file.size() && file[at] == 0x21) { // extensions
    // Steps over the introducer and the label, then from one length byte to the next until a
    // length of 0. A graphic control extension has one sub-block of 4 bytes, so `at` moves 2, then
    // 5, then 1.
    at += 2;
    while (at < file.size() && file[at] != 0)
      at += file[at] + 1;
    ++at;
  }
  if (at >= file.size() || file[at] != 0x2C) {
    s.error = "no image";
    return s;
  }
  // The descriptor is 10 bytes with its 0x2C; its flag byte is not looked at, so the reader
  // expects no local colour table.
  at += 10;
  s.minimumCodeSize = file.at(at++);
  std::vector<std::uint8_t> data;
  while (file.at(at) != 0) {
    const std::size_t n = file[at];
    data.insert(data.end(), file.begin() + std::ptrdiff_t(at + 1),
                file.begin() + std::ptrdiff_t(at + 1 + n));
    at += n + 1;
  }
  // `at` stands on the empty sub-block that ends the data, so the trailer must be the next byte.
  // Decoding goes on even when it is not.
  if (file.at(at + 1) != 0x3B) s.error = "no trailer after the data";

  // The table as prefix code and last pixel per entry; strings are read
  // back to front.
  const int clear = 1 << s.minimumCodeSize;
  // A prefix of -1 ends a string. The single-pixel codes below `clear` keep it, which is what
  // stops the walk in `put`.
  std::vector<int> prefix(4096, -1);
  std::vector<std::uint8_t> last(4096), first(4096);
  std::vector<std::uint8_t> string;
  // `clear` itself and the end code after it are reserved, so with 8-bit pixels the first free
  // entry is 258.
  int next = clear + 2;
  int size = s.minimumCodeSize + 1;
  std::size_t bit = 0;
  const auto read = [&]() -> int {
    // Fewer bits than one code are left; -1 cannot be mistaken for a code.
    if (bit + std::size_t(size) > data.size() * 8) return -1;
    // Codes are packed from the least significant bit up and may straddle bytes: the second 9-bit
    // code takes bits 9 to 17, the top seven of byte 1 and the low two of byte 2.
    int code = 0;
    for (int i = 0; i < size; ++i, ++bit)
      code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    return code;
  };
  const auto put = [&](int code) {
    string.clear();
    for (int c = code; c >= 0; c = prefix[std::size_t(c)])
      string.push_back(last[std::size_t(c)]);
    s.pixels.insert(s.pixels.end(), string.rbegin(), string.rend());
  };
  for (int i = 0; i < clear; ++i) {
    last[std::size_t(i)] = std::uint8_t(i);
    first[std::size_t(i)] = std::uint8_t(i);
  }
  // -1 means that no data code has come since the last clear. The first code after a clear
  // therefore makes no entry, as it has no string to extend.
  int previous = -1;
  bool afterClear = false;
  std::size_t run = 0;
  for (;;) {
    const int code = read();
    if (code < 0) {
      s.error = "codes run out before the end code";
      return s;
    }
    // `size` is still the width this code was read with. A clear directly after another clear is
    // not recorded.
    if (afterClear && code != clear) s.sizesAfterClear.push_back(size);
    if (code == clear) {
      // The clear that opens the stream closes no run, since nothing precedes it. Two clears in a
      // row give a run of 0.
      if (previous >= 0 || afterClear) s.runLengths.push_back(run);
      run = 0;
      next = clear + 2;
      size = s.minimumCodeSize + 1;
      previous = -1;
      afterClear = true;
      continue;
    }
    afterClear = false;
    if (code == clear + 1) {
      // The end code closes the last run, so the last element of runLengths may be shorter than a
      // full table's run.
      s.runLengths.push_back(run);
      s.endSeen = true;
      break;
    }
    ++run;
    const bool known = code < clear || (code > clear + 1 && code < next);
    // The encoder may send an entry it has just made, one step before the reader has it. For
    // pixels 5, 5, 5 it sends 5, makes 258 for "5 5" and sends 258, while the reader's `next` is
    // still 258. The string can only be the previous one followed by its own first pixel.
    const bool beingMade = code == next && previous >= 0 && next < 4096;
    if (!known && !beingMade) {
      s.error = "code " + std::to_string(code) + " not in the table";
      return s;
    }
    if (previous >= 0 && next < 4096) {
      // The new entry: the previous string and the first pixel of this one
      // (of itself when it is the entry being made).
      prefix[std::size_t(next)] = previous;
      first[std::size_t(next)] = first[std::size_t(previous)];
      last[std::size_t(next)] =
          code == next ? first[std::size_t(previous)] : first[std::size_t(code)];
      ++next;
      // The width grows once `next` no longer fits: after entry 511 is made, `next` is 512 and the
      // following code has 10 bits. At 12 bits it stays, even with the table full.
      if (next == 1 << size && size < 12) ++size;
    }
    // Has to follow the making of the entry, because `code` may be that very entry.
    put(code);
    previous = code;
  }
  return s;
}

// ---- pictures ----

struct Picture {
  const char *name;
  std::int32_t width, height;
  std::uint16_t bits;
  int colours;
  std::function<std::uint8_t(int, int)> index;
};

// A hash of the coordinates instead of a random generator: a pixel has the same value in whatever
// order it is asked for, so the DIB, the expected colours and the expected indices agree. The
// unsigned products wrap around by design.
std::uint8_t Noise(int x, int y) {
  std::uint32_t v = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  return std::uint8_t(v >> 24);
}

// White ground, a frame, a grid of thin lines in a few colours and a
// filled block: long runs and repeated strings, as a drawing gives (about
// 12,000 codes).
std::uint8_t Drawing(int x, int y) {
  // The first match wins, so the order of the tests is part of the picture: (388, 600) lies on a
  // grid line, as 388 = 4 * 97, but is 3 because the block is tested first. The values 0 to 5 need
  // the six colours given in Pictures().
  if (x < 2 || y < 2 || x > 995 || y > 745) return 1;
  if (x > 300 && x < 700 && y > 500 && y < 700) return 3;
  if (x % 97 == 0) return 2;
  if (y % 61 == 0) return 4;
  if ((x + 3 * y) % 401 == 0) return 5;
  return 0;
}

// Two other tests take the noise picture as Pictures()[2], so its place in the list matters.
const std::vector<Picture> &Pictures() {
  static const std::vector<Picture> pictures = {
      {"one pixel", 1, 1, 8, 6, [](int, int) { return std::uint8_t(5); }},
      {"a few colours with padded rows", 37, 11, 8, 7,
       [](int x, int y) { return std::uint8_t((x / 5 + y / 3) % 7); }},
      {"noise of 256 colours (many table resets)", 640, 480, 8, 256, Noise},
      {"a drawing of more than 4096 codes", 1000, 750, 8, 6, Drawing},
      {"a tall thin strip", 1, 5000, 8, 256, [](int, int y) { return Noise(y, 7); }},
      {"4-bit pixels", 33, 9, 4, 16, [](int x, int y) { return std::uint8_t((x * y + x) % 16); }},
      {"1-bit pixels", 70, 5, 1, 2, [](int x, int y) { return std::uint8_t((x + y) % 3 == 0); }},
  };
  return pictures;
}

TEST(GifFile, OnePixelIsWrittenByteForByte) {
  ScratchFolder dir("gif");
  const std::vector<Rgb8> colours = DistinctColours(6);
  const DibPtr dib = IndexedDib(1, 1, 8, colours, [](int, int) { return std::uint8_t(5); });
  ASSERT_TRUE(dib);
  const PalettePtr palette = CreateDibPalette(*dib);
  CompressGIF gif(dir / "one.gif", *dib, palette.get());
  ASSERT_TRUE(gif.Compress()) << gif.Error();

  std::vector<std::uint8_t> expected = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0xD7, 0, 0};
  for (int i = 0; i < 256; ++i) {
    // The table is filled up to 256 entries; those past the DIB's six colours are black.
    const Rgb8 c = i < 6 ? colours[std::size_t(i)] : Rgb8{};
    expected.insert(expected.end(), {c.r, c.g, c.b});
  }
  expected.insert(expected.end(), {0x21, 0xF9, 0x04, 0, 0, 0, 0, 0}); // graphic control
  expected.insert(expected.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0}); // image descriptor
  // Minimum code size 8; clear (256), pixel 5 and end (257) in 9 bits
  // each, least significant bit first: 27 bits in one sub-block of 4.
  expected.insert(expected.end(), {0x08, 0x04, 0x00, 0x0B, 0x04, 0x04, 0x00});
  // In the four data bytes above, clear sets bit 8, pixel 5 sets bits 9 and 11, and end sets bits
  // 18 and 26, which gives 00, 0B, 04, 04. The 00 after them ends the sub-blocks, and this trailer
  // ends the file.
  expected.push_back(0x3B);
  EXPECT_EQ(ReadBytes(dir / "one.gif"), expected);
}

TEST(GifFile, CodeTableClearsRightAfterEntry4096AndStartsOverWithNineBits) {
  const Picture &noise = Pictures()[2];
  const std::vector<Rgb8> colours = DistinctColours(noise.colours);
  const DibPtr dib = IndexedDib(noise.width, noise.height, 8, colours, noise.index);
  const PalettePtr palette = CreateDibPalette(*dib);
  CompressGIF gif("", *dib, palette.get());
  MemorySink sink;
  ASSERT_TRUE(gif.CompressTo(sink));
  const CodeStream s = ReadCodeStream(sink.Bytes());
  ASSERT_EQ(s.error, "");
  EXPECT_TRUE(s.endSeen);
  EXPECT_EQ(s.minimumCodeSize, 8);
  // With too few runs the loop below would check next to nothing. It leaves out the last run,
  // which the end code closes wherever the picture ends. Seen from the reader, the first of 3839
  // codes makes no entry and the other 3838 make 258 to 4095, so its table is just full when the
  // clear arrives.
  ASSERT_GT(s.runLengths.size(), 10u) << "noise must fill the table many times";
  // Codes 258 to 4095 are made by the first 3838 codes; the 3839th makes
  // 4096, which is never sent: the clear code follows at once.
  for (std::size_t i = 0; i + 1 < s.runLengths.size(); ++i)
    EXPECT_EQ(s.runLengths[i], 3839u) << "run " << i;
  for (int size : s.sizesAfterClear)
    EXPECT_EQ(size, 9);
  EXPECT_EQ(s.pixels.size(), std::size_t(noise.width) * std::size_t(noise.height));
}

TEST(GifFile, PillowGiflibAndTheFormatItselfDecodeThePixelsThatWentIn) {
  // A missing tool drops just its own comparison; the code stream reader above checks the pictures
  // in any case.
  const bool pillow = testsupport::pythonHasModule("PIL");
  const bool giflib = testsupport::isExecutable("/usr/bin/gif2rgb");
  if (!pillow) HS_NOTE_MISSING("python3-pil is missing: Pillow's reading is not checked");
  if (!giflib) HS_NOTE_MISSING("giflib-tools is missing: giflib's reading is not checked");
  ScratchFolder dir("gif");
  for (const Picture &p : Pictures()) {
    SCOPED_TRACE(p.name);
    const std::vector<Rgb8> colours = DistinctColours(p.colours);
    const DibPtr dib = IndexedDib(p.width, p.height, p.bits, colours, p.index);
    ASSERT_TRUE(dib);
    const PalettePtr palette = CreateDibPalette(*dib);
    const std::string path = dir / "picture.gif";
    CompressGIF gif(path, *dib, palette.get());
    ASSERT_TRUE(gif.Compress()) << gif.Error();
    const std::vector<std::uint8_t> file = ReadBytes(path);
    const std::vector<std::uint8_t> expected = ExpectedRgb(p.width, p.height, colours, p.index);

    const CodeStream s = ReadCodeStream(file);
    ASSERT_EQ(s.error, "");
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        indices.push_back(p.index(x, y));
    // Compared to a bool so that a mismatch prints this message instead of the contents of vectors
    // with up to 750,000 elements.
    EXPECT_EQ(s.pixels == indices, true) << "the code stream decodes to other pixels";
    // The format allows no code size below 2, so 1-bit pixels also use 2: clear is 4, end is 5 and
    // the first codes have 3 bits. The table follows suit, with flag bytes 0xD7, 0xD3 and 0xD1 for
    // 8, 4 and 1 bits.
    EXPECT_EQ(s.minimumCodeSize, std::max<int>(p.bits, 2));
    // The colour table: 2^bits entries, but at least 4.
    EXPECT_EQ(file[10], 0xD0 | (std::max<int>(p.bits, 2) - 1));

    if (pillow) {
      const std::optional<Decoded> d = DecodeWithPillow(path);
      ASSERT_TRUE(d);
      EXPECT_EQ(d->width, p.width);
      EXPECT_EQ(d->height, p.height);
      EXPECT_EQ(d->rgb == expected, true) << "Pillow decodes other pixels";
    }
    if (giflib) {
      const std::string rgb = dir / "picture.rgb";
      // With -1 the tool writes one file of interleaved red-green-blue, top row first, the layout
      // ExpectedRgb builds.
      ASSERT_TRUE(testsupport::runTool("/usr/bin/gif2rgb", {"-1", "-o", rgb, path}));
      EXPECT_EQ(ReadBytes(rgb) == expected, true) << "giflib decodes other pixels";
      const auto text = testsupport::runTool("/usr/bin/giftext", {path});
      ASSERT_TRUE(text);
      EXPECT_NE(text->find("Width = " + std::to_string(p.width) +
                           ", Height = " + std::to_string(p.height)),
                std::string::npos);
      // Bits 4 to 6 of the flag byte hold the resolution less one: 0xD0 has 5 there, which giftext
      // shows as 6.
      EXPECT_NE(text->find("ColorResolution = 6"), std::string::npos);
      EXPECT_NE(text->find("Image is Non Interlaced"), std::string::npos);
      EXPECT_NE(text->find("GIF file terminated normally"), std::string::npos);
    }
  }
}

TEST(GifFile, TopDownDibsGiveTheSamePicture) {
  const std::vector<Rgb8> colours = DistinctColours(9);
  const auto index = [](int x, int y) { return std::uint8_t((x + 2 * y) % 9); };
  MemorySink up, down;
  const DibPtr a = IndexedDib(13, 6, 8, colours, index);
  // Stored with a negative height and its rows in the opposite order, so the files match only if
  // the encoder heeds the sign. The width of 13 leaves 3 padding bytes in a row, which must not
  // turn up as pixels.
  const DibPtr b = IndexedDib(13, 6, 8, colours, index, true);
  const PalettePtr palette = CreateDibPalette(*a);
  CompressGIF ga("", *a, palette.get()), gb("", *b, palette.get());
  ASSERT_TRUE(ga.CompressTo(up));
  ASSERT_TRUE(gb.CompressTo(down));
  EXPECT_EQ(up.Bytes(), down.Bytes());
}

// A sink that takes `limit` bytes and refuses everything after them.
class FailingSink final : public ByteSink {
public:
  explicit FailingSink(std::size_t limit) : limit_(limit) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    // A write that would pass the limit is refused whole and not counted, so a limit of 0 refuses
    // the first byte.
    if (taken_ + bytes.size() > limit_) return false;
    taken_ += bytes.size();
    return true;
  }

private:
  std::size_t limit_;
  std::size_t taken_ = 0;
};

TEST(GifFile, FailuresAreReportedWithTheirCodes) {
  const Picture &noise = Pictures()[2];
  const std::vector<Rgb8> colours = DistinctColours(256);
  const DibPtr big = IndexedDib(noise.width, noise.height, 8, colours, noise.index);
  const DibPtr small = IndexedDib(3, 3, 8, colours, [](int x, int) { return std::uint8_t(x); });
  // Serves both DIBs, which are built from the same 256 colours.
  const PalettePtr palette = CreateDibPalette(*big);
  struct Case {
    const char *name;
    const Dib &dib;
    std::size_t limit;
    int error;
  } cases[] = {
      {"a full buffer not taken", *big, 0, kGifBufferNotWritten},
      {"a later full buffer not taken", *big, 3 * GifOutput::kBufferSize, kGifBufferNotWritten},
      {"the last buffer not taken", *small, 0, kGifLastBufferNotWritten},
  };
  // The code depends on which write is refused. The noise picture fills many buffers, so its
  // failure comes at a full one; the small picture's whole file is about 800 bytes and reaches the
  // sink as the last buffer.
  for (const Case &c : cases) {
    CompressGIF gif("", c.dib, palette.get());
    FailingSink sink(c.limit);
    EXPECT_FALSE(gif.CompressTo(sink)) << c.name;
    EXPECT_EQ(gif.Error(), c.error) << c.name;
  }

  ScratchFolder dir("gif");
  CompressGIF missing(dir / "no such folder/picture.gif", *small, palette.get());
  EXPECT_FALSE(missing.Compress());
  EXPECT_EQ(missing.Error(), kGifFileNotCreated);
  CompressGIF unnamed("", *small, palette.get());
  EXPECT_FALSE(unnamed.Compress()) << "an empty name is no file";
  EXPECT_EQ(unnamed.Error(), kGifFileNotCreated);
  CompressGIF full(dir / "full disk.gif", *big, palette.get());
  {
    // The limit lives for this one call, so the steps after it are not bound by it.
    const testsupport::FileSizeLimit limit(100);
    EXPECT_FALSE(full.Compress());
  }
  EXPECT_EQ(full.Error(), kGifBufferNotWritten);
  fs::create_directory(dir.Path() / "folder.gif");
  CompressGIF folder(dir / "folder.gif", *small, palette.get());
  EXPECT_FALSE(folder.Compress()) << "a folder is not replaced";
  // A folder standing at the name gets another code than a missing parent folder, which gave
  // kGifFileNotCreated above.
  EXPECT_EQ(folder.Error(), kGifFileNotClosed);
  fs::remove(dir.Path() / "folder.gif");

  BitmapInfoHeader h;
  h.width = 2;
  h.height = 2;
  h.bitCount = 24;
  // Two pixels of 24 bits take 6 bytes, padded to 8, so two rows need 16.
  const std::vector<std::uint8_t> rows(16, 0);
  const DibPtr trueColour = Dib::Make(h, {}, rows);
  ASSERT_TRUE(trueColour);
  CompressGIF refused(dir / "true colour.gif", *trueColour, nullptr);
  EXPECT_FALSE(refused.Compress());
  EXPECT_EQ(refused.Error(), kGifImageNotWritable);
  // Covers the file attempts above together: neither a target nor a temporary file may remain,
  // which is why folder.gif was removed first.
  EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{}) << "nothing left behind";
}

TEST(GifFile, NamesAreFilesWhateverTheirLengthOrText) {
  ScratchFolder dir("gif");
  const std::vector<Rgb8> colours = DistinctColours(2);
  const DibPtr dib = IndexedDib(2, 2, 8, colours, [](int x, int) { return std::uint8_t(x); });
  const PalettePtr palette = CreateDibPalette(*dib);
  // A folder deep enough that the whole name passes 255 characters, and a
  // file called "(null)", which is a name like any other.
  fs::path deep = dir.Path();
  // Six names of 50 characters with their separators add 306 characters, while each single name
  // stays well below the usual limit of 255.
  for (int i = 0; i < 6; ++i)
    deep /= std::string(50, char('a' + i));
  fs::create_directories(deep);
  for (const fs::path &name : {deep / "picture.gif", dir.Path() / "(null)"}) {
    ASSERT_GT(name.string().size(), name == dir.Path() / "(null)" ? 0u : 300u);
    CompressGIF gif(name.string(), *dib, palette.get());
    EXPECT_TRUE(gif.Compress()) << name;
    EXPECT_TRUE(fs::exists(name)) << name;
  }
}

TEST(GifExport, TheViewsEightBitDibGoesOutWithItsOwnColourTable) {
  ScratchFolder dir("gif");
  const std::vector<Rgb8> colours = DistinctColours(4);
  const auto index = [](int x, int y) { return std::uint8_t((x ^ y) & 3); };
  const DibPtr dib = IndexedDib(20, 10, 8, colours, index);
  int error = -1;
  ASSERT_TRUE(WriteGifFile(dir / "view.gif", *dib, &error));
  EXPECT_EQ(error, kGifOk);
  const std::vector<std::uint8_t> file = ReadBytes(dir / "view.gif");
  ASSERT_GT(file.size(), 13u + 768u);
  EXPECT_EQ(file[10], 0xD7) << "always 256 colours for 8 bits";
  // Entry i starts at 13 + 3 * i. Checking both red and blue catches a table written in the DIB's
  // own blue-first order.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(file[13 + 3 * i], colours[std::size_t(i)].r);
    EXPECT_EQ(file[13 + 3 * i + 2], colours[std::size_t(i)].b);
  }
  // CompressGIF itself takes 4-bit pixels, as the pictures above show; the refusal belongs to
  // WriteGifFile.
  const DibPtr four = IndexedDib(20, 10, 4, colours, index);
  EXPECT_FALSE(WriteGifFile(dir / "four.gif", *four, &error));
  EXPECT_EQ(error, kGifImageNotWritable);
}

TEST(GifExport, RenderedPicturesComeBackAsTheirEightBitColours) {
  if (!testsupport::pythonHasModule("PIL")) HS_SKIP_MISSING("python3-pil is missing");
  // A drawing of a few colours comes back exactly; a picture of more
  // colours than 8 bits hold comes back as the colours its DIB took.
  QImage drawing(301, 123, QImage::Format_RGB32);
  drawing.fill(Qt::white);
  {
    // The painter ends with this scope, before the image is converted. It draws without
    // antialiasing, so the image holds just white, red, teal and blue.
    QPainter p(&drawing);
    p.setPen(QColor(255, 0, 0));
    p.drawRect(2, 2, 290, 110);
    p.fillRect(40, 30, 90, 50, QColor(0, 128, 128));
    p.setPen(QColor(0, 0, 255));
    p.drawLine(0, 120, 300, 0);
  }
  QImage gradient(280, 90, QImage::Format_RGB32);
  for (int y = 0; y < gradient.height(); ++y)
    for (int x = 0; x < gradient.width(); ++x)
      gradient.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (x * y) % 256));

  ScratchFolder dir("gif");
  std::vector<std::string> paths;
  std::vector<std::vector<std::uint8_t>> expected;
  for (const QImage *image : {&drawing, &gradient}) {
    const DibPtr dib = BitmapToDib(*image, 8, BI_RGB);
    ASSERT_TRUE(dib);
    paths.push_back(dir / ("rendered" + std::to_string(paths.size()) + ".gif"));
    ASSERT_TRUE(WriteGifFile(paths.back(), *dib));
    std::vector<std::uint8_t> rgb;
    const std::span<const std::uint8_t> bits = DibBits(*dib);
    const std::size_t stride = dib->Layout().rowStride;
    // The expected pixels come from the DIB and not from the image, because the gradient loses
    // colours on the way to 8 bits. Rows are stored bottom first: for a height of 123, y = 0 reads
    // stored row 122.
    for (int y = 0; y < image->height(); ++y)
      for (int x = 0; x < image->width(); ++x) {
        const RgbQuad c =
            dib->Color(bits[stride * std::size_t(image->height() - 1 - y) + std::size_t(x)]);
        rgb.insert(rgb.end(), {c.red, c.green, c.blue});
      }
    expected.push_back(std::move(rgb));
  }
  const std::optional<std::vector<Decoded>> decoded = DecodeWithPillow(paths);
  ASSERT_TRUE(decoded);
  for (std::size_t i = 0; i < paths.size(); ++i)
    EXPECT_EQ((*decoded)[i].rgb == expected[i], true) << paths[i];
  // The drawing's own colours are its table: nothing was lost.
  std::vector<std::uint8_t> source;
  // This stricter comparison with the source image suits the drawing alone, whose four colours fit
  // the table.
  for (int y = 0; y < drawing.height(); ++y)
    for (int x = 0; x < drawing.width(); ++x) {
      const QRgb c = drawing.pixel(x, y);
      source.insert(source.end(),
                    {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))});
    }
  EXPECT_EQ((*decoded)[0].rgb == source, true);
}

} // namespace
} // namespace plotra
