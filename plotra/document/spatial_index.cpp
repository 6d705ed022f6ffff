#include "plotra/document/spatial_index.h"

#include "platform/io/huge_pages.h"
#include "plotra/thread_team/side_by_side.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <utility>

namespace plotra {

namespace {

constexpr double kMeasurePi = 3.141593;

// Asks for the cache lines of `bytes` from `at` on to be brought from
// memory ahead of their use.
void AskFor(const void *at, std::size_t bytes) {
  constexpr std::uintptr_t kLine = 64;
  const auto first = reinterpret_cast<std::uintptr_t>(at) & ~(kLine - 1);
  const auto last = reinterpret_cast<std::uintptr_t>(at) + bytes - 1;
  for (std::uintptr_t line = first; line <= last; line += kLine)
    __builtin_prefetch(reinterpret_cast<const void *>(line));
}

} // namespace

SpatialIndex::Branch SpatialIndex::Node::Get(int i) const {
  Branch b;
  b.box = BoxAt(i);
  b.free = IsFree(i);
  if (level > 0)
    b.child = Child(i);
  else
    b.item = Item(i);
  return b;
}

void SpatialIndex::Node::Set(int i, const Branch &b) {
  Put(i, b.box, b.child != nullptr ? static_cast<void *>(b.child) : static_cast<void *>(b.item));
}

int SpatialIndex::Node::SlotOf(const SpatialItem *item) const {
  for (int i = 0; i < kMaxBranches; ++i)
    if (ptr[i] == item) return i;
  return -1;
}

SpatialItem::~SpatialItem() {
  if (SpatialIndex *index = SpatialIndex::IndexOf(*this)) index->Remove(this);
}

SpatialIndex::SpatialIndex() : root_(new Node(this)) {}

SpatialIndex *SpatialIndex::IndexOf(const SpatialItem &item) {
  if (item.filedAt_ == 0) return nullptr;
  if (const Node *leaf = LeafOf(item)) return leaf->owner;
  return reinterpret_cast<SpatialIndex *>(item.filedAt_ & ~std::uintptr_t(1));
}

// Entries still held are alive (a freed entry takes itself out first), so
// they can be told that they are no longer indexed.
SpatialIndex::~SpatialIndex() {
  FreeTree(root_, true);
  for (SpatialItem *item : sideList_)
    Forget(item);
}

void SpatialIndex::Forget(SpatialItem *item) {
  item->filedAt_ = 0;
}

SpatialIndex::Box SpatialIndex::ToBox(const CadRect &r) {
  return Box{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
             std::max(r.top, r.bottom)};
}

inline bool SpatialIndex::Overlaps(const Box &a, const Box &b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

inline SpatialIndex::Box SpatialIndex::Union(const Box &a, const Box &b) {
  return Box{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
             std::max(a.y1, b.y1)};
}

// The tree's own area measure: the area of the circle whose diameter is the
// longer side. Only differences of it are compared.
inline double SpatialIndex::Measure(const Box &b) {
  const double w = std::max(0.0, b.x1 - b.x0);
  const double h = b.y1 - b.y0;
  const double r = std::max(w, h) / 2;
  return kMeasurePi * r * r;
}

SpatialIndex::Box SpatialIndex::Cover(const Node &n) {
  Box cover;
  bool first = true;
  for (int i = 0; i < kMaxBranches; ++i) {
    if (n.IsFree(i)) continue;
    cover = first ? n.BoxAt(i) : Union(cover, n.BoxAt(i));
    first = false;
  }
  return cover;
}

bool SpatialIndex::Insert(SpatialItem *item) {
  if (item == nullptr || item->IsIndexed()) return false;
  const CadRect extent = item->SpatialExtent();
  // A box with a coordinate that is not finite (geometry of a hostile file,
  // or an overflow) would spoil every comparison of the tree: it is not filed.
  if (!std::isfinite(extent.left) || !std::isfinite(extent.top) || !std::isfinite(extent.right) ||
      !std::isfinite(extent.bottom))
    return false;
  if (extent.IsEmpty()) {
    if (item->IsSpatialGroup()) return false;
    sideList_.push_back(item);
    item->filedAt_ = SideListMark();
  } else {
    Branch entry;
    entry.box = ToBox(extent);
    entry.item = item;
    entry.free = false;
    InsertAt(entry, 0); // which tells the entry its leaf
    ++treeEntries_;
  }
  return true;
}

std::size_t SpatialIndex::InsertMany(std::span<SpatialItem *const> items) {
  return InsertMany(MappedList<SpatialItem *>(items.begin(), items.end()));
}

std::size_t SpatialIndex::InsertMany(MappedList<SpatialItem *> entries) {
  // The list keeps, in its order, the entries this call files in the tree;
  // with those it adds to the side list they are the entries of this call,
  // the only ones told that they are not indexed when memory runs out.
  // The side list grows as entries come (they are few in a drawing: room
  // for every item would be megabytes held for nothing); growing it is the
  // one step here that can fail.
  const std::size_t sideBefore = sideList_.size();
  std::size_t treeItems = 0;
  const auto forgetThisCall = [&] {
    for (std::size_t i = 0; i < treeItems; ++i)
      Forget(entries[i]);
    for (std::size_t i = sideBefore; i < sideList_.size(); ++i)
      Forget(sideList_[i]);
    sideList_.resize(sideBefore);
  };
  try {
    for (SpatialItem *item : entries) {
      if (item == nullptr || item->IsIndexed()) continue;
      const CadRect extent = item->SpatialExtent();
      if (!std::isfinite(extent.left) || !std::isfinite(extent.top) ||
          !std::isfinite(extent.right) || !std::isfinite(extent.bottom))
        continue;
      if (extent.IsEmpty()) {
        if (item->IsSpatialGroup()) continue;
        sideList_.push_back(item);
      } else {
        entries[treeItems++] = item; // at or before where it was read
      }
      // Marked at once, so that an entry listed twice is filed once; an
      // entry of the tree learns its leaf as it is packed.
      item->filedAt_ = SideListMark();
    }
  } catch (const std::bad_alloc &) {
    forgetThisCall();
    throw;
  }
  entries.resize(treeItems);
  const std::size_t filed = treeItems + (sideList_.size() - sideBefore);
  if (treeItems == 0) return filed;

  // Packing is the only part that can run out of memory; the tree is not
  // touched before it is done.
  MappedList<Node *> made;
  int level = 0;
  Node *top = nullptr;
  PackList upper;
  try {
    made.reserve(treeItems / (kMinFill - 1) + 8);
    if (entries.size() > std::size_t(kMaxBranches)) {
      upper = PackLevel(entries, level++, made);
      while (upper.size() > std::size_t(kMaxBranches))
        upper = PackLevel(upper, level++, made);
    }
    top = new Node(this);
  } catch (const std::bad_alloc &) {
    for (Node *node : made)
      delete node;
    forgetThisCall();
    throw;
  }
  top->level = level;
  const auto fillTop = [&](const auto &branches) {
    for (void *e : branches) {
      top->Put(top->count, PackedBox(e, level), e);
      ++top->count;
    }
  };
  if (level == 0)
    fillTop(entries);
  else
    fillTop(upper);
  if (treeEntries_ == 0) {
    // An empty tree gives way to the packed one.
    FreeTree(root_, false);
    root_ = top;
  } else if (level <= root_->level) {
    // The packed nodes join the tree at their own level.
    for (int i = 0; i < top->count; ++i)
      InsertAt(top->Get(i), level);
    delete top;
  } else {
    // The packed tree is the taller: the old root's branches join it.
    Node *old = root_;
    root_ = top;
    for (int i = 0; i < kMaxBranches; ++i)
      if (!old->IsFree(i)) InsertAt(old->Get(i), old->level);
    delete old;
  }
  treeEntries_ += treeItems;
  return filed;
}

namespace {

// A 32-bit key that orders coordinates as they compare: a float's bits,
// with the sign folded in. Packing only needs an order that is nearly
// right, which the float's precision gives.
std::uint32_t OrderKey(double v) {
  const auto f = static_cast<float>(v);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Sorts keys (in the upper half of each value, an index in the lower half)
// by key, keeping the order of equal keys, with `spare` as large as
// `values`: three counting passes of 11 bits, far less work than
// comparisons on a million branches. Short runs are compared.
void SortByKey(std::span<std::uint64_t> values, std::span<std::uint64_t> spare) {
  if (values.size() < 512) {
    std::sort(values.begin(), values.end());
    return;
  }
  constexpr int kBits = 11;
  constexpr std::uint64_t kMask = (1u << kBits) - 1;
  std::span<std::uint64_t> from = values, to = spare.first(values.size());
  for (int shift = 32; shift < 64; shift += kBits) {
    std::array<std::size_t, kMask + 2> start{};
    for (const std::uint64_t v : from)
      ++start[((v >> shift) & kMask) + 1];
    for (std::size_t b = 1; b < start.size(); ++b)
      start[b] += start[b - 1];
    for (const std::uint64_t v : from)
      to[start[(v >> shift) & kMask]++] = v;
    std::swap(from, to);
  }
  if (from.data() != values.data()) std::copy(from.begin(), from.end(), values.begin());
}

} // namespace

SpatialIndex::Box SpatialIndex::PackedBox(const void *ptr, int level) {
  return level == 0 ? ToBox(static_cast<const SpatialItem *>(ptr)->SpatialExtent())
                    : Cover(*static_cast<const Node *>(ptr));
}

// One level of packing: the branches, nearly sorted into squares, fill
// nodes of `level` whose counts differ by one at most (at least kMinFill
// each, as more than kMaxBranches are packed); answers those nodes.
// The order is found on compact keys; the branches are looked at only for
// their keys and as the nodes are filled. A large level is worked on in
// bands side by side: its time goes mostly in waiting for branches spread
// over memory, and the bands give the same order and nodes as one pass.
template <typename List>
SpatialIndex::PackList SpatialIndex::PackLevel(const List &entries, int level,
                                               MappedList<Node *> &made) {
  const std::size_t n = entries.size();
  const std::size_t nodes = (n + kMaxBranches - 1) / kMaxBranches;
  const auto slices = std::size_t(std::ceil(std::sqrt(double(nodes))));
  const auto first = [&](std::size_t node) { return n * node / nodes; };
  // Written whole before they are read.
  using Keys = std::vector<std::uint64_t, platform::io::HugePageAllocator<std::uint64_t>>;
  using YKeys = std::vector<std::uint32_t, platform::io::HugePageAllocator<std::uint32_t>>;
  Keys keys(n), spareKeys(n);
  YKeys yKeys(n);
  const std::span<std::uint64_t> order(keys), spare(spareKeys);
  const unsigned bands = BandsFor(n, 1 << 16, 8);
  const auto band = [&](std::size_t count, unsigned b) {
    return std::pair(count * b / bands, count * (b + 1) / bands);
  };
  RunSideBySide(bands, [&](unsigned b) {
    const auto [from, to] = band(n, b);
    for (std::size_t i = from; i < to; ++i) {
      const Box box = PackedBox(entries[i], level);
      order[i] = std::uint64_t(OrderKey(box.x0 + box.x1)) << 32 | i;
      yKeys[i] = OrderKey(box.y0 + box.y1);
    }
  });
  SortByKey(order, spare);
  // Each slice sorts in its own part of the spare keys.
  RunSideBySide(bands, [&](unsigned b) {
    const auto [fromSlice, toSlice] = band(slices, b);
    for (std::size_t s = fromSlice; s < toSlice; ++s) {
      const std::size_t at = first(nodes * s / slices);
      const std::size_t length = first(nodes * (s + 1) / slices) - at;
      const std::span<std::uint64_t> slice = order.subspan(at, length);
      for (std::uint64_t &v : slice)
        v = std::uint64_t(yKeys[v & 0xFFFFFFFFu]) << 32 | (v & 0xFFFFFFFFu);
      SortByKey(slice, spare.subspan(at, length));
    }
  });
  // Sorted: the spare and y keys are given back before the nodes are made,
  // so that a load does not hold both at once.
  Keys().swap(spareKeys);
  YKeys().swap(yKeys);
  // The nodes' memory is taken here, on one thread, and made into nodes by
  // the bands: taken on the bands' threads, it would be spread over an arena
  // of the general allocator per thread.
  PackList parents(nodes, nullptr);
  try {
    for (void *&p : parents)
      p = ::operator new(sizeof(Node));
  } catch (const std::bad_alloc &) {
    for (void *p : parents)
      if (p != nullptr) ::operator delete(p);
    throw;
  }
  RunSideBySide(bands, [&](unsigned b) {
    const auto [fromNode, toNode] = band(nodes, b);
    for (std::size_t k = fromNode; k < toNode; ++k) {
      Node *node = ::new (parents[k]) Node(this);
      node->level = level;
      for (std::size_t i = first(k); i < first(k + 1); ++i) {
        void *e = entries[order[i] & 0xFFFFFFFFu];
        node->Put(node->count, PackedBox(e, level), e);
        ++node->count;
      }
    }
  });
  for (void *node : parents)
    made.push_back(static_cast<Node *>(node));
  return parents;
}

// Files an entry at a level, growing a new root when the old one splits.
bool SpatialIndex::InsertAt(const Branch &entry, int level) {
  Node *split = nullptr;
  if (!InsertInto(root_, entry, level, &split)) return false;
  Node *newRoot = new Node(this);
  newRoot->level = root_->level + 1;
  Branch a;
  a.box = Cover(*root_);
  a.child = root_;
  a.free = false;
  Branch b;
  b.box = Cover(*split);
  b.child = split;
  b.free = false;
  newRoot->Set(0, a);
  newRoot->Set(1, b);
  newRoot->count = 2;
  root_ = newRoot;
  return true;
}

// Answers true when `node` split; the new sibling is then in *split.
bool SpatialIndex::InsertInto(Node *node, const Branch &entry, int level, Node **split) {
  if (node->level > level) {
    const int i = ChooseBranch(*node, entry.box);
    Node *child = node->Child(i);
    Node *childSplit = nullptr;
    if (!InsertInto(child, entry, level, &childSplit)) {
      node->SetBox(i, Union(node->BoxAt(i), entry.box));
      return false;
    }
    node->SetBox(i, Cover(*child));
    Branch sibling;
    sibling.box = Cover(*childSplit);
    sibling.child = childSplit;
    sibling.free = false;
    return AddBranch(node, sibling, split);
  }
  return AddBranch(node, entry, split);
}

bool SpatialIndex::AddBranch(Node *node, const Branch &entry, Node **split) {
  if (node->count < kMaxBranches) {
    for (int i = 0; i < kMaxBranches; ++i) {
      if (node->IsFree(i)) {
        node->Set(i, entry);
        ++node->count;
        return false;
      }
    }
  }
  SplitNode(node, entry, split);
  return true;
}

// Least growth of the measure; then the smaller measure; then the earlier branch.
int SpatialIndex::ChooseBranch(const Node &node, const Box &box) const {
  int best = -1;
  double bestGrowth = 0;
  double bestMeasure = 0;
  for (int i = 0; i < kMaxBranches; ++i) {
    if (node.IsFree(i)) continue;
    const Box b = node.BoxAt(i);
    const double m = Measure(b);
    const double growth = Measure(Union(b, box)) - m;
    if (best < 0 || growth < bestGrowth || (growth == bestGrowth && m < bestMeasure)) {
      best = i;
      bestGrowth = growth;
      bestMeasure = m;
    }
  }
  return best;
}

// Linear-cost split of a full node and one more entry into two groups.
void SpatialIndex::SplitNode(Node *node, const Branch &entry, Node **split) {
  constexpr int n = kMaxBranches + 1;
  SplitWork &w = work_;
  for (int i = 0; i < kMaxBranches; ++i)
    w.entries[i] = node->Get(i);
  w.entries[kMaxBranches] = entry;
  Box all = w.entries[0].box;
  for (int i = 1; i < n; ++i)
    all = Union(all, w.entries[i].box);
  const int level = node->level;
  *node = Node(this);
  node->level = -1;

  // Seeds: per axis the entry with the highest low edge and the one with the
  // lowest high edge; the axis with the wider normalised gap wins (x on a tie).
  auto seeds = [&](auto low, auto high, double span, int &far, int &near) {
    far = 0;
    near = 0;
    for (int i = 1; i < n; ++i) {
      if (low(w.entries[i].box) > low(w.entries[far].box)) far = i;
      if (high(w.entries[i].box) < high(w.entries[near].box)) near = i;
    }
    const double gap = std::fabs(low(w.entries[far].box) - high(w.entries[near].box));
    return gap / (span == 0 ? 1.0 : span);
  };
  int farX, nearX, farY, nearY;
  const double sepX = seeds([](const Box &b) { return b.x0; }, [](const Box &b) { return b.x1; },
                            all.x1 - all.x0, farX, nearX);
  const double sepY = seeds([](const Box &b) { return b.y0; }, [](const Box &b) { return b.y1; },
                            all.y1 - all.y0, farY, nearY);
  const bool useY = sepY > sepX;
  const int seedFar = useY ? farY : farX;
  const int seedNear = useY ? nearY : nearX;

  w.group.fill(-1);
  w.count = {0, 0};
  w.cover = {Box{}, Box{}};
  w.measure = {0, 0};
  auto assign = [&](int i, int g) {
    w.group[i] = g;
    w.cover[g] = w.count[g] == 0 ? w.entries[i].box : Union(w.cover[g], w.entries[i].box);
    w.measure[g] = Measure(w.cover[g]);
    ++w.count[g];
  };
  if (seedFar != seedNear) {
    assign(seedNear, 0);
    assign(seedFar, 1);
  }
  const int full = n - kMinFill; // a group this large leaves the minimum to the other
  for (int i = 0; i < n; ++i) {
    if (w.group[i] >= 0) continue;
    int g;
    if (w.count[0] >= full) {
      g = 1;
    } else if (w.count[1] >= full) {
      g = 0;
    } else {
      const Box &b = w.entries[i].box;
      double growth[2];
      for (int k = 0; k < 2; ++k)
        growth[k] = w.count[k] == 0 ? Measure(b) : Measure(Union(w.cover[k], b)) - w.measure[k];
      if (growth[0] != growth[1]) {
        g = growth[0] < growth[1] ? 0 : 1;
      } else if (w.measure[0] != w.measure[1]) {
        g = w.measure[0] < w.measure[1] ? 0 : 1;
      } else if (w.count[0] != w.count[1]) {
        g = w.count[0] < w.count[1] ? 0 : 1;
      } else {
        g = 1;
      }
    }
    assign(i, g);
  }

  Node *other = new Node(this);
  node->level = level;
  other->level = level;
  for (int i = 0; i < n; ++i) {
    Node *target = w.group[i] == 0 ? node : other;
    target->Set(target->count++, w.entries[i]);
  }
  *split = other;
}

bool SpatialIndex::Remove(SpatialItem *item) {
  if (item == nullptr || IndexOf(*item) != this) return false;
  const Node *leaf = LeafOf(*item);
  if (leaf == nullptr) {
    const auto it = std::find(sideList_.begin(), sideList_.end(), item);
    if (it == sideList_.end()) return false;
    sideList_.erase(it);
  } else {
    const int slot = leaf->SlotOf(item);
    if (slot < 0) return false;
    std::vector<Node *> orphans;
    if (!RemoveFrom(root_, item, leaf->BoxAt(slot), orphans)) return false;
    --treeEntries_;
    // Branches of under-filled nodes go back in at their own level, the last
    // node taken out first.
    while (!orphans.empty()) {
      Node *node = orphans.back();
      orphans.pop_back();
      for (int i = 0; i < kMaxBranches; ++i)
        if (!node->IsFree(i)) InsertAt(node->Get(i), node->level);
      delete node;
    }
    if (root_->count == 1 && root_->level > 0) {
      for (int i = 0; i < kMaxBranches; ++i) {
        if (root_->IsFree(i)) continue;
        Node *child = root_->Child(i);
        delete root_;
        root_ = child;
        break;
      }
    }
  }
  Forget(item);
  return true;
}

bool SpatialIndex::RemoveFrom(Node *node, SpatialItem *item, const Box &box,
                              std::vector<Node *> &orphans) {
  if (node->level > 0) {
    for (int i = 0; i < kMaxBranches; ++i) {
      if (node->IsFree(i) || !Overlaps(node->BoxAt(i), box)) continue;
      Node *child = node->Child(i);
      if (!RemoveFrom(child, item, box, orphans)) continue;
      if (child->count >= kMinFill) {
        node->SetBox(i, Cover(*child));
      } else {
        orphans.push_back(child);
        node->Free(i);
        --node->count;
      }
      return true;
    }
    return false;
  }
  for (int i = 0; i < kMaxBranches; ++i) {
    if (node->ptr[i] == item) {
      node->Free(i);
      --node->count;
      return true;
    }
  }
  return false;
}

int SpatialIndex::Search(const CadRect &window, bool glueFilter) {
  const std::size_t before = results_.size();
  const Box w = ToBox(window);
  if (w.x0 <= 0 && 0 <= w.x1 && w.y0 <= 0 && 0 <= w.y1)
    results_.insert(results_.end(), sideList_.begin(), sideList_.end());
  if (!window.IsEmpty()) SearchTree(w, glueFilter);
  return static_cast<int>(results_.size() - before);
}

std::vector<SpatialItem *> SpatialIndex::Find(const CadRect &window, bool glueFilter) {
  std::vector<SpatialItem *> found;
  FindInto(window, found, glueFilter);
  return found;
}

void SpatialIndex::FindInto(const CadRect &window, std::vector<SpatialItem *> &found,
                            bool glueFilter) {
  found.clear();
  std::swap(found, results_);
  Search(window, glueFilter);
  std::swap(found, results_);
}

// The tree is searched one level at a time, each level's nodes in the order
// of their parents' branches. Every leaf sits at level 0, so the leaves are
// reached in the same order as a depth-first walk would reach them, while
// all the nodes of a level are asked for from memory at once instead of one
// after another.
void SpatialIndex::SearchTree(const Box &w, bool glueFilter) {
  auto overlaps = [&w](const Node &node, int i) {
    return node.ptr[i] != nullptr && node.x0[i] <= w.x1 && w.x0 <= node.x1[i] &&
           node.y0[i] <= w.y1 && w.y0 <= node.y1[i];
  };
  frontier_.assign(1, root_);
  while (frontier_.front()->level > 0) {
    nextFrontier_.clear();
    for (const Node *node : frontier_) {
      for (int i = 0; i < kMaxBranches; ++i) {
        if (!overlaps(*node, i)) continue;
        const Node *child = node->Child(i);
        AskFor(child, sizeof(Node));
        nextFrontier_.push_back(child);
      }
    }
    if (nextFrontier_.empty()) return;
    std::swap(frontier_, nextFrontier_);
  }
  for (const Node *leaf : frontier_) {
    for (int i = 0; i < kMaxBranches; ++i) {
      if (!overlaps(*leaf, i)) continue;
      SpatialItem *item = leaf->Item(i);
      if (!glueFilter || item->IsSpatialGroup() || item->HasGluePoints()) results_.push_back(item);
    }
  }
}

void SpatialIndex::FreeTree(Node *node, bool clearFlags) {
  for (int i = 0; i < kMaxBranches; ++i) {
    if (node->IsFree(i)) continue;
    if (node->level > 0) {
      FreeTree(node->Child(i), clearFlags);
    } else if (clearFlags) {
      Forget(node->Item(i));
    }
  }
  delete node;
}

namespace {

// A refresh walks this many subtrees or more side by side, each band of
// them holding about this many entries.
constexpr std::size_t kRefreshSubtrees = 64;
constexpr std::size_t kRefreshEntriesPerBand = 2048;

// What a refresh reads of an entry lies in its first bytes (a shape's own
// record).
constexpr std::size_t kEntryBytesRead = 128;

bool Finite(const CadRect &r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
         std::isfinite(r.bottom);
}

} // namespace

void SpatialIndex::Refresh() {
  Refresh([](SpatialItem &item) { return item.SpatialExtent(); });
}

void SpatialIndex::Refresh(const std::function<CadRect(SpatialItem &)> &measure) {
  // The subtrees below the first level with enough nodes are walked side by
  // side, then the levels above them; the entries to file again are taken
  // in the order of one walk of the whole tree.
  std::vector<Node *> level{root_};
  while (level.size() < kRefreshSubtrees && level.front()->level > 0) {
    std::vector<Node *> below;
    for (Node *node : level)
      for (int i = 0; i < kMaxBranches; ++i)
        if (!node->IsFree(i)) below.push_back(node->Child(i));
    if (below.empty()) break;
    level = std::move(below);
  }
  const unsigned bands = BandsFor(treeEntries_, kRefreshEntriesPerBand, unsigned(level.size()));
  // The walk side by side allocates nothing: entries to file again are
  // only marked and counted there, and a measure that throws stops its
  // band, whose half-walked subtree takes whole covers again below.
  std::vector<std::size_t> refiles(bands, 0);
  std::vector<std::exception_ptr> failures(bands);
  std::vector<std::size_t> failedAt(bands, level.size());
  std::vector<char> changed(level.size(), 0);
  RunSideBySide(bands, [&](unsigned band) noexcept {
    const std::size_t first = level.size() * band / bands, end = level.size() * (band + 1) / bands;
    for (std::size_t i = first; i < end; ++i) {
      try {
        changed[i] = RefreshNode(level[i], measure, refiles[band]) ? 1 : 0;
      } catch (...) {
        failures[band] = std::current_exception();
        failedAt[band] = i;
        changed[i] = 1;
        return;
      }
    }
  });
  for (const std::size_t at : failedAt)
    if (at < level.size()) RecoverCovers(level[at]);
  const char *next = changed.data();
  RefreshAbove(root_, level.front()->level, next);
  std::vector<SpatialItem *> refiled;
  std::size_t count = sideList_.size();
  for (const std::size_t n : refiles)
    count += n;
  try {
    for (const std::exception_ptr &failure : failures)
      if (failure) std::rethrow_exception(failure);
    refiled.reserve(count);
  } catch (...) {
    // Marked entries stay filed under the extents they had.
    for (Node *node : level)
      TakeMarked(node, nullptr);
    throw;
  }
  // Only a walk that marked entries has any to take back.
  if (count > sideList_.size())
    for (Node *node : level)
      TakeMarked(node, &refiled);
  for (SpatialItem *item : sideList_)
    if (!measure(*item).IsEmpty()) refiled.push_back(item);
  // Through their old extents, which the walk left them.
  for (SpatialItem *item : refiled) {
    Remove(item);
    Insert(item);
  }
}

// Every box below the node made the cover of its branch again.
void SpatialIndex::RecoverCovers(Node *node) {
  if (node->level == 0) return;
  for (int i = 0; i < kMaxBranches; ++i) {
    if (node->IsFree(i)) continue;
    RecoverCovers(node->Child(i));
    node->SetBox(i, Cover(*node->Child(i)));
  }
}

// Clears the marks of the entries below the node, appending the marked ones
// to `out` (when given) in the order of a walk.
void SpatialIndex::TakeMarked(Node *node, std::vector<SpatialItem *> *out) {
  for (int i = 0; i < kMaxBranches; ++i) {
    if (node->IsFree(i)) continue;
    if (node->level > 0) {
      TakeMarked(node->Child(i), out);
      continue;
    }
    SpatialItem *item = node->Item(i);
    if (!item->refile_) continue;
    item->refile_ = false;
    if (out != nullptr) out->push_back(item);
  }
}

// The nodes above `level`, whose subtrees were refreshed in the order of
// `changed`, take the covers of their changed branches.
bool SpatialIndex::RefreshAbove(Node *node, int level, const char *&changed) {
  if (node->level == level) return *changed++ != 0;
  bool any = false;
  for (int i = 0; i < kMaxBranches; ++i) {
    if (node->IsFree(i) || !RefreshAbove(node->Child(i), level, changed)) continue;
    node->SetBox(i, Cover(*node->Child(i)));
    any = true;
  }
  return any;
}

// Answers whether a box of the node changed (its cover then changes too).
// The entries of a large tree lie all over memory and the walk reads each
// once: a leaf asks for all its entries before it measures the first, and
// a node for its next child before it walks one, so that those reads
// overlap instead of waiting one after another.
bool SpatialIndex::RefreshNode(Node *node, const std::function<CadRect(SpatialItem &)> &measure,
                               std::size_t &refiles) {
  bool changed = false;
  if (node->level == 0)
    for (const void *entry : node->ptr)
      if (entry != nullptr) AskFor(entry, kEntryBytesRead);
  for (int i = 0; i < kMaxBranches; ++i) {
    if (node->IsFree(i)) continue;
    if (node->level > 0) {
      for (int next = i + 1; next < kMaxBranches; ++next) {
        if (node->IsFree(next)) continue;
        AskFor(node->Child(next), sizeof(Node));
        break;
      }
      if (!RefreshNode(node->Child(i), measure, refiles)) continue;
      node->SetBox(i, Cover(*node->Child(i)));
      changed = true;
      continue;
    }
    SpatialItem *item = node->Item(i);
    const CadRect extent = measure(*item);
    if (extent.IsEmpty() || !Finite(extent)) {
      item->refile_ = true;
      ++refiles;
      continue;
    }
    const Box box = ToBox(extent);
    const Box filed = node->BoxAt(i);
    if (box.x0 == filed.x0 && box.y0 == filed.y0 && box.x1 == filed.x1 && box.y1 == filed.y1)
      continue;
    node->SetBox(i, box);
    changed = true;
  }
  return changed;
}

void SpatialIndex::Clear() {
  FreeTree(root_, true);
  root_ = new Node(this);
  treeEntries_ = 0;
  for (SpatialItem *item : sideList_)
    Forget(item);
  sideList_.clear();
  results_.clear();
}

void SpatialIndex::Rebuild(int16_t xSign, int16_t ySign) {
  Clear();
  xSign_ = xSign;
  ySign_ = ySign;
}

CadRect SpatialIndex::FiledBox(const SpatialItem &item) const {
  const Node *leaf = LeafOf(item);
  if (leaf == nullptr || leaf->owner != this) return CadRect{};
  const int slot = leaf->SlotOf(&item);
  if (slot < 0) return CadRect{};
  const Box b = leaf->BoxAt(slot);
  return CadRect{b.x0, b.y0, b.x1, b.y1};
}

int SpatialIndex::RootLevel() const {
  return root_->level;
}

std::vector<int> SpatialIndex::RootChildCounts() const {
  std::vector<int> counts;
  if (root_->level == 0) return counts;
  for (int i = 0; i < kMaxBranches; ++i)
    if (!root_->IsFree(i)) counts.push_back(root_->Child(i)->count);
  return counts;
}

std::vector<SpatialItem *> SpatialIndex::EntriesDepthFirst() const {
  std::vector<SpatialItem *> out;
  CollectDepthFirst(*root_, out);
  return out;
}

void SpatialIndex::CollectDepthFirst(const Node &node, std::vector<SpatialItem *> &out) {
  for (int i = 0; i < kMaxBranches; ++i) {
    if (node.IsFree(i)) continue;
    if (node.level > 0)
      CollectDepthFirst(*node.Child(i), out);
    else
      out.push_back(node.Item(i));
  }
}

std::string SpatialIndex::CheckInvariants() const {
  std::size_t entries = 0;
  std::string fault = CheckNode(*root_, true, entries);
  if (fault.empty() && entries != treeEntries_)
    fault = "tree holds " + std::to_string(entries) + " entries, expected " +
            std::to_string(treeEntries_);
  for (const SpatialItem *item : sideList_)
    if (fault.empty() && item->filedAt_ != SideListMark())
      fault = "side-list entry not marked as this index's";
  return fault;
}

std::string SpatialIndex::CheckNode(const Node &node, bool isRoot, std::size_t &entries) const {
  if (node.owner != this) return "node of another index";
  int used = 0;
  for (int i = 0; i < kMaxBranches; ++i) {
    if (node.IsFree(i)) continue;
    const Branch b = node.Get(i);
    ++used;
    if (node.level > 0) {
      if (b.child == nullptr || b.child->level != node.level - 1) return "child level mismatch";
      const Box c = Cover(*b.child);
      if (c.x0 != b.box.x0 || c.y0 != b.box.y0 || c.x1 != b.box.x1 || c.y1 != b.box.y1)
        return "branch box is not the cover of its child";
      std::string fault = CheckNode(*b.child, false, entries);
      if (!fault.empty()) return fault;
    } else {
      ++entries;
      if (b.item == nullptr || b.item->filedAt_ != reinterpret_cast<std::uintptr_t>(&node))
        return "leaf entry that names another leaf";
    }
  }
  if (used != node.count) return "entry count mismatch";
  if (!isRoot && used < kMinFill) return "node below minimum fill";
  if (isRoot && node.level > 0 && used < 2) return "inner root with fewer than two branches";
  return {};
}

} // namespace plotra
