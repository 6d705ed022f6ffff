#pragma once
// Drawing files put together field by field from the layout descriptions,
// independent of the writer: each helper states the bytes of one record in
// one version of the layout.

#include "plotra/document/cad_buf.h"
#include "plotra/document/drawing_file.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/shape_view.h"
#include "plotra/picture/bmp_file.h"

#include "shape_test_support.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace plotra::fixtures {

struct Bytes {
  std::vector<std::uint8_t> b;
  int version = 32;

  Bytes &u8(std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    return *this;
  }
  Bytes &u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes &u32(std::uint32_t v) { return u16(v).u16(v >> 16); }
  Bytes &i32(std::int32_t v) { return u32(std::uint32_t(v)); }
  Bytes &f64(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    return u32(std::uint32_t(bits)).u32(std::uint32_t(bits >> 32));
  }
  Bytes &f32(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
  }
  // A "real" of this version.
  Bytes &real(double v) { return version < 8 ? f32(float(v)) : f64(v); }
  Bytes &raw(const std::string &s) {
    for (const char c : s)
      b.push_back(std::uint8_t(c));
    return *this;
  }
  // Count with the NUL, bytes, NUL; `ansi` is already in the code page.
  Bytes &text(const std::string &ansi) {
    return u32(std::uint32_t(ansi.size() + 1)).raw(ansi).u8(0);
  }
  Bytes &signature(const std::string &stem, char kind) { return raw(stem).u8(kind).u8(0); }
  Bytes &style(std::uint32_t w0 = 0x00011600, std::uint32_t w1 = 0x16) { return u32(w0).u32(w1); }
};

// A 1 x 1 24-bit BMP file of the colour (r, g, b).
inline Bytes TinyBmp(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Bytes f;
  f.raw("BM").u32(58).u32(0).u32(54);
  f.u32(40).i32(1).i32(1).u16(1).u16(24).u32(0).u32(4).u32(0).u32(0).u32(0).u32(0);
  f.u8(b).u8(g).u8(r).u8(0);
  return f;
}

// ---- the drawing of the byte-exact test ----

// Layer 1 gets one shape of each type, in type order, the group holding a
// point; the picture shows the registered "chart.bmp".
inline void OneOfEachDrawing(CadBuf &buf, ShapeView &view) {
  auto add = [&](CObjShape *s) {
    buf.AddShape(s, 1);
    buf.IndexShape(s, view);
    return s;
  };
  for (int type = kTypeRectangle; type <= kTypeTwoPointEllipse; ++type) {
    auto *r = new CRectShape(CadPoint{double(type), 2});
    r->SetType(type, false);
    r->p1 = {double(type) + 4, 6};
    add(r);
  }
  for (int type = kTypePolyline; type <= kTypeThreePointArc; ++type) {
    auto *p = new CPolyShape();
    p->SetType(type, false);
    p->AppendPoint({0, 0});
    p->AppendPoint({double(type), 1});
    p->AppendPoint({2, 8});
    add(p);
  }
  add(new CTextShape(0, CadPoint{3, 4}, "Km"));
  const DibPtr dib = ReadBmpFileImage(TinyBmp(0x30, 0x20, 0x10).b);
  buf.pictures.Append("chart.bmp", dib);
  auto *picture = new CPictShape(CadPoint{1, 2});
  picture->p1 = {3, 5};
  picture->SetPicture(kPictureNatural, "chart.bmp", dib, nullptr);
  add(picture);
  for (int type = kTypeArc; type <= kTypeChord; ++type) {
    auto *a = new CArcShape(CadPoint{10, 20});
    a->SetType(type, false);
    a->radii = {4, 2};
    a->start = 0.5;
    a->end = 2;
    add(a);
  }
  add(new CPointShape(CadPoint{7, 8}));
  auto *group = static_cast<CGroupShape *>(add(new CGroupShape()));
  group->AddMember(new CPointShape(CadPoint{1, 1}));
  buf.NumberGroupMembers(group, nullptr);
  buf.IndexShape(group, view);
  for (int type : {kTypeCircle, kTypeEllipse}) {
    auto *e = new CEllipseShape(CadPoint{5, 5});
    e->SetType(type, false);
    e->radii = {3, 3};
    add(e);
  }
}

