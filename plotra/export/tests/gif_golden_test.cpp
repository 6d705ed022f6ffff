// The quantised DIBs and GIF files of seeded pictures, byte for byte: their
// SHA-256 digests are kept in data/quantised_golden.txt, written by the
// writers with the encoder's table of every prefix and pixel pair, so that
// any change of a colour table, an index or a code shows. The
// pictures depend only on the seeds, whatever the standard library.
#include "plotra/export/compress_gif.h"
#include "plotra/export/image_export.h"
#include "plotra/picture/dib_image.h"

#include <QCryptographicHash>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace plotra {
namespace {

// A drawing as the view renders one: a white sheet with seeded lines,
// boxes and crosses in `colours` colours (drawn pixel by pixel, so the
// picture depends on nothing but the seed).
QImage SeededDrawing(int width, int height, int shapes, int colours, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<QRgb> palette;
  for (int i = 0; i < colours; ++i)
    palette.push_back(qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  // Whole numbers in [low, high] from the generator's own values, which the
  // standard defines (its distributions it leaves to each library).
  const auto in = [&rng](int low, int high) {
    return low + int(rng() % std::uint32_t(high - low + 1));
  };
  const auto put = [&](int px, int py, QRgb c) {
    if (px >= 0 && py >= 0 && px < width && py < height) image.setPixel(px, py, c);
  };
  for (int i = 0; i < shapes; ++i) {
    const int x0 = in(0, width - 1), y0 = in(0, height - 1), w = in(1, 60), h = in(1, 60),
              k = in(0, 2);
    const QRgb c = palette[std::size_t(in(0, colours - 1))];
    if (k == 0) {
      for (int yy = y0; yy < y0 + h; ++yy)
        for (int xx = x0; xx < x0 + w; ++xx)
          put(xx, yy, c);
    } else if (k == 1) {
      for (int t = 0; t <= w; ++t)
        put(x0 + t, y0 + t * h / w, c);
    } else {
      for (int t = -w; t <= w; ++t) {
        put(x0 + t, y0, c);
        put(x0, y0 + t, c);
      }
    }
  }
  return image;
}

// Every pixel its own colour: far more than 256.
QImage SeededNoise(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  QImage image(width, height, QImage::Format_RGB32);
  for (int yy = 0; yy < height; ++yy)
    for (int xx = 0; xx < width; ++xx)
      image.setPixel(xx, yy, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
  return image;
}

// Exactly `count` colours, first met one after another down the picture,
// each met again further down, the last one in the bottom row (with one
// more colour there, the picture no longer fits its own table).
QImage ColoursToTheLastRow(int width, int height, int count) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 0));
  const int spread = std::max(1, count - 1);
  for (int i = 1; i < count; ++i) {
    const int row = int(std::int64_t(height - 1) * i / spread);
    const QRgb c = qRgb(i % 256, (i * 7) % 256, (i * 13 + 1) % 256);
    image.setPixel((i * 37) % width, row, c);
    image.setPixel((i * 53) % width, std::min(height - 1, row + height / 3), c);
  }
  return image;
}

struct Picture {
  std::string name;
  QImage image;
  int colours = 0; // the distinct colours it is made to hold, 0 for any
};

int DistinctColours(const QImage &image) {
  std::set<QRgb> seen;
  for (int yy = 0; yy < image.height(); ++yy)
    for (int xx = 0; xx < image.width(); ++xx)
      seen.insert(image.pixel(xx, yy));
  return int(seen.size());
}

std::vector<Picture> Pictures() {
  return {
      {"drawing", SeededDrawing(1200, 900, 3000, 40, 7)},
      {"dense", SeededDrawing(997, 1301, 20000, 250, 8)},
      {"noise", SeededNoise(640, 480, 9)},
      {"colours256", ColoursToTheLastRow(700, 1000, 256), 256},
      {"colours257", ColoursToTheLastRow(700, 1000, 257), 257},
      {"colours16", ColoursToTheLastRow(301, 257, 16), 16},
      {"colours17", ColoursToTheLastRow(301, 257, 17), 17},
  };
}

std::string Digest(const std::vector<std::uint8_t> &bytes) {
  return QCryptographicHash::hash(
             QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())),
             QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// "name digest" lines; "#" starts a comment line.
std::map<std::string, std::string> ReadGolden() {
  std::map<std::string, std::string> golden;
  std::ifstream in(std::string(HS_TEST_DATA_DIR) + "/quantised_golden.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, digest;
    if (fields >> name >> digest) golden[name] = digest;
  }
  return golden;
}

TEST(QuantisedGolden, DibsAndGifFilesOfSeededPicturesAreByteForByteAsBefore) {
  const std::map<std::string, std::string> golden = ReadGolden();
  ASSERT_FALSE(golden.empty()) << "no data/quantised_golden.txt";
  const struct {
    const char *name;
    std::uint16_t bits;
    std::uint32_t compression;
  } formats[] = {
      {"dib8", 8, BI_RGB}, {"rle8", 8, BI_RLE8}, {"dib4", 4, BI_RGB}, {"rle4", 4, BI_RLE4}};
  for (const Picture &p : Pictures()) {
    if (p.colours != 0) {
      ASSERT_EQ(DistinctColours(p.image), p.colours) << p.name;
    }
    for (const auto &f : formats) {
      const DibPtr dib = BitmapToDib(p.image, f.bits, f.compression);
      ASSERT_TRUE(dib) << p.name;
      const std::string key = p.name + "." + f.name;
      const std::string digest = Digest(dib->Packed());
      const auto it = golden.find(key);
      EXPECT_TRUE(it != golden.end() && it->second == digest) << key << " " << digest;
      if (f.bits != 8 || f.compression != BI_RGB) continue;
      const PalettePtr palette = CreateDibPalette(*dib);
      CompressGIF gif("", *dib, palette.get());
      MemorySink sink;
      ASSERT_TRUE(gif.CompressTo(sink)) << p.name;
      const std::string gifKey = p.name + ".gif";
      const std::string gifDigest = Digest(sink.Bytes());
      const auto g = golden.find(gifKey);
      EXPECT_TRUE(g != golden.end() && g->second == gifDigest) << gifKey << " " << gifDigest;
    }
  }
}

} // namespace
} // namespace plotra
