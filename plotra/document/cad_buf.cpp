/*
 * Keeps one drawing's shapes consistent across several records that hold plain pointers to them:
 * the layers, which own the shapes, the number map, the selection with its active shape, and the
 * spatial index. A shape enters through AddShape, which puts it on a layer and registers its
 * number, and becomes findable by place once IndexShape or IndexShapes has measured it. Before a
 * shape is deleted it has to leave the map, the selection and the index, or they would keep
 * dangling pointers. Group members live on a list of their group's own, so they have numbers but
 * no index entry. Painting goes through the user layers from 1 upwards and then draws the
 * selection on top.
 */
#include "plotra/document/cad_buf.h"

#include "platform/gdi/device_context.h"
#include "plotra/document/device_range.h"
#include "plotra/document/glue.h"
#include "plotra/document/layer_draw_walk.h"
#include "plotra/document/mapped_list.h"
#include "plotra/document/shape.h"
#include "plotra/document/shape_arc.h"
#include "plotra/document/shape_group.h"
#include "plotra/document/shape_picture.h"
#include "plotra/document/shape_poly.h"
#include "plotra/document/shape_rect.h"
#include "plotra/document/shape_text.h"
#include "plotra/document/shape_view.h"
#include "plotra/thread_team/side_by_side.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <typeinfo>
#include <utility>
#include <vector>

namespace plotra {

namespace {

// Every shape of a list and, depth first, the members of its groups.
template <typename F> void ForEachDeep(std::span<CObjShape *const> shapes, F f) {
  // The group comes before its members, and its type is read after the call, so the callback must
  // neither delete the shape nor change the list being walked.
  for (CObjShape *s : shapes) {
    f(s);
    if (s->GetType() == kTypeGroup) ForEachDeep(static_cast<CGroupShape *>(s)->Members(), f);
  }
}

} // namespace

CadBuf::CadBuf() {
  // A new drawing starts with the buffer layer at index 0 and "Layer 1" at index 1, the current
  // one.
  Reset();
}

// The view that showed the drawing keeps its fonts and palette: they end
// with it.
CadBuf::~CadBuf() {
  Empty(nullptr);
}

void CadBuf::Empty(ShapeView *view) {
  // This has to come before the layers go: clearing the selection writes to each selected shape,
  // which must still be alive.
  ForgetEveryShape();
  while (!layers_.empty())
    layers_.pop_back();
  // With no current layer, AddShape for layer -1 deletes the shape it is given and answers null
  // until Reset has run.
  currentLayer_ = nullptr;
  currentLayerIndex_ = -1;
  pictures.Clear();
  backgroundPicture.reset();
  numberPairs.clear();
  settings.snapMarkerShown = 0;
  if (view != nullptr) {
    view->fonts.DeleteAll();
    view->palette.Clear();
  }
  // The general allocator would keep what the drawing held for later
  // requests, in the heap of each thread that allocated a part of it (the
  // team's threads read, index and measure a drawing as it loads): the
  // millions of shapes of a large drawing would stay in the process long
  // after it was closed.
  GiveFreedMemoryBackOnEveryThread();
}

void CadBuf::ForgetEveryShape() {
  // Deselecting comes first because it still reaches into the shapes. The index and the map are
  // then emptied whole rather than shape by shape.
  Deselect(nullptr);
  ClearNumbers();
  index_.Clear();
  highestNumber_ = 0;
}

// ---- layers ----

void CadBuf::AddBufferLayer() {
  auto layer = std::make_unique<CadLayer>("Buffer Layer");
  layer->action = 0;
  layer->style = std::make_unique<PackedStyle>();
  layers_.push_back(std::move(layer));
}

std::int16_t CadBuf::AddLayer(const std::string &name) {
  layers_.push_back(std::make_unique<CadLayer>(name));
  const auto index = std::int16_t(layers_.size() - 1);
  SetCurrentLayer(index);
  return index;
}

// Both calls append, so this expects an empty layer list; the buffer layer goes in first because
// other methods rely on finding it at index 0.
void CadBuf::Reset() {
  AddBufferLayer();
  AddLayer("Layer 1");
}

bool CadBuf::IsLayerIndexValid(std::int32_t index) const {
  return index >= 0 && index <= LayerCount() - 1;
}

CadLayer *CadBuf::GetLayer(std::int32_t index) const {
  return IsLayerIndexValid(index) ? layers_[std::size_t(index)].get() : nullptr;
}

// Pointer and index change together here, and a refused index leaves both as they were.
bool CadBuf::SetCurrentLayer(std::int32_t index) {
  if (!IsLayerIndexValid(index)) return false;
  currentLayer_ = layers_[std::size_t(index)].get();
  currentLayerIndex_ = std::int16_t(index);
  return true;
}

std::int32_t CadBuf::FindLayerIndex(const CadLayer *layer) const {
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].get() == layer) return std::int32_t(i);
  return -1;
}

