#include "plotra/dxf/dxf_import.h"

#include "platform/gdi/font.h"
#include "platform/io/whole_file.h"
#include "platform/text/number_format.h"
#include "plotra/document/cad_buf.h"
#include "plotra/document/cad_layer.h"
#include "plotra/document/drawing_archive.h"
#include "plotra/document/font_table.h"
#include "plotra/document/mapped_list.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/shape_view.h"
#include "plotra/dxf/dxf_block_counts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace plotra {

namespace {

// The drawing's text of a file text.
std::string FromFile(std::string_view text) {
  return DrawingArchive::FromFileCodePage(
      std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
}

bool Finite(const DxfPoint3 &p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

std::size_t ShapeCount(const CObjShape &shape) {
  if (shape.GetType() != kTypeGroup) return 1;
  std::size_t n = 1;
  for (const CObjShape *m : static_cast<const CGroupShape &>(shape).Members())
    n += ShapeCount(*m);
  return n;
}

class Importer {
public:
  Importer(DxfModel &model, DxfConverter &converter, DxfDrawing drawing, const DxfLoadHooks &hooks,
           DxfImportReport &report, const DxfImportLimits &limits)
      : model_(model), converter_(converter), buf_(drawing.buffer), view_(drawing.view),
        hooks_(hooks), report_(report), limits_(limits) {}
  // The templates taken by INSERTs leave the buffer layer's list, which
  // owns the others, in one pass; also when the import throws.
  ~Importer() {
    if (CadLayer *buffer = buf_.GetLayer(0); buffer != nullptr) buffer->ReleaseMoved();
  }
  Importer(const Importer &) = delete;
  Importer &operator=(const Importer &) = delete;

  void Run() {
    ClassifyLineTypes(model_.lineTypes);
    ImportLayers();
    ImportBlocks();
    ImportEntities();
  }

private:
  // Built once `group` is set; `taken` once the block's last INSERT has
  // taken the group itself (TakeTemplate). A template taken still counts
  // as built: building every template first must not build it again.
  struct Template {
    CGroupShape *group = nullptr;
    std::size_t shapes = 0;
    bool taken = false;
    bool Built() const { return group != nullptr; }
  };

  void ImportLayers();
  void ImportBlocks();
  void IndexBlocks();
  void ImportEntities();
  CGroupShape *BuildTemplate(std::size_t block);
  CGroupShape *TakeTemplate(std::size_t block);
  // Bounds on what building a template copies now: the template and those
  // below it not built yet, each once, their own copies summed.
  struct Copies {
    std::size_t low = 0, high = std::numeric_limits<std::size_t>::max();
  };
  Copies CopiesToBuild(std::size_t block, std::size_t need);
  Copies WalkToBuild(std::size_t block, std::size_t need);
  Copies Remembered(std::size_t block) const;
  void Remember(std::size_t block, const Copies &copies);
  // `indexNow` false leaves the new shape out of the spatial index, for
  // the caller to index it with the others.
  CObjShape *EntityToShape(const DxfEntity &entity, bool indexNow = true);
  CObjShape *TextToShape(const DxfEntity &entity, std::int32_t layer);
  CObjShape *InsertToShape(const DxfEntity &entity, std::int32_t layer, bool indexNow);
  std::int32_t LayerOf(std::string_view fileName);
  std::int32_t FindLayer(std::string_view fileName);
  std::int16_t PenStyleOf(std::string_view lineType) const;

  bool SearchMethod(int type) const {
    const CadLayer *layer = buf_.CurrentLayer();
    return layer != nullptr && layer->searchMethods.GetField(type) != 0;
  }
  CObjShape *Add(CObjShape *shape, std::int32_t layer) {
    return buf_.AddShape(shape, layer, -1, true);
  }
  // Transforms a shape as the view's shape operations do, between the
  // change bracket.
  void TransformShape(CObjShape &shape, int flags, const CadPoint &centre, double angle, double sx,
                      double sy, int reflectAxis) {
    CadMatrix m;
    view_.transform.BuildTransformMatrix(m, flags, centre.x, centre.y, angle, sx, sy, 0, 0,
                                         reflectAxis, 0, 0);
    view_.ShapeBeforeChange(shape);
    shape.Transform(m, view_);
    view_.ShapeGeometryChanged(shape, true, true, 1);
  }
  // A new shape's extent and its place in the spatial index. New shapes
  // have no connection points to follow and no enclosing group, and the
  // view repaints all once the file is in, so this is all the change
  // bracket would do for them.
  void Index(CObjShape &shape) { buf_.IndexShape(&shape, view_); }
  PackedStyle &OwnStyle(CObjShape &shape) {
    if (shape.OwnStyle() == nullptr) shape.EnsureOwnStyle(view_.ShapeStyle(shape));
    return *shape.OwnStyle();
  }

  DxfModel &model_;
  DxfConverter &converter_;
  CadBuf &buf_;
  ShapeView &view_;
  const DxfLoadHooks &hooks_;
  DxfImportReport &report_;
  const DxfImportLimits &limits_;

  // Layers by drawing name; and by file name, for the names that are not
  // plain ASCII (which the drawing names as the file does) once converted.
  // Looked up by the entity's name as it lies, without a string per entity.
  DxfNameMap<std::int32_t> layerByName_;
  DxfNameMap<std::int32_t> layerByFileName_;
  bool lookedUpLayer_ = false; // the file name looked up last, and its layer
  std::string lastLayerName_;
  std::int32_t lastLayer_ = -1;
  DxfNameIndex blockByName_;
  DxfTable<Template> templates_;
  // What each block's copies and template take, counted before anything
  // is made (its INSERTs count down as they are imported); and whether the
  // file's INSERTs would copy more than the bound in all, when templates
  // are built only for the INSERTs that fit.
  DxfTable<DxfBlockCount> counts_;
  DxfInsertedBlocks inserted_;
  bool bounded_ = false;
  // What CopiesToBuild found for each block, with the value `taken_` had
  // then. Building only ever takes blocks out of what a template still
  // needs, and what the builds since took out of any block's sum is at
  // most what they took in all, so a finding stays an upper bound, and
  // stays a lower bound once lowered by what was taken since.
  // Nothing found yet reads as the widest bounds, which tell nothing.
  struct Found {
    Copies copies;
    std::size_t takenAt = 0;
  };
  DxfTable<Found> found_;
  // The sums that templates built for INSERTs took (a template built on
  // the way for another counted again with it); saturates.
  std::size_t taken_ = 0;
  DxfTable<std::size_t> walked_; // the walk of WalkToBuild that last reached a block
  std::size_t walks_ = 0;
  std::vector<std::size_t> path_;             // CopiesToBuild's blocks above the one it decides on
  std::vector<bool> reportedFonts_;           // by handle (at most 16 bits)
  std::unique_ptr<FontTable::Opener> opener_; // the fonts of the texts' sizes
  std::uint64_t openerRevision_ = 0;          // the table's revision it knows
  // The font file of the first style of exactly that name; "txt" when none.
  // `style` lies in the model's entities, which go as their shapes are
  // made: the last one asked for is kept as a copy.
  std::string_view StyleFont(std::string_view style) {
    // Texts come in runs of one style.
    if (!styleLookedUp_ || style != lastStyle_) {
      const std::size_t found = model_.styles.Find(style);
      styleLookedUp_ = true;
      lastStyle_ = style;
      lastStyleFont_ = found != model_.styles.kNone
                           ? std::string_view(model_.styles[found].fontName)
                           : std::string_view("txt");
    }
    return lastStyleFont_;
  }
  bool styleLookedUp_ = false;
  std::string lastStyle_;
  std::string_view lastStyleFont_;
  // The font the last text's height and font file opened (-1: none could
  // be, the text took the current one), while the table is at
  // openerRevision_: a text of the same asks nothing again.
  bool lastKnown_ = false;
  std::int32_t lastFont_ = -1;
  double lastHeight_ = 0;
  std::string lastFontFile_;
  // The face of the font file a text last asked a font for, and the
  // descent ratio the converter gave it (once asked): asked again for the
  // same face with nothing asked between, it answers the same. Texts of a
  // height each ask for it in turn.
  bool faceKnown_ = false;
  std::string faceFontFile_;
  std::string face_;
  bool ratioKnown_ = false;
  double ratio_ = 0;
  std::size_t copiedShapes_ = 0;
};

void Importer::ImportLayers() {
  if (model_.layers.empty()) {
    buf_.Reset();
  } else {
    buf_.AddBufferLayer();
    for (const DxfLayerRecord &entry : model_.layers) {
      // Layer indices are 16-bit; entries beyond them are left out.
      if (buf_.LayerCount() >= std::numeric_limits<std::int16_t>::max()) {
        ++report_.layersNotMade;
        continue;
      }
      const std::int16_t index = buf_.AddLayer(FromFile(entry.name));
      CadLayer &layer = *buf_.GetLayer(index);
      if ((entry.flags & 4) != 0) layer.action = kActionShow | kActionFind; // locked
      if (entry.colour < 0) layer.action = 0;                               // off
      // A colour outside the table (0, by block, by layer) gives white-on-
      // black 7, as a layer has nothing to inherit from.
      const platform::gdi::ColorRef colour = AciColor(std::abs(int(entry.colour)), 7);
      PackedStyle &style = layer.EnsureStyle(view_.defaultStyle);
      view_.palette.SetBrushColor(style, colour);
      view_.palette.SetPenColor(style, colour);
      if (entry.lineType != "CONTINUOUS") style.SetPenStyle(PenStyleOf(entry.lineType));
      ++report_.layers;
    }
    report_.layersNotMade += model_.layersBeyond;
  }
  for (std::int32_t i = 0; i < buf_.LayerCount(); ++i)
    layerByName_.emplace(buf_.GetLayer(i)->name, i);
}

std::int16_t Importer::PenStyleOf(std::string_view lineType) const {
  const std::size_t i = model_.lineTypes.Find(lineType);
  return i == model_.lineTypes.kNone ? 0 : model_.lineTypes[i].penStyle;
}

// The layer of a file's layer name, which becomes current; layer 1 (not
// made current) when the drawing has none of that name. Entities of the
// buffer layer's name land there and go with the templates.
std::int32_t Importer::LayerOf(std::string_view fileName) {
  // Entities mostly come in runs on one layer.
  if (!lookedUpLayer_ || lastLayerName_ != fileName) {
    lookedUpLayer_ = true;
    lastLayerName_.assign(fileName);
    lastLayer_ = FindLayer(fileName);
  }
  const std::int32_t index = lastLayer_;
  if (index < 0) return 1;
  // The buffer layer takes shapes only to drop them; it never becomes the
  // layer the user draws on.
  if (index != 0) buf_.SetCurrentLayer(index);
  return index;
}

// The layer a file's layer name names, -1 for none. A file may name a
// layer in every entity, each name of its own: a plain ASCII name is
// looked up as it stands, and only the others are converted and kept.
std::int32_t Importer::FindLayer(std::string_view fileName) {
  if (DrawingArchive::IsPlainAscii(fileName)) {
    const auto it = layerByName_.find(fileName);
    return it == layerByName_.end() ? -1 : it->second;
  }
  auto it = layerByFileName_.find(fileName);
  if (it == layerByFileName_.end()) {
    const auto named = layerByName_.find(FromFile(fileName));
    it = layerByFileName_
             .emplace(std::string(fileName), named == layerByName_.end() ? -1 : named->second)
             .first;
  }
  return it->second;
}

// Every block becomes a template first, unless the file's INSERTs would
// copy more than the bound: then a template is built when an INSERT that
// fits first needs it, and a block that no INSERT may copy costs nothing.
void Importer::ImportBlocks() {
  templates_.resize(model_.blocks.size());
  IndexBlocks();
  counts_ = CountDxfBlocks(model_, blockByName_, std::size_t(std::max(limits_.maxBlockNesting, 0)),
                           inserted_);
  bounded_ = DxfCopiesOfEveryInsert(counts_) > limits_.maxCopiedShapes;
  if (bounded_) {
    found_.assign(model_.blocks.size(), Found{});
    walked_.assign(model_.blocks.size(), 0);
    return;
  }
  for (std::size_t i = 0; i < model_.blocks.size(); ++i)
    if (counts_[i].expandable && !templates_[i].Built()) BuildTemplate(i);
}

// The blocks that hold entities, by name, in runs whose memory is loaded
// together.
void Importer::IndexBlocks() {
  const std::size_t n = model_.blocks.size();
  blockByName_.reserve(n);
  constexpr std::size_t kRun = 16;
  std::size_t hash[kRun];
  for (std::size_t first = 0; first < n; first += kRun) {
    const std::size_t end = std::min(n, first + kRun);
    for (std::size_t i = first; i < end; ++i)
      blockByName_.Prefetch(hash[i - first] = DxfNameIndex::Hash(model_.blocks[i].name));
    for (std::size_t i = first; i < end; ++i)
      if (!model_.blocks[i].entities.empty())
        blockByName_.emplace(model_.blocks[i].name, i, hash[i - first]);
  }
}

// A block's template: a group named as the block on the buffer layer,
// holding the shapes of the block's entities. Blocks it inserts are built
// first, wherever they stand in the file.
CGroupShape *Importer::BuildTemplate(std::size_t block) {
  auto *group = new CGroupShape();
  group->SetType(kTypeGroup, SearchMethod(kTypeGroup));
  Add(group, 0);
  group->SetName(FromFile(model_.blocks[block].name));
  for (const DxfEntity &entity : model_.blocks[block].entities) {
    // Neither indexed nor measured: it goes into the group at once, where
    // no view draws it, and each copy is measured where it is placed (the
    // view of the control would measure a shape about to change, to
    // repaint where it was).
    CObjShape *shape = EntityToShape(entity, false);
    if (shape == nullptr) continue;
    buf_.MoveShapeIntoGroup(group, shape);
  }
  templates_[block].group = group;
  templates_[block].shapes = ShapeCount(*group);
  templates_[block].taken = false;
  return group;
}

// The template itself, for the block's last INSERT (placed on a layer of
// the drawing) rather than a copy of it: most blocks of a file are inserted
// once (an anonymous block, a label of its own), and a copy doubled their
// shapes. It is handed on as a copy is made: unnumbered, its members of no
// group yet. With the running counter, the numbers the copy would have
// taken do not depend on those the template gives up.
CGroupShape *Importer::TakeTemplate(std::size_t block) {
  Template &t = templates_[block];
  CGroupShape *group = t.group;
  buf_.RemoveFromNumberMap(group);
  // It stays in the buffer layer's list until the import ends (see
  // ~Importer): taken out now, it would move the rest of the list.
  group->SetNumber(-1);
  for (CObjShape *member : group->Members())
    member->SetParentGroup(-1);
  t.taken = true;
  return group;
}

// Whether building the template of `block`, with those below it not built
// yet, copies more than `need` shapes, decided on what earlier calls found
// where it can be. Below a block with one template still to build the sum
// is the block's own copies and that template's sum, so a chain of such
// blocks is followed down to the first block decided by what was found,
// with none or several templates still to build (walked), or whose own
// copies pass what remains of `need`; every block on the way remembers its
// sum. The answer's bounds lie both above `need` or both at most `need`.
Importer::Copies Importer::CopiesToBuild(std::size_t block, std::size_t need) {
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
  path_.clear();
  Copies copies;
  for (std::size_t b = block;;) {
    if (const Copies r = Remembered(b); r.low > need || r.high <= need) {
      copies = r;
      break;
    }
    const DxfBlockCount &count = counts_[b];
    if (count.copies > need) {
      copies = {need + 1, kMost};
    } else {
      std::size_t below = kMost, pending = 0;
      for (const std::size_t c : inserted_.Of(b)) {
        if (templates_[c].Built()) continue;
        below = c;
        if (++pending > 1) break;
      }
      if (pending == 1) {
        path_.push_back(b);
        need -= count.copies;
        b = below;
        continue;
      }
      copies = pending == 0 ? Copies{count.copies, count.copies} : WalkToBuild(b, need);
    }
    Remember(b, copies);
    break;
  }
  for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
    const std::size_t own = counts_[*it].copies;
    copies = {DxfSaturatingSum(copies.low, own), DxfSaturatingSum(copies.high, own)};
    Remember(*it, copies);
  }
  return copies;
}

// The sum of the walk over the templates still to build below `block`,
// each once, depth first; the walk stops once the sum passes `need` (or a
// block it reaches is known to pass what remains alone), so a block is
// reached only through a copy of it that the block before it counted, and
// the walk never costs much more than `need`. A walk that stops leaves each
// block on its path knowing that its own sum is at least what the walk
// found below it, so the next walk that reaches one of them (from another
// block above it) stops there.
Importer::Copies Importer::WalkToBuild(std::size_t block, std::size_t need) {
  struct Frame {
    std::size_t block, next = 0;
    std::size_t entry; // the sum when the walk reached the block
    std::size_t above; // the own copies of the blocks above it on the path
  };
  ++walks_;
  walked_[block] = walks_;
  std::size_t copies = counts_[block].copies;
  std::vector<Frame> path{{block, 0, 0, 0}};
  while (!path.empty()) {
    Frame &f = path.back();
    const std::span<const std::uint32_t> inserted = inserted_.Of(f.block);
    if (f.next == inserted.size()) {
      path.pop_back();
      continue;
    }
    const std::size_t c = inserted[f.next++];
    if (templates_[c].Built() || walked_[c] == walks_) continue;
    walked_[c] = walks_;
    const std::size_t above = f.above + counts_[f.block].copies;
    const std::size_t known = Remembered(c).low;
    const std::size_t own = counts_[c].copies;
    if (known > need - above || own > need - copies) {
      // Every block on the path holds what the walk found since it was
      // reached, and `c` below it.
      for (const Frame &g : path) {
        if (g.block == block) continue;
        const std::size_t found =
            std::max(known, DxfSaturatingSum(copies - g.entry, own > need - copies ? own : 0));
        const Copies was = Remembered(g.block);
        if (found > was.low) found_[g.block] = {{found, was.high}, taken_};
      }
      return {need + 1, std::numeric_limits<std::size_t>::max()};
    }
    path.push_back({c, 0, copies, above});
    copies += own;
  }
  return {copies, copies};
}

Importer::Copies Importer::Remembered(std::size_t block) const {
  const Found &f = found_[block];
  // Once `taken_` saturates, what was taken since is unknown.
  const std::size_t since =
      taken_ == std::numeric_limits<std::size_t>::max() ? taken_ : taken_ - f.takenAt;
  return {f.copies.low > since ? f.copies.low - since : 0, f.copies.high};
}

void Importer::Remember(std::size_t block, const Copies &copies) {
  found_[block] = {copies, taken_};
}

// The shapes of the entities are indexed together once all are made:
// filling the index in one go is far quicker than one insertion each.
//
// The entities are given back as their shapes are made, a segment and a
// piece's geometry at a time: the memory goes to the shapes, and the model
// and the drawing are never both whole at once.
void Importer::ImportEntities() {
  MappedList<CObjShape *> made;
  made.reserve(model_.entities.size());
  std::vector<DxfModel::EntityPool> &pools = model_.entityPools;
  std::size_t pool = 0;
  const std::size_t entities = model_.entities.size();
  std::size_t seen = 0;
  model_.entities.Consume(
      [&](const DxfEntity &entity) {
        ++seen;
        CObjShape *shape = EntityToShape(entity, false);
        if (shape == nullptr) return;
        // Once the first is numbered, room for a number per entity left
        // (the members of a block's copy take more): the numbers of a file
        // of millions of shapes do not grow by doubling, each step fresh
        // memory and a copy of all before it.
        if (made.empty()) buf_.ReserveNumbers(entities - seen);
        made.push_back(shape);
      },
      [&](std::size_t had) {
        for (; pool < pools.size() && pools[pool].entitiesTo <= had; ++pool)
          pools[pool].pool.reset();
      });
  buf_.IndexShapes(std::move(made), view_);
}

CObjShape *Importer::EntityToShape(const DxfEntity &entity, bool indexNow) {
  const std::int32_t layer = LayerOf(entity.layer);
  CObjShape *shape = nullptr;
  bool invalid = false;
  switch (entity.code) {
  case kDxfPoint: {
    const auto &d = entity.Data<DxfPointData>();
    if (!(invalid = !Finite(d.point))) {
      auto *s = new CPointShape();
      s->SetType(kTypePoint, SearchMethod(kTypePoint));
      s->SetPoint(0, d.point.x, d.point.y, &view_);
      shape = Add(s, layer);
    }
    break;
  }
  case kDxfLine: {
    const auto &d = entity.Data<DxfLineData>();
    if (!(invalid = !Finite(d.start) || !Finite(d.end))) {
      auto *s = new CRectShape();
      s->SetType(kTypeLine, SearchMethod(kTypeLine));
      s->SetPoint(0, d.start.x, d.start.y, &view_);
      s->SetPoint(1, d.end.x, d.end.y, &view_);
      shape = Add(s, layer);
    }
    break;
  }
  case kDxfCircle: {
    const auto &d = entity.Data<DxfCircleData>();
    if (!(invalid = !Finite(d.centre) || !std::isfinite(d.radius))) {
      auto *s = new CEllipseShape();
      s->SetType(kTypeCircle, SearchMethod(kTypeEllipse));
      s->SetPoint(0, d.centre.x, d.centre.y, &view_);
      s->SetPoint(1, d.radius, d.radius, &view_);
      shape = Add(s, layer);
    }
    break;
  }
  case kDxfArc: {
    const auto &d = entity.Data<DxfArcData>();
    invalid = !Finite(d.centre) || !std::isfinite(d.radius) || !std::isfinite(d.startAngle) ||
              !std::isfinite(d.endAngle);
    if (!invalid) {
      auto *s = new CArcShape();
      s->SetType(kTypeArc, SearchMethod(kTypeArc));
      s->SetPoint(0, d.centre.x, d.centre.y, &view_);
      s->SetPoint(1, d.radius, d.radius, &view_);
      s->start = d.startAngle * RadiansPerDegree;
      s->end = d.endAngle * RadiansPerDegree;
      shape = Add(s, layer);
      // Seen from below: the reader mirrored the centre, the reflection
      // turns the sweep round.
      if (d.extrusionZ == -1)
        TransformShape(*shape, ViewTransform::kReflect, CadPoint{d.centre.x, 0}, 0, 1, 1, 1);
    }
    break;
  }
  case kDxfTrace:
  case kDxfSolid: {
    const auto &d = entity.Data<DxfCornerData>();
    for (const DxfPoint3 &p : d.corners)
      invalid = invalid || !Finite(p);
    if (!invalid) {
      auto *s = new CPolyShape();
      s->SetType(kTypePolygon, SearchMethod(kTypePolygon));
      s->ReservePoints(4);
      for (const int i : {0, 1, 3, 2})
        s->AppendPoint(CadPoint{d.corners[i].x, d.corners[i].y});
      shape = Add(s, layer);
      PackedStyle &style = OwnStyle(*shape);
      style.SetBackgroundMode(1); // opaque
      style.SetBrushStyle(1);     // solid
      // A colour by layer or block keeps the fill it inherits.
      if (entity.code == kDxfTrace && entity.colour >= 1 && entity.colour <= 255)
        view_.palette.SetBrushColor(style, AciColor(entity.colour));
    }
    break;
  }
  case kDxfText:
  case kDxfAttrib:
    shape = TextToShape(entity, layer);
    break;
  case kDxfPolyline: {
    const auto &d = entity.Data<DxfPolylineData>();
    if (d.flags != 0 && d.flags != 1) break;
    if (d.vertices.empty()) break;
    for (const DxfEntity &v : d.vertices)
      invalid = invalid || !Finite(v.Data<DxfVertexData>().point);
    if (!invalid) {
      auto *s = new CPolyShape();
      const int type = d.flags == 1 ? kTypePolygon : kTypePolyline;
      s->SetType(type, SearchMethod(type));
      s->ReservePoints(d.vertices.size());
      for (const DxfEntity &v : d.vertices) {
        const DxfPoint3 &p = v.Data<DxfVertexData>().point;
        s->AppendPoint(CadPoint{p.x, p.y});
      }
      shape = Add(s, layer);
    }
    break;
  }
  case kDxfInsert:
    return InsertToShape(entity, layer, indexNow);
  default:
    break;
  }
  if (shape == nullptr) {
    ++report_.entitiesWithoutShape;
    return nullptr;
  }
  (void)invalid;
  // Colours by layer (256) and by block (0), and numbers outside the
  // table, leave the colour to be inherited; so do the line types by layer
  // and by block.
  if (entity.colour >= 1 && entity.colour <= 255)
    view_.palette.SetPenColor(OwnStyle(*shape), AciColor(entity.colour));
  if (entity.lineType != "BYLAYER" && entity.lineType != "BYBLOCK")
    OwnStyle(*shape).SetPenStyle(PenStyleOf(entity.lineType));
  if (indexNow) Index(*shape);
  return shape;
}

CObjShape *Importer::TextToShape(const DxfEntity &entity, std::int32_t layer) {
  // The model's own texts, which stay where they are while it is imported.
  std::string_view text, style;
  DxfPoint3 insertion, alignmentPoint;
  double height, rotation, widthFactor;
  int h, v;
  if (entity.code == kDxfText) {
    const auto &d = entity.Data<DxfTextData>();
    text = d.text, style = d.style, insertion = d.insertion, alignmentPoint = d.alignment;
    height = d.height, rotation = d.rotation, widthFactor = d.widthFactor;
    h = d.justification, v = d.verticalAlignment;
  } else {
    const auto &d = entity.Data<DxfAttribData>();
    if ((d.flags & 1) != 0) return nullptr; // invisible
    text = d.value, style = d.style, insertion = d.insertion, alignmentPoint = d.alignment;
    height = d.height, rotation = d.rotation, widthFactor = d.widthFactor;
    h = d.justification, v = d.verticalAlignment;
  }
  const DxfPoint3 position = (h == 0 && v == 0) || h == 3 || h == 5 ? insertion : alignmentPoint;
  if (!Finite(position)) return nullptr;

  // Texts come in runs of one font file and height (the labels of a
  // sheet): while the font table is as the last text left it, the text
  // takes the font that one took.
  const std::string_view fontFile = style.empty() ? std::string_view("Txt") : StyleFont(style);
  std::int32_t font = lastFont_;
  if (lastKnown_ && height == lastHeight_ && fontFile == lastFontFile_ &&
      view_.fonts.Revision() == openerRevision_) {
    // A font that could not be opened is not asked for again (a file of
    // millions of texts of height 0): the text takes the current font, as
    // the last one did.
    if (font < 0) font = view_.fonts.Current();
  } else {
    // One opener for as long as the table changes only through it: a file
    // whose texts ask for thousands of sizes would otherwise have the whole
    // table searched for each (100,000 texts took minutes). A text names
    // its font in 16 bits: none is opened beyond that.
    if (!opener_ || view_.fonts.Revision() != openerRevision_)
      opener_ = std::make_unique<FontTable::Opener>(view_.fonts, INT16_MAX);
    if (!faceKnown_ || fontFile != faceFontFile_) {
      face_ = FromFile(fontFile);
      faceFontFile_ = fontFile;
      faceKnown_ = true;
      ratioKnown_ = false;
    }
    const std::string &fontName = face_;
    const bool plainName = fontName.find(',') == std::string::npos;
    // Once the table is full, a face it never had cannot be opened at any
    // size: its metrics are not measured (a file may name a face of its own
    // for each of a million texts).
    if (plainName && !opener_->CanAddFont() && !opener_->Knows({.face = fontName})) {
      font = FontTable::kOpenFailed;
    } else {
      // The style's font at the size whose capitals stand as high as the
      // DXF text. The size is written with '.' whatever the locale.
      if (!ratioKnown_) {
        ratio_ = converter_.FontDescentRatio(fontName);
        ratioKnown_ = true;
      }
      const double size = height + ratio_ * height;
      if (plainName) {
        // The font text "name,size,N" by its fields: the size as the text
        // written with the general format reads back, without writing it.
        font = opener_->Open(view_.transform,
                             FontTable::Request{.face = fontName,
                                                .size = double(platform::text::generalValue(
                                                    static_cast<long double>(size)))});
      } else {
        // A comma in the name ends the face where the text's reader ends it.
        font = opener_->Open(
            view_.transform,
            fontName + "," + platform::text::formatGeneral(static_cast<long double>(size)) + ",N");
      }
    }
    openerRevision_ = view_.fonts.Revision();
    lastKnown_ = true, lastFont_ = -1, lastHeight_ = height, lastFontFile_ = fontFile;
    if (font < 0 || font > std::numeric_limits<std::int16_t>::max()) {
      font = view_.fonts.Current();
    } else {
      if (std::size_t(font) >= reportedFonts_.size()) reportedFonts_.resize(std::size_t(font) + 1);
      if (!reportedFonts_[std::size_t(font)]) {
        reportedFonts_[std::size_t(font)] = true;
        if (hooks_.fontOpened) hooks_.fontOpened(font);
      }
      lastFont_ = font;
    }
  }

  auto *s = new CTextShape(std::int16_t(font), CadPoint{position.x, position.y}, FromFile(text));
  s->SetType(kTypeText, SearchMethod(kTypeText));
  if (widthFactor != 1 && std::isfinite(widthFactor)) {
    CadMatrix m;
    view_.transform.BuildTransformMatrix(m, ViewTransform::kScale, s->anchor.x, s->anchor.y, 0,
                                         widthFactor > 0 ? widthFactor : 1, 1, 0, 0, 0, 0, 0);
    s->Transform(m, view_);
  }
  Add(s, layer);

  TextFormat &format =
      s->ownFormat ? *s->ownFormat : s->ownFormat.emplace(view_.ShapeTextFormat(*s));
  const double tenths = std::trunc(rotation * 10);
  format.orientation = std::isfinite(tenths) && std::fabs(tenths) < 1e15
                           ? TextFormat::NormalizeOrientation(std::int64_t(tenths))
                           : 0;
  int alignment = v == 0 ? 2 : v == 1 ? 3 : v == 2 ? 1 : 0;
  int justification = 0;
  if (h == 1 || h == 2) {
    justification = h;
  } else if (h == 4) {
    // Middle: centred, and vertically in the middle of the text.
    justification = 1;
    if (v == 0) alignment = 1;
  }
  format.alignment = std::int16_t(alignment);
  format.justification = std::int16_t(justification);
  format.pixelHeight = 0;
  return s;
}

CObjShape *Importer::InsertToShape(const DxfEntity &entity, std::int32_t layer, bool indexNow) {
  const auto &d = entity.Data<DxfInsertData>();
  const std::size_t block = blockByName_.Find(d.blockName);
  if (block == DxfNameIndex::kNone) {
    ++report_.missingBlocks;
    return nullptr;
  }
  std::uint32_t &left = counts_[block].inserts;
  const bool last = left > 0 && --left == 0;
  if (!counts_[block].expandable) {
    ++report_.refusedInserts; // the block inserts itself, or nests too deep
    return nullptr;
  }
  const bool placeable = Finite(d.insertion) && std::isfinite(d.rotation) &&
                         std::isfinite(d.scaleX) && std::isfinite(d.scaleY) &&
                         Finite(model_.blocks[block].base);
  if (bounded_ && !templates_[block].Built()) {
    // What building the template and copying it would copy, counted
    // before anything is made: an INSERT beyond what remains of the bound
    // is refused at once.
    if (!placeable) {
      ++report_.entitiesWithoutShape;
      return nullptr;
    }
    const std::size_t remaining = limits_.maxCopiedShapes - copiedShapes_;
    const std::size_t shapes = counts_[block].shapes;
    const Copies build = shapes > remaining ? Copies{} : CopiesToBuild(block, remaining - shapes);
    if (shapes > remaining || build.low > remaining - shapes) {
      ++report_.refusedInserts;
      return nullptr;
    }
    // A template built on the way leaves the current layer as the
    // entities in the file's order leave it.
    const std::int16_t current = buf_.CurrentLayerIndex();
    BuildTemplate(block);
    buf_.SetCurrentLayer(current);
    // What this build took out of the sums of other templates is at most
    // its own sum.
    taken_ = DxfSaturatingSum(taken_, build.high);
  }
  // A template already taken is built again for an INSERT not counted.
  if (!templates_[block].Built() || templates_[block].taken) BuildTemplate(block);
  const Template &built = templates_[block];
  if (!placeable) {
    ++report_.entitiesWithoutShape;
    return nullptr;
  }
  if (built.shapes > limits_.maxCopiedShapes - copiedShapes_) {
    ++report_.refusedInserts;
    return nullptr;
  }
  copiedShapes_ += built.shapes;

  // A copy is owned here until the drawing takes it: memory may run out
  // on the way (its attributes are made meanwhile), and the import then
  // ends with the copy deleted. A template taken stays the buffer layer's.
  std::unique_ptr<CObjShape> made;
  CObjShape *copy = last && layer != 0 && buf_.settings.shapeNumberingMode == 0
                        ? TakeTemplate(block)
                        : (made = built.group->Clone(true, false)).get();
  // The block's base point lands on the insertion point; the block is
  // scaled (a negative scale mirrors) and then turned about it.
  const DxfPoint3 &base = model_.blocks[block].base;
  const CadPoint at{d.insertion.x, d.insertion.y};
  copy->MoveBy(CadPoint{at.x - base.x, at.y - base.y});
  if (d.scaleX != 1 || d.scaleY != 1)
    TransformShape(*copy, ViewTransform::kScale, at, 0, d.scaleX == 0 ? 1 : d.scaleX,
                   d.scaleY == 0 ? 1 : d.scaleY, 0);
  if (d.rotation != 0) TransformShape(*copy, ViewTransform::kRotate, at, d.rotation, 1, 1, 0);
  auto *group = static_cast<CGroupShape *>(copy);
  if (d.attributesFollow == 1) {
    for (const DxfEntity &attribute : d.attributes) {
      // Measured with the copy, as a template's shapes are.
      CObjShape *text = EntityToShape(attribute, false);
      if (text == nullptr) continue;
      buf_.RemoveFromNumberMap(text); // numbered again with the copy's members
      buf_.MoveShapeIntoGroup(group, text);
    }
  }
  (void)made.release();
  Add(copy, layer);
  buf_.NumberGroupMembers(group, nullptr);

  if (entity.colour >= 1 && entity.colour <= 255)
    view_.palette.SetPenColor(OwnStyle(*copy), AciColor(entity.colour));
  if (entity.lineType != "BYLAYER" && entity.lineType != "BYBLOCK")
    OwnStyle(*copy).SetPenStyle(PenStyleOf(entity.lineType));
  if (indexNow) Index(*copy);
  return copy;
}

std::size_t CountLayerShapes(const CadBuf &buf) {
  std::size_t n = 0;
  for (std::int32_t i = 1; i < buf.LayerCount(); ++i)
    for (const CObjShape *s : buf.GetLayer(i)->Shapes())
      n += ShapeCount(*s);
  return n;
}

} // namespace

void ClassifyLineTypes(DxfNamedTable<DxfLineTypeRecord> &lineTypes) {
  for (DxfLineTypeRecord &t : lineTypes) {
    switch (t.dashCount) {
    case 0:
      t.penStyle = 0;
      break;
    case 2:
      // Without dash lengths a two-dash pattern counts as dashed.
      t.penStyle = !t.dashes.empty() && t.dashes.front() == 0 ? 2 : 1;
      break;
    case 4:
      t.penStyle = 3;
      break;
    case 6:
      t.penStyle = 4;
      break;
    default:
      t.penStyle = 1;
      break;
    }
  }
}

void ImportDxfModel(DxfModel &model, DxfConverter &converter, DxfDrawing drawing,
                    const DxfLoadHooks &hooks, DxfImportReport &report,
                    const DxfImportLimits &limits) {
  if (hooks.clearDrawing) {
    hooks.clearDrawing();
  } else {
    drawing.buffer.Empty(&drawing.view);
  }
  report.unknownEntities = model.skippedEntities;
  report.overlongLine = model.overlongLine;
  // A file may name a face of its own for each text.
  const platform::gdi::FaceLookUpBudget faceLookUps;
  Importer(model, converter, drawing, hooks, report, limits).Run();
  // The templates go with the buffer layer's other shapes.
  CadBuf &buf = drawing.buffer;
  if (CadLayer *bufferLayer = buf.GetLayer(0); bufferLayer != nullptr) {
    buf.UnregisterLayerShapes(*bufferLayer);
    bufferLayer->DeleteAll();
  }
  if (drawing.view.palette.Count() == 0) drawing.view.palette.SetDefaultColors();
  report.shapes = CountLayerShapes(buf);
}

namespace {

// The read half of a load: false when memory ran out or a table grew
// beyond what its index numbers (std::length_error), nothing changed.
bool ReadForLoad(std::string_view bytes, DxfConverter &converter, std::optional<DxfModel> &model) {
  try {
    model.emplace(ReadDxfModel(bytes, converter));
  } catch (const std::bad_alloc &) {
    return false;
  } catch (const std::length_error &) {
    return false;
  }
  return true;
}

// The import half: false when memory ran out or an index could not number
// what it was given, the drawing holding what was made before.
bool ImportForLoad(DxfModel &model, DxfConverter &converter, DxfDrawing drawing,
                   const DxfLoadHooks &hooks, DxfImportReport &report,
                   const DxfImportLimits &limits) {
  try {
    ImportDxfModel(model, converter, drawing, hooks, report, limits);
  } catch (const std::bad_alloc &) {
    return false;
  } catch (const std::length_error &) {
    return false;
  }
  return true;
}

DxfImportReport &ResetReport(DxfImportReport *report, DxfImportReport &local) {
  DxfImportReport &r = report != nullptr ? *report : local;
  r = DxfImportReport{};
  return r;
}

} // namespace

bool LoadDxfBytes(std::string_view bytes, DxfDrawing drawing, const DxfLoadHooks &hooks,
                  DxfImportReport *report, const DxfImportLimits &limits) {
  DxfImportReport local;
  DxfImportReport &r = ResetReport(report, local);
  DxfConverter converter;
  std::optional<DxfModel> model;
  return ReadForLoad(bytes, converter, model) &&
         ImportForLoad(*model, converter, drawing, hooks, r, limits);
}

bool LoadDxfFile(const std::string &path, DxfDrawing drawing, const DxfLoadHooks &hooks,
                 DxfImportReport *report, const DxfImportLimits &limits) {
  if (path.empty()) return false;
  // A local file is read into memory on huge pages: it is read to be
  // parsed whole, and a fresh 4 KiB page at a time would cost more than
  // the reading.
  std::optional<platform::io::HugePageBytes> local;
  std::optional<std::vector<std::uint8_t>> fetched;
  std::string_view bytes;
  try {
    local = platform::io::ReadWholeFileHugePages(path);
    if (local) {
      bytes = {reinterpret_cast<const char *>(local->data()), local->size()};
    } else if (hooks.fetchRemote) {
      fetched = hooks.fetchRemote(path);
      if (fetched) bytes = {reinterpret_cast<const char *>(fetched->data()), fetched->size()};
    }
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (!local && !fetched) return false;
  DxfImportReport localReport;
  DxfImportReport &r = ResetReport(report, localReport);
  DxfConverter converter;
  std::optional<DxfModel> model;
  if (!ReadForLoad(bytes, converter, model)) return false;
  // The model holds copies of what it keeps: the file's bytes are not
  // needed while the drawing is made.
  local.reset();
  fetched.reset();
  return ImportForLoad(*model, converter, drawing, hooks, r, limits);
}

} // namespace plotra
