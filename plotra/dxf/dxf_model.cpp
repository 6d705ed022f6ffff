#include "plotra/dxf/dxf_model.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace plotra {

DxfPolylineData::~DxfPolylineData() = default;
DxfInsertData::~DxfInsertData() = default;

DxfEntityVector &DxfEntityVector::operator=(DxfEntityVector &&other) noexcept = default;
DxfEntityVector::~DxfEntityVector() = default;

void DxfEntityVector::push_back(DxfEntity &&entity) {
  // Room for one at first: most INSERTs that carry any carry one or a few.
  if (!list_) list_ = std::make_unique<DxfEntityList>();
  list_->push_back(std::move(entity), 1);
}

void DxfEntityVector::clear() {
  list_.reset();
}

void DxfEntityList::push_back(DxfEntity &&entity, std::size_t firstRoom) {
  // Segments are filled to the size they were made with and never grow.
  // The first holds 2 entities (unless asked otherwise) and each next one
  // twice the last, up to as many as fill a large chunk (2 MB, one huge
  // page: 20,164 entities): a polyline of two vertices takes room for two,
  // and a list of millions of entities is made of few segments, with no
  // part of a chunk left unused.
  constexpr std::size_t kSegment = kDxfLargeChunkBytes / sizeof(DxfEntity);
  if (segments_.empty() || segments_.back().size() == segments_.back().capacity()) {
    const std::size_t room = segments_.empty()
                                 ? std::clamp<std::size_t>(firstRoom, 1, kSegment)
                                 : std::min(kSegment, 2 * segments_.back().capacity());
    segments_.emplace_back();
    segments_.back().reserve(room);
  }
  segments_.back().push_back(std::move(entity));
  ++size_;
}

DxfEntity &DxfEntityList::operator[](std::size_t i) {
  for (Segment &segment : segments_) {
    if (i < segment.size()) return segment[i];
    i -= segment.size();
  }
  throw std::out_of_range("no such DXF entity");
}

void DxfEntityList::Append(DxfEntityList &&other) {
  for (Segment &segment : other.segments_)
    if (!segment.empty()) segments_.push_back(std::move(segment));
  size_ += other.size_;
  other.segments_.clear();
  other.size_ = 0;
}

void *DxfGeometryPool::Allocate(std::size_t bytes, std::size_t alignment) {
  // Chunks grow from a kilobyte to a few megabytes: a small file takes
  // little, a large one few chunks.
  constexpr std::size_t kFirstBytes = std::size_t(1) << 10;
  std::size_t at = (used_ + alignment - 1) / alignment * alignment;
  if (chunks_.empty() || at + bytes > capacity_) {
    // Chunk memory is aligned for every record type.
    const std::size_t grown = chunks_.empty() ? kFirstBytes : capacity_ * 2;
    const std::size_t size =
        std::max(grown <= kDxfSmallChunkBytes ? grown : kDxfLargeChunkBytes, bytes);
    std::unique_ptr<unsigned char[], DxfChunkFree> chunk(DxfChunkAllocator().allocate(size),
                                                         DxfChunkFree{size});
    chunks_.push_back(std::move(chunk));
    capacity_ = size;
    at = 0;
  }
  used_ = at + bytes;
  return chunks_.back().get() + at;
}

DxfModel::DxfModel() {
  AddStandardLineTypes(*this);
}

void AddStandardLineTypes(DxfModel &model) {
  model.lineTypes.Add({}); // CONTINUOUS, "Solid Line"
  AddLineType(model, "BORDER", "Border", {0.5, -0.25, 0.5, -0.25, 0.0, -0.25});
  AddLineType(model, "BORDER2", "Border 2", {0.25, -0.125, 0.25, -0.125, 0.0, -0.125});
  AddLineType(model, "CENTER", "Center", {1.25, -0.25, 0.25, -0.25});
  AddLineType(model, "CENTER2", "Center 2", {0.75, -0.125, 0.125, -0.125});
  AddLineType(model, "DASHDOT", "DashDot", {0.5, -0.25, 0.0, -0.25});
  AddLineType(model, "DASHDOT2", "DashDot 2", {0.25, -0.125, 0.0, -0.125});
  AddLineType(model, "DASHED", "Dashed", {0.5, -0.25});
  AddLineType(model, "DASHED2", "Dashed 2", {0.25, -0.125});
  AddLineType(model, "DOT", "Dot", {0.0, -0.25});
  AddLineType(model, "DOT2", "Dot 2", {0.0, -0.125});
  AddLineType(model, "HIDDEN", "Hidden", {0.25, -0.125});
  AddLineType(model, "HIDDEN2", "Hidden 2", {0.125, -0.0625});
  AddLineType(model, "PHANTOM", "Phantom", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25});
  AddLineType(model, "PHANTOM2", "Phantom 2", {0.625, -0.125, 0.125, -0.125, 0.125, -0.125});
}

void AddLineType(DxfModel &model, std::string name, std::string description,
                 std::vector<double> dashes) {
  DxfLineTypeRecord record;
  record.name = std::move(name);
  record.description = std::move(description);
  record.flags = 64;
  record.alignment = 65;
  record.dashCount = std::int16_t(dashes.size());
  record.totalLength = 0;
  for (const double d : dashes)
    record.totalLength += std::fabs(d);
  record.dashes = std::move(dashes);
  model.lineTypes.Add(std::move(record));
}

} // namespace plotra
