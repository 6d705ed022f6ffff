// The parse model of one DXF read or write: the table entries, blocks and
// entities of an AutoCAD R12 ASCII file as records with the file's own
// values. Texts stay in the file's code page (Windows-1254) here; the import
// and the writer convert at the drawing's side. An empty text stands for a
// value the file did not give ("none").
//
// Every record owns what it holds; the model owns every record and lives for
// one call. The entities of all blocks share one list, so that a file of a
// million small blocks costs a record each, not a container each.
#pragma once

#include "plotra/document/mapped_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plotra {

// Maps keyed by a name of the file, looked up by the name as it lies (a
// view), without a string made for each lookup.
struct DxfNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};
template <typename T>
using DxfNameMap = std::unordered_map<std::string, T, DxfNameHash, std::equal_to<>>;

// The chunks of the model's lists and pool take their memory as the
// drawing's large lists do (mapped_list.h): a large chunk is mapped on huge
// pages (far fewer page faults than 4 KiB pages), a small one comes from
// operator new. Chunks grow while below kDxfSmallChunkBytes; then each holds
// kDxfLargeChunkBytes, one huge page, so that no more than that is taken and
// not yet used.
inline constexpr std::size_t kDxfSmallChunkBytes = (std::size_t(1) << 20) - 1;
inline constexpr std::size_t kDxfLargeChunkBytes = std::size_t(2) << 20;
using DxfChunkAllocator = platform::io::HugePageAllocator<unsigned char>;
// Frees a chunk of `bytes`, as the owner of its memory.
struct DxfChunkFree {
  std::size_t bytes;
  void operator()(unsigned char *chunk) const { DxfChunkAllocator().deallocate(chunk, bytes); }
};

// A name of the model (a layer, a line type, a handle, a block) in 16 bytes
// instead of a std::string's 32: up to 15 bytes are held in place, a longer
// name on the heap. Millions of entities each hold three.
class DxfName {
public:
  DxfName() { Clear(); }
  DxfName(std::string_view text) { Set(text); }
  DxfName(const DxfName &other) { Set(other); }
  DxfName(DxfName &&other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.Clear();
  }
  DxfName &operator=(const DxfName &other) { return *this = std::string_view(other); }
  DxfName &operator=(DxfName &&other) noexcept {
    if (this != &other) {
      Free();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.Clear();
    }
    return *this;
  }
  DxfName &operator=(std::string_view text) {
    DxfName made(text); // `text` may lie in this name
    return *this = std::move(made);
  }
  ~DxfName() { Free(); }

  bool empty() const { return size() == 0; }
  std::size_t size() const { return OnHeap() ? HeapSize() : kInPlace - std::size_t(bytes_[15]); }
  const char *data() const { return OnHeap() ? HeapData() : bytes_; }
  operator std::string_view() const { return {data(), size()}; }
  std::string str() const { return std::string(data(), size()); }

  friend bool operator==(const DxfName &a, std::string_view b) { return std::string_view(a) == b; }
  friend std::ostream &operator<<(std::ostream &out, const DxfName &name) {
    return out << std::string_view(name);
  }

private:
  static constexpr std::size_t kInPlace = 15;
  static constexpr unsigned char kHeap = 0x80; // in the last byte: a heap name