std::int32_t CadBuf::FindLayerByName(const std::string &name) {
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i]->name == name) {
      SetCurrentLayer(std::int32_t(i));
      return std::int32_t(i);
    }
  }
  return -1;
}

// The shapes are unregistered while they are still alive, then deleted, and the layer is erased
// last. Whether it was current is noted beforehand, because afterwards the current pointer would
// refer to a deleted layer.
bool CadBuf::DeleteLayer(std::int32_t index, ShapeView &) {
  if (index <= 0 || !IsLayerIndexValid(index)) return false;
  CadLayer *layer = layers_[std::size_t(index)].get();
  const bool wasCurrent = layer == currentLayer_;
  UnregisterLayerShapes(*layer);
  layer->DeleteAll();
  layers_.erase(layers_.begin() + index);
  if (layers_.size() == 1) {
    AddLayer("Layer 1"); // the buffer layer is never current
  } else if (wasCurrent) {
    SetCurrentLayer(LayerCount() - 1);
  } else {
    // The current layer stays, but its index may have moved: with layer 3 current, deleting layer
    // 1 makes it layer 2.
    SetCurrentLayer(FindLayerIndex(currentLayer_));
  }
  return true;
}

void CadBuf::DeleteLayerShapes(std::int32_t index) {
  if (index < 0) {
    // The layers themselves stay, with the same one current; only their shapes go, those of the
    // buffer layer included.
    ForgetEveryShape();
    for (auto &layer : layers_)
      layer->DeleteAll();
    GiveFreedMemoryBackOnEveryThread();
    return;
  }
  CadLayer *layer = GetLayer(index);
  if (layer == nullptr) return;
  UnregisterLayerShapes(*layer);
  layer->DeleteAll();
}

// Copies a layer's properties, unless the destination is the buffer layer, and then appends clones
// of its shapes under new numbers. The destination should be a layer of this drawing: for another,
// FindLayerIndex gives -1, which AddShape takes as the current layer.
void CadBuf::CopyLayer(const CadLayer &source, CadLayer &dest, ShapeView &view) {
  if (&dest != GetLayer(0)) {
    dest.style = source.style ? std::make_unique<PackedStyle>(*source.style) : nullptr;
    dest.name = source.name;
    dest.searchMethods.CopyFrom(source.searchMethods);
    dest.lineHeadStart = source.lineHeadStart;
    dest.lineHeadEnd = source.lineHeadEnd;
    dest.memberList = source.memberList;
    dest.action = source.action;
    if (source.textFormat) dest.textFormat = std::make_unique<TextFormat>(*source.textFormat);
    if ((dest.action & kActionShow) == 0) dest.UnglueAllShapes();
  }
  const std::int32_t destIndex = FindLayerIndex(&dest);
  // The loop runs over a snapshot of the list, so appending clones cannot disturb it, even when
  // source and destination are the same layer.
  for (const CObjShape *shape :
       std::vector<CObjShape *>(source.Shapes().begin(), source.Shapes().end())) {
    CObjShape *clone = shape->Clone(true, false).release();
    AddShape(clone, destIndex, -1, true);
    // AddShape numbers only the group itself. Its members get their numbers here, after the group
    // has its own, which they record as their parent.
    if (clone->GetType() == kTypeGroup)
      NumberGroupMembers(static_cast<CGroupShape *>(clone), nullptr);
    IndexShape(clone, view);
  }
}

// ---- shapes ----

