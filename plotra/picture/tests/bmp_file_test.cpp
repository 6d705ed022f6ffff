// BMP files: the layout we write, files Pillow writes read back to Pillow's
// pixels, the stream form of the drawing file, and files whose headers lie.
#include "bitmap_header_builder.h"
#include "plotra/picture/bmp_file.h"
#include "plotra/picture/byte_order.h"
#include "plotra/picture/dib_image.h"

#include "testing/child_process.h"

#include "testing/missing.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace plotra {
namespace {

namespace fs = std::filesystem;
using testing::Header;

std::uint32_t U32At(const std::vector<std::uint8_t> &b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

void SetU32(std::vector<std::uint8_t> &b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = std::uint8_t(v >> (8 * i));
}

std::string AsString(const std::vector<std::uint8_t> &b) {
  return std::string(b.begin(), b.end());
}

// A 5 x 3 picture of four colours at 4 bits.
DibPtr SmallPicture() {
  QImage image(5, 3, QImage::Format_RGB32);
  const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255), qRgb(250, 250, 250)};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      image.setPixel(x, y, colors[(x + 2 * y) % 4]);
  return BitmapToDib(image, 4, BI_RGB);
}

TEST(BmpFile, WritesFileHeaderAndComputedImageSize) {
  const DibPtr dib = SmallPicture();
  ASSERT_TRUE(dib);
  const std::vector<std::uint8_t> file = *DibToBmpFileImage(*dib);
  const std::uint32_t palette = 4 * 4;
  const std::uint32_t image = 4 * 3; // rows of 5 nibbles padded to 4 bytes
  ASSERT_EQ(file.size(), 14 + 40 + palette + image);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(U32At(file, 2), file.size());
  EXPECT_EQ(U32At(file, 6), 0u);
  EXPECT_EQ(U32At(file, 10), 14 + 40 + palette);
  EXPECT_EQ(U32At(file, 14 + 20), image) << "biSizeImage";

  std::ostringstream stream;
  ASSERT_TRUE(WriteDibToStream(dib.get(), stream));
  const std::string streamed = stream.str();
  EXPECT_EQ(U32At(std::vector<std::uint8_t>(streamed.begin(), streamed.begin() + 4), 0),
            file.size());
  EXPECT_EQ(streamed.substr(4), AsString(file));
}

TEST(BmpFile, RefusesToWriteWhatItCannot) {
  std::ostringstream out;
  EXPECT_FALSE(WriteDibToBmpFile(nullptr, out));
  std::vector<std::uint8_t> core = {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3, 0};
  const DibPtr coreDib = Dib::FromPacked(core);
  ASSERT_TRUE(coreDib);
  EXPECT_FALSE(WriteDibToBmpFile(coreDib.get(), out)) << "a core header is not written";
  EXPECT_TRUE(out.str().empty());
  std::ofstream closed;
  EXPECT_FALSE(WriteDibToBmpFile(SmallPicture().get(), closed)) << "a failed write is reported";
}

TEST(BmpFile, StreamFormRoundTripsAndStopsAfterThePicture) {
  const DibPtr dib = SmallPicture();
  std::stringstream stream;
  ASSERT_TRUE(WriteDibToStream(dib.get(), stream));
  stream << "NEXT";
  const DibPtr back = ReadBmpFileToDib(stream, true);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Packed(), dib->Packed());
  std::string rest;
  stream >> rest;
  EXPECT_EQ(rest, "NEXT") << "the reader stands right after the picture";
}