  bool OnHeap() const { return static_cast<unsigned char>(bytes_[15]) == kHeap; }
  const char *HeapData() const {
    const char *p;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  std::size_t HeapSize() const {
    std::uint32_t n;
    std::memcpy(&n, bytes_ + 8, sizeof n);
    return n;
  }
  void Clear() {
    std::memset(bytes_, 0, sizeof bytes_);
    bytes_[15] = char(kInPlace);
  }
  void Free() {
    if (OnHeap()) delete[] HeapData();
  }
  // Into a cleared or freed name.
  void Set(std::string_view text) {
    if (text.size() <= kInPlace) {
      std::memset(bytes_, 0, sizeof bytes_);
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
      bytes_[15] = char(kInPlace - text.size());
      return;
    }
    // A name is one line of a file, far below 4 GB; longer is refused.
    if (text.size() > std::uint32_t(-1)) throw std::length_error("DXF name too long");
    char *p = new char[text.size()];
    std::memcpy(p, text.data(), text.size());
    const auto n = std::uint32_t(text.size());
    std::memcpy(bytes_, &p, sizeof p);
    std::memcpy(bytes_ + 8, &n, sizeof n);
    bytes_[15] = char(kHeap);
  }

  char bytes_[16];
};

// Entity codes: the kind of a DxfEntity and of its geometry record.
enum DxfEntityCode : std::int16_t {
  kDxfPoint = 1,
  kDxfLine = 2,
  kDxfCircle = 3,
  kDxfArc = 4,
  kDxfTrace = 5,
  kDxfSolid = 6,
  kDxfText = 7,
  kDxfAttdef = 11,
  kDxfAttrib = 12,
  kDxfPolyline = 13,
  kDxfVertex = 14,
  kDxfInsert = 23,
};

// ---- table entries ----

// LTYPE entry. Dash lengths in file order (one per non-empty 49 group);
// the dash count is the file's 73 group and need not match them.
struct DxfLineTypeRecord {
  DxfName name{"CONTINUOUS"};
  DxfName description{"Solid Line"};
  double totalLength = 0;
  std::vector<double> dashes;
  std::int16_t flags = 64;
  std::int16_t alignment = 65;
  std::int16_t dashCount = 0;
  std::int16_t penStyle =
      0; // derived on import: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
};

// LAYER entry. A negative colour means the layer is off; flags 4: locked.
struct DxfLayerRecord {
  DxfName name{"0"};
  DxfName lineType{"CONTINUOUS"};
  std::int16_t flags = 0;
  std::int16_t colour = 7;
};

// STYLE entry. The font name is the font file's last path component
// without its extension ("C:\FONTS\ROMANS.SHX" gives "ROMANS").
struct DxfStyleRecord {
  DxfName name{"STANDARD"};
  DxfName fontFile{"txt"};
  DxfName fontName{"txt"};
  DxfName bigFontFile;
  double fixedHeight = 0;
  double widthFactor = 1.0;
  double obliqueAngle = 0;
  double lastHeight = 0.2;
  std::int16_t flags = 0;
  std::int16_t generationFlags = 0;
};

// The header variables a reader looks at; nothing of them changes the
// drawing.
struct DxfHeaderRecord {
  std::string acadVersion; // $ACADVER
};

// ---- entities ----

struct DxfEntity;

// A record an entity holds beside its common groups: its geometry, which
// record that is following from the entity code, or its placement
// (DxfPlacementData, held apart as `DxfEntity::placement`).
struct DxfGeometry {
  virtual ~DxfGeometry() = default;
  // Made in a DxfGeometryPool, whose memory it is. It fills what would be
  // padding: records put their small fields first to share it.
  bool inPool = false;
};

struct DxfPoint3 {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const DxfPoint3 &, const DxfPoint3 &) = default;
};

struct DxfPointData : DxfGeometry {
  DxfPoint3 point;  // 10, 20, 30
  double angle = 0; // 50
};

struct DxfLineData : DxfGeometry {
  DxfPoint3 start; // 10, 20, 30
  DxfPoint3 end;   // 11, 21, 31
};

struct DxfCircleData : DxfGeometry {
  DxfPoint3 centre;  // 10, 20, 30
  double radius = 0; // 40
};

// An arc's centre is stored as the reader leaves it: x and z multiplied by
// the extrusion z, so that an arc seen from below (extrusion z -1) has its
// centre mirrored; the import mirrors its angles.
struct DxfArcData : DxfGeometry {
  DxfPoint3 centre;      // 10, 20, 30
  double radius = 0;     // 40
  double startAngle = 0; // 50, degrees
  double endAngle = 0;   // 51, degrees
  double extrusionZ = 1; // 230
};

// TRACE and SOLID: four corners 10..13 / 20..23 / 30..33.
struct DxfCornerData : DxfGeometry {
  DxfPoint3 corners[4];
};

// A text's value and style are DxfNames (16 bytes, not a string's 32): a
// file may hold millions of texts.
struct DxfTextData : DxfGeometry {
  std::int16_t generationFlags = 0;   // 71
  std::int16_t justification = 0;     // 72
  std::int16_t verticalAlignment = 0; // 73
  DxfPoint3 insertion;                // 10, 20, 30
  double height = 0;                  // 40
  DxfName text;                       // 1
  double rotation = 0;                // 50, degrees
  double widthFactor = 1;
  double obliqueAngle = 0;   // 51
  DxfName style{"STANDARD"}; // 7
  DxfPoint3 alignment;       // 11, 21, 31
};