std::int32_t CadBuf::NextShapeNumber() {
  // Mode 0 counts upwards and does not go back to freed numbers. Other modes give the lowest free
  // number: with 1, 2 and 4 registered the answer is 3, and once 3 is registered too, 5. In those
  // modes the number is not reserved, so a second call before it is registered gives the same one.
  if (settings.shapeNumberingMode == 0) return ++highestNumber_;
  std::int32_t i = lowestFreeFrom_;
  // A number above every registered one is free: no lookup (a drawing
  // numbered in order, as a file loads, asks for one at each shape).
  const std::int32_t highest = numberMap_.Highest().value_or(0);
  // Among n registered numbers at least one of 1 to n + 1 is free, so the search need not look
  // past the map's size.
  while (i <= std::int32_t(numberMap_.Size()) && i <= highest && numberMap_.Contains(i))
    ++i;
  lowestFreeFrom_ = i;
  return i;
}

void CadBuf::ForgetNumber(std::int32_t number) {
  numberMap_.Erase(number);
  // Keeps the rule that every number below lowestFreeFrom_ is registered: if it stands at 5,
  // forgetting 2 moves it back to 2, while forgetting 7 leaves it. Zero and negative numbers are
  // outside the search.
  if (number >= 1 && number < lowestFreeFrom_) lowestFreeFrom_ = number;
}

void CadBuf::ClearNumbers() {
  numberMap_.Clear();
  lowestFreeFrom_ = 1;
}

void CadBuf::ContinueNumbersAfterHighestInUse() {
  // A negative highest number counts as 0, so the running counter still continues at 1.
  highestNumber_ = std::max(0, numberMap_.Highest().value_or(0));
}

// Ownership passes even on failure: without a valid layer the shape is deleted and null returned,
// so the caller must not use its pointer afterwards.
CObjShape *CadBuf::AddShape(CObjShape *shape, std::int32_t layerIndex, std::int32_t number,
                            bool fire) {
  CadLayer *layer = layerIndex == -1 ? currentLayer_ : GetLayer(layerIndex);
  if (shape == nullptr || layer == nullptr) {
    delete shape;
    return nullptr;
  }
  if (number == -1) number = NextShapeNumber();
  shape->SetNumber(number);
  layer->Append(shape);
  numberMap_.Add(number, shape);
  // The event fires once the shape is on its layer and registered, so a handler can look it up by
  // number; measuring and indexing are left to the caller.
  if (fire && onShapeNumberAdded) onShapeNumberAdded(shape->GetType(), number);
  return shape;
}

void CadBuf::ReserveForShapes(std::int32_t layerIndex, std::size_t count) {
  if (CadLayer *layer = GetLayer(layerIndex)) layer->Reserve(count);
  numberMap_.Reserve(count);
}

void CadBuf::ReserveNumbers(std::size_t count) {
  numberMap_.Reserve(count);
}

CObjShape *CadBuf::FindShape(std::int32_t number) const {
  return numberMap_.Find(number);
}

CObjShape *CadBuf::FindShapeByFirstNumber(std::int32_t first) const {
  // A linear search in which the first pair with that old number wins. The answer is also null
  // when the paired new number is no longer registered.
  for (const auto &[a, b] : numberPairs)
    if (a == first) return FindShape(b);
  return nullptr;
}

void CadBuf::RemoveFromNumberMap(const CObjShape *shape) {
  if (shape == nullptr) return;
  CObjShape *const one = const_cast<CObjShape *>(shape);
  ForEachDeep({&one, 1}, [&](CObjShape *s) {
    // Two shapes can carry the same number while the map holds only one of them. The comparison
    // keeps the removal of one from erasing the other's entry.
    if (numberMap_.Find(s->Number()) == s) ForgetNumber(s->Number());
  });
}

void CadBuf::RemoveFromSelection(CObjShape *shape) {
  // The active shape is cleared separately from the list, since both hold the pointer and the
  // shape may be about to be deleted.
  if (shape == activeShape_) {
    activeShape_ = nullptr;
    activeHandle_ = -1;
  }
  const auto it = std::find(selection_.begin(), selection_.end(), shape);
  if (it != selection_.end()) selection_.erase(it);
  shape->SetSelected(false);
}

void CadBuf::UnregisterShape(CObjShape *shape) {
  index_.Remove(shape);
  // Members are covered as well, because deleting a group takes them with it and any of them may
  // be selected or active.
  ForEachDeep({&shape, 1}, [&](CObjShape *s) {
    RemoveFromSelection(s);
    index_.Remove(s);
  });
  RemoveFromNumberMap(shape);
}