// A shape head of the newest layout: no name, no style, default flags, no
// connection points.
inline void Head(Bytes &f, int type, std::uint8_t flags, std::int32_t number) {
  f.u16(type).u8(flags).i32(number).text("").u16(0).u16(15).u8(1).u16(0xFFFF).u16(0xFFFF).u8(0);
}

// Search methods of a new layer: text, picture, 16 and group by their
// interior.
inline void NewLayerSearchMethods(Bytes &f) {
  for (int code = 0; code <= 20; ++code)
    f.u32(code == 11 || code == 12 || code == 16 || code == 18 ? 1 : 0);
}

inline void DefaultFontEntry(Bytes &f) {
  f.u8(1);                                  // open
  f.i32(-12).i32(0).i32(0).i32(0).i32(400); // height, width, escapement, orientation, weight
  f.u8(0).u8(0).u8(0).u8(1).u8(4).u8(0).u8(0).u8(0);
  f.u8(6).raw("Arial").u8(0);
  f.f64(12).f64(0).i32(904).i32(2355);
}

inline void DefaultPalette(Bytes &f) {
  const std::uint32_t colors[23] = {0x000000, 0x404040, 0x000040, 0x004000, 0x400000, 0x004040,
                                    0x400040, 0x404000, 0x808080, 0x000080, 0x008000, 0x800000,
                                    0x008080, 0x800080, 0x808000, 0xC0C0C0, 0x0000FF, 0x00FF00,
                                    0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  f.u32(23);
  for (std::uint32_t c : colors)
    f.u32(c);
}

// The picture section of the drawing of one of each.
inline void ChartPictureSection(Bytes &f) {
  const Bytes bmp = TinyBmp(0x30, 0x20, 0x10);
  f.u32(1).text("chart.bmp").u32(std::uint32_t(bmp.b.size()));
  f.b.insert(f.b.end(), bmp.b.begin(), bmp.b.end());
}

inline void OneOfEachLayer1(Bytes &f) {
  f.text("Layer 1").text("").u16(15).u8(1).u16(0xFFFF).u16(0xFFFF);
  NewLayerSearchMethods(f);
  f.u16(0);                     // no style of its own
  f.u32(19).u16(0xFFFF).u16(0); // shapes, font (inherit), no text format
  int number = 1;
  for (int type = 1; type <= 4; ++type) {
    Head(f, type, std::uint8_t(type), number++);
    f.f64(type).f64(2).f64(type + 4).f64(6).f64(0).f64(0);
  }
  for (int type = 5; type <= 10; ++type) {
    Head(f, type, std::uint8_t(type), number++);
    f.u16(3).f64(0).f64(0).f64(type).f64(1).f64(2).f64(8);
  }
  Head(f, 11, 0x8B, number++); // a text is found by its interior
  f.f64(3).f64(4).f64(0).f64(0).u8(3).raw("Km").u8(0).u16(0).u16(0);
  Head(f, 12, 12, number++); // corners, mode 2, the picture's size, its name
  f.f64(1).f64(2).f64(3).f64(5).u16(2).i32(1).i32(1).text("chart.bmp");
  for (int type = 13; type <= 15; ++type) {
    Head(f, type, std::uint8_t(type), number++);
    f.f64(10).f64(20).f64(4).f64(2).f64(0.5).f64(2);
  }
  Head(f, 17, 17, number++);
  f.f64(7).f64(8);
  Head(f, 18, 18, number++);
  f.text("Group Layer").text("").u16(1).u8(1).u16(0xFFFF).u16(0xFFFF);
  NewLayerSearchMethods(f);
  f.u32(1).u16(0xFFFF).u16(0); // member lists have no style block
  Head(f, 17, 17, number++);
  f.f64(1).f64(1);
  for (int type : {19, 20}) {
    Head(f, type, std::uint8_t(type), number++);
    f.f64(5).f64(5).f64(3).f64(3);
  }
}

inline std::vector<std::uint8_t> OneOfEachFileBytes() {
  Bytes f;
  f.signature("Plotra.3100_", 'A');
  f.u16(2);                            // layers
  f.text("");                          // notes
  f.u16(1).u32(0);                     // current layer, current font
  f.u8(1).u16(1).u16(1).u16(0).u16(0); // tracker, snap to shape / grid, select and copy modes
  f.u16(0).u16(0);                     // mouse bounds, move mode
  f.u32(0xFFFFFF).u8(0).u8(0);         // back colour, persistent tool, orthogonal
  f.u16(1);
  DefaultFontEntry(f);
  f.u8(0); // no background picture
  f.f64(0).f64(300).f64(0).f64(400).u8(0).u32(0).f64(10).f64(10).u8(1).u16(0);
  f.u16(0).u8(1).style();                             // snap mode, marker on, marker style
  f.f64(0.02).u16(0).u16(0).u16(15).u8(1);            // zoom, numbering, flow init, action, flow
  f.u16(0).u16(0).u16(0);                             // line heads, drawing font
  f.u16(1).u16(0).u16(0).u16(0).u16(1).i32(-12);      // the drawing's text format
  f.u16(4).style().u16(4).style().u8(1).u8(1);        // sticky markers
  f.u32(0).u32(0).u16(2).u32(0).u32(0xFFFFFF).u16(2); // handle colours
  ChartPictureSection(f);
  DefaultPalette(f);
  f.text("Buffer Layer").text("").u16(0).u8(1).u16(0xFFFF).u16(0xFFFF);
  NewLayerSearchMethods(f);
  f.u16(1).style().u32(0).u16(0xFFFF).u16(0);
  OneOfEachLayer1(f);
  f.u32(0); // glue links
  return f.b;
}

inline std::vector<std::uint8_t> OneOfEachLayerFileBytes() {
  Bytes f;
  f.signature("Plotra.3100_", 'B');
  f.u16(1).u16(1);
  DefaultFontEntry(f);
  ChartPictureSection(f);
  DefaultPalette(f);
  OneOfEachLayer1(f);
  return f.b;
}

// ---- small layer files for the refusal and palette tests ----

// A 'B' file of the newest layout: one layer "L" of `shapes` records made by
// `body`, with the given palette and layer style pen colour.
template <typename Body>
Bytes LayerFile(std::uint32_t shapes, Body body, std::initializer_list<std::uint32_t> palette = {},
                std::uint32_t layerPen = 0, std::uint32_t nameCount = 0) {
  Bytes f;
  f.signature("Plotra.3100_", 'B');
  f.u16(1).u16(0).u32(0); // one layer, no fonts, no pictures
  if (palette.size() == 0) {
    DefaultPalette(f);
  } else {
    f.u32(std::uint32_t(palette.size()));
    for (std::uint32_t c : palette)
      f.u32(c);
  }
  if (nameCount != 0)
    f.u32(nameCount).raw("L").u8(0);
  else
    f.text("L");
  f.text("").u16(15).u8(1).u16(0xFFFF).u16(0xFFFF);
  NewLayerSearchMethods(f);
  f.u16(1).style(0x00011600 | layerPen).u32(shapes).u16(0xFFFF).u16(0);
  body(f);
  return f;
}

inline Bytes LayerFileWithPalette(std::initializer_list<std::uint32_t> palette,
                                  std::uint32_t penColor) {
  return LayerFile(
      2,
      [&](Bytes &f) {
        for (std::uint32_t pen : {penColor, 0u}) {
          f.u16(17).u8(17).i32(1).text("").u16(1).style(0x00011600 | pen);
          f.u16(15).u8(1).u16(0xFFFF).u16(0xFFFF).u8(0).f64(1).f64(2);
        }
      },
      palette, penColor);
}

inline Bytes LayerFileWithShapeCode(int code, int flagType = -1) {
  return LayerFile(1, [&](Bytes &f) {
    Head(f, code, std::uint8_t(flagType < 0 ? code : flagType), 1);
    f.f64(1).f64(2).f64(3).f64(4).f64(5).f64(6);
  });
}

inline Bytes LayerFileWithShapeCount(std::uint32_t count) {
  return LayerFile(count, [](Bytes &f) {
    Head(f, 17, 17, 1);
    f.f64(1).f64(2);
  });
}

inline Bytes LayerFileWithNameCount(std::uint32_t count) {
  return LayerFile(
      0, [](Bytes &) {}, {}, 0, count);
}

// A layer record "L" of the newest layout without a style or shapes, the
// end of a layer file.
inline void EmptyLayerRecord(Bytes &f) {
  f.text("L").text("").u16(15).u8(1).u16(0xFFFF).u16(0xFFFF);
  NewLayerSearchMethods(f);
  f.u16(0).u32(0).u16(0xFFFF).u16(0);
}

inline Bytes LayerFileWithBadPicture() {
  Bytes f;
  f.signature("Plotra.3100_", 'B');
  f.u16(1).u16(0);
  f.u32(1).text("bad.bmp");
  // A BMP whose header claims a 1000 x 1000 24-bit picture in 60 bytes.
  Bytes bmp;
  bmp.raw("BM").u32(60).u32(0).u32(54);
  bmp.u32(40).i32(1000).i32(1000).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  bmp.u32(0).u16(0);
  f.u32(std::uint32_t(bmp.b.size()));
  f.b.insert(f.b.end(), bmp.b.begin(), bmp.b.end());
  DefaultPalette(f);
  EmptyLayerRecord(f);
  return f;
}

inline Bytes LayerFileWithNestedGroups(int depth) {
  return LayerFile(1, [&](Bytes &f) {
    for (int i = 0; i < depth; ++i) {
      Head(f, 18, 18, i + 1);
      f.text("G").text("").u16(1).u8(1).u16(0xFFFF).u16(0xFFFF);
      NewLayerSearchMethods(f);
      f.u32(i + 1 < depth ? 1 : 0).u16(0xFFFF).u16(0);
    }
  });
}

// A whole drawing of the newest layout without fonts or pictures, with
// `layers` layers (the first the buffer layer) and the given current layer
// and numbering mode. `shapes(layer, f)` writes the shape records of a
// layer and answers how many; `glue(f)` writes the glue-link section.
template <typename Shapes, typename Glue>
Bytes DrawingFileWith(int layers, int current, std::uint16_t numberingMode, Shapes shapes,
                      Glue glue) {
  Bytes f;
  f.signature("Plotra.3100_", 'A');
  f.u16(layers).text("").u16(current).u32(0);
  f.u8(1).u16(1).u16(1).u16(0).u16(0).u16(0).u16(0).u32(0xFFFFFF).u8(0).u8(0);
  f.u16(0).u8(0);
  f.f64(0).f64(100).f64(0).f64(100).u8(0).u32(0).f64(10).f64(10).u8(1).u16(0);
  f.u16(0).u8(1).style().f64(0.02).u16(numberingMode).u16(0).u16(15).u8(1);
  f.u16(0).u16(0).u16(0).u16(0);
  f.u16(4).style().u16(4).style().u8(1).u8(1);
  f.u32(0).u32(0).u16(2).u32(0).u32(0xFFFFFF).u16(2);
  f.u32(0).u32(0); // no pictures, an empty palette
  for (int i = 0; i < layers; ++i) {
    f.text(i == 0 ? "Buffer Layer" : "L").text("").u16(i == 0 ? 0 : 15).u8(1);
    f.u16(0xFFFF).u16(0xFFFF);
    NewLayerSearchMethods(f);
    Bytes records;
    const std::uint32_t count = shapes(i, records);
    f.u16(0).u32(count).u16(0xFFFF).u16(0);
    f.b.insert(f.b.end(), records.b.begin(), records.b.end());
  }
  glue(f);
  return f;
}

// A whole drawing of the newest layout without fonts, with `layers` empty
// layers (the first the buffer layer) and the given current layer.
inline Bytes BareDrawingFile(int layers, int current) {
  return DrawingFileWith(
      layers, current, 0, [](int, Bytes &) { return 0u; }, [](Bytes &f) { f.u32(0); });
}

// ---- files that ask for much work in few bytes ----

// A point shape of the newest layout with `male` and `female` connection
// points, numbered from 1 in each list.
inline void PointWithStickyPoints(Bytes &f, std::int32_t number, int male, int female) {
  f.u16(17).u8(17).i32(number).text("").u16(0).u16(15).u8(1).u16(0xFFFF).u16(0xFFFF);
  f.u8(1);
  for (int count : {male, female}) {
    f.u16(std::uint32_t(count));
    for (int i = 1; i <= count; ++i)
      f.u16(std::uint32_t(i)).f64(1).f64(2).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0);
  }
  f.f64(1).f64(2);
}