// ATTRIB (and ATTDEF, which adds the prompt).
struct DxfAttribData : DxfGeometry {
  std::int16_t flags = 0;             // 70; 1: invisible
  std::int16_t fieldLength = 0;       // 73
  std::int16_t justification = 0;     // 72
  DxfPoint3 insertion;                // 10, 20, 30
  double height = 0;                  // 40
  DxfName value;                      // 1
  DxfName prompt;                     // 3, ATTDEF only
  DxfName tag;                        // 2
  double rotation = 0;                // 50
  double widthFactor = 1;             // 41
  double obliqueAngle = 0;            // 51
  DxfName style;                      // 7
  std::int16_t generationFlags = 0;   // 71
  std::int16_t verticalAlignment = 0; // 74
  DxfPoint3 alignment;                // 11, 21, 31
};

// Entities in file order, held in segments: the list grows without moving
// what it holds, and a list read apart is joined to it without moving any.
class DxfEntityList {
  // A segment of a megabyte or more is mapped on huge pages
  // (mapped_list.h): a file of millions of entities fills hundreds of
  // megabytes at once.
  using Segment = MappedList<DxfEntity>;
  using Segments = std::vector<Segment>;

public:
  template <typename Entity, typename Segment> class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = DxfEntity;
    using difference_type = std::ptrdiff_t;
    using pointer = Entity *;
    using reference = Entity &;

