#include "plotra/document/drawing_loader.h"

#include "plotra/document/cad_buf.h"
#include "plotra/document/glue.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/shape_view.h"
#include "plotra/picture/dib_palette.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace plotra::layout {

namespace {

class Loader {
public:
  Loader(DrawingTarget d, ParsedFile &parsed) : d_(d), parsed_(parsed) {}

  void Apply(std::int32_t layerNumber, std::int32_t destLayerNumber, std::int32_t loadType);

private:
  bool WholeDrawing(std::int32_t layerNumber) const {
    return !parsed_.signature.layerFile && (layerNumber == -1 || parsed_.oldLayout);
  }
  void ApplyHeader();
  void ApplyViewSettings();
  void ApplyFonts(bool whole);
  void ApplyPictures();
  void ApplyPalette();
  void LoadLayerRecord(LayerRecord &record, std::int32_t index, bool newLayer, int flags);
  void RegisterShape(CObjShape *shape, std::int32_t layerIndex);
  void Announce(const CObjShape *shape);
  void PrepareShape(CObjShape *shape);
  void AttachPicture(CPictShape &shape, std::int32_t number);
  void ApplyBackground();
  std::int64_t FindPicture(const std::string &name);
  void AppendPicture(const std::string &name, const DibPtr &dib);
  void RestoreGlue();
  std::int32_t RemapFont(std::int32_t handle) const;
  void FixPixelHeight(TextFormat &format, std::int32_t fontHandle) const;
  // The font size an old text asks for, if any.
  const std::uint32_t *OldTextSize(const CObjShape *shape);
  void EnsureLoadInvariants();