void CadBuf::UnregisterLayerShapes(CadLayer &layer) {
  for (CObjShape *s : layer.Shapes())
    UnregisterShape(s);
}

void CadBuf::DeleteShape(CObjShape *shape) {
  if (shape == nullptr) return;
  // Unregistering needs the shape's number and members, so it precedes both the detaching and the
  // deletion. For a group member, the layer it is detached from is the group's own member list.
  UnregisterShape(shape);
  if (CadLayer *layer = shape->Layer(); layer != nullptr) {
    layer->Detach(shape);
    if (layer->memberList != 0) shape->SetParentGroup(-1);
  }
  delete shape;
}

bool CadBuf::RenumberShape(std::int32_t oldNumber, std::int32_t newNumber) {
  CObjShape *shape = FindShape(oldNumber);
  // Any number in use is refused, which includes renumbering a shape to the number it already has.
  if (shape == nullptr || FindShape(newNumber) != nullptr) return false;
  ForgetNumber(oldNumber);
  numberMap_.Add(newNumber, shape);
  shape->SetNumber(newNumber);
  if (settings.shapeNumberingMode == 0 && newNumber > highestNumber_)
    highestNumber_ = newNumber + 1;
  // Members refer to their group by number, so they must be told the new one.
  if (shape->GetType() == kTypeGroup)
    static_cast<CGroupShape *>(shape)->SetMembersParent(newNumber);
  return true;
}

CObjShape *CadBuf::FindShapeByName(const std::string &name) const {
  CObjShape *found = nullptr;
  for (const auto &layer : layers_) {
    ForEachDeep(layer->Shapes(), [&](CObjShape *s) {
      // The walk cannot be stopped early, so this test keeps the first match: lower layers before
      // higher ones, and a group before its members.
      if (found == nullptr && s->Name() == name) found = s;
    });
    if (found != nullptr) return found;
  }
  return nullptr;
}

void CadBuf::BringToFront(CObjShape *shape) {
  if (shape != nullptr && shape->Layer() != nullptr) shape->Layer()->BringToFront(shape);
}

void CadBuf::SendToBack(CObjShape *shape) {
  if (shape != nullptr && shape->Layer() != nullptr) shape->Layer()->SendToBack(shape);
}

void CadBuf::UnindexShape(CObjShape *shape) {
  index_.Remove(shape);
}

namespace {

// A shape on a layer, not a member: one the index files.
bool Filable(const CObjShape &shape) {
  return shape.Layer() != nullptr && shape.Layer()->memberList == 0;
}

} // namespace

bool CadBuf::MeasureForIndex(CObjShape *shape, ShapeView &view) {
  CadRect extent;
  // The three flags ask for the full extent, with pen, heads and markers, so that an index search
  // also finds a shape by its painted edges.
  shape->GetExtent(extent, view, true, true, true);
  shape->SetExtent(extent);
  return Filable(*shape);
}

void CadBuf::IndexShape(CObjShape *shape, ShapeView &view) {
  if (shape == nullptr) return;
  // The old entry goes before the extent changes, so a shape indexed again is not filed twice or
  // left under its former extent.
  index_.Remove(shape);
  if (MeasureForIndex(shape, view)) index_.Insert(shape);
}

bool CadBuf::MeasuredFromOwnGeometry(const CObjShape &shape) {
  // The type's identity compared by address: each of these classes has its
  // type made once, with its virtual functions, and comparing by name
  // would cost more than measuring a point. Another copy of a type could
  // only send a shape to the caller's thread.
  const std::type_info *type = &typeid(shape);
  // Only the exact type matches: a class derived from one of these is measured on the caller's
  // thread.
  return type == &typeid(CPointShape) || type == &typeid(CRectShape) ||
         type == &typeid(CEllipseShape) || type == &typeid(CArcShape) ||
         type == &typeid(CPolyShape);
}