    Iterator() = default;
    Iterator(Segment *segment, Segment *end) : segment_(segment), end_(end) { SkipEmpty(); }
    reference operator*() const { return (*segment_)[index_]; }
    pointer operator->() const { return &(*segment_)[index_]; }
    Iterator &operator++() {
      if (++index_ == segment_->size()) {
        ++segment_;
        index_ = 0;
        SkipEmpty();
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator &a, const Iterator &b) {
      return a.segment_ == b.segment_ && a.index_ == b.index_;
    }

  private:
    void SkipEmpty() {
      while (segment_ != end_ && segment_->empty())
        ++segment_;
    }
    Segment *segment_ = nullptr, *end_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = Iterator<DxfEntity, Segment>;
  using const_iterator = Iterator<const DxfEntity, const Segment>;

  DxfEntityList() = default;
  // A list moved from is left empty.
  DxfEntityList(DxfEntityList &&other) noexcept;
  DxfEntityList &operator=(DxfEntityList &&other) noexcept;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The first segment holds `firstRoom` entities, each next one twice the
  // last.
  void push_back(DxfEntity &&entity, std::size_t firstRoom = 2);
  DxfEntity &back();
  const DxfEntity &back() const;
  // Walks the segments: for reading a few entities, not for visiting all.
  DxfEntity &operator[](std::size_t i);
  const DxfEntity &operator[](std::size_t i) const { return const_cast<DxfEntityList &>(*this)[i]; }
  // Takes the entities of `other` after these; `other` is left empty.
  void Append(DxfEntityList &&other);
  // Hands each entity to `take` in order, gives a segment's memory back once
  // `take` has had all of it, and then tells `had` how many entities it has
  // had in all. The list is left empty; should `take` throw, it holds the
  // segment being handed on and those after it.
  template <typename Take, typename Had> void Consume(Take take, Had had);

  iterator begin() { return {segments_.data(), segments_.data() + segments_.size()}; }
  iterator end() {
    Segments::pointer last = segments_.data() + segments_.size();
    return {last, last};
  }
  const_iterator begin() const { return {segments_.data(), segments_.data() + segments_.size()}; }
  const_iterator end() const {
    Segments::const_pointer last = segments_.data() + segments_.size();
    return {last, last};
  }

private:
  Segments segments_;
  std::size_t size_ = 0;
};

struct DxfPolylineData : DxfGeometry {
  ~DxfPolylineData() override;       // where DxfEntity is complete
  std::int16_t verticesFollow = 0;   // 66
  std::int16_t flags = 0;            // 70; 1 closed, above: curve-fit, 3-D, mesh...
  std::int16_t smoothType = 0;       // 75
  DxfPoint3 elevation;               // 10, 20, 30
  double startWidth = 0;             // 40
  double endWidth = 0;               // 41
  std::int16_t meshM = 0, meshN = 0; // 71, 72
  std::int16_t smoothDensityM = 0, smoothDensityN = 0; // 73, 74
  DxfEntityList vertices;                              // VERTEX entities
};

struct DxfVertexData : DxfGeometry {
  std::int16_t flags = 0;                     // 70
  DxfPoint3 point;                            // 10, 20, 30
  double startWidth = 0;                      // 40
  double endWidth = 0;                        // 41
  double bulge = 0;                           // 42
  double tangent = 0;                         // 50
  std::int16_t meshIndices[4] = {0, 0, 0, 0}; // 71..74
};

// The entities an entity carries (an INSERT's attributes), in 8 bytes
// instead of a vector's 24: most carry none, and a file may hold millions
// of INSERTs. Held in segments as the file's entities are: an INSERT may
// carry hundreds of thousands, which a vector would move and map again at
// each doubling.
class DxfEntityVector {
public:
  DxfEntityVector() = default;
  DxfEntityVector(DxfEntityVector &&) noexcept = default;
  DxfEntityVector &operator=(DxfEntityVector &&) noexcept;
  ~DxfEntityVector();

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  // Walks the segments: for reading a few entities, not for visiting all.
  DxfEntity &operator[](std::size_t i);
  const DxfEntity &operator[](std::size_t i) const;
  DxfEntityList::iterator begin();
  DxfEntityList::iterator end();
  DxfEntityList::const_iterator begin() const;
  DxfEntityList::const_iterator end() const;
  void push_back(DxfEntity &&entity);
  void clear();

private:
  std::unique_ptr<DxfEntityList> list_; // none while empty
};

struct DxfInsertData : DxfGeometry {
  ~DxfInsertData() override;                 // where DxfEntity is complete
  std::int16_t attributesFollow = 0;         // 66
  std::int16_t columnCount = 1;              // 70
  std::int16_t rowCount = 1;                 // 71
  DxfName blockName;                         // 2
  DxfPoint3 insertion;                       // 10, 20, 30
  double scaleX = 1, scaleY = 1, scaleZ = 1; // 41, 42, 43
  double rotation = 0;                       // 50, degrees
  double columnSpacing = 0;                  // 44
  double rowSpacing = 0;                     // 45
  DxfEntityVector attributes;                // ATTRIB entities
};

// Geometry records read from a file live in the model's pool, not each in
// a heap block of its own: a file of a million entities costs no million
// allocations. Records made one by one (by the writer) live on the heap.
class DxfGeometryPool {
public:
  DxfGeometryPool() = default;
  DxfGeometryPool(const DxfGeometryPool &) = delete;
  DxfGeometryPool &operator=(const DxfGeometryPool &) = delete;

  // A default record of type T, in memory that lives as long as the pool.
  template <typename T> T *Make() { return ::new (Allocate(sizeof(T), alignof(T))) T(); }

private:
  void *Allocate(std::size_t bytes, std::size_t alignment);

  std::vector<std::unique_ptr<unsigned char[], DxfChunkFree>> chunks_;
  std::size_t used_ = 0, capacity_ = 0;
};

// Ends a geometry record: deletes one of the heap, and only destroys one of
// a pool, whose memory goes with the pool.
struct DxfGeometryDelete {
  DxfGeometryDelete() = default;
  template <typename T> DxfGeometryDelete(std::default_delete<T>) {}
  void operator()(DxfGeometry *geometry) const {
    if (geometry->inPool)
      geometry->~DxfGeometry();
    else
      delete geometry;
  }
};
using DxfGeometryPtr = std::unique_ptr<DxfGeometry, DxfGeometryDelete>;

// A new record of type T: in `pool`, or on the heap without one.
template <typename T> DxfGeometryPtr MakeDxfGeometry(DxfGeometryPool *pool) {
  if (pool == nullptr) return DxfGeometryPtr(new T());
  T *record = pool->Make<T>();
  record->inPool = true;
  return DxfGeometryPtr(record);
}

// An entity's elevation, thickness and extrusion direction: common groups
// that almost every entity leaves at their defaults.
struct DxfPlacementData : DxfGeometry {
  double elevation = 0;            // 38
  double thickness = 0;            // 39
  double extrusion[3] = {0, 0, 1}; // 210, 220, 230
};

// One entity with its common groups and its geometry record.
//
// The placement groups are held in a record of their own, made only for an
// entity that gives one of them a value other than its default (in the
// pool of its geometry): a file of millions of entities does not pay 40
// bytes each for values none of them gives.
struct DxfEntity {
  std::int16_t code = 0;       // DxfEntityCode; 0 until read
  std::int16_t colour = 256;   // 62; 256 by layer, 0 by block
  std::int16_t paperSpace = 0; // 67
  DxfName handle;              // 5
  DxfName layer{"0"};          // 8
  DxfName lineType{"BYLAYER"}; // 6
  DxfGeometryPtr geometry;
  DxfGeometryPtr placement; // a DxfPlacementData, or none: every default

