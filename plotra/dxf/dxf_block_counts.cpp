#include "plotra/dxf/dxf_block_counts.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

namespace plotra {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

static_assert(kNone == DxfNameIndex::kNone);

std::size_t Attributes(const DxfEntity &insert) {
  const auto &d = insert.Data<DxfInsertData>();
  return d.attributesFollow == 1 ? d.attributes.size() : 0;
}

// What each entity of the blocks is to the counting, in 32 bits, so that
// the counting reads no entity again: the block an INSERT copies, with
// kWithAttributes set when the INSERT brings attributes; kNoBlock for an
// INSERT that names no block, kNotInsert for any other entity. Block
// numbers stay below kMostBlocks; the same values number blocks in the
// counting's other tables, kNoBlock standing for none.
constexpr std::uint32_t kNotInsert = 0xFFFFFFFF;
constexpr std::uint32_t kNoBlock = 0xFFFFFFFE;
constexpr std::uint32_t kWithAttributes = 0x80000000;
constexpr std::uint32_t kMostBlocks = 0x7FFFFFFE;

// Calls found(index, insert, block) for each INSERT among `entities`, by
// its place among them, with the block it names (kNone for none). Each
// name is looked up once, in runs whose memory is loaded together.
template <typename Entities, typename Found>
void ForEachInsertTarget(const Entities &entities, const DxfNameIndex &blocks, Found found) {
  constexpr std::size_t kRun = 32;
  const DxfEntity *insert[kRun];
  std::size_t at[kRun], hash[kRun];
  std::size_t n = 0;
  const auto lookUp = [&] {
    for (std::size_t k = 0; k < n; ++k)
      blocks.PrefetchName(hash[k]);
    for (std::size_t k = 0; k < n; ++k)
      found(at[k], *insert[k], blocks.Find(insert[k]->Data<DxfInsertData>().blockName, hash[k]));
    n = 0;
  };
  std::size_t index = 0;
  for (const DxfEntity &e : entities) {
    if (e.code == kDxfInsert) {
      insert[n] = &e;
      at[n] = index;
      hash[n] = DxfNameIndex::Hash(e.Data<DxfInsertData>().blockName);
      blocks.Prefetch(hash[n]);
      if (++n == kRun) lookUp();
    }
    ++index;
  }
  lookUp();
}

// The entities of the blocks as above, by their place in the model's
// shared list of block entities. `inserts` counts the INSERTs that name a
// block; and each block's count, the INSERTs of blocks that name it.
DxfTable<std::uint32_t> BlockEntityTargets(const DxfModel &model, const DxfNameIndex &blocks,
                                           std::size_t &inserts, DxfTable<DxfBlockCount> &counts) {
  const DxfBlockEntities &entities = *model.blockEntities;
  DxfTable<std::uint32_t> targets(entities.size(), kNotInsert);
  inserts = 0;
  ForEachInsertTarget(
      entities, blocks, [&](std::size_t at, const DxfEntity &insert, std::size_t block) {
        if (block == kNone) {
          targets[at] = kNoBlock;
          return;
        }
        targets[at] = std::uint32_t(block) | (Attributes(insert) != 0 ? kWithAttributes : 0);
        ++counts[block].inserts;
        ++inserts;
      });
  return targets;
}

// The block of a target that names one.
std::uint32_t BlockOf(std::uint32_t target) {
  return target & ~kWithAttributes;
}

// The count of a block on no cycle, from the counts of the blocks it
// inserts, which are all complete. `mark` keeps each list of `inserted`
// free of repeats.
void CountBlock(const DxfModel &model, const DxfTable<std::uint32_t> &targets, std::size_t block,
                std::size_t maxNesting, DxfTable<DxfBlockCount> &counts,
                DxfTable<std::uint32_t> &mark, DxfInsertedBlocks &inserted) {
  constexpr std::uint32_t kDeepest = std::numeric_limits<std::uint32_t>::max();
  DxfBlockCount &count = counts[block];
  count.shapes = 1; // the group
  count.levels = 1;
  const DxfEntitySpan entities = model.blocks[block].entities;
  for (std::size_t k = 0; k < entities.size(); ++k) {
    const std::uint32_t target = targets[entities.first() + k];
    if (target == kNotInsert) {
      count.shapes = DxfSaturatingSum(count.shapes, 1);
      continue;
    }
    if (target == kNoBlock) continue;
    const std::uint32_t c = BlockOf(target);
    // A block too deep makes every block that inserts it deeper still; one
    // on a cycle is only refused where it is inserted.
    count.levels =
        std::max(count.levels, counts[c].levels == kDeepest ? kDeepest : counts[c].levels + 1);
    if (!counts[c].expandable) continue;
    const std::size_t attributes = (target & kWithAttributes) != 0 ? Attributes(entities[k]) : 0;
    count.shapes = DxfSaturatingSum(count.shapes, DxfSaturatingSum(counts[c].shapes, attributes));
    count.copies = DxfSaturatingSum(count.copies, counts[c].shapes);
    if (mark[c] != block) {
      mark[c] = std::uint32_t(block);
      inserted.Add(block, c);
    }
  }
  count.expandable = count.levels <= maxNesting;
}

} // namespace

void DxfNameIndex::reserve(std::size_t count) {
  std::size_t slots = 16;
  while (slots / 2 < count)
    slots *= 2;
  if (slots > slots_.size()) Grow(slots);
}