namespace {

// Shapes measured side by side in pieces of this many; a piece notes
// whether it holds any such shape.
constexpr std::size_t kShapesPerPiece = 4096;
constexpr std::size_t kPiecesPerBand = 4;
constexpr unsigned kMaxMeasuringBands = 16;

// A piece goes from kNone to kWaiting on the caller's thread and to kMeasured in the band that
// measured it. Each entry is a separate byte written by a single band, so the bands need no lock.
enum class PieceState : std::uint8_t {
  kNone,     // no shape measured from its own geometry
  kWaiting,  // such shapes, not measured yet
  kMeasured, // measured side by side
};

} // namespace

void CadBuf::IndexShapes(MappedList<CObjShape *> shapes, ShapeView &view) {
  // First, in the list's order on this thread, the shapes that cannot be
  // measured side by side, and every shape a layer holds is listed to be
  // filed (that does not depend on the extent).
  const std::size_t pieces = (shapes.size() + kShapesPerPiece - 1) / kShapesPerPiece;
  // The piece count is rounded up: 10,000 shapes make 3 pieces, the last one holding 1,808.
  std::vector<PieceState> state(pieces, PieceState::kNone);
  const TextBoxMemo texts(view);
  MappedList<SpatialItem *> filed;
  filed.reserve(shapes.size());
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    CObjShape *shape = shapes[i];
    if (shape == nullptr) continue;
    index_.Remove(shape);
    bool filable;
    if (MeasuredFromOwnGeometry(*shape)) {
      // One such shape marks the whole piece as waiting; measureOwn later passes over the others
      // in it, which are measured here.
      state[i / kShapesPerPiece] = PieceState::kWaiting;
      filable = Filable(*shape);
    } else {
      filable = MeasureForIndex(shape, view);
    }
    if (filable) filed.push_back(shape);
  }
  // Then the shapes measured from their own geometry, side by side; a
  // piece that ran out of memory on the way is measured here.
  const auto piece = [&](std::size_t p) {
    return std::span<CObjShape *const>(shapes).subspan(
        p * kShapesPerPiece, std::min(kShapesPerPiece, shapes.size() - p * kShapesPerPiece));
  };
  const auto measureOwn = [&](std::size_t p) {
    for (CObjShape *shape : piece(p)) {
      if (shape == nullptr || !MeasuredFromOwnGeometry(*shape)) continue;
      CadRect extent;
      shape->GetExtent(extent, view, true, true, true);
      shape->SetExtent(extent);
    }
  };
  const unsigned bands = BandsFor(pieces, kPiecesPerBand, kMaxMeasuringBands);
  if (bands > 1 && std::find(state.begin(), state.end(), PieceState::kWaiting) != state.end()) {
    // The bands split the pieces into adjoining ranges without overlap: 10 pieces in 4 bands give
    // 0-1, 2-4, 5-6 and 7-9. The function is noexcept, so an exception other than std::bad_alloc
    // would end the process.
    RunSideBySide(bands, [&](unsigned band) noexcept {
      for (std::size_t p = pieces * band / bands; p < pieces * (band + 1) / bands; ++p) {
        if (state[p] != PieceState::kWaiting) continue;
        try {
          measureOwn(p);
          // Set only after the whole piece succeeded. A piece that failed halfway stays kWaiting
          // and is measured again from its start, which merely sets the same extents twice.
          state[p] = PieceState::kMeasured;
        } catch (const std::bad_alloc &) {
        }
      }
    });
  }
  // This also does all the measuring when there is only one band. Every extent must be set before
  // the index is filled below.
  for (std::size_t p = 0; p < pieces; ++p)
    if (state[p] == PieceState::kWaiting) measureOwn(p);
  // The lambdas above refer to this list, so neither may be called from here on.
  MappedList<CObjShape *>().swap(shapes);
  index_.InsertMany(std::move(filed));
}

// ---- selection ----

void CadBuf::Select(CObjShape *shape) {
  if (shape == nullptr) return;
  // Selecting a group drops its members from the selection, so that an operation on the selection
  // does not meet them twice.
  if (shape->GetType() == kTypeGroup) DeselectGroupMembers(static_cast<CGroupShape *>(shape));
  if (!shape->IsSelected()) {
    shape->SetSelected(true);
    selection_.push_back(shape);
  }
  // A shape that was already selected keeps its place in the list but still becomes the active
  // one.
  activeShape_ = shape;
}