TEST(BmpFile, RefusesFilesThatLie) {
  const std::vector<std::uint8_t> good = *DibToBmpFileImage(*SmallPicture());
  auto changed = [&good](auto change) {
    std::vector<std::uint8_t> f = good;
    change(f);
    return f;
  };
  const std::pair<const char *, std::vector<std::uint8_t>> cases[] = {
      {"not BM", changed([](auto &f) { f[0] = 'X'; })},
      {"shorter than a file header", std::vector<std::uint8_t>(good.begin(), good.begin() + 13)},
      {"pixel rows cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"offset beyond the file", changed([](auto &f) { SetU32(f, 10, 5000); })},
      {"offset into the colour table", changed([](auto &f) { SetU32(f, 10, 60); })},
      {"palette count beyond the bytes", changed([](auto &f) { SetU32(f, 14 + 32, 16); })},
      {"width beyond the bytes", changed([](auto &f) { SetU32(f, 14 + 4, 50); })},
      {"bit count beyond the bytes", changed([](auto &f) { f[14 + 14] = 24; })},
  };
  for (const auto &[name, file] : cases) {
    EXPECT_FALSE(ReadBmpFileImage(file)) << name;
    std::istringstream whole(AsString(file));
    EXPECT_FALSE(ReadBmpFileToDib(whole, false)) << name;
  }
  // The stream form refused at its headers is passed whole, however far
  // its length runs beyond the headers' first read: the stream stands at
  // what follows it.
  for (const auto &change : {std::function([](std::vector<std::uint8_t> &f) { f[0] = 'X'; }),
                             std::function([](std::vector<std::uint8_t> &f) {
                               SetU32(f, 10, 60); // the pixels in the colour table
                             })}) {
    std::vector<std::uint8_t> file = changed(change);
    file.resize(file.size() + 5000, 0);
    std::string prefix;
    for (int i = 0; i < 4; ++i)
      prefix += char(file.size() >> (8 * i));
    std::istringstream streamed(prefix + AsString(file) + "NEXT");
    EXPECT_FALSE(ReadBmpFileToDib(streamed, true));
    std::string rest;
    streamed >> rest;
    EXPECT_EQ(rest, "NEXT");
  }
  // The stream form: a length that promises more than there is.
  std::string streamed(4, '\0');
  streamed[0] = char(good.size() + 10);
  streamed[1] = char((good.size() + 10) >> 8);
  std::istringstream shortStream(streamed + AsString(good));
  EXPECT_FALSE(ReadBmpFileToDib(shortStream, true));
  std::istringstream hugeLength(std::string("\xff\xff\xff\xff", 4) + AsString(good));
  EXPECT_FALSE(ReadBmpFileToDib(hugeLength, true));
}

TEST(BmpFile, GapBeforeThePixelsIsDropped) {
  const DibPtr dib = SmallPicture();
  std::vector<std::uint8_t> file = *DibToBmpFileImage(*dib);
  const std::uint32_t bitsAt = U32At(file, 10);
  file.insert(file.begin() + bitsAt, {0xEE, 0xEE, 0xEE, 0xEE});
  SetU32(file, 10, bitsAt + 4);
  SetU32(file, 2, std::uint32_t(file.size()));
  const DibPtr back = ReadBmpFileImage(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Packed(), dib->Packed());
}

// A file whose header claims what it likes: `colors` table entries and
// `rest` bytes after them, all zero; the pixel data offset right after the
// colour table unless given.
std::vector<std::uint8_t> FileClaiming(const BitmapInfoHeader &h, std::size_t colors,
                                       std::size_t rest, std::uint32_t bitsAt = 0) {
  std::vector<std::uint8_t> f = {'B', 'M'};
  const std::uint32_t headers = 14 + 40 + std::uint32_t(colors) * 4;
  bytes::PutU32(f, headers + std::uint32_t(rest));
  bytes::PutU32(f, 0);
  bytes::PutU32(f, bitsAt != 0 ? bitsAt : headers);
  AppendInfoHeader(f, h);
  f.resize(f.size() + colors * 4 + rest, 0);
  return f;
}

// Small files whose headers claim far more than they hold: each is refused
// from its headers by every form of the reader, with the reason.
TEST(BmpFile, RefusesHostileFilesWithTheReason) {
  BitmapInfoHeader colours = Header(4, 4, 8);
  colours.clrUsed = 0x80000000u;
  BitmapInfoHeader rle = Header(16384, 16384, 8, BI_RLE8);
  rle.sizeImage = 4;
  BitmapInfoHeader rleLong = Header(4, 4, 8, BI_RLE8);
  rleLong.sizeImage = 0xFFFFFFF0u;
  BitmapInfoHeader v5 = Header(1, 1, 24);
  v5.size = 108;
  const struct {
    const char *name;
    std::vector<std::uint8_t> file;
    const char *reason;
  } cases[] = {
      {"a 65535 x 65535 picture", FileClaiming(Header(65535, 65535, 24), 0, 64),
       "65535 x 65535 pixels are more than the 268435456"},
      {"2^31 palette entries", FileClaiming(colours, 256, 64), "colour count 2147483648"},
      {"RLE8 of 16384 x 16384 in 4 bytes", FileClaiming(rle, 256, 4),
       "16384 x 16384 pixels are more than 4 bytes of run-length data can hold"},
      {"RLE data of 4 GiB", FileClaiming(rleLong, 256, 16),
       "the pixel data ends at byte 4294968358"},
      {"pixel rows of 192 MiB", FileClaiming(Header(8192, 8192, 24), 0, 64),
       "the pixel data ends at byte 201326646"},
      {"pixel data offset near 4 GiB", FileClaiming(Header(4, 4, 24), 0, 64, 0xFFFFFFF0u),
       "the pixel data ends at byte 4294967328"},
      {"pixel data offset in the header", FileClaiming(Header(1, 1, 24), 0, 64, 20),
       "the pixel data offset 20 lies in the headers"},
      {"a header of an unread kind", FileClaiming(v5, 0, 64), "unknown bitmap header size 108"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(ReadBmpFileImage(c.file, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    why.clear();
    std::istringstream whole(AsString(c.file));
    EXPECT_FALSE(ReadBmpFileToDib(whole, false, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    why.clear();
    std::string prefix;
    for (int i = 0; i < 4; ++i)
      prefix += char(c.file.size() >> (8 * i));
    std::istringstream streamed(prefix + AsString(c.file));
    EXPECT_FALSE(ReadBmpFileToDib(streamed, true, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::string why;
  std::istringstream lengthBeyond(std::string("\xff\xff\xff\xff", 4) +
                                  AsString(*DibToBmpFileImage(*SmallPicture())));
  EXPECT_FALSE(ReadBmpFileToDib(lengthBeyond, true, &why));
  EXPECT_EQ(why, "the picture ends before its length of 4294967295 bytes");
}

// A stream of some bytes and then zeros, counting what the reader takes:
// a device or pipe that never ends looks like this.
class CountingStream : public std::streambuf {
public:
  CountingStream(std::vector<std::uint8_t> head, std::uint64_t zeros)
      : head_(std::move(head)), left_(head_.size() + zeros) {}
  std::uint64_t Served() const { return served_; }

protected:
  int_type underflow() override {
    if (left_ == 0) return traits_type::eof();
    const std::size_t n = std::size_t(std::min<std::uint64_t>(left_, block_.size()));
    for (std::size_t i = 0; i < n; ++i, ++served_)
      block_[i] = served_ < head_.size() ? char(head_[served_]) : '\0';
    left_ -= n;
    setg(block_.data(), block_.data(), block_.data() + n);
    return traits_type::to_int_type(block_[0]);
  }

private:
  std::vector<std::uint8_t> head_;
  std::uint64_t left_;
  std::uint64_t served_ = 0;
  std::array<char, 4096> block_{};
};

// A whole file is read no further than its picture, however much follows;
// a picture that claims more than the stream holds costs only what is there.
TEST(BmpFile, ReadsAStreamNoFurtherThanItsPicture) {
  const DibPtr dib = SmallPicture();
  CountingStream endless(*DibToBmpFileImage(*dib), std::uint64_t(1) << 26);
  std::istream in(&endless);
  const DibPtr back = ReadBmpFileToDib(in, false);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Packed(), dib->Packed());
  EXPECT_LE(endless.Served(), 8192u);

  CountingStream claiming(FileClaiming(Header(8192, 8192, 24), 0, 0), 100000);
  std::istream claimIn(&claiming);
  std::string why;
  EXPECT_FALSE(ReadBmpFileToDib(claimIn, false, &why));
  EXPECT_NE(why.find("beyond the file's 100054 bytes"), std::string::npos) << why;
}

// Our reading of a file decodes to the same pixels as Pillow's.
void ExpectPixelsAsPillowSees(const std::string &path) {
  SCOPED_TRACE(path);
  std::ifstream in(path, std::ios::binary);
  const DibPtr dib = ReadBmpFileToDib(in, false);
  ASSERT_TRUE(dib);
  const auto decoded = testsupport::runTool(
      testsupport::kDebianPython, {std::string(HS_TEST_DATA_DIR) + "/decode_bmp.py", path});
  ASSERT_TRUE(decoded);
  std::istringstream lines(*decoded);
  int width = 0;
  int height = 0;
  lines >> width >> height;
  std::string rest;
  std::getline(lines, rest);
  const QImage &image = dib->Image();
  ASSERT_EQ(image.size(), QSize(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::string hex;
      lines >> hex;
      EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, std::stoul(hex, nullptr, 16)) << x << "," << y;
    }
  }
}

// Files Pillow writes (1 bit, grey, palette, RGB), and the hand-made seeds
// of the fuzz corpus (run-length data with literals and an early end of
// line, a core header, top row first, 16 bits). Seeds with deltas or runs
// past the edge are left out: readers differ on those.
TEST(BmpFile, ReadsFilesAsPillowDoes) {
  if (!testsupport::pythonHasModule("PIL")) HS_SKIP_MISSING("python3-pil is missing");
  const fs::path dir = fs::temp_directory_path() / ("plotra-pillow-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const char *script = R"(
import sys
from PIL import Image
img = Image.new("RGB", (7, 5))
for y in range(5):
    for x in range(7):
        img.putpixel((x, y), ((x * 40) % 256, (y * 60) % 256, ((x + y) * 30) % 256))
for mode in ("1", "L", "P", "RGB"):
    img.convert(mode).save(sys.argv[1] + "/" + mode + ".bmp")
)";
  ASSERT_TRUE(testsupport::runTool(testsupport::kDebianPython, {"-c", script, dir.string()}));
  for (const char *mode : {"1", "L", "P", "RGB"})
    ExpectPixelsAsPillowSees((dir / (std::string(mode) + ".bmp")).string());
  fs::remove_all(dir);
  const fs::path corpus = fs::path(HS_SOURCE_DIR) / "plotra/picture/fuzz/bmp_corpus";
  for (const auto &entry : fs::directory_iterator(corpus))
    if (entry.path().extension() == ".bmp") ExpectPixelsAsPillowSees(entry.path().string());
}

} // namespace
} // namespace plotra
