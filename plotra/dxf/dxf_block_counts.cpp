#include "plotra/dxf/dxf_block_counts.h"

#include <limits>

namespace plotra {

namespace {

std::size_t Sum(std::size_t a, std::size_t b) {
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
  return a > kMost - b ? kMost : a + b;
}

// The block an INSERT copies; npos for none.
std::size_t Target(const DxfEntity &entity, const DxfBlockIndex &blocks) {
  const auto it = blocks.find(entity.Data<DxfInsertData>().blockName);
  return it == blocks.end() ? std::size_t(-1) : it->second;
}

std::size_t Attributes(const DxfEntity &insert) {
  const auto &d = insert.Data<DxfInsertData>();
  return d.attributesFollow == 1 ? d.attributes.size() : 0;
}

} // namespace

std::vector<DxfBlockCount> CountDxfBlocks(const DxfModel &model, const DxfBlockIndex &blocks) {
  const std::size_t n = model.blocks.size();
  std::vector<DxfBlockCount> counts(n);
  enum : unsigned char { kNew, kOpen, kDone };
  std::vector<unsigned char> state(n, kNew);
  // The block whose entities last added the build of a block: a block
  // inserted several times by one block is built once for it.
  std::vector<std::size_t> builtFor(n, std::size_t(-1));
  // Depth first without recursion: chains of blocks may be as long as the
  // file allows.
  struct Frame {
    std::size_t block, next = 0;
  };
  std::vector<Frame> stack;
  for (std::size_t root = 0; root < n; ++root) {
    if (state[root] != kNew || model.blocks[root].entities.empty()) continue;
    state[root] = kOpen;
    counts[root].shapes = 1; // the group
    stack.push_back({root});
    while (!stack.empty()) {
      Frame &f = stack.back();
      const std::vector<DxfEntity> &entities = model.blocks[f.block].entities;
      if (f.next == entities.size()) {
        state[f.block] = kDone;
        stack.pop_back();
        continue;
      }
      const DxfEntity &e = entities[f.next];
      DxfBlockCount &count = counts[f.block];
      if (e.code != kDxfInsert) {
        count.shapes = Sum(count.shapes, 1);
        ++f.next;
        continue;
      }
      const std::size_t c = Target(e, blocks);
      if (c == std::size_t(-1) || state[c] == kOpen) { // no such block, or its own chain
        ++f.next;
        continue;
      }
      if (state[c] == kNew) { // counted first; this INSERT is looked at again
        state[c] = kOpen;
        counts[c].shapes = 1;
        stack.push_back({c});
        continue;
      }
      count.shapes = Sum(count.shapes, Sum(counts[c].shapes, Attributes(e)));
      count.build = Sum(count.build, counts[c].shapes);
      if (builtFor[c] != f.block) {
        builtFor[c] = f.block;
        count.build = Sum(count.build, counts[c].build);
      }
      ++f.next;
    }
  }
  return counts;
}

std::size_t DxfCopiesOfEveryInsert(const DxfModel &model, const DxfBlockIndex &blocks,
                                   const std::vector<DxfBlockCount> &counts) {
  std::size_t copies = 0;
  const auto add = [&](const DxfEntity &e) {
    if (e.code != kDxfInsert) return;
    const std::size_t c = Target(e, blocks);
    if (c != std::size_t(-1)) copies = Sum(copies, counts[c].shapes);
  };
  for (const DxfBlockRecord &block : model.blocks)
    for (const DxfEntity &e : block.entities)
      add(e);
  for (const DxfEntity &e : model.entities)
    add(e);
  return copies;
}

} // namespace plotra
