// What the blocks of a parse model expand to, counted on the model alone:
// a file of a few hundred bytes can nest blocks so that one INSERT stands
// for 2^30 shapes, and the import must know that before it copies any.
//
// The counts also decide which INSERTs the import takes at all: an INSERT
// of a block that lies on a cycle of blocks (it inserts itself, directly
// or through others) can never be expanded, and one of a block whose
// copies would nest more levels of blocks than the bound is too deep; the
// import refuses both, wherever they stand, and the counts give them
// nothing. Counts are upper bounds of what the import makes (an entity
// that may give a shape counts as one) and saturate at the largest size_t
// instead of wrapping.
#pragma once

#include "plotra/dxf/dxf_model.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace plotra {

struct DxfBlockCount {
  // Shapes in a copy of the block's template: the group and every member,
  // the blocks it inserts expanded, the attributes of its INSERTs counted.
  std::size_t shapes = 0;
  // Shapes copied into the template itself: one copy of the template of
  // every block it inserts (not what building those templates copies).
  std::size_t copies = 0;
  // Levels of blocks in a copy: 1 for a block that inserts none; saturates
  // at the largest 32-bit number, far beyond any bound on nesting.
  std::uint32_t levels = 0;
  // Whether INSERTs of the block are taken: false for a block on a cycle
  // of blocks, one nested deeper than the bound, and one without entities.
  bool expandable = false;
  // The INSERTs that name the block, among the entities and in every
  // block, taken or not (not those among an INSERT's attributes, which a
  // file never holds); and of them, those among the entities.
  std::uint32_t inserts = 0;
  std::uint32_t entityInserts = 0;
};

// The blocks whose templates each counted block copies, each once, in the
// order its entities first insert them: one list for all blocks, so that a
// file of a million blocks costs no container per block. Only blocks that
// may be copied are listed.
class DxfInsertedBlocks {
public:
  // `blocks` lists, all empty, with room for `entries` blocks in all, as
  // many as may be added.
  void Reset(std::size_t blocks, std::size_t entries);
  // Adds `inserted` to the list of `block`; a list is filled whole before
  // the next is started.
  void Add(std::size_t block, std::uint32_t inserted) {
    if (blocks_.size() == blocks_.capacity())
      throw std::length_error("DXF inserted blocks beyond the room");
    Range &r = ranges_[block];
    if (r.count == 0) r.first = std::uint32_t(blocks_.size());
    blocks_.push_back(inserted);
    ++r.count;
  }
  std::span<const std::uint32_t> Of(std::size_t block) const {
    const Range &r = ranges_[block];
    return {blocks_.data() + r.first, r.count};
  }

private:
  // Reset refuses (std::length_error) more entries than 32 bits number.
  struct Range {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  DxfTable<Range> ranges_;
  DxfTable<std::uint32_t> blocks_;
};

// a + b, or the largest size_t when that overflows.
std::size_t DxfSaturatingSum(std::size_t a, std::size_t b);

// Records of the model by name, the first of a name kept (the blocks that
// hold entities; the line types): one open-addressed table of names and
// record numbers, no node of its own per record. The names are viewed, not
// copied: those of the model's records, which must neither be added nor
// taken away while the index is in use (a short name lies within its
// record, and moves with it).
class DxfNameIndex {
public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Room for `count` names without growing.
  void reserve(std::size_t count);
  // Adds `name` for `record` unless the name is there; whether it was added.
  bool emplace(std::string_view name, std::size_t record) {
    return emplace(name, record, Hash(name));
  }
  // The record of that name; kNone when there is none.
  std::size_t Find(std::string_view name) const { return Find(name, Hash(name)); }

  // The same with the name's hash given. A run of names known ahead is
  // looked up at the pace of the memory's throughput rather than its
  // latency: the hashes first, each Prefetch(hash), then each
  // PrefetchName(hash) (where a slot names its record), then the calls.
  static std::size_t Hash(std::string_view name) { return std::hash<std::string_view>()(name); }
  void Prefetch(std::size_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  void PrefetchName(std::size_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(slots_[hash & (slots_.size() - 1)].name);
  }
  bool emplace(std::string_view name, std::size_t record, std::size_t hash);
  std::size_t Find(std::string_view name, std::size_t hash) const;
  // The record of that name; throws std::out_of_range when there is none.
  std::size_t at(std::string_view name) const;

private:
  // Names and record numbers in 32 bits each: a name is one line of a file
  // and a record several; emplace refuses (std::length_error) what does not
  // fit.
  static constexpr std::uint32_t kFree = static_cast<std::uint32_t>(-1);
  struct Slot {
    const char *name = nullptr;
    std::uint32_t size = 0;
    std::uint32_t block = kFree;
    std::string_view Name() const { return {name, size}; }
  };
  void Grow(std::size_t slots);

  DxfTable<Slot> slots_; // a power of two of them, at most half taken
  std::size_t count_ = 0;
};

// One count per block of `model.blocks`, in the same order. A block is
// expandable when it is on no cycle and its copies nest at most
// `maxNesting` levels of blocks. `inserted` receives the blocks each block
// copies. Throws std::length_error for 2^31 - 1 blocks or more, which
// no memory holds a model of.
DxfTable<DxfBlockCount> CountDxfBlocks(const DxfModel &model, const DxfNameIndex &blocks,
                                       std::size_t maxNesting, DxfInsertedBlocks &inserted);
// The counts alone.
std::vector<DxfBlockCount> CountDxfBlocks(const DxfModel &model, const DxfNameIndex &blocks,
                                          std::size_t maxNesting);

// The shapes that building every expandable template once and copying a
// template for every INSERT of the ENTITIES section would copy in all.
std::size_t DxfCopiesOfEveryInsert(std::span<const DxfBlockCount> counts);

} // namespace plotra