bool DxfNameIndex::emplace(std::string_view name, std::size_t block, std::size_t hash) {
  if (name.size() >= kFree || block >= kFree)
    throw std::length_error("DXF name or record number beyond the index");
  if ((count_ + 1) * 2 > slots_.size()) Grow(std::max<std::size_t>(16, slots_.size() * 2));
  for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
    Slot &slot = slots_[i];
    if (slot.block == kFree) {
      slot = {name.data(), std::uint32_t(name.size()), std::uint32_t(block)};
      ++count_;
      return true;
    }
    if (slot.Name() == name) return false;
  }
}

std::size_t DxfNameIndex::Find(std::string_view name, std::size_t hash) const {
  if (slots_.empty()) return kNone;
  for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
    const Slot &slot = slots_[i];
    if (slot.block == kFree) return kNone;
    if (slot.Name() == name) return slot.block;
  }
}

std::size_t DxfNameIndex::at(std::string_view name) const {
  const std::size_t block = Find(name);
  if (block == kNone) throw std::out_of_range("no DXF record of that name");
  return block;
}

void DxfNameIndex::Grow(std::size_t slots) {
  DxfTable<Slot> old(slots, Slot{});
  old.swap(slots_);
  for (const Slot &slot : old) {
    if (slot.block == kFree) continue;
    std::size_t i = Hash(slot.Name()) & (slots_.size() - 1);
    while (slots_[i].block != kFree)
      i = (i + 1) & (slots_.size() - 1);
    slots_[i] = slot;
  }
}

std::size_t DxfSaturatingSum(std::size_t a, std::size_t b) {
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
  return a > kMost - b ? kMost : a + b;
}

void DxfInsertedBlocks::Reset(std::size_t blocks, std::size_t entries) {
  if (entries > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("DXF inserted blocks beyond the index");
  ranges_.assign(blocks, Range{});
  blocks_.clear();
  blocks_.reserve(entries);
}

// Tarjan's strongly connected components, without recursion (chains of
// blocks may be as long as the file allows). A component is complete only
// after every component it reaches, so each block on no cycle is counted
// when its component closes.
DxfTable<DxfBlockCount> CountDxfBlocks(const DxfModel &model, const DxfNameIndex &blocks,
                                       std::size_t maxNesting, DxfInsertedBlocks &inserted) {
  const std::size_t n = model.blocks.size();
  if (n > kMostBlocks) throw std::length_error("DXF blocks beyond the counting");
  DxfTable<DxfBlockCount> counts(n);
  std::size_t inserts = 0;
  const DxfTable<std::uint32_t> targets = BlockEntityTargets(model, blocks, inserts, counts);
  ForEachInsertTarget(model.entities, blocks,
                      [&](std::size_t, const DxfEntity &, std::size_t block) {
                        if (block == kNone) return;
                        ++counts[block].inserts;
                        ++counts[block].entityInserts;
                      });
  inserted.Reset(n, inserts);
  DxfTable<std::uint32_t> order(n, kNoBlock), low(n, kNoBlock), mark(n, kNoBlock);
  std::vector<bool> onStack(n, false), selfInsert(n, false);
  std::vector<std::uint32_t> open; // blocks of components not closed yet
  struct Frame {
    std::uint32_t block;
    std::size_t next = 0;
  };
  std::vector<Frame> frames;
  std::uint32_t visited = 0;
  const auto enter = [&](std::uint32_t b) {
    order[b] = low[b] = visited++;
    open.push_back(b);
    onStack[b] = true;
    frames.push_back({b});
  };
  for (std::size_t root = 0; root < n; ++root) {
    if (order[root] != kNoBlock || model.blocks[root].entities.empty()) continue;
    enter(std::uint32_t(root));
    while (!frames.empty()) {
      const std::uint32_t b = frames.back().block;
      const DxfEntitySpan entities = model.blocks[b].entities;
      if (frames.back().next < entities.size()) {
        const std::uint32_t target = targets[entities.first() + frames.back().next++];
        if (target >= kNoBlock) continue;
        const std::uint32_t c = BlockOf(target);
        if (c == b) {
          selfInsert[b] = true;
        } else if (order[c] == kNoBlock) {
          enter(c);
        } else if (onStack[c]) {
          low[b] = std::min(low[b], order[c]);
        }
        continue;
      }
      frames.pop_back();
      if (!frames.empty()) low[frames.back().block] = std::min(low[frames.back().block], low[b]);
      if (low[b] != order[b]) continue;
      // `b` closes its component: the blocks above it on `open`.
      const auto first = std::find(open.rbegin(), open.rend(), b).base() - 1;
      const bool cycle = open.end() - first > 1 || selfInsert[b];
      for (auto it = first; it != open.end(); ++it)
        onStack[*it] = false;
      open.erase(first, open.end());
      if (!cycle) CountBlock(model, targets, b, maxNesting, counts, mark, inserted);
    }
  }
  return counts;
}

std::vector<DxfBlockCount> CountDxfBlocks(const DxfModel &model, const DxfNameIndex &blocks,
                                          std::size_t maxNesting) {
  DxfInsertedBlocks inserted;
  const DxfTable<DxfBlockCount> counts = CountDxfBlocks(model, blocks, maxNesting, inserted);
  return {counts.begin(), counts.end()};
}

std::size_t DxfCopiesOfEveryInsert(std::span<const DxfBlockCount> counts) {
  std::size_t copies = 0;
  for (const DxfBlockCount &count : counts) {
    if (!count.expandable) continue;
    std::size_t ofEntities = 0;
    if (__builtin_mul_overflow(std::size_t(count.entityInserts), count.shapes, &ofEntities))
      ofEntities = std::numeric_limits<std::size_t>::max();
    copies = DxfSaturatingSum(copies, DxfSaturatingSum(count.copies, ofEntities));
  }
  return copies;
}

} // namespace plotra