  template <typename T> T &Data() { return static_cast<T &>(*geometry); }
  template <typename T> const T &Data() const { return static_cast<const T &>(*geometry); }

  // 38, 39 and 210, 220, 230, the defaults where no record is held.
  const DxfPlacementData &Placement() const {
    static const DxfPlacementData defaults;
    return placement ? static_cast<const DxfPlacementData &>(*placement) : defaults;
  }
  // The record to change them in, made (in `pool`, or on the heap without
  // one) when none is held.
  DxfPlacementData &PlacementToChange(DxfGeometryPool *pool) {
    if (!placement) placement = MakeDxfGeometry<DxfPlacementData>(pool);
    return static_cast<DxfPlacementData &>(*placement);
  }
};

inline DxfEntityList::DxfEntityList(DxfEntityList &&other) noexcept
    : segments_(std::exchange(other.segments_, {})), size_(std::exchange(other.size_, 0)) {}
inline DxfEntityList &DxfEntityList::operator=(DxfEntityList &&other) noexcept {
  segments_ = std::exchange(other.segments_, {});
  size_ = std::exchange(other.size_, 0);
  return *this;
}
inline DxfEntity &DxfEntityList::back() {
  return segments_.back().back();
}
inline const DxfEntity &DxfEntityList::back() const {
  return segments_.back().back();
}
template <typename Take, typename Had> void DxfEntityList::Consume(Take take, Had had) {
  std::size_t taken = 0;
  for (Segment &segment : segments_) {
    for (const DxfEntity &entity : segment)
      take(entity);
    taken += segment.size();
    size_ -= segment.size();
    Segment().swap(segment);
    had(taken);
  }
  segments_.clear();
}

inline std::size_t DxfEntityVector::size() const {
  return list_ ? list_->size() : 0;
}
inline DxfEntity &DxfEntityVector::operator[](std::size_t i) {
  return (*list_)[i];
}
inline const DxfEntity &DxfEntityVector::operator[](std::size_t i) const {
  return (*list_)[i];
}
inline DxfEntityList::iterator DxfEntityVector::begin() {
  return list_ ? list_->begin() : DxfEntityList::iterator();
}
inline DxfEntityList::iterator DxfEntityVector::end() {
  return list_ ? list_->end() : DxfEntityList::iterator();
}
inline DxfEntityList::const_iterator DxfEntityVector::begin() const {
  return list_ ? std::as_const(*list_).begin() : DxfEntityList::const_iterator();
}
inline DxfEntityList::const_iterator DxfEntityVector::end() const {
  return list_ ? std::as_const(*list_).end() : DxfEntityList::const_iterator();
}

// Chunk memory for the large tables of one read or import (a number or a
// small record for each block or entity, a file's table entries), which
// are filled all over at once.
template <typename T> using DxfTable = MappedList<T>;

// Records in chunks, each twice the one before up to a few megabytes: the
// list grows without moving what it holds (no copy of all, no doubled memory while it grows),
// so a record stays where it is while the list lives, and is found by its
// index at once. A small list takes little memory.
template <typename T> class DxfChunkedList {
public:
  template <typename List, typename Value> class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value *;
    using reference = Value &;

    Iterator() = default;
    Iterator(List *list, std::size_t index) : list_(list), index_(index) {}
    reference operator*() const { return (*list_)[index_]; }
    pointer operator->() const { return &(*list_)[index_]; }
    Iterator &operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const Iterator &a, const Iterator &b) { return a.index_ == b.index_; }

