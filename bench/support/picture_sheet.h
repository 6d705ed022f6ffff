// Drawings of pictures that the picture benchmarks and the measuring host
// write: run-length pictures that claim far more pixels than their bytes
// hold, and a view of 1920 x 1080 world units, one a pixel, whose drawing
// holds picture shapes and is written as a drawing file.
#pragma once

#include "plotra/document/drawing_file.h"
#include "plotra/document/shape_picture.h"
#include "plotra/picture/dib.h"
#include "plotra/view/cad_view.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench_support {

inline constexpr int kSheetWidth = 1920;
inline constexpr int kSheetHeight = 1080;

// A run-length picture of side x side: each row `runs` runs of 255 pixels
// (colours that change with the row and `seed`) and an end of line; with
// no runs, nothing but an end of bitmap (two bytes: every pixel colour 0,
// a colour of the picture's own).
inline plotra::DibPtr RunLengthPicture(std::uint32_t side, std::uint32_t runs,
                                       std::uint32_t seed = 0) {
  using namespace plotra;
  std::vector<std::uint8_t> data;
  if (runs > 0) {
    data.reserve(std::size_t(side) * (runs * 2 + 2) + 2);
    for (std::uint32_t y = 0; y < side; ++y) {
      for (std::uint32_t r = 0; r < runs; ++r)
        data.insert(data.end(), {255, std::uint8_t(1 + (r + y / 256 + seed) % 255)});
      data.insert(data.end(), {0, 0});
    }
  }
  data.insert(data.end(), {0, 1});
  BitmapInfoHeader header;
  header.width = header.height = std::int32_t(side);
  header.bitCount = 8;
  header.compression = BI_RLE8;
  header.sizeImage = std::uint32_t(data.size());
  std::vector<RgbQuad> palette;
  for (std::size_t i = 0; i < (runs > 0 ? 256u : 1u); ++i)
    palette.push_back(RgbQuad{std::uint8_t(i + seed), std::uint8_t(255 - i - seed * 7),
                              std::uint8_t(i * 7 + seed * 13), 0});
  return Dib::Make(header, palette, data);
}

inline plotra::DibPtr OnePixelPicture() {
  plotra::BitmapInfoHeader header;
  header.width = header.height = 1;
  header.bitCount = 24;
  const std::uint8_t row[4] = {40, 120, 200, 0};
  return plotra::Dib::Make(header, {}, row);
}

// The name of the i-th of many different pictures.
inline std::string NumberedPicture(int i) {
  return std::to_string(i) + ".bmp";
}

struct PictureSheet {
  plotra::CCadView view;
  std::set<std::string> names;

  PictureSheet() {
    view.transform.SetDeviceRect(kSheetWidth, kSheetHeight);
    view.transform.SetWorldWindow(0, kSheetHeight, kSheetWidth, 0, 0);
    view.fonts.AddDefaultFont(view.transform);
  }

  // A picture shape over the box, showing the picture registered under
  // `name` (registered with `dib` the first time).
  void AddPicture(const std::string &name, const plotra::DibPtr &dib, double left, double top,
                  double right, double bottom, std::uint16_t mode = plotra::kPictureStretch) {
    if (names.insert(name).second) view.drawing.pictures.Append(name, dib);
    auto *picture = new plotra::CPictShape(plotra::CadPoint{left, top});
    picture->p1 = plotra::CadPoint{right, bottom};
    picture->SetPicture(mode, name, dib, nullptr);
    view.drawing.AddShape(picture);
    view.drawing.IndexShape(picture, view);
  }

  // `count` shapes in a grid of `columns` over the view; shape i shows the
  // picture named name(i), made by picture(i) the first time.
  void AddGrid(int count, int columns, const std::function<std::string(int)> &name,
               const std::function<plotra::DibPtr(int)> &picture) {
    const int rows = (count + columns - 1) / columns;
    const double w = double(kSheetWidth) / columns, h = double(kSheetHeight) / rows;
    std::map<std::string, plotra::DibPtr> made;
    for (int i = 0; i < count; ++i) {
      const double left = (i % columns) * w, top = kSheetHeight - (i / columns) * h;
      const std::string n = name(i);
      plotra::DibPtr &dib = made[n];
      if (!dib) dib = picture(i);
      AddPicture(n, dib, left, top, left + w * 0.9, top - h * 0.9);
    }
  }

  // `count` shapes, each over the whole view less i units a side: shape i
  // shows the picture named name(i), made by picture(i) the first time.
  void AddStack(int count, const std::function<std::string(int)> &name,
                const std::function<plotra::DibPtr(int)> &picture) {
    std::map<std::string, plotra::DibPtr> made;
    for (int i = 0; i < count; ++i) {
      const std::string n = name(i);
      plotra::DibPtr &dib = made[n];
      if (!dib) dib = picture(i);
      AddPicture(n, dib, i % 100, kSheetHeight - i % 100, kSheetWidth - i % 100, i % 100);
    }
  }

  bool Write(const std::string &path) {
    plotra::DrawingViewState state;
    return bool(
        plotra::WriteDrawingFile(path, plotra::DrawingTarget{view.drawing, view, state}, -1));
  }
};

} // namespace bench_support