bool CadBuf::Deselect(CObjShape *shape) {
  if (shape == nullptr) {
    for (CObjShape *s : selection_)
      s->SetSelected(false);
    selection_.clear();
    activeShape_ = nullptr;
    activeHandle_ = -1;
    return true;
  }
  // The active shape is let go even if it is not in the selection list; the result tells only
  // whether the list held it.
  if (shape == activeShape_) {
    activeShape_ = nullptr;
    activeHandle_ = -1;
  }
  const auto it = std::find(selection_.begin(), selection_.end(), shape);
  if (it == selection_.end()) return false;
  shape->SetSelected(false);
  selection_.erase(it);
  return true;
}

void CadBuf::DeselectGroupMembers(CGroupShape *group) {
  if (group == nullptr) return;
  for (CObjShape *m : group->Members()) {
    Deselect(m);
    if (m->GetType() == kTypeGroup) DeselectGroupMembers(static_cast<CGroupShape *>(m));
  }
}

void CadBuf::SelectInRect(const CadRect &rect, bool keep, ShapeView &view) {
  if (!keep) Deselect(nullptr);
  // The old selection is already cleared at this point, so a view without the find action ends
  // with nothing selected unless keep was set.
  if ((view.cadAction & kActionFind) == 0) return;
  const AxisSigns signs = view.transform.Signs();
  for (SpatialItem *item : index_.Find(rect)) {
    auto *shape = static_cast<CObjShape *>(item);
    if (!view.IsShapeFindable(*shape)) continue;
    CadRect extent;
    // The index searched by the full extent. This second test measures without pen, heads and
    // markers, so a rectangle that meets only those does not select the shape.
    shape->GetExtent(extent, view, false, false, false);
    if (!CadRect::Intersects(extent, rect, signs)) continue;
    Select(shape);
    if (onShapeNumberSelected) onShapeNumberSelected(shape->GetType(), shape->Number());
  }
}

// Copies go to the current layer, last selected first, and replace their sources in the selection.
// With plain shapes 3 and 7 selected in that order, and 7 the highest number in mode 0, shape 7
// becomes 8 and 3 becomes 9; the pairs are (7, 8) and (3, 9), and 9 ends up active.
void CadBuf::DuplicateSelection(ShapeView &view) {
  numberPairs.clear();
  // A copy of the list is needed because each Deselect below removes an entry from selection_.
  const std::vector<CObjShape *> sources = selection_;
  std::vector<CObjShape *> copies;
  std::vector<GlueLink> links;
  for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
    CObjShape *source = *it;
    Deselect(source);
    CObjShape *clone = source->Clone(settings.viewCopyMode != 0, false).release();
    // On null the clone has already been deleted by AddShape and must not be touched.
    if (AddShape(clone, -1, -1, true) == nullptr) continue;
    if (clone->GetType() == kTypeGroup)
      NumberGroupMembers(static_cast<CGroupShape *>(clone), &numberPairs);
    numberPairs.emplace_back(source->Number(), clone->Number());
    CollectGlueLinks(*source, links);
    IndexShape(clone, view);
    copies.push_back(clone);
  }
  // Glue between two copied shapes is copied too; a link to a shape that
  // was not copied finds no copy and is skipped.
  for (const GlueLink &link : links)
    RestoreGlueLink(*this, link, true, false, view);
  for (CObjShape *c : copies) {
    Select(c);
    if (onShapeNumberSelected) onShapeNumberSelected(c->GetType(), c->Number());
  }
}

// ---- groups ----

bool CadBuf::Contains(const CObjShape *outer, const CObjShape *inner) const {
  return outer->GetType() == kTypeGroup &&
         static_cast<const CGroupShape *>(outer)->ContainsMember(inner);
}

bool CadBuf::MoveShapeIntoGroup(CGroupShape *group, CObjShape *shape) {
  // Refusing a shape that holds the group prevents a cycle, in which walks through the members
  // would not end.
  if (group == nullptr || shape == nullptr || shape == group || Contains(shape, group))
    return false;
  // Members are not indexed and a moved shape is not left selected, so both records are cleared
  // before the group takes it. Its number stays registered.
  index_.Remove(shape);
  shape->DetachFromLayer();
  Deselect(shape);
  group->AddMember(shape);
  return true;
}