  private:
    List *list_ = nullptr;
    std::size_t index_ = 0;
  };
  using iterator = Iterator<DxfChunkedList, T>;
  using const_iterator = Iterator<const DxfChunkedList, const T>;

  DxfChunkedList() = default;
  DxfChunkedList(DxfChunkedList &&other) noexcept
      : chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {}
  DxfChunkedList &operator=(DxfChunkedList &&other) noexcept {
    if (this != &other) {
      clear();
      chunks_ = std::move(other.chunks_);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~DxfChunkedList() { clear(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T &operator[](std::size_t i) { return Slot(i); }
  const T &operator[](std::size_t i) const { return const_cast<DxfChunkedList &>(*this).Slot(i); }
  T &back() { return Slot(size_ - 1); }
  const T &back() const { return (*this)[size_ - 1]; }

  template <typename... Args> T &emplace_back(Args &&...args) {
    if (size_ == ChunkStart(chunks_.size())) {
      // Raw memory: records are made in it one by one.
      const std::size_t bytes = sizeof(T) * ChunkRecords(chunks_.size());
      chunks_.push_back(ChunkPtr(DxfChunkAllocator().allocate(bytes), {bytes}));
    }
    T *made = ::new (static_cast<void *>(&Slot(size_))) T(std::forward<Args>(args)...);
    ++size_;
    return *made;
  }
  void push_back(T &&value) { emplace_back(std::move(value)); }
  void pop_back() {
    Slot(--size_).~T();
    if (size_ == ChunkStart(chunks_.size() - 1)) chunks_.pop_back();
  }
  void clear() {
    while (size_ > 0)
      pop_back();
    chunks_.clear();
  }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, size_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

private:
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  // Chunks double from kFirst records while they are small, then hold
  // kMost records each: a large chunk is mapped in whole huge pages.
  static constexpr std::size_t kFirst = 8;
  static constexpr int kGrowths = int(std::bit_width(kDxfSmallChunkBytes / sizeof(T) / kFirst));
  static constexpr std::size_t kMost = std::max(kDxfLargeChunkBytes / sizeof(T), std::size_t(1));
  static constexpr std::size_t kGrownStart = kFirst * ((std::size_t(1) << kGrowths) - 1);

  static std::size_t ChunkRecords(std::size_t k) {
    return k < std::size_t(kGrowths) ? kFirst << k : kMost;
  }
  // The index of chunk k's first record.
  static std::size_t ChunkStart(std::size_t k) {
    return k <= std::size_t(kGrowths) ? kFirst * ((std::size_t(1) << k) - 1)
                                      : kGrownStart + (k - kGrowths) * kMost;
  }
  T &Slot(std::size_t i) {
    std::size_t k, at;
    if (i < kGrownStart) {
      k = std::size_t(std::bit_width(i / kFirst + 1) - 1);
      at = i - ChunkStart(k);
    } else {
      k = kGrowths + (i - kGrownStart) / kMost;
      at = (i - kGrownStart) % kMost;
    }
    return *std::launder(reinterpret_cast<T *>(chunks_[k].get()) + at);
  }

  using ChunkPtr = std::unique_ptr<unsigned char[], DxfChunkFree>;
  std::vector<ChunkPtr> chunks_;
  std::size_t size_ = 0;
};

// A table's records in the order read, the first of each name only: the
// import takes only the first of a name, and a file of a million entries
// of one name holds one. Found by name through a map of views of the
// records' names (a record never moves once added). A record's name must
// not change once it is added; a table whose Add threw is not used again
// (the read that filled it fails).
template <typename Record> class DxfNamedTable {
public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  Record &operator[](std::size_t i) { return records_[i]; }
  const Record &operator[](std::size_t i) const { return records_[i]; }
  const Record &back() const { return records_.back(); }
  auto begin() { return records_.begin(); }
  auto end() { return records_.end(); }
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

  // Adds `record` unless one of its name is there; whether it was added.
  bool Add(Record &&record) {
    if (numbers_.contains(std::string_view(record.name))) return false;
    records_.emplace_back(std::move(record));
    numbers_.emplace(std::string_view(records_.back().name), records_.size() - 1);
    return true;
  }
  // The number of the record of that name; kNone when there is none.
  std::size_t Find(std::string_view name) const {
    const auto it = numbers_.find(name);
    return it == numbers_.end() ? kNone : it->second;
  }

private:
  DxfChunkedList<Record> records_;
  std::unordered_map<std::string_view, std::size_t> numbers_;
};

using DxfBlockEntities = DxfChunkedList<DxfEntity>;

// A run of a block's entities in the list all blocks share, numbered in
// 32 bits: a list of more entities than that is more than any memory holds
// (the reader stops at kMostBlockEntities as when memory runs out).
inline constexpr std::size_t kMostBlockEntities = 0xFFFFFFFF;

class DxfEntitySpan {
public:
  using const_iterator = DxfBlockEntities::const_iterator;

  DxfEntitySpan() = default;
  // `first + count` at most kMostBlockEntities.
  DxfEntitySpan(const DxfBlockEntities &list, std::size_t first, std::size_t count)
      : list_(&list), first_(std::uint32_t(first)), count_(std::uint32_t(count)) {}

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::size_t first() const { return first_; }
  const DxfEntity &operator[](std::size_t i) const { return (*list_)[first_ + i]; }
  const_iterator begin() const { return {list_, first_}; }
  const_iterator end() const { return {list_, first_ + count_}; }

private:
  const DxfBlockEntities *list_ = nullptr;
  std::uint32_t first_ = 0, count_ = 0;
};

// A BLOCK of the BLOCKS section. Its entities are those of the model's
// shared list that the span names. Its layer (8) changes nothing: blocks
// become templates on the buffer layer.
struct DxfBlockRecord {
  DxfName name;           // 2
  std::int16_t flags = 0; // 70
  DxfPoint3 base;         // 10, 20, 30
  DxfEntitySpan entities;
};

// The LAYER entries a model keeps: as many as the drawing's 16-bit layer
// indices number, the buffer layer among them; the import makes no layer of
// an entry beyond them.
inline constexpr std::size_t kDxfLayersKept = 32767;

struct DxfModel {
  // Holds CONTINUOUS and the fourteen standard line types.
  DxfModel();
  DxfModel(DxfModel &&) = default;
  // The pool must outlive the entities it holds; a model is only ever made
  // whole, never assigned.
  DxfModel &operator=(DxfModel &&) = delete;

  // The geometry records of the blocks' entities (those of the ENTITIES
  // section are in entityPools); it is destroyed after them.
  std::unique_ptr<DxfGeometryPool> geometryPool = std::make_unique<DxfGeometryPool>();

  DxfHeaderRecord header;
  // The first entry of each name, in the order read.
  DxfNamedTable<DxfStyleRecord> styles;
  DxfNamedTable<DxfLineTypeRecord> lineTypes;
  // Every entry, up to kDxfLayersKept.
  DxfChunkedList<DxfLayerRecord> layers;
  // LAYER entries beyond kDxfLayersKept, counted, not kept.
  std::size_t layersBeyond = 0;
  DxfChunkedList<DxfBlockRecord> blocks;
  // The entities of every block, block after block; a list of its own
  // place, so that the spans of the blocks stay right when the model moves.
  std::unique_ptr<DxfBlockEntities> blockEntities = std::make_unique<DxfBlockEntities>();
  // The geometry records of the ENTITIES section, a pool for each piece it
  // was read in, with the count of the section's entities up to the last of
  // that piece: the import gives a piece's memory back once it has made the
  // shapes of its entities. Destroyed after the entities.
  struct EntityPool {
    std::size_t entitiesTo = 0;
    std::unique_ptr<DxfGeometryPool> pool;
  };
  std::vector<EntityPool> entityPools;
  DxfEntityList entities;
  // Entities of kinds the model does not hold (DIMENSION, 3DFACE, ...),
  // skipped in the ENTITIES section and in blocks.
  std::size_t skippedEntities = 0;
  // The line (counted from 1) too long to be read, where the data ended;
  // 0 when the data ended at its end or at EOF.
  std::size_t overlongLine = 0;
};

// The built-in line types every model starts with.
void AddStandardLineTypes(DxfModel &model);
// A line type of flags 64 and alignment 65 whose dash count is the number
// of dashes and whose total length is the sum of their magnitudes.
void AddLineType(DxfModel &model, std::string name, std::string description,
                 std::vector<double> dashes);

} // namespace plotra