// A layer file with `count` colours in its palette, the colour of index c
// being c << shift in 32 bits (distinct while that does not wrap; a large
// shift makes colours alike in their low bits).
inline Bytes LayerFileWithColours(std::uint32_t count, int shift = 0) {
  Bytes f;
  f.signature("Plotra.3100_", 'B');
  f.u16(1).u16(0).u32(0).u32(count);
  for (std::uint32_t c = 0; c < count; ++c)
    f.u32(c << shift);
  EmptyLayerRecord(f);
  return f;
}

// A layer file with `count` open fonts, each of its own size.
// An open font record of a layer file: regular, 12 pixels, `face` at
// `size` world units.
inline void FontRecord(Bytes &f, const std::string &face, double size) {
  f.u8(1).i32(-12).i32(0).i32(0).i32(0).i32(400);
  f.u8(0).u8(0).u8(0).u8(1).u8(4).u8(0).u8(0).u8(0);
  f.u8(std::uint8_t(face.size() + 1)).raw(face).u8(0).f64(size).f64(0).i32(904).i32(2355);
}

inline Bytes LayerFileWithFonts(std::uint32_t count) {
  Bytes f;
  f.signature("Plotra.3100_", 'B');
  f.u16(1).u16(count);
  for (std::uint32_t i = 0; i < count; ++i)
    FontRecord(f, "F", 1 + i);
  f.u32(0);
  DefaultPalette(f);
  EmptyLayerRecord(f);
  return f;
}

