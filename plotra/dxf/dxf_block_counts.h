// What the blocks of a parse model expand to, counted on the model alone:
// a file of a few hundred bytes can nest blocks so that one INSERT stands
// for 2^30 shapes, and the import must know that before it copies any.
//
// Counts are upper bounds of what the import makes (an entity that may give
// a shape counts as one; an INSERT into its own chain of blocks, which the
// import refuses, counts as nothing) and saturate at the largest size_t
// instead of wrapping.
#pragma once

#include "plotra/dxf/dxf_model.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace plotra {

struct DxfBlockCount {
  // Shapes in a copy of the block's template: the group and every member,
  // the blocks it inserts expanded, the attributes of its INSERTs counted.
  std::size_t shapes = 0;
  // Shapes copied to build the template, the templates of the blocks it
  // inserts built too.
  std::size_t build = 0;
};

// The blocks of the model that hold entities, by name (the first of a name).
using DxfBlockIndex = std::unordered_map<std::string, std::size_t>;

// One count per block of `model.blocks`, in the same order; a block without
// entities counts nothing.
std::vector<DxfBlockCount> CountDxfBlocks(const DxfModel &model, const DxfBlockIndex &blocks);

// The shapes that building every template once and copying a template for
// every INSERT of the ENTITIES section would copy in all.
std::size_t DxfCopiesOfEveryInsert(const DxfModel &model, const DxfBlockIndex &blocks,
                                   const std::vector<DxfBlockCount> &counts);

} // namespace plotra