bool CadBuf::RemoveShapeFromGroup(CGroupShape *group, CObjShape *shape) {
  if (group == nullptr || shape == nullptr || currentLayer_ == nullptr) return false;
  if (!group->RemoveMember(shape)) return false;
  // The shape goes to the current layer, whichever layer the group is on. There is no view to
  // measure with, so entering it into the index takes a separate IndexShape call.
  currentLayer_->Append(shape);
  return true;
}

void CadBuf::Ungroup(CGroupShape *group, ShapeView &view) {
  if (group == nullptr || currentLayer_ == nullptr) return;
  // The members are copied out because ClearMembers empties the list. They then move to the
  // current layer in their old order and are indexed as independent shapes; the emptied group is
  // not deleted here.
  const std::vector<CObjShape *> members(group->Members().begin(), group->Members().end());
  group->ClearMembers();
  for (CObjShape *m : members) {
    m->SetParentGroup(-1);
    currentLayer_->Append(m);
    IndexShape(m, view);
  }
}

bool CadBuf::GroupSelection(CGroupShape *group, ShapeView &view) {
  if (group == nullptr) return false;
  // Copied before the selection is cleared, which would otherwise leave nothing to group.
  std::vector<CObjShape *> shapes = selection_;
  Deselect(nullptr);
  // Orders shapes across layers by adding the counts of the user layers below: position 2 on layer
  // 2, above a layer 1 with 5 shapes, gives 7. The sort is finished before any shape moves, since
  // moving changes positions and counts.
  auto key = [&](const CObjShape *s) {
    std::int64_t k = s->Position();
    const std::int32_t layer = FindLayerIndex(s->Layer());
    for (std::int32_t i = 1; i < layer; ++i)
      k += layers_[std::size_t(i)]->Count();
    return k;
  };
  std::stable_sort(shapes.begin(), shapes.end(),
                   [&](const CObjShape *a, const CObjShape *b) { return key(a) < key(b); });
  for (CObjShape *s : shapes) {
    // A shape that already belongs to a group stays there, so grouping does not pull it out of its
    // parent.
    if (s->ParentGroup() != -1 || (s->Layer() != nullptr && s->Layer()->memberList != 0)) continue;
    MoveShapeIntoGroup(group, s); // refuses the group itself and its holders
  }
  (void)view;
  return true;
}

// Gives every member, depth first, a new number and its parent's. Old numbers are not taken out of
// the map, so this is for members not registered yet, such as those of a fresh clone.
void CadBuf::NumberGroupMembers(CGroupShape *group, NumberPairs *pairs) {
  if (group == nullptr) return;
  for (CObjShape *m : group->Members()) {
    const std::int32_t old = m->Number();
    const std::int32_t n = NextShapeNumber();
    m->SetNumber(n);
    m->SetParentGroup(group->Number());
    // Registered before the next number is asked for, since the lowest-free mode would otherwise
    // hand out the same one again.
    numberMap_.Add(n, m);
    if (pairs != nullptr) pairs->emplace_back(old, n);
    if (m->GetType() == kTypeGroup) NumberGroupMembers(static_cast<CGroupShape *>(m), pairs);
  }
}

CGroupShape *CadBuf::GetTopGroup(const CObjShape *shape) const {
  CGroupShape *top = nullptr;
  const CObjShape *s = shape;
  // Climbs from member list to owning group until it reaches an ordinary layer; a shape outside
  // any group gives null. The depth limit ends the climb even if the groups formed a loop.
  for (int depth = 0; s != nullptr && depth < 1024; ++depth) {
    const CadLayer *layer = s->Layer();
    if (layer == nullptr || layer->memberList == 0 || layer->owner == nullptr) break;
    top = static_cast<CGroupShape *>(layer->owner);
    s = top;
  }
  return top;
}

// ---- drawing ----