// A file of the layout of version 5 whose `count` texts each ask for a
// font size of their own.
inline Bytes Version5FileWithTextSizes(std::uint32_t count) {
  Bytes f;
  f.version = 5;
  f.signature("Plotra.2.00_", 'B');
  f.u16(1);
  DefaultPalette(f);
  f.text("L").u16(0);
  for (int i = 0; i < 17; ++i)
    f.u32(0);
  f.style().u32(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    f.u16(11).u8(11).i32(std::int32_t(i)).text("").u16(0);
    f.real(1).real(2).real(0).real(0).u8(2).raw("T").u8(0);
    f.u32(0).u32(20 + i).u32(0); // font 0 at a size of its own
  }
  return f;
}

// ---- older layouts ----

// The first layout: two layers, the second with a rectangle and a text of
// the font `face` (at most 31 bytes).
inline Bytes Version1File(const std::string &face = "Courier New") {
  Bytes f;
  f.version = 1;
  f.signature("Dravlin.1.00", 'A');
  f.u32(2);            // layers
  f.u32(1).u32(0);     // current layer, ignored
  f.u8(1).u8(1).u8(0); // tracker, snap to shape, snap to grid
  f.u16(1);            // one font, stored at handle 2
  f.i32(2).u16(0);
  f.i32(13).i32(0).i32(0).i32(0).i32(400); // a positive height reads negated
  f.u8(0).u8(0).u8(0).u8(162).u8(0).u8(0).u8(0).u8(0);
  f.u32(std::uint32_t(face.size() + 1)).raw(face).u8(0);
  f.u32(0).u32(0); // two words of the first layout
  f.f32(10).f32(0).i32(0).i32(0);
  f.u16(0); // no background picture
  f.f32(0).f32(100).f32(0).f32(500).u32(1).u32(0x00FF00).f32(5).f32(5);
  f.u32(2).u32(0).u32(0xFFFFFF); // palette
  // Layer 0.
  f.u32(0).u8(6).raw("Buffer");
  for (int i = 0; i < 16; ++i)
    f.u32(0);
  f.style().u32(0);
  // Layer 1: a rectangle and a text ("İskele" in the code page).
  f.u32(0).u8(6).raw("Depths");
  for (int i = 0; i < 16; ++i)
    f.u32(0);
  f.style().u32(2);
  f.i32(1).u16(1).u8(1).i32(5).u16(1).style(0x00021600, 0x16);
  f.f32(0).f32(0).f32(12.5f).f32(0.1f).f32(0).f32(0);
  f.i32(2).u16(11).u8(11).i32(6).u16(0);
  f.f32(3).f32(4).f32(0).f32(0).u8(7).raw("\xDDskele").u8(0);
  // font 2, orientation 900, justification 2; size 20
  f.u32(2 | (900u << 8) | (2u << 22)).u32(20).u32(0);
  return f;
}