  DrawingTarget d_;
  ParsedFile &parsed_;
  std::map<const CObjShape *, DibPtr> inlinePictures_;
  std::unordered_map<std::string, std::size_t> pictureIndex_; // name -> first entry
  std::size_t indexed_ = 0;                                   // entries in the table
  std::map<std::size_t, std::pair<DibPtr, PalettePtr>> attached_;
  MappedList<std::pair<int, std::int32_t>> added_; // (type, number) to announce
  MappedList<SpatialItem *> toIndex_;              // shapes for the index
  std::unique_ptr<FontTable::Opener> opener_;      // fonts of old texts' sizes
  std::size_t nextOldSize_ = 0;                    // where OldTextSize looks first
  std::vector<std::pair<const CObjShape *, std::uint32_t>> oldSizesByShape_;
};

// Load flags of a layer record.
constexpr int kKeepStyle = 4;
constexpr int kKeepFont = 8;

// Gives a picture shape its picture: one stored inside the shape (older
// files) is registered under a name made from the shape's number; otherwise
// the registered picture of the stored name.
void Loader::AttachPicture(CPictShape &shape, std::int32_t number) {
  PictureList &list = d_.buffer.pictures;
  if (const auto it = inlinePictures_.find(&shape); it != inlinePictures_.end()) {
    const std::string name = "QX_OLD_PICT_" + std::to_string(number);
    if (FindPicture(name) < 0) AppendPicture(name, it->second);
    shape.SetPicture(shape.Mode(), name, it->second, CreateDibPalette(*it->second));
    return;
  }
  if (shape.PictureName().empty()) return;
  const std::int64_t index = FindPicture(shape.PictureName());
  if (index < 0) return; // no picture; the name stays
  // Every shape of one picture shares one DIB and one palette.
  auto &[dib, palette] = attached_[std::size_t(index)];
  if (!dib) {
    dib = EntryDib(list.Entries()[std::size_t(index)]);
    if (dib) palette = CreateDibPalette(*dib);
  }
  if (dib) shape.SetPicture(shape.Mode(), list.Entries()[std::size_t(index)].name, dib, palette);
}

// The picture list's lookup by the last path component, through a table
// (a file may hold many pictures and many shapes showing them).
std::int64_t Loader::FindPicture(const std::string &name) {
  const auto &entries = d_.buffer.pictures.Entries();
  for (; indexed_ < entries.size(); ++indexed_)
    pictureIndex_.emplace(entries[indexed_].name, indexed_);
  const auto it = pictureIndex_.find(std::string(FileNameFromPath(name)));
  return it == pictureIndex_.end() ? -1 : std::int64_t(it->second);
}

void Loader::AppendPicture(const std::string &name, const DibPtr &dib) {
  d_.buffer.pictures.Append(name, dib);
}

// The links name shapes by their numbers in the file. They are translated
// through one table of the number pairs (the first pair of a number wins,
// as a lookup of the pairs finds it) instead of a search of the pairs per
// link; every shape is new to this load.
void Loader::RestoreGlue() {
  if (parsed_.glue.empty()) return;
  std::unordered_map<std::int32_t, CObjShape *> byFirst;
  byFirst.reserve(d_.buffer.numberPairs.size());
  for (const auto &[first, second] : d_.buffer.numberPairs)
    byFirst.emplace(first, d_.buffer.FindShape(second));
  RestoreNewGlueLinks(parsed_.glue, [&](std::int32_t number) -> CObjShape * {
    const auto it = byFirst.find(number);
    return it == byFirst.end() ? nullptr : it->second;
  });
}

void Loader::ApplyBackground() {
  if (!parsed_.background) return;
  auto *picture = static_cast<CPictShape *>(parsed_.background.release());
  d_.buffer.backgroundPicture.reset(picture);
  AttachPicture(*picture, 0);
}

void Loader::ApplyHeader() {
  const HeaderRecord &h = parsed_.header;
  const int v = parsed_.signature.version;
  DocumentSettings &s = d_.buffer.settings;
  ShapeView &view = d_.view;
  s.viewShowTracker = h.showTracker;
  s.viewSnapToShape = std::int16_t(h.snapToShape);
  s.viewSnapToGrid = std::int16_t(h.snapToGrid);
  if (parsed_.oldLayout) return;
  if (v > 15) d_.state.cadNotes = h.notes;
  s.SetViewSelectMode(h.selectMode);
  s.SetViewCopyMode(h.copyMode);
  if (v > 8) {
    s.SetViewMouseBounds(h.mouseBounds);
    s.SetViewShapeMoveMode(h.shapeMoveMode);
  }
  d_.state.backColor = h.backColor;
  d_.state.viewPersistMouseTool = h.persistMouseTool;
  view.drawOrthogonal = h.drawOrthogonal;
  if (v > 9) {
    s.viewSnapMode = std::int16_t(h.snapMode);
    s.viewSnapMarkerOn = h.snapMarkerOn;
    s.snapMarkerStyle = h.snapMarkerStyle;
  }
  if (v > 14) {
    s.zoomRealtimePercentage = h.zoomRealtime;
    s.shapeNumberingMode = std::int16_t(h.numberingMode);
    d_.state.flowInitMode = std::int16_t(h.flowInitMode);
    view.cadAction = std::uint8_t(h.cadAction);
    view.cadActionFlow = h.cadActionFlow;
    view.defaultFont = h.cadFont;
    if (h.textFormat) {
      view.defaultTextFormat = *h.textFormat;
      FixPixelHeight(view.defaultTextFormat, view.defaultFont);
    }
    s.flowMaleStickyMarkerSize = std::int16_t(h.maleMarkerSize);
    s.maleStickyMarkerStyle = h.maleMarkerStyle;
    s.flowFemaleStickyMarkerSize = std::int16_t(h.femaleMarkerSize);
    s.femaleStickyMarkerStyle = h.femaleMarkerStyle;
    s.flowShowMaleStickyPoints = h.showMale;
    s.flowShowFemaleStickyPoints = h.showFemale;
  }
  if (v > 15) {
    view.cadLineHeadStartType = h.headStart;
    view.cadLineHeadEndType = h.headEnd;
  }
  if (v > 21) {
    s.handlePrimaryBorderColor = h.primaryBorder;
    s.handlePrimaryFillColor = h.primaryFill;
    s.handlePrimaryFillMode = std::int16_t(h.primaryFillMode);
    s.handleSecondaryBorderColor = h.secondaryBorder;
    s.handleSecondaryFillColor = h.secondaryFill;
    s.handleSecondaryFillMode = std::int16_t(h.secondaryFillMode);
  }
}

void Loader::ApplyViewSettings() {
  const ViewSettingsRecord &v = parsed_.viewSettings;
  ViewTransform &t = d_.view.transform;
  t.SetWorldWindow(v.left, v.top, v.right, v.bottom, 0);
  if (parsed_.signature.version > 4) {
    t.worldSquare = v.worldSquare;
    t.RecalcViewScale(0);
  }
  if (parsed_.signature.version > 6) t.angleMode = v.angleMode;
  t.SetGrid(v.gridOn != 0, v.gridX, v.gridY, v.gridColor);
  d_.buffer.Index().Rebuild(t.signX, t.signY);
  t.scaleChanged = 1;
}

void Loader::ApplyFonts(bool whole) {
  FontTable &fonts = d_.view.fonts;
  if (whole && parsed_.oldLayout) {
    for (FontEntry &e : parsed_.fonts) {
      while (fonts.Count() <= e.handle)
        fonts.Append(std::make_unique<CLogFont>());
      CLogFont *slot = fonts.GetFont(e.handle);
      *slot = *e.font;
      slot->open = 1;
    }
    return;
  }
  if (whole) {
    for (FontEntry &e : parsed_.fonts) {
      if (!e.font) {
        e.font = std::make_unique<CLogFont>();
        e.font->open = 0;
      } else {
        e.font->open = 1;
      }
      fonts.Append(std::move(e.font));
    }
    return;
  }
  std::vector<std::unique_ptr<CLogFont>> incoming;
  incoming.reserve(parsed_.fonts.size());
  for (FontEntry &e : parsed_.fonts) {
    if (e.font) e.font->open = 1;
    incoming.push_back(std::move(e.font));
  }
  const std::vector<std::int32_t> handles = fonts.FindOrAppend(incoming);
  for (std::size_t i = 0; i < handles.size(); ++i)
    if (handles[i] >= 0) d_.buffer.fontRemap[std::int16_t(i)] = std::int16_t(handles[i]);
}

void Loader::ApplyPictures() {
  for (NamedPicture &p : parsed_.pictures) {
    if (FindPicture(p.name) >= 0) continue; // the registered one stays
    AppendPicture(p.name, p.dib);
  }
}

void Loader::ApplyPalette() {
  d_.view.palette.MergeColors(parsed_.palette);
}

std::int32_t Loader::RemapFont(std::int32_t handle) const {
  const auto &remap = d_.buffer.fontRemap;
  if (remap.empty()) return handle;
  const auto it = remap.find(std::int16_t(handle));
  return it == remap.end() ? handle : it->second;
}

void Loader::FixPixelHeight(TextFormat &format, std::int32_t fontHandle) const {
  if (format.pixelHeight != 0) return;
  const CLogFont *font = d_.view.fonts.GetFont(fontHandle);
  if (font == nullptr) return;
  // A size read from a file may be anything; the height saturates.
  const std::int64_t pixels = d_.view.transform.WorldHeightToPixels(font->size);
  format.pixelHeight =
      std::int32_t(std::clamp<std::int64_t>(-pixels, -kMaxTextPixelHeight, kMaxTextPixelHeight));
}

const std::uint32_t *Loader::OldTextSize(const CObjShape *shape) {
  const auto &sizes = parsed_.oldTextFontSizes; // in the order the texts were read
  if (sizes.empty()) return nullptr;
  // The texts come here in the order they were read: the next entry is
  // theirs. Any other order goes through a copy sorted by shape.
  if (nextOldSize_ < sizes.size() && sizes[nextOldSize_].first == shape)
    return &sizes[nextOldSize_++].second;
  const auto byShape = [](const auto &a, const auto &b) {
    return std::less<const CObjShape *>()(a.first, b.first);
  };
  if (oldSizesByShape_.empty()) {
    oldSizesByShape_ = sizes;
    std::stable_sort(oldSizesByShape_.begin(), oldSizesByShape_.end(), byShape);
  }
  const auto it = std::upper_bound(oldSizesByShape_.begin(), oldSizesByShape_.end(),
                                   std::pair(shape, 0u), byShape);
  return it != oldSizesByShape_.begin() && std::prev(it)->first == shape ? &std::prev(it)->second
                                                                         : nullptr;
}

// Styles, fonts and formats of one shape (and of a group's members).
void Loader::PrepareShape(CObjShape *shape) {
  if (shape->GetType() == kTypeText) {
    auto *text = static_cast<CTextShape *>(shape);
    if (!d_.buffer.fontRemap.empty() && text->fontHandle >= 0)
      text->fontHandle = std::int16_t(RemapFont(text->fontHandle));
    if (const std::uint32_t *size = OldTextSize(shape)) {
      const CLogFont *font = d_.view.fonts.GetFont(text->fontHandle);
      if (font != nullptr && double(*size) != font->size) {
        // One opener for the whole file: its texts may ask for thousands of
        // sizes. A font at a handle beyond what a text can hold would give
        // it another font: it keeps its own.
        if (!opener_) opener_ = std::make_unique<FontTable::Opener>(d_.view.fonts, INT16_MAX);
        const std::int32_t handle = opener_->Open(
            d_.view.transform,
            FontTable::Request{font->GetFaceName(), double(*size), font->IsBold(), font->IsItalic(),
                               font->IsUnderline(), font->IsStrikeOut()});
        if (handle != FontTable::kOpenFailed && handle <= INT16_MAX)
          text->fontHandle = std::int16_t(handle);
      }
    }
    if (text->ownFormat) FixPixelHeight(*text->ownFormat, d_.view.ShapeFont(*text));
  }
  if (shape->GetType() == kTypePicture)
    AttachPicture(static_cast<CPictShape &>(*shape), shape->Number());
  if (!d_.view.palette.Remap().empty()) d_.view.palette.RemapStyle(shape->OwnStyle());
  if (shape->GetType() == kTypeGroup) {
    auto *group = static_cast<CGroupShape *>(shape);
    CadLayer &members = group->MemberList();
    if (members.fontHandle >= 0) members.fontHandle = std::int16_t(RemapFont(members.fontHandle));
    if (members.textFormat) FixPixelHeight(*members.textFormat, d_.view.LayerFont(&members));
    for (CObjShape *m : group->Members())
      PrepareShape(m);
  }
}

void Loader::Announce(const CObjShape *shape) {
  added_.emplace_back(shape->GetType(), shape->Number());
  if (shape->GetType() == kTypeGroup)
    for (const CObjShape *m : static_cast<const CGroupShape *>(shape)->Members())
      Announce(m);
}

void Loader::RegisterShape(CObjShape *shape, std::int32_t layerIndex) {
  CadBuf &buf = d_.buffer;
  const std::int32_t stored = shape->Number();
  buf.AddShape(shape, layerIndex, -1, false);
  NumberPairs memberPairs;
  if (shape->GetType() == kTypeGroup)
    buf.NumberGroupMembers(static_cast<CGroupShape *>(shape), &memberPairs);
  buf.numberPairs.emplace_back(stored, shape->Number());
  buf.numberPairs.insert(buf.numberPairs.end(), memberPairs.begin(), memberPairs.end());
  // Announced once the whole file is in: a handler that deletes shapes
  // then cannot pull one from under the reader.
  Announce(shape);
  PrepareShape(shape);
  // Measured while the shape is at hand (a second pass over a million
  // shapes waits on memory); they enter the index all together once the
  // file is in, packed into full nodes (far quicker than one by one, and a
  // better tree).
  if (buf.MeasureForIndex(shape, d_.view)) toIndex_.push_back(shape);
}

void Loader::LoadLayerRecord(LayerRecord &record, std::int32_t index, bool newLayer, int flags) {
  CadLayer &layer = *d_.buffer.GetLayer(index);
  const std::int16_t ownFont = layer.fontHandle;
  ApplyLayerAttributes(record, layer, newLayer);
  if (record.fontHandle) {
    const bool keepFont = !newLayer && (flags & kKeepFont) != 0;
    layer.fontHandle = keepFont ? ownFont : std::int16_t(RemapFont(*record.fontHandle));
  }
  if (record.styleStored && (flags & kKeepStyle) == 0) {
    if (!layer.style) layer.style = std::make_unique<PackedStyle>(d_.view.defaultStyle);
    *layer.style = record.style;
  }
  if (layer.textFormat && record.textFormat)
    FixPixelHeight(*layer.textFormat, d_.view.LayerFont(&layer));
  d_.buffer.ReserveForShapes(index, record.shapes.size());
  for (auto &shape : record.shapes)
    RegisterShape(shape.release(), index);
  record.shapes.clear();
}

void Loader::EnsureLoadInvariants() {
  CadBuf &buf = d_.buffer;
  if (d_.view.fonts.Count() == 0) d_.view.fonts.AddDefaultFont(d_.view.transform);
  d_.view.fonts.GetFont(0)->open = 1;
  if (d_.view.fonts.Current() < 0) d_.view.fonts.SetCurrent(0);
  if (buf.LayerCount() == 0) buf.AddBufferLayer();
  // The buffer layer is never the drawing's working layer.
  if (buf.LayerCount() == 1) buf.AddLayer("Layer 1");
  if (!buf.IsLayerIndexValid(buf.CurrentLayerIndex()) ||
      buf.CurrentLayer() != buf.GetLayer(buf.CurrentLayerIndex()))
    buf.SetCurrentLayer(1);
  if (d_.view.palette.Count() == 0) d_.view.palette.SetDefaultColors();
}

void Loader::Apply(std::int32_t layerNumber, std::int32_t destLayerNumber, std::int32_t loadType) {
  CadBuf &buf = d_.buffer;
  const bool whole = WholeDrawing(layerNumber);
  const bool fileA = !parsed_.signature.layerFile;
  const std::int32_t previousCurrent = buf.CurrentLayerIndex();
  buf.fontRemap.clear();
  d_.view.palette.ClearRemap();
  buf.numberPairs.clear();
  buf.settings.oldTextFormat = parsed_.signature.oldTextFormat ? 1 : 0;
  for (const auto &[shape, dib] : parsed_.inlinePictures)
    inlinePictures_[shape] = dib;

  if (whole) buf.Empty(&d_.view);
  ApplyFonts(whole);
  if (whole) {
    ApplyHeader();
    ApplyViewSettings();
  }
  ApplyPictures();
  if (whole) ApplyBackground();
  ApplyPalette();

  // The first layout knows no destination layer and no load type.
  const bool old = parsed_.oldLayout;
  const int flags =
      old ? 0 : ((loadType & 1) != 0 ? kKeepStyle : 0) | ((loadType & 2) != 0 ? kKeepFont : 0);
  std::int32_t loadedInto = -1;
  // Sized once for the file's shapes (a group's members come on top).
  std::size_t shapes = 0;
  for (const auto &record : parsed_.layers)
    if (record) shapes += record->shapes.size();
  added_.reserve(shapes);
  toIndex_.reserve(shapes);
  buf.numberPairs.reserve(shapes);
  for (auto &record : parsed_.layers) {
    if (!record) continue;
    const std::int32_t target = old || destLayerNumber == -1 ? layerNumber : destLayerNumber;
    if (!whole && layerNumber != -1 && buf.IsLayerIndexValid(target)) {
      LoadLayerRecord(*record, target, false, flags);
      loadedInto = target;
      if (target == 0) {
        CadLayer &layer = *buf.GetLayer(target);
        layer.action = 0;
        layer.UnglueAllShapes();
      }
    } else {
      const std::int32_t index = buf.LayerCount();
      buf.AddLayer(record->name);
      LoadLayerRecord(*record, index, true, 0);
    }
  }

  if (parsed_.signature.version < 15 && buf.GetLayer(0) != nullptr && !buf.GetLayer(0)->style)
    buf.GetLayer(0)->style = std::make_unique<PackedStyle>();
  if (fileA && whole)
    buf.SetCurrentLayer(std::int32_t(parsed_.header.currentLayer & 0xFFFF));
  else if (old && loadedInto >= 0)
    buf.SetCurrentLayer(loadedInto);
  else if (fileA || !buf.SetCurrentLayer(1))
    buf.SetCurrentLayer(previousCurrent);
  buf.Index().InsertMany(std::move(toIndex_));
  RestoreGlue();
  // A pair for every shape of the file: megabytes not to be held for the
  // drawing's life.
  NumberPairs().swap(buf.numberPairs);
  EnsureLoadInvariants();

  const auto added = std::move(added_);
  for (const auto &[type, number] : added)
    if (buf.onShapeNumberAdded) buf.onShapeNumberAdded(type, number);
}

} // namespace

void ApplyParsedFile(DrawingTarget drawing, ParsedFile &parsed, std::int32_t layerNumber,
                     std::int32_t destLayerNumber, std::int32_t loadType) {
  Loader(drawing, parsed).Apply(layerNumber, destLayerNumber, loadType);
}

} // namespace plotra::layout