void CadBuf::Draw(platform::gdi::DeviceContext &dc, const DeviceRect &clip, ShapeView &view) {
  // The caret is hidden before painting; DrawSelection shows it again when a single text is
  // selected.
  view.UpdateCaret(false);
  // The paint lays as many glyphs as the device's pixels can show.
  const DeviceRect pixels = dc.DeviceArea().value_or(clip);
  const std::int64_t glyphsBefore = view.paintGlyphsLeft;
  // The product is computed in 64 bits, and a reversed rectangle counts as empty: an area of 800
  // by 600 passes 480,000 pixels to the budget.
  view.paintGlyphsLeft =
      LaidText::PaintGlyphBudget(std::int64_t(std::max(0, pixels.right - pixels.left)) *
                                 std::max(0, pixels.bottom - pixels.top));
  // Puts the view's former glyph allowance back however the paint ends, by exception too.
  struct Restore {
    ShapeView &view;
    std::int64_t left;
    ~Restore() { view.paintGlyphsLeft = left; }
  } restore{view, glyphsBefore};
  if ((view.cadAction & kActionShow) != 0) {
    // Read once before drawing, because the flag is reset at the end of the paint and decides here
    // whether the shared index search may be used: only for an unchanged scale or a pan.
    const std::int16_t scale = view.transform.scaleChanged;
    // The layers' shapes as the drawing's index finds them in the clip, for
    // the layers that may be drawn from it.
    // After a pan the plain point marks are read with the search.
    if (!drawScratch_) drawScratch_ = std::make_unique<DrawScratch>();
    DrawingQuery shared(*this, clip, view, scale == 0 || scale == ViewTransform::kScaleKeptByPan,
                        scale == ViewTransform::kScaleKeptByPan, *drawScratch_);
    // Starts at 1 because the buffer layer only lends its style to the selection.
    for (std::size_t i = 1; i < layers_.size(); ++i)
      layers_[i]->Draw(dc, clip, view, false, &shared);
    if (!suppressSelectionDrawing) DrawSelection(dc, clip, view);
  }
  // Cleared even when the view does not show shapes, so the next paint starts with the change
  // marked as handled.
  view.transform.scaleChanged = 0;
}

void CadBuf::DrawSelection(platform::gdi::DeviceContext &dc, const DeviceRect &clip,
                           ShapeView &view) {
  const CadLayer *bufferLayer = GetLayer(0);
  for (CObjShape *s : selection_) {
    if (s->GetType() == kTypeGroup) {
      // A group is drawn without a selection style being applied here; other shapes get theirs
      // below.
      s->Draw(dc, clip, view, true);
    } else {
      // In select mode 1 a shape keeps its own style. Otherwise it takes the buffer layer's, or
      // the view's default when that layer or its style is missing, as after Empty.
      const PackedStyle style =
          settings.viewSelectMode == 1
              ? view.ShapeStyle(*s)
              : (bufferLayer != nullptr && bufferLayer->style ? *bufferLayer->style
                                                              : view.defaultStyle);
      view.ApplyStyle(dc, style);
      if (s->Draw(dc, clip, view, true))
        DrawStickyMarkers(*s, dc, view, settings.viewSelectMode == 1 ? nullptr : &style);
    }
    // Tested here as well as in Draw, because this method is public and may be called on its own.
    if (!suppressSelectionDrawing) s->DrawHandles(dc, s == activeShape_ ? 66 : 0, view);
  }
  if (selection_.size() == 1 && selection_.front()->GetType() == kTypeText)
    view.UpdateCaret(!suppressSelectionDrawing);
}

// Draws the snap marker as a diagonal cross reaching 8 pixels each way: around (100, 50) the
// strokes run from (92, 42) to (108, 58) and from (108, 42) to (92, 58).
void CadBuf::DrawMarker(platform::gdi::DeviceContext &dc, ShapeView &view) {
  if (settings.viewSnapMarkerOn == 0 || settings.snapMarkerShown == 0) return;
  const DevicePoint p = view.transform.WorldToDevice(settings.snapMarkerPoint);
  const platform::gdi::LogPen old =
      dc.SelectPen(view.palette.SelectPen(settings.snapMarkerStyle, view.penScaling));
  // Saturating: a marker far off the view stays at the device range's edge.
  const std::int32_t left = AddClamped(p.x, -8), right = AddClamped(p.x, 8);
  const std::int32_t top = AddClamped(p.y, -8), bottom = AddClamped(p.y, 8);
  dc.MoveTo(left, top);
  dc.LineTo(right, bottom);
  dc.MoveTo(right, top);
  dc.LineTo(left, bottom);
  // The previous pen goes back so that the palette's pen does not stay selected in the caller's
  // device context.
  dc.SelectPen(old);
}

} // namespace plotra