// A layer file of the first layout: palette and one layer "Piles" with a
// point-sized rectangle.
inline Bytes Version1LayerFile() {
  Bytes f;
  f.version = 1;
  f.signature("Dravlin.1.00", 'B');
  f.u32(1);
  f.u32(1).u32(0x00123456);
  f.u32(0).u8(5).raw("Piles");
  for (int i = 0; i < 16; ++i)
    f.u32(0);
  f.style().u32(1);
  f.i32(1).u16(1).u8(1).i32(9).u16(1).style(0x00011600);
  f.f32(1).f32(2).f32(3).f32(4).f32(0).f32(0);
  return f;
}

// A whole drawing of `version` with one layer "Survey" holding a rectangle
// with the old end-head code, an arc stored with swapped angles where the
// layout has the flag, and a text with its format.
inline Bytes VersionedFile(int v, const std::string &stem, bool oldTextFormat) {
  Bytes f;
  f.version = v;
  f.signature(stem, 'A');
  f.u16(2);
  if (v > 15) f.text("");
  if (v < 15)
    f.u32(1);
  else
    f.u16(1);
  f.u32(0).u8(1).u16(1).u16(1).u16(0).u16(0);
  if (v > 8) f.u16(0).u16(0);
  f.u32(0xFFFFFF).u8(0).u8(0);
  f.u16(1).u8(1); // one open font
  f.i32(-12).i32(0).i32(0).i32(0).i32(400).u8(0).u8(0).u8(0).u8(1).u8(4).u8(0).u8(0).u8(0);
  if (v < 16)
    f.u32(6);
  else
    f.u8(6);
  f.raw("Arial").u8(0);
  if (v < 15) f.u32(0);
  f.real(12).real(0).i32(0).i32(0);
  // The background picture: its record (number 0) with the picture inside
  // before version 8, by name after.
  auto picture = [&](int number) {
    f.u16(12).u8(12).i32(number);
    if (v > 4) f.text("");
    f.u16(0);
    if (v > 14) f.u16(15).u8(1);
    if (v > 15) f.u16(0xFFFF).u16(0xFFFF);
    if (v > 14) f.u8(0);
    f.real(0).real(0).real(10).real(10).u16(2);
    if (v <= 8) f.u32(0).u32(0);
    f.i32(1).i32(1);
    if (v > 7) {
      f.text("chart.bmp");
    } else {
      const Bytes bmp = TinyBmp(0x30, 0x20, 0x10);
      f.u32(std::uint32_t(bmp.b.size()));
      f.b.insert(f.b.end(), bmp.b.begin(), bmp.b.end());
    }
  };
  f.u8(1);
  picture(0);
  f.real(0).real(100).real(0).real(100).u8(0).u32(0).real(10).real(10);
  if (v > 4) f.u8(1);
  if (v > 6) f.u16(0);
  if (v > 9) f.u16(0).u8(1).style();
  if (v > 14) f.f64(0.02).u16(0).u16(0).u16(15).u8(1);
  if (v > 15) f.u16(0).u16(0);
  if (v > 14) {
    f.u16(0).u16(0); // drawing font, no drawing text format
    f.u16(4).style().u16(4).style().u8(1).u8(1);
  }
  if (v > 21) f.u32(0).u32(0).u16(2).u32(0).u32(0xFFFFFF).u16(2);
  if (v > 7) {
    const Bytes bmp = TinyBmp(0x30, 0x20, 0x10);
    f.u32(1).text("chart.bmp").u32(std::uint32_t(bmp.b.size()));
    f.b.insert(f.b.end(), bmp.b.begin(), bmp.b.end());
  }
  DefaultPalette(f);
  auto layer = [&](const std::string &name, int action, int shapes) {
    f.text(name);
    if (v > 15)
      f.text("");
    else
      f.u16(2); // old line-head code: end head
    if (v > 6) f.u16(action);
    if (v > 14) f.u8(1);
    if (v > 15) f.u16(0).u16(0);
    for (int i = 0; i < (v < 12 ? 17 : 21); ++i)
      f.u32(0);
    if (v >= 15) f.u16(1);
    f.style();
    f.u32(shapes);
    if (v > 14) {
      f.u16(0xFFFF);
      if (shapes == 0) {
        f.u16(0);
      } else {
        f.u16(1);
        if (oldTextFormat)
          f.u32(300);
        else
          f.u16(0).u16(0).u16(300).u16(1).u32(0);
      }
    }
  };
  // From version 15 the rectangle carries one female connection point.
  auto head = [&](int type, int number) {
    f.u16(type).u8(type).i32(number);
    if (v > 4) f.text("");
    f.u16(0);
    if (v > 14) f.u16(15).u8(1);
    if (v > 15) f.u16(0xFFFF).u16(0xFFFF);
    if (v > 14 && type != 1) f.u8(0);
    if (v > 14 && type == 1) {
      f.u8(1).u16(0).u16(1).u16(0).f64(0.05).f64(2.5).u16(50).u16(1);
      if (v >= 16) f.u16(7);
      f.u16(50).u16(1);
      if (v >= 16) f.u16(7);
    }
  };
  layer("Buffer Layer", v < 11 ? 0 : 0, 0);
  layer("Survey", v < 11 ? 7 : 15, 4);
  head(1, 10);
  f.real(0).real(0).real(0.1).real(5).real(0).real(0);
  if (v >= 5 && v <= 15) f.u16(2);
  head(13, 11);
  const bool swapFlag = v >= 5 && v <= 8;
  f.real(1).real(1).real(3).real(3).real(swapFlag ? 1 : 1).real(swapFlag ? 2 : 2);
  if (swapFlag) f.u16(1);
  head(11, 12);
  f.real(1).real(2).real(0).real(0).u8(4).raw("Hat").u8(0);
  const std::uint32_t old = 450u | (2u << 12) | (1u << 14) | (1u << 16);
  if (v >= 15) {
    f.u16(0).u16(1);
    if (oldTextFormat)
      f.u32(old);
    else
      f.u16(2).u16(1).u16(450).u16(1).u32(0);
  } else {
    // Older tails: font 0, orientation 450, alignment 2, justification 1, scale 1.
    const std::uint32_t packed = (450u << 8) | (2u << 20) | (1u << 22) | (1u << 24);
    f.u32(packed);
    const int tail = v < 8 ? 12 : v == 8 ? 24 : 20;
    if (v < 8) f.u32(12); // the font's own size: no new font
    for (int i = (v < 8 ? 8 : 4); i < tail; ++i)
      f.u8(0);
  }
  picture(13);
  if (v > 14) f.u32(0); // glue links
  return f;
}

} // namespace plotra::fixtures

namespace plotra::testing {
// A drawing with its view and view state, as a file is saved from and read
// into; the view shows a device of `width` x `height` pixels.
struct FileDrawing {
  CadBuf buf;
  ShapeView view;
  DrawingViewState state;
  FileDrawing(int width, int height) {
    view.buffer = &buf;
    SetUpView(view, width, height);
  }
  DrawingTarget Target() { return DrawingTarget{buf, view, state}; }
};

// Bytes around `at`, in hex, for failure messages.
inline std::string Hex(const std::vector<std::uint8_t> &b, std::size_t at) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = at >= 8 ? at - 8 : 0; i < b.size() && i < at + 8; ++i) {
    out += i == at ? '[' : ' ';
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  return out;
}
} // namespace plotra::testing
